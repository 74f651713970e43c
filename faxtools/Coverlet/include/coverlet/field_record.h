#pragma once
// The record that fills a cover sheet's field frames: twelve fixed-width
// texts, one for the sender and one for the recipient.  Field i fills the
// field frame with index i of the sheet.  A field's width counts
// characters.  A field that was never given a value holds zero bytes; a
// given value is left-aligned and filled up with blanks to its width, and
// a longer one is cut to the field's width in characters.
#include <sheetkit/sheetkit.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace coverlet {

using ::CoverFieldRecord;

struct FieldPlace {
  uint16_t offset;  // in bytes
  uint16_t width;   // in characters, each with room for kCoverFieldCharacterBytes
};

// Field numbers, as the field frames of the sheet number them.
enum CoverField : int {
  kFieldName = 0,
  kFieldCompany = 1,
  kFieldAddress = 2,
  kFieldDepartment = 3,
  kFieldTitle = 4,
  kFieldExtensionTel = 5,
  kFieldOutsideTel = 6,
  kFieldExtensionFax = 7,
  kFieldOutsideFax = 8,
  kFieldMail = 9,
  kFieldCountry = 10,
  kFieldHonorific = 11,
};
inline constexpr int kCoverFields = 12;

inline constexpr std::array<FieldPlace, kCoverFields> kFieldPlaces = {{
    {offsetof(CoverFieldRecord, name), 32},
    {offsetof(CoverFieldRecord, companyname), 64},
    {offsetof(CoverFieldRecord, address), 64},
    {offsetof(CoverFieldRecord, syozoku), 32},
    {offsetof(CoverFieldRecord, yakusyoku), 32},
    {offsetof(CoverFieldRecord, naisentel), 64},
    {offsetof(CoverFieldRecord, gaisentel), 64},
    {offsetof(CoverFieldRecord, naisenfax), 64},
    {offsetof(CoverFieldRecord, gaisenfax), 64},
    {offsetof(CoverFieldRecord, mailaddress), 64},
    {offsetof(CoverFieldRecord, countryno), 4},
    {offsetof(CoverFieldRecord, keisyou), 32},
}};

// The sender hands the record to the cover-page renderer as it stands.
static_assert(kFieldPlaces[kCoverFields - 1].offset +
                  kFieldPlaces[kCoverFields - 1].width * kCoverFieldCharacterBytes ==
              sizeof(CoverFieldRecord));

// A record of zero bytes: no field given.
CoverFieldRecord emptyRecord();

// Gives field `field` its value (UTF-8), cut to the field's width in
// characters, with blanks after it to that width and zero bytes after
// those.  An empty value fills the field with blanks.
void setField(CoverFieldRecord& record, int field, std::string_view value);

// The raw bytes of a field's width in characters (a zero byte counts one).
std::string_view fieldBytes(const CoverFieldRecord& record, int field);

// What a frame shows of a field: its bytes up to the first zero byte,
// without trailing white space.  Leading blanks stay.
std::string fieldText(const CoverFieldRecord& record, int field);

// True when the field's frame is drawn: its text is not empty, and the
// country number is not "-1".
bool fieldShown(const CoverFieldRecord& record, int field);

// The columns of a phone-book entry that reach a record; nothing for a
// Null column.
struct PhonebookParticulars {
  std::optional<std::string> name, companyname, address, syozoku, yakusyoku, naisentel, gaisentel, naisenfax,
      gaisenfax, mailaddress, keisyou;
  std::optional<int32_t> countryno;
};

// The sender's record from the user's own entry: every column that is not
// Null, the country number unless it is -1; zero bytes everywhere when the
// own entry could not be read (null).
CoverFieldRecord senderRecord(const PhonebookParticulars* own);

// The recipient's record from a row of the recipient list, which carries
// neither the extension fax, the mail address nor the country number (those
// keep zero bytes); without a row every field is given the empty value.
struct RecipientRow {
  std::string name, companyname, syozoku, keisyou, yakusyoku, address, gaisentel, naisentel, gaisenfax;
};
CoverFieldRecord recipientRecord(const RecipientRow* row);

}  // namespace coverlet
