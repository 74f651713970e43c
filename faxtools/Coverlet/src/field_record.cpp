// Filling and reading the fixed-width fields of a cover sheet's record.
#include <coverlet/field_record.h>

#include <cstring>
#include <plat/text.h>

namespace coverlet {

namespace {

// The slot is addressed by its byte offset from the start of the record, with no range check here,
// so the field number must already lie between 0 and kCoverFields - 1.
char* fieldStart(CoverFieldRecord& record, int field) {
  return reinterpret_cast<char*>(&record) + kFieldPlaces[static_cast<size_t>(field)].offset;
}

bool isTrailingSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// An absent value leaves the slot as it is, zero after emptyRecord. A present but empty string
// still goes through setField and its padding.
void setIfGiven(CoverFieldRecord& record, int field, const std::optional<std::string>& value) {
  if (value) setField(record, field, *value);
}

}  // namespace

// Zeroing the whole object also clears any padding bytes, so the record's raw bytes are fully
// determined.
CoverFieldRecord emptyRecord() {
  CoverFieldRecord record;
  std::memset(&record, 0, sizeof record);
  return record;
}

// A field number out of range is ignored without a word to the caller.
void setField(CoverFieldRecord& record, int field, std::string_view value) {
  if (field < 0 || field >= kCoverFields) return;
  const FieldPlace& f = kFieldPlaces[static_cast<size_t>(field)];
  const std::string text = plat::text::padToCharacters(value, f.width);
  char* start = fieldStart(record, field);
  // The copy relies on the padded text fitting the slot of width times kCoverFieldCharacterBytes
  // bytes.
  std::memcpy(start, text.data(), text.size());
  // Zeroes the rest of the slot so that no tail of a longer earlier value survives: a 13-byte text
  // in a 40-byte slot is followed by 27 zeros.
  std::memset(start + text.size(), 0, f.width * kCoverFieldCharacterBytes - text.size());
}

// The view points into the record itself and is valid only while that record lives unchanged; an
// unknown field gives an empty view.
std::string_view fieldBytes(const CoverFieldRecord& record, int field) {
  if (field < 0 || field >= kCoverFields) return {};
  const FieldPlace& f = kFieldPlaces[static_cast<size_t>(field)];
  const std::string_view room(reinterpret_cast<const char*>(&record) + f.offset, f.width * kCoverFieldCharacterBytes);
  return plat::text::cutToCharacters(room, f.width);
}

std::string fieldText(const CoverFieldRecord& record, int field) {
  std::string_view bytes = fieldBytes(record, field);
  // Without a NUL, find gives npos and substr keeps the whole text.
  bytes = bytes.substr(0, bytes.find('\0'));
  while (!bytes.empty() && isTrailingSpace(bytes.back())) bytes.remove_suffix(1);
  return std::string(bytes);
}

// A country of "-1" counts as no country; the same text in another field is shown.
bool fieldShown(const CoverFieldRecord& record, int field) {
  const std::string text = fieldText(record, field);
  return !text.empty() && !(field == kFieldCountry && text == "-1");
}

CoverFieldRecord senderRecord(const PhonebookParticulars* own) {
  CoverFieldRecord record = emptyRecord();
  if (!own) return record;
  setIfGiven(record, kFieldName, own->name);
  setIfGiven(record, kFieldCompany, own->companyname);
  setIfGiven(record, kFieldAddress, own->address);
  setIfGiven(record, kFieldDepartment, own->syozoku);
  setIfGiven(record, kFieldTitle, own->yakusyoku);
  setIfGiven(record, kFieldExtensionTel, own->naisentel);
  setIfGiven(record, kFieldOutsideTel, own->gaisentel);
  setIfGiven(record, kFieldExtensionFax, own->naisenfax);
  setIfGiven(record, kFieldOutsideFax, own->gaisenfax);
  setIfGiven(record, kFieldMail, own->mailaddress);
  // The number -1 means no country, so the slot stays zero rather than holding "-1".
  if (own->countryno && *own->countryno != -1) setField(record, kFieldCountry, std::to_string(*own->countryno));
  setIfGiven(record, kFieldHonorific, own->keisyou);
  return record;
}

// Without a row each field is set to the padded empty text, unlike senderRecord, which then leaves
// zeros. With a row, the extension fax, mail and country slots stay zero.
CoverFieldRecord recipientRecord(const RecipientRow* row) {
  CoverFieldRecord record = emptyRecord();
  if (!row) {
    for (int i = 0; i < kCoverFields; ++i) setField(record, i, "");
    return record;
  }
  setField(record, kFieldName, row->name);
  setField(record, kFieldCompany, row->companyname);
  setField(record, kFieldDepartment, row->syozoku);
  setField(record, kFieldHonorific, row->keisyou);
  setField(record, kFieldTitle, row->yakusyoku);
  setField(record, kFieldAddress, row->address);
  setField(record, kFieldOutsideTel, row->gaisentel);
  setField(record, kFieldExtensionTel, row->naisentel);
  setField(record, kFieldOutsideFax, row->gaisenfax);
  return record;
}

}  // namespace coverlet
