#include <dialbook/book_cfg.h>

#include <dialbook/text_lines.h>
#include <toollib/cfg_text.h>

#include <plat/cfg_sections.h>
#include <plat/ui/message_box.h>

#include <span>

#include "decimal.h"

namespace dialbook {

namespace {

using toollib::CMfpCfgLine;
using toollib::MfpSplitComma;

enum BookSection {
  S_General,
  S_Default,
  S_Check,
  S_FigureAndType,
  S_SumVariable,
  S_ItemAddress,
  S_ItemAbbrno,
  S_ItemOnetouch,
  S_InsertDialog,
  S_EntryNumber,
  S_NoEdit,
  S_GroupString,
  S_MaxRow,
  S_Arrange,
  S_ItemOnetouch2,
  S_ItemDirectory,
  S_ItemGroup,
};

// The section headers, in the order in which a line's beginning is matched.
constexpr std::string_view kBookSections[] = {
    "[General]",     "[Default]",      "[Check]",        "[FigureAndType]",
    "[SumVariable]", "[ItemAddress]",  "[ItemAbbrno]",   "[ItemOnetouch]",
    "[InsertDialog]", "[OnetouchDialEntryNumber]", "[NoEditOnetouchDial]", "[OnetouchGroupString]",
    "[MaxRow]",      "[AddresArrange]", "[ItemOnetouch2]", "[ItemDirectory]", "[ItemGroup]"};

// What the next line of an item section is.
enum ItemState {
  I_Name,            // the object name
  I_Ignored,         // two-grid sections: lines before the first keyword
  I_Left,            // a left (entry grid) line
  I_Right,           // a right (member grid) line
  I_LeftPercentage,  // replaces the left percentage
  I_Relation,        // replaces the one-touch relation
  I_Scroll,          // replaces the horizontal-scroll text
  I_ScrollOnce,      // one-grid sections: the one line after HSCROLL
  I_RightVariable,   // split and appended to the right variables
  I_RightSum,        // replaces the right variable sum
};

struct Keyword {
  const char* text;
  ItemState state;
};
constexpr Keyword kOnetouchKeywords[] = {{"LEFT_PERCENTAGE", I_LeftPercentage}, {"LEFT", I_Left},
                                         {"RIGHT", I_Right},                    {"RELATION", I_Relation},
                                         {"HSCROLL", I_Scroll}};
// Only tabs are trimmed, so these keywords need their blank.
constexpr Keyword kGroupKeywords[] = {{"LEFT_PERCENTAGE", I_LeftPercentage}, {"LEFT ", I_Left},
                                      {"RIGHT ", I_Right},
                                      {"RIGHT_VARIABLE ", I_RightVariable},
                                      {"RIGHT_VARIABLE_SUM ", I_RightSum},
                                      {"HSCROLL", I_Scroll}};

std::string stripQuotes(std::string_view s) {
  while (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  return std::string(s);
}

// A set section's tab line belongs to the set opened last (none yet: ignored).
template <class Set>
Set* lastSet(std::vector<Set>& sets) {
  return sets.empty() ? nullptr : &sets.back();
}

}  // namespace

const ItemTable& CAddrBookCfg::TableOf(int kind) const {
  switch (kind) {
    case PAGE_ABBRNO: return AbbrnoTable;
    case PAGE_ONETOUCH2: return Onetouch2Table;
    case PAGE_DIRECTORY: return DirectoryTable;
    case PAGE_ONETOUCH: return OnetouchTable;
    case PAGE_GROUP: return GroupTable;
    default: return AddressTable;
  }
}

void CAddrBookCfg::readItemLine(int section, std::string_view raw) {
  ItemTable* tables[] = {&AddressTable, &AbbrnoTable, &Onetouch2Table, &OnetouchTable, &DirectoryTable, &GroupTable};
  int which = 0;
  switch (section) {
    case S_ItemAbbrno: which = 1; break;
    case S_ItemOnetouch2: which = 2; break;
    case S_ItemOnetouch: which = 3; break;
    case S_ItemDirectory: which = 4; break;
    case S_ItemGroup: which = 5; break;
    default: break;
  }
  ItemTable& t = *tables[which];
  int& state = itemState_[which];
  const std::string_view line = toollib::MfpTrimTabs(raw);
  if (state == I_Name) {
    t.objectName = std::string(line);
    state = section == S_ItemOnetouch || section == S_ItemGroup ? I_Ignored : I_Left;
    return;
  }
  if (section != S_ItemOnetouch && section != S_ItemGroup) {
    if (state == I_ScrollOnce) {
      t.horizontalScroll = stripQuotes(line);
      state = I_Left;
    } else if (line.starts_with("HSCROLL")) {
      state = I_ScrollOnce;
    } else {
      t.leftLines.emplace_back(line);
    }
    return;
  }
  const auto keywords = section == S_ItemOnetouch ? std::span<const Keyword>(kOnetouchKeywords)
                                                  : std::span<const Keyword>(kGroupKeywords);
  for (const Keyword& k : keywords)
    if (line.starts_with(k.text)) {
      state = k.state;
      return;
    }
  std::vector<std::string> parts;
  switch (state) {
    case I_Left: t.leftLines.emplace_back(line); break;
    case I_Right: t.rightLines.emplace_back(line); break;
    case I_LeftPercentage: t.leftPercentage = std::string(line); break;
    case I_Relation: OnetouchRelation = std::string(line); break;
    case I_Scroll: t.horizontalScroll = stripQuotes(line); break;
    case I_RightVariable:
      MfpSplitComma(line, parts, true);
      t.rightVariables.insert(t.rightVariables.end(), parts.begin(), parts.end());
      break;
    case I_RightSum: t.rightVariableSum = std::string(line); break;
    default: break;
  }
}

void CAddrBookCfg::readLine(const std::string& line) {
  if (line.empty() || line.front() == ';') return;
  if (plat::profile::isCfgHeader(line)) {
    // The lines after a header that names no section of the file are skipped.
    section_ = plat::profile::cfgSectionAfter(line, kBookSections, section_, plat::profile::UnknownHeader::EndsSection);
    return;
  }
  const bool tabLine = line.front() == '\t';
  const std::string key = CMfpCfgLine::GetKey(line);
  std::vector<std::string> parts;
  switch (section_) {
    case S_General: {
      const std::pair<const char*, std::string*> plain[] = {
          {"FormatVersion", &FormatVersion}, {"ContentsVersion", &ContentsVersion}, {"ShowRow", &ShowRow},
          {"ShowRowPlus", &ShowRowPlus}};
      const std::pair<const char*, std::string*> quoted[] = {
          {"ModelName", &ModelName}, {"ModelBitmap", &ModelBitmap}, {"HelpPath", &HelpPath}, {"HelpFile", &HelpFile}};
      for (const auto& [name, member] : plain)
        if (key == name) *member = CMfpCfgLine::GetValue(line);
      for (const auto& [name, member] : quoted)
        if (key == name) *member = CMfpCfgLine::GetQuotedValue(line);
      break;
    }
    case S_Default:
      if (!tabLine) {
        DefaultNames.push_back(line);
        Defaults.emplace_back();
      } else if (DefaultSet* set = lastSet(Defaults)) {
        set->keys.push_back(key);
        set->values.push_back(stripQuotes(CMfpCfgLine::GetValue(line)));
      }
      break;
    case S_Check:
      CheckTypes.push_back(key);
      CheckMessages.push_back(CMfpCfgLine::GetQuotedValue(line));
      break;
    case S_FigureAndType:
      if (!tabLine) {
        FigureNames.push_back(line);
        Figures.emplace_back();
      } else if (FigureAndTypeSet* set = lastSet(Figures)) {
        MfpSplitComma(CMfpCfgLine::GetValue(line), parts, true);
        parts.resize(3);
        set->items.push_back(CMfpCfgLine::GetKey(toollib::MfpTrimTabs(line)));
        set->figureItems.push_back(parts[0]);
        set->typeItems.push_back(parts[1]);
        set->typeBits.push_back(parts[2]);
      }
      break;
    case S_SumVariable:
      if (!tabLine) {
        SumNames.push_back(line);
        Sums.emplace_back();
      } else if (SumSet* set = lastSet(Sums)) {
        MfpSplitComma(CMfpCfgLine::GetValue(line), parts, true);
        set->sumItems.push_back(CMfpCfgLine::GetKey(toollib::MfpTrimTabs(line)));
        set->members.push_back(parts);
      }
      break;
    case S_Arrange:
      if (!tabLine) {
        ArrangeNames.push_back(line);
        Arranges.emplace_back();
      } else if (auto* set = lastSet(Arranges)) {
        MfpSplitComma(toollib::MfpTrimTabs(line), parts, false);
        set->insert(set->end(), parts.begin(), parts.end());
      }
      break;
    case S_InsertDialog:
      if (key == "Variable") {
        if (MfpSplitComma(CMfpCfgLine::GetValue(line), parts, true) >= 2) {
          InsertTable = parts[0];
          InsertItem = parts[1];
        }
      } else if (key == "OnetouchButton") {
        OnetouchMarker = CMfpCfgLine::GetValue(line);
      } else if (key == "GroupButton") {
        GroupMarker = CMfpCfgLine::GetValue(line);
      }
      break;
    case S_GroupString:
      if (!groupStringVariableSeen_) {
        if (line.starts_with("Variable") && MfpSplitComma(CMfpCfgLine::GetValue(line), parts, true) >= 2) {
          GroupStringTable = parts[0];
          GroupStringItem = parts[1];
          groupStringVariableSeen_ = true;
        }
      } else {
        GroupStringCodes.push_back(key);
        GroupStringTexts.push_back(CMfpCfgLine::GetQuotedValue(line));
      }
      break;
    case S_EntryNumber:
      if (MfpSplitComma(line, parts, true) >= 2) {
        EntryNumberTable = parts[0];
        EntryNumberItem = parts[1];
      }
      break;
    case S_NoEdit:
      if (MfpSplitComma(line, parts, true) >= 2) {
        NoEditTables.push_back(parts[0]);
        NoEditItems.push_back(parts[1]);
      }
      break;
    case S_MaxRow: {
      const std::pair<const char*, int*> rows[] = {
          {"ItemAddress", &MaxRowAddress},           {"ItemAbbrno", &MaxRowAbbrno},
          {"ItemOnetouch_Left", &MaxRowOnetouchLeft}, {"ItemOnetouch_Right", &MaxRowOnetouchRight},
          {"ItemOnetouch2", &MaxRowOnetouch2},        {"ItemAddressGroup", &MaxRowAddressGroup}};
      for (const auto& [name, member] : rows)
        if (key == name) *member = LeadingDecimal(CMfpCfgLine::GetValue(line));
      break;
    }
    case S_ItemAddress:
    case S_ItemAbbrno:
    case S_ItemOnetouch:
    case S_ItemOnetouch2:
    case S_ItemDirectory:
    case S_ItemGroup: readItemLine(section_, line); break;
    default: break;  // before the first section or after an unknown one
  }
}

void CAddrBookCfg::ReadLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) readLine(DecodeLine(line));
}

int CAddrBookCfg::Load(const std::string& openFailed, const std::string& readFailed, const std::string& caption) {
  std::vector<std::string> lines;
  bool ended = true;
  const toollib::CfgRead r = ReadTextLines(folder_ + kBookCfgName, lines, ended);
  if (r == toollib::CfgRead::OpenFailed) {
    plat::ui::messageBox(nullptr, openFailed, caption, plat::ui::mb::IconInformation);
    return -1;
  }
  ReadLines(lines);
  if (r == toollib::CfgRead::ReadFailed) {
    plat::ui::messageBox(nullptr, readFailed, caption, plat::ui::mb::IconInformation);
    return -1;
  }
  return ended ? 1 : 0;
}

}  // namespace dialbook
