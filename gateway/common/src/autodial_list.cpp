// The auto-dial list and its ".gwa" file.
#include <gatecommon/AutoDialList.h>

#include <gatecommon/archive.h>
#include <gatecommon/TextUtil.h>

#include <algorithm>

namespace gatedesk {

void AutoDialEntry::Reset() {
  keyName.clear();
  entryNumber.clear();
  stationName.clear();
  address.clear();
  subAddress.clear();
  tsi.clear();
  memberList.clear();
  entryType = kEntryAbbr;
  programKind = kNoProgram;
}

void GatewayAutoDialList::Clear() {
  signature.clear();
  gatewayAlias.clear();
  remotePassword.clear();
  path.clear();
  gatewayEmail.clear();
  relayPassword.clear();
  deletedNumbers.clear();
  entryCount = 0;
  deletedCount = 0;
  model = kUnknownModel;
  entries.clear();
}

std::vector<uint8_t> GatewayAutoDialList::Encode(ListForm form) {
  const bool v22 = form == ListForm::V22;
  signature = v22 ? kAutoDialSigV22 : kAutoDialSigV11;
  // RemoveEntry leaves entryCount alone, so it is brought up to date here.
  entryCount = static_cast<int32_t>(entries.size());
  // The count written is the number of texts that follow it.
  deletedCount = static_cast<int32_t>(deletedNumbers.size());
  gatecommon::ArchiveWriter w;
  w.putText(signature);
  w.putText(gatewayAlias);
  w.putText(path);
  // The layout holds the entry count twice. Decode steps over the first and loops by the second.
  w.putInt32(entryCount);
  w.putInt32(entryCount);
  if (v22) {
    w.putText(model);
    w.putText(gatewayEmail);
    w.putText(relayPassword);
    w.putInt32(deletedCount);
    for (const std::string& n : deletedNumbers) w.putText(n);
  }
  // The field order must stay in step with ReadAutoDialEntry, since nothing in the file marks
  // where a field begins.
  for (const AutoDialEntry& e : entries) {
    w.putText(e.entryNumber);
    w.putText(e.stationName);
    w.putText(e.address);
    w.putText(e.subAddress);
    w.putText(e.tsi);
    w.putInt32(e.addressKind);
    w.putInt32(e.entryType);
    if (v22) {
      w.putInt32(e.programKind);
      w.putText(e.memberList);
      w.putText(e.keyName);
    }
  }
  return w.bytes();
}

// The single reads go unchecked because the first failure makes all later ones fail, so the final
// ok() speaks for the whole entry. Fields the signature's form lacks keep the values the caller
// passed in.
bool ReadAutoDialEntry(gatecommon::ArchiveReader& in, std::string_view signature, AutoDialEntry& e) {
  in.getText(e.entryNumber);
  in.getText(e.stationName);
  in.getText(e.address);
  in.getText(e.subAddress);
  in.getText(e.tsi);
  in.getInt32(e.addressKind);
  in.getInt32(e.entryType);
  if (signature != kAutoDialSigV11) {
    in.getInt32(e.programKind);
    in.getText(e.memberList);
    if (signature == kAutoDialSigV22) in.getText(e.keyName);
  }
  return in.ok();
}

// A false return does not restore the earlier list; it leaves whatever had been read by then.
bool GatewayAutoDialList::Decode(std::span<const uint8_t> bytes, const std::string& openedPath) {
  Clear();
  gatecommon::ArchiveReader r(bytes);
  int32_t countCopy = 0;
  r.getText(signature);
  r.getText(gatewayAlias);
  r.getText(path);
  r.getInt32(countCopy);
  if (!r.ok()) return false;
  // The stored path is read only to get past it. A file that was moved or copied is thus written
  // back to where it was opened.
  path = openedPath;
  const bool v11 = signature == kAutoDialSigV11;
  const bool v2 = signature == kAutoDialSigV2;
  const bool v22 = signature == kAutoDialSigV22;
  if (!v11 && !v2 && !v22) return false;
  r.getInt32(entryCount);
  if (!v11) {
    r.getText(model);
    r.getText(gatewayEmail);
    r.getText(relayPassword);
    r.getInt32(deletedCount);
    // The count comes from the file, so r.ok() ends the loop at the first failed read, however
    // large the count is. A negative count runs no rounds.
    for (int32_t i = 0; i < deletedCount && r.ok(); ++i) {
      std::string n;
      if (r.getText(n)) deletedNumbers.push_back(std::move(n));
    }
    // Forms 2 and 2.2 carry an e-mail address, which stands in for a missing alias.
    if (gatewayAlias.empty()) gatewayAlias = gatewayEmail;
  }
  for (int32_t i = 0; i < entryCount && r.ok(); ++i) {
    AutoDialEntry e;
    if (ReadAutoDialEntry(r, signature, e)) entries.push_back(std::move(e));
  }
  if (!r.ok()) return false;
  // The count now matches the texts held, so a stored -1 becomes 0.
  deletedCount = static_cast<int32_t>(deletedNumbers.size());
  return true;
}

// Clearing first means that a file that cannot be opened leaves an empty list, not the previous
// one.
bool GatewayAutoDialList::Read(const std::string& file) {
  Clear();
  std::vector<uint8_t> bytes;
  if (!gatecommon::readArchiveFile(file, bytes)) return false;
  return Decode(bytes, file);
}

bool GatewayAutoDialList::Write(ListForm form) {
  std::vector<uint8_t> bytes = Encode(form);
  return gatecommon::writeArchiveFile(path, bytes);
}

// Clear resets both path and model, so they are set after it; Write then takes its target from
// path.
bool GatewayAutoDialList::CreateNew(const std::string& file, const std::string& forModel) {
  Clear();
  path = file;
  model = forModel;
  return Write(ListForm::V22);
}

// An exact text match: "01" does not find "1", though HasEntryNumber treats them as equal. When
// nothing matches, out is unchanged.
bool GatewayAutoDialList::FindEntry(std::string_view number, AutoDialEntry& out) const {
  auto it = std::find_if(entries.begin(), entries.end(), [&](const AutoDialEntry& e) { return e.entryNumber == number; });
  if (it == entries.end()) return false;
  out = *it;
  return true;
}

// "007" matches an entry "7". A text without leading digits has the value 0 and so matches "000".
bool GatewayAutoDialList::HasEntryNumber(std::string_view number) const {
  const int v = DecimalValue(number);
  return std::any_of(entries.begin(), entries.end(),
                     [&](const AutoDialEntry& e) { return DecimalValue(e.entryNumber) == v; });
}

// The new entry takes the old one's place in the order, and its own number replaces the one
// searched for.
bool GatewayAutoDialList::ReplaceEntry(std::string_view number, const AutoDialEntry& entry) {
  auto it = std::find_if(entries.begin(), entries.end(), [&](const AutoDialEntry& e) { return e.entryNumber == number; });
  if (it == entries.end()) return false;
  *it = entry;
  return true;
}

bool GatewayAutoDialList::RemoveEntry(std::string_view number) {
  auto it = std::find_if(entries.begin(), entries.end(), [&](const AutoDialEntry& e) { return e.entryNumber == number; });
  if (it == entries.end()) return false;
  entries.erase(it);
  if (model == "KV-5200" || model == "RZ-1100" || model == "RZ-1600" || model == "RZ-2100") {
    const int v = DecimalValue(number);
    // Inserting before the first larger value keeps the numbers ascending: 5 added to 3, 5, 9 goes
    // just before 9. With none larger, it goes to the end.
    auto at = std::find_if(deletedNumbers.begin(), deletedNumbers.end(),
                           [&](const std::string& d) { return DecimalValue(d) > v; });
    deletedNumbers.insert(at, std::string(number));
    deletedCount = static_cast<int32_t>(deletedNumbers.size());
  }
  return true;
}

}  // namespace gatedesk
