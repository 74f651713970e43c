/*
 * Tests the values already loaded from the common and the book definition files and reports what
 * is missing or not understood. CheckCommonCfg walks the key table that also drives the reading of
 * the common file, while CheckBookCfg goes through the book's sections and hands the grids' column
 * lines to CheckItemLine. Both return 1 whatever they find, so a caller learns of faults from the
 * reports and not from the result. The configurations must be loaded before the checks run.
 */
#include <dialbook/cfg_check.h>
#include <toollib/busy_close.h>

#include <dialbook/book_cfg.h>
#include <dialbook/common_cfg.h>
#include <toollib/cfg_text.h>
#include <toollib/mfp_log.h>
#include <toollib/mfp_session.h>
#include <toollib/value_check.h>

#include <plat/ui/message_box.h>

#include "decimal.h"

#include <vector>

namespace dialbook {

namespace {

std::string named(std::string_view message, std::string_view value) {
  return std::string(message) + " : " + std::string(value);
}

const char* const kEnvironmentalVariable = "The environmental variable is not set";
const char* const kGroup = "The group is not set";

}  // namespace

// The count and the log entry do not depend on ErrorDisplay(); only the box does. With error
// display off, the text goes to the log alone.
void CAddrCfgCheck::Report(const std::string& text) {
  ++reports_;
  if (common_.ErrorDisplay()) plat::ui::messageBox(nullptr, text, common_.AppName(), plat::ui::mb::Ok);
  log_.Write(text);
}

void CAddrCfgCheck::Report(const std::string& message, const char* file, std::string_view section) {
  Report(message + "\n  File = " + file + ", Section = " + std::string(section));
}

// Goes by the table of CommonCfgKeys, so a new key with a message there is checked with no change
// here. SetDeviceNameGiven has to be called first, since the ListRegKey test depends on it.
int CAddrCfgCheck::CheckCommonCfg() {
  // A missing ErrorDisp becomes "On" before its report, so that report is shown.
  const bool noErrorDisp = common_.Get("[General]", "ErrorDisp").empty();
  if (noErrorDisp) common_.Set("[General]", "ErrorDisp", "On");
  for (const CommonCfgKey& k : CommonCfgKeys()) {
    // A null message marks an optional key, whose absence is not reported.
    if (k.missing == nullptr) continue;
    const std::string_view key = k.key, section = k.section;
    if (section == "[General]" && key == "ListRegKey" && !deviceNameGiven_) continue;
    bool empty = common_.Get(section, key).empty();
    // The value set above would hide the absence, so the state noted before it counts.
    if (section == "[General]" && key == "ErrorDisp") empty = noErrorDisp;
    // Reading [IPCInfomation] fills an absent wait with "3", so an empty value alone would not
    // show that the file gave none.
    if (section == "[IPCInfomation]" && key == "ReceiveTimeOut") empty = empty || !common_.ReceiveTimeOutGiven();
    if (empty) Report(k.missing, kCommonCfgName, section);
  }
  return 1;
}

// Returns the text of the first fault, or an empty string when there is none. Tests run from left
// to right, and the control type in field 3 decides how many fields are needed: 7 for NON, 9 for
// COMBOBOX, and for EDIT 11 plus the number in field 11.
std::string CAddrCfgCheck::CheckItemLine(std::string_view line) {
  std::vector<std::string> f;
  toollib::MfpSplitEscaped(line, f, true);
  // Fields are counted from 1 here, so field 3 is f[2]. The size test comes first and keeps the
  // index within f for short lines.
  const auto set = [&](size_t field) { return f.size() >= field && !f[field - 1].empty(); };
  if (!set(1)) return "The group name is not set";
  if (f.size() < 2) return kEnvironmentalVariable;
  if (!set(3)) return "The control type is not set";
  const std::string& type = f[2];
  if (type != "EDIT" && type != "COMBOBOX" && type != "NON") return named("do not know this control type", type);
  if (!set(4)) return "The column string is not set";
  if (!set(5)) return "The column width is not set";
  if (!set(6)) return "The cell position is not set";
  if (!set(7)) return "The methods of sorting is not set";
  if (f[6] != "CHAR" && f[6] != "NUMBER") return named("do not know this sort type", f[6]);
  if (type == "NON") return {};
  if (!set(8)) return "The enable flag is not set";
  if (type == "COMBOBOX") {
    if (!set(9)) return "The data type is not set";
    if (f[8] != "ABBRNO" && f[8] != "ABBRNO_USED" && f[8] != "ONETOUCH") return named("do not know this data type", f[8]);
    return {};
  }
  if (!set(9)) return "The number of character is not set";
  if (!set(10)) return "The character type is not set";
  if (!set(11)) return "The number of check items is not set";
  // A count of 2 in field 11 makes fields 12 and 13 required check items. Text without a leading
  // number, or a negative count, gives no pass through the loop, and a count larger than the line
  // holds ends at the first missing field.
  const int n = LeadingDecimal(f[10]);
  for (size_t field = 12; n > 0 && field <= 11 + static_cast<size_t>(n); ++field) {
    if (!set(field)) return "The check item is insufficient or not set";
    if (!toollib::CMfpValueCheck::IsTypeName(f[field - 1])) return named("do not know this check item", f[field - 1]);
  }
  return {};
}

// CheckMessages is read with the index of CheckTypes, so it must be at least as long. An entry
// with neither type nor message is reported twice. The result is 1 when reports_ has not moved
// since the start; CheckBookCfg does not use it.
int CAddrCfgCheck::CheckCheckSection() {
  const int before = reports_;
  const std::vector<std::string>& types = book_.CheckTypes;
  if (types.empty()) reportBook("[Check]", "There are no an items");
  for (size_t i = 0; i < types.size(); ++i) {
    if (types[i].empty()) reportBook("[Check]", "The check item is not set");
    else if (!toollib::CMfpValueCheck::IsTypeName(types[i])) reportBook("[Check]", named("do not know this item", types[i]));
    if (book_.CheckMessages[i].empty()) reportBook("[Check]", named("The error character string is not set", types[i]));
  }
  return reports_ == before ? 1 : 0;
}

// Works like CheckCheckSection, with figureItems as the list that runs beside items in each set.
int CAddrCfgCheck::CheckFigureAndTypeSection() {
  const int before = reports_;
  for (const FigureAndTypeSet& set : book_.Figures)
    for (size_t i = 0; i < set.items.size(); ++i) {
      if (set.items[i].empty()) reportBook("[FigureAndType]", kEnvironmentalVariable);
      if (set.figureItems[i].empty())
        reportBook("[FigureAndType]", named("The number of figure is not set", set.items[i]));
    }
  return reports_ == before ? 1 : 0;
}

int CAddrCfgCheck::CheckBookCfg() {
  const CAddrBookCfg& b = book_;
  const std::pair<const std::string*, const char*> general[] = {{&b.FormatVersion, "Format Version Not Found"},
                                                                {&b.ContentsVersion, "Contents Version Not Found"},
                                                                {&b.ModelName, "Model Name Not Found"},
                                                                {&b.ModelBitmap, "Model Bitmap Not Found"}};
  for (const auto& [value, message] : general)
    if (value->empty()) reportBook("[General]", message);

  if (b.Defaults.empty()) reportBook("[Default]", "The default is not set");
  for (const DefaultSet& set : b.Defaults)
    for (const std::string& key : set.keys)
      if (key.empty()) reportBook("[Default]", kEnvironmentalVariable);

  CheckCheckSection();
  CheckFigureAndTypeSection();

  // sumItems and members belong together by index: entry i names a sum variable and what is
  // connected to it.
  for (const SumSet& set : b.Sums)
    for (size_t i = 0; i < set.sumItems.size(); ++i) {
      if (set.sumItems[i].empty()) reportBook("[SumVariable]", kEnvironmentalVariable);
      if (set.members[i].empty())
        reportBook("[SumVariable]", named("There are no connected environmental variables", set.sumItems[i]));
    }

  for (const auto& set : b.Arranges)
    for (const std::string& item : set)
      if (item.empty()) reportBook("[AddresArrange]", kEnvironmentalVariable);

  if (b.InsertTable.empty()) reportBook("[InsertDialog]", kGroup);
  if (b.InsertItem.empty()) reportBook("[InsertDialog]", kEnvironmentalVariable);
  if (b.OnetouchMarker.empty()) reportBook("[InsertDialog]", "The onetouch value is not set");
  if (b.GroupMarker.empty()) reportBook("[InsertDialog]", "The group value is not set");

  if (b.GroupStringTable.empty()) reportBook("[OnetouchGroupString]", kGroup);
  if (b.GroupStringItem.empty()) reportBook("[OnetouchGroupString]", kEnvironmentalVariable);
  for (const std::string& code : b.GroupStringCodes)
    if (code.empty()) reportBook("[OnetouchGroupString]", "The value is not set");

  for (size_t i = 0; i < b.NoEditTables.size(); ++i) {
    if (b.NoEditTables[i].empty()) reportBook("[NoEditOnetouchDial]", kGroup);
    if (b.NoEditItems[i].empty()) reportBook("[NoEditOnetouchDial]", kEnvironmentalVariable);
  }

  if (b.EntryNumberTable.empty()) reportBook("[OnetouchDialEntryNumber]", kGroup);
  if (b.EntryNumberItem.empty()) reportBook("[OnetouchDialEntryNumber]", kEnvironmentalVariable);

  for (const int rows : {b.MaxRowAddress, b.MaxRowAbbrno, b.MaxRowOnetouch2, b.MaxRowOnetouchLeft, b.MaxRowOnetouchRight})
    if (rows <= 0) reportBook("[MaxRow]", "The Max Row is 0 or less");

  // The report quotes the faulty line below the message, with a label that tells the left grid
  // from the right one where a table has both.
  const auto checkLines = [&](const char* section, const std::vector<std::string>& lines, const char* label) {
    for (const std::string& line : lines) {
      const std::string fault = CheckItemLine(line);
      if (!fault.empty()) reportBook(section, fault + "\n" + label + line);
    }
  };
  const std::pair<const char*, const ItemTable*> oneGrid[] = {
      {"[ItemAddress]", &b.AddressTable}, {"[ItemAbbrno]", &b.AbbrnoTable}, {"[ItemOnetouch2]", &b.Onetouch2Table}};
  // A table with an empty object name is not in use: the dialog gives it no tab, and its lines are
  // not checked.
  for (const auto& [section, table] : oneGrid)
    if (!table->objectName.empty()) checkLines(section, table->leftLines, "");

  if (!b.OnetouchTable.objectName.empty()) {
    checkLines("[ItemOnetouch]", b.OnetouchTable.leftLines, "LEFT : ");
    checkLines("[ItemOnetouch]", b.OnetouchTable.rightLines, "Right : ");
    std::vector<std::string> f;
    // The relation needs a group name in its first field and a variable in its second. An empty
    // relation fails both tests and gives two reports.
    toollib::MfpSplitEscaped(b.OnetouchRelation, f, true);
    if (f.empty() || f[0].empty())
      reportBook("[ItemOnetouch]", "The group name is not set\nRelation : " + b.OnetouchRelation);
    if (f.size() < 2 || f[1].empty())
      reportBook("[ItemOnetouch]", std::string(kEnvironmentalVariable) + "\nRelation : " + b.OnetouchRelation);
  }
  if (!b.DirectoryTable.objectName.empty()) checkLines("[ItemDirectory]", b.DirectoryTable.leftLines, "");
  if (!b.GroupTable.objectName.empty()) {
    checkLines("[ItemGroup]", b.GroupTable.leftLines, "LEFT : ");
    checkLines("[ItemGroup]", b.GroupTable.rightLines, "Right : ");
  }
  // An object name goes into a device command: one that could end it or
  // start another is never sent.
  const std::pair<const char*, const ItemTable*> all[] = {
      {"[ItemAddress]", &b.AddressTable},     {"[ItemAbbrno]", &b.AbbrnoTable},     {"[ItemOnetouch2]", &b.Onetouch2Table},
      {"[ItemOnetouch]", &b.OnetouchTable}, {"[ItemDirectory]", &b.DirectoryTable}, {"[ItemGroup]", &b.GroupTable}};
  for (const auto& [section, table] : all)
    if (!table->objectName.empty() && !toollib::MfpIsCommandWord(table->objectName))
      reportBook(section, named("The object name cannot be sent", table->objectName));
  return 1;
}

}  // namespace dialbook
