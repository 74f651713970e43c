// Address lines: the device's address text and the address file.
#include <dialbook/address_data.h>
#include <toollib/busy_close.h>
#include <toollib/editor_app.h>

#include <dialbook/book_cfg.h>
#include <dialbook/common_cfg.h>
#include <dialbook/text_lines.h>
#include <toollib/cfg_text.h>

#include "decimal.h"

#include <plat/file.h>
#include <plat/ui/message_box.h>

namespace dialbook {

namespace {

// Every item "key=value", empty values included, joined by TAB.
std::string fileLine(const AddressEntry& e) {
  std::string line;
  for (size_t i = 0; i < e.keys.size(); ++i) {
    if (i) line += '\t';
    line += e.keys[i] + "=" + e.values[i];
  }
  return line;
}

}  // namespace

// A program ending with no one to answer shows no box (plat::ui::messageBox):
// the text goes to stderr, and the caller's log says what was lost.
void CAddressData::showFileMessage(const char* key) const {
  plat::ui::messageBox(nullptr, common_.Get("[ErrorMessage]", key), common_.AppName(),
                            plat::ui::mb::IconInformation);
}

int CAddressData::ReplaceTable(std::string_view name, const std::vector<AddressLine>& lines) {
  ClearModified();
  RemoveTable(name);
  AddTable(name);
  for (const AddressLine& line : lines) {
    const int index = InsertEntry(name, -1);
    SetLine(name, index, line, 0);
    if (AddressEntry* e = entry(name, index)) decodeDeviceValues(name, *e);
  }
  return 1;
}

void CAddressData::decodeDeviceValues(std::string_view name, AddressEntry& e) const {
  // Read once the whole line is in, so that the type item the device sent
  // after its item is the one that counts.
  for (size_t i = 0; i < e.keys.size(); ++i) e.values[i] = toollib::MfpDeviceValueToText(e.values[i], typedAsJis(name, e, i));
}

bool CAddressData::typedAsJis(std::string_view name, const AddressEntry& e, size_t i) const {
  const FigureAndTypeSet* set = nullptr;
  const int at = book_.FindFigureAndType(name, e.keys[i], &set);
  if (at < 0 || set->typeItems[at].empty() || set->typeBits[at].empty()) return false;
  const int type = e.Find(set->typeItems[at]);
  return type >= 0 && e.values[type] == TypeBitValue(set->typeBits[at]);
}

int CAddressData::MakeLines(std::string_view name, std::vector<AddressLine>& lines) const {
  lines.clear();
  const AddressTable* t = table(name);
  if (t == nullptr) return 0;
  for (const AddressEntry& e : t->entries) {
    AddressLine line;
    for (size_t i = 0; i < e.keys.size(); ++i) {
      if (e.values[i].empty()) continue;
      // An item whose type item marks it all double-byte goes in JIS codes,
      // every other one in the device's code page (the checks refused
      // characters that it has no code for).
      // A value that is not all double-byte after all goes in the code page.
      std::string value;
      const bool jis = typedAsJis(name, e, i) && toollib::MfpIsAllDoubleByte(e.values[i]) &&
                       toollib::MfpConvertDoubleByte(e.values[i], value);
      if (!jis) toollib::MfpTextToDeviceCode(e.values[i], value);
      if (!line.empty()) line += '\t';
      line += e.keys[i] + "=" + value;
    }
    lines.push_back(std::move(line));
  }
  return 1;
}

int CAddressData::FindValueWithoutCode(std::string_view name, std::string& key, std::string& value) const {
  const AddressTable* t = table(name);
  if (t == nullptr) return -1;
  for (size_t e = 0; e < t->entries.size(); ++e) {
    const AddressEntry& entry = t->entries[e];
    for (size_t i = 0; i < entry.keys.size(); ++i)
      if (!toollib::MfpHasCodePageCodes(entry.values[i])) {
        key = entry.keys[i];
        value = entry.values[i];
        return static_cast<int>(e);
      }
  }
  return -1;
}

int CAddressData::ReadBlock(const std::vector<std::string>& lines, std::string_view name) {
  int count = 0;
  bool inside = false;
  for (const std::string& raw : lines) {
    const std::string line = DecodeLine(raw);
    if (!inside) {
      if (line.empty() || line != name) continue;
      RemoveTable(name);
      AddTable(name);
      inside = true;
    } else if (line.empty()) {
      break;
    } else {
      SetLine(name, InsertEntry(name, -1), line, 0);
      ++count;
    }
  }
  return count;
}

std::string CAddressData::OtherBlocks(const std::vector<std::string>& lines, std::string_view name) {
  std::string out;
  std::vector<std::string> block;
  const auto flush = [&](bool closed) {
    if (!block.empty() && DecodeLine(block.front()) != name) {
      for (const std::string& l : block) out += l + "\r\n";
      if (!closed) out += "\r\n";
    }
    block.clear();
  };
  for (const std::string& line : lines) {
    block.push_back(line);
    if (line.empty()) flush(true);
  }
  flush(false);
  return out;
}

int CAddressData::ReadFile(const std::string& path, std::string_view name) {
  if (path.empty()) return -1;
  std::vector<std::string> lines;
  bool ended = true;
  const toollib::CfgRead r = ReadTextLines(path, lines, ended);
  if (r == toollib::CfgRead::OpenFailed) {
    showFileMessage("MfpAddsvFileOpen");
    return -1;
  }
  const int count = ReadBlock(lines, name);
  if (r == toollib::CfgRead::ReadFailed) {
    showFileMessage("MfpAddsvFileRead");
    return -1;
  }
  ClearModified();
  return count;
}

int CAddressData::WriteFile(const std::string& path, std::string_view name) {
  if (path.empty()) return -1;
  // The other tables' blocks, line for line as the file holds them.
  std::vector<std::string> lines;
  bool ended = true, missing = false;
  const toollib::CfgRead r = ReadTextLines(path, lines, ended, &missing);
  if (r == toollib::CfgRead::ReadFailed || (r == toollib::CfgRead::OpenFailed && !missing)) {
    // Writing now would lose the blocks that could not be read.
    showFileMessage("MfpAddsvFileSave");
    return -1;
  }
  std::string out = OtherBlocks(lines, name);
  int written = 0;
  if (const AddressTable* t = table(name)) {
    out += t->name + "\r\n";
    for (const AddressEntry& e : t->entries) out += fileLine(e) + "\r\n";
    out += "\r\n";
    written = static_cast<int>(t->entries.size());
  }
  namespace pf = plat::file;
  // The phone book is the user's alone (an unsent edits' file too).
  const pf::Status s = pf::replaceContent(path, std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()),
                                          toollib::MfpUserFileMode(path));
  if (s != pf::Status::Ok) {
    // The file stays as it was.
    showFileMessage(s == pf::Status::AccessDenied || s == pf::Status::NotFound || s == pf::Status::IsDirectory
                        ? "MfpAddsvFileOpen"
                        : "MfpAddsvFileSave");
    return -1;
  }
  return written;
}

}  // namespace dialbook
