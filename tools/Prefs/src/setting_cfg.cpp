#include <prefs/setting_cfg.h>

#include <prefs/cfg_message.h>
#include <toollib/cfg_text.h>
#include <prefs/common_cfg.h>

#include <plat/cfg_sections.h>

#include <algorithm>
#include <charconv>
#include <iterator>

namespace prefs {

using toollib::CfgRead;
using toollib::CMfpCfgLine;
using toollib::MfpReadCfgLines;
using toollib::MfpSplitComma;
using toollib::MfpSplitEscaped;
using toollib::MfpTrimSpace;
using toollib::MfpTrimTabs;

namespace {

enum SettingSection {
  kSecGeneral, kSecUserItem, kSecServiceItem, kSecJournal, kSecListPrint, kSecGroup, kSecDefault, kSecMessage,
  kSecCheck, kSecFigureAndType, kSecSumVariable, kSecPriority, kSecItemConfiguration, kSecInitialDisplay
};

constexpr std::string_view kSettingSections[] = {
    "[General]", "[UserItem]", "[ServiceItem]", "[Journal]", "[ListPrint]", "[Group]", "[Default]", "[Message]",
    "[Check]", "[FigureAndType]", "[SumVariable]", "[ItemConfigurationPriority]", "[ItemConfiguration]",
    "[InitialDisplay]"};

std::string_view stripQuotesBothEnds(std::string_view s) {
  while (!s.empty() && s.front() == '"') s.remove_prefix(1);
  while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  return s;
}

// The pending name joined with a line holding "{": cut before its last "{", trimmed.
std::string blockName(const std::string& pending, std::string_view line) {
  std::string joined = pending + std::string(line);
  joined.resize(joined.rfind('{'));
  return std::string(MfpTrimSpace(joined));
}

}  // namespace

const std::string& ItemDefinition::Field(size_t i) const {
  static const std::string none;
  return i < fields.size() ? fields[i] : none;
}

int ItemDefinition::Number(size_t i) const {
  const std::string_view f = MfpTrimSpace(Field(i));
  int n = 0;
  const char* b = f.data();
  const char* e = f.data() + f.size();
  if (b != e && *b == '+') ++b;
  std::from_chars(b, e, n);
  return n;
}

const std::string& ItemDefinition::ControlType() const {
  const std::string& first = Field(0);
  return first == "STATIC" || first == "GROUPBOX" ? first : Field(2);
}

ItemDefinition ItemDefinition::Parse(std::string_view line) {
  ItemDefinition d;
  MfpSplitEscaped(line, d.fields, true);
  return d;
}

void ItemDefinition::SplitListEntry(std::string_view entry, std::string& text, std::string& value) {
  const size_t eq = entry.find('=');
  if (eq == std::string_view::npos) {
    text.clear();
    value = std::string(stripQuotesBothEnds(MfpTrimSpace(entry)));
    return;
  }
  text = std::string(stripQuotesBothEnds(MfpTrimSpace(entry.substr(0, eq))));
  value = std::string(stripQuotesBothEnds(MfpTrimSpace(entry.substr(eq + 1))));
}

void CMfpSettingCfg::readTreeLine(ItemTree& tree, std::vector<int>& levels, std::string_view line) {
  while (!line.empty() && line.back() == '\t') line.remove_suffix(1);
  int level = 0;
  while (!line.empty() && line.front() == '\t') {
    line.remove_prefix(1);
    ++level;
  }
  std::string fields[3];
  for (int f = 0; f < 3 && !line.empty(); ++f) {
    const size_t tab = f < 2 ? line.find('\t') : std::string_view::npos;
    fields[f] = std::string(line.substr(0, tab));
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab);
    while (!line.empty() && line.front() == '\t') line.remove_prefix(1);
  }
  tree.name.push_back(fields[0]);
  tree.job.push_back(fields[1]);
  tree.object.push_back(fields[2]);
  // One running number over both trees, in file order.
  tree.number.push_back(static_cast<uint16_t>(UserItems.Count() + ServiceItems.Count()));
  tree.parent.push_back(static_cast<uint16_t>(level));
  tree.line.push_back(lineNumber_);
  levels.push_back(level);
}

void CMfpSettingCfg::linkParents() {
  auto link = [](ItemTree& tree, const std::vector<int>& levels, uint16_t topParent) {
    for (size_t i = levels.size(); i-- > 0;) {
      const int level = levels[i];
      if (level == 0) {
        tree.parent[i] = topParent;
        continue;
      }
      tree.parent[i] = static_cast<uint16_t>(level);
      for (size_t j = i; j-- > 0;)
        if (levels[j] == level - 1) {
          tree.parent[i] = tree.number[j];
          break;
        }
    }
  };
  link(UserItems, userLevels_, 0);
  link(ServiceItems, serviceLevels_, 1);
}

void CMfpSettingCfg::readGroupedLine(int section, const std::string& line) {
  std::vector<std::string>* names = section == kSecDefault         ? &DefaultNames
                                    : section == kSecFigureAndType ? &FigureNames
                                    : section == kSecSumVariable   ? &SumNames
                                                                   : &PriorityNames;
  if (line.front() != '\t') {
    names->push_back(line);
    if (section == kSecDefault) Defaults.emplace_back();
    if (section == kSecFigureAndType) Figures.emplace_back();
    if (section == kSecSumVariable) Sums.emplace_back();
    if (section == kSecPriority) Priorities.emplace_back();
    return;
  }
  if (names->empty()) return;  // a tab line before any group line has no group to go to
  const std::string_view body = MfpTrimTabs(line);
  const std::string key = CMfpCfgLine::GetKey(body);
  const std::string value = CMfpCfgLine::GetValue(body);
  std::vector<std::string> parts;
  switch (section) {
    case kSecDefault:
      Defaults.back().variables.push_back(key);
      Defaults.back().values.emplace_back(stripQuotesBothEnds(value));
      break;
    case kSecFigureAndType: {
      MfpSplitComma(value, parts, true);
      parts.resize(std::max<size_t>(parts.size(), 3));
      FigureAndTypeGroup& g = Figures.back();
      g.variables.push_back(key);
      g.figureVariables.push_back(parts[0]);
      g.typeVariables.push_back(parts[1]);
      g.typeBits.push_back(parts[2]);
      break;
    }
    case kSecSumVariable:
      MfpSplitComma(value, parts, true);
      Sums.back().sums.push_back(key);
      Sums.back().members.push_back(parts);
      break;
    default:
      Priorities.back().emplace_back(body);
      break;
  }
}

void CMfpSettingCfg::readItemConfiguration(std::string_view raw) {
  std::string_view line = MfpTrimTabs(raw);
  if (continuation_.empty()) continuationStart_ = lineNumber_;
  if (!line.empty() && line.back() == '\\') {
    line.remove_suffix(1);
    continuation_.append(line);
    return;
  }
  continuation_.append(line);
  const std::string logical(MfpTrimTabs(continuation_));
  continuation_.clear();
  const bool opens = logical.find('{') != std::string::npos;
  const bool closes = logical.starts_with("}");
  switch (state_) {
    case 0:
      if (!opens) {
        pendingName_ = logical;
        return;
      }
      Jobs.push_back({blockName(pendingName_, logical), {}});
      pendingName_.clear();
      state_ = 1;
      return;
    case 1:
      if (closes) {
        state_ = 0;
        pendingName_.clear();
      } else if (!opens) {
        pendingName_ = logical;
      } else {
        Jobs.back().pages.push_back({blockName(pendingName_, logical), {}, {}, {}, {}});
        pendingName_.clear();
        state_ = 2;
      }
      return;
    default: {
      pendingName_.clear();
      if (logical.starts_with("CONTROL")) selector_ = 1;
      else if (logical.starts_with("INIT")) selector_ = 2;
      else if (logical.starts_with("ACTION")) selector_ = 3;
      else if (closes) state_ = 1;
      else if (selector_ != 0) {
        SettingPage& page = Jobs.back().pages.back();
        (selector_ == 1 ? page.controls : selector_ == 2 ? page.inits : page.actions).push_back(logical);
        if (selector_ == 1) page.controlLines.push_back(continuationStart_);
      }
      return;
    }
  }
}

void CMfpSettingCfg::readLine(const std::string& line) {
  if (line.empty() || line.front() == ';') return;
  if (plat::profile::isCfgHeader(line)) {
    // A header that names no section of the file leaves the current one.
    section_ =
        plat::profile::cfgSectionAfter(line, kSettingSections, section_, plat::profile::UnknownHeader::KeepsSection);
    return;
  }
  const std::string key = CMfpCfgLine::GetKey(line);
  switch (section_) {
    case kSecGeneral: {
      const struct {
        const char* name;
        std::string* value;
        bool quoted;
      } generalKeys[] = {{"FormatVersion", &FormatVersion, false}, {"ContentsVersion", &ContentsVersion, false},
                         {"ModelName", &ModelName, true},         {"ModelBitmap", &ModelBitmap, true},
                         {"HelpPath", &HelpPath, true},           {"HelpFile", &HelpFile, true},
                         {"HelpServiceFile", &HelpServiceFile, true}};
      for (const auto& k : generalKeys)
        if (line.starts_with(k.name)) {
          *k.value = k.quoted ? CMfpCfgLine::GetQuotedValue(line) : CMfpCfgLine::GetValue(line);
          break;
        }
      break;
    }
    case kSecUserItem: readTreeLine(UserItems, userLevels_, line); break;
    case kSecServiceItem: readTreeLine(ServiceItems, serviceLevels_, line); break;
    case kSecJournal: {
      JournalColumn col;
      col.key = key;
      std::vector<std::string> parts;
      MfpSplitEscaped(CMfpCfgLine::GetValue(line), parts, true);
      if (!parts.empty()) col.title = parts[0];
      if (parts.size() > 1) col.alignment = static_cast<uint8_t>(ItemDefinition{{parts[1]}}.Number(0));
      for (size_t i = 2; i + 1 < parts.size(); i += 2) {
        col.values.push_back(parts[i]);
        col.texts.push_back(parts[i + 1]);
      }
      Journal.push_back(std::move(col));
      break;
    }
    case kSecListPrint:
      ListNames.push_back(key);
      ListButtons.push_back(CMfpCfgLine::GetQuotedValue(line));
      break;
    case kSecCheck:
      CheckTypes.push_back(key);
      CheckTexts.push_back(CMfpCfgLine::GetQuotedValue(line));
      break;
    case kSecDefault:
    case kSecFigureAndType:
    case kSecSumVariable:
    case kSecPriority: readGroupedLine(section_, line); break;
    case kSecItemConfiguration: readItemConfiguration(line); break;
    case kSecInitialDisplay:
      if (line.starts_with("ItemName")) InitialItemName = CMfpCfgLine::GetValue(line);
      break;
    default: break;  // [Group], [Message] and lines before the first known section
  }
}

void CMfpSettingCfg::ReadLines(const std::vector<std::string>& lines) {
  lineNumber_ = 0;
  for (const std::string& line : lines) {
    ++lineNumber_;
    readLine(line);
  }
  linkParents();
}

int CMfpSettingCfg::Read() {
  std::vector<std::string> lines;
  const CfgRead r = MfpReadCfgLines(folder_ + kSettingCfgName, lines);
  // The file's path follows the text: the user learns which file to mend.
  const std::string file = "\n" + folder_ + kSettingCfgName;
  if (r == CfgRead::OpenFailed) {
    ShowCfgMessage(common_.Get("ErrorMessage", "PrefsFileOpen") + file, common_.AppName());
    return -1;
  }
  ReadLines(lines);
  if (r == CfgRead::ReadFailed) {
    ShowCfgMessage(common_.Get("ErrorMessage", "PrefsFileRead") + file, common_.AppName());
    return -1;
  }
  return 1;
}

bool CMfpSettingCfg::GetDefaultValue(std::string_view group, std::string_view variable, std::string& value) const {
  for (size_t g = 0; g < DefaultNames.size(); ++g) {
    if (DefaultNames[g] != group) continue;
    const DefaultGroup& d = Defaults[g];
    for (size_t i = 0; i < d.variables.size(); ++i)
      if (d.variables[i] == variable) {
        value = d.values[i];
        return true;
      }
    return false;  // later groups of the same name are not searched
  }
  return false;
}

int CMfpSettingCfg::FindFigureAndType(std::string_view group, std::string_view variable,
                                      const FigureAndTypeGroup** entry) const {
  for (size_t g = 0; g < FigureNames.size(); ++g) {
    if (FigureNames[g] != group) continue;
    const FigureAndTypeGroup& f = Figures[g];
    for (size_t i = 0; i < f.variables.size(); ++i)
      if (f.variables[i] == variable) {
        if (entry) *entry = &f;
        return static_cast<int>(i);
      }
  }
  return -1;
}

bool CMfpSettingCfg::IsPriorityVariable(std::string_view group, std::string_view variable) const {
  for (size_t g = 0; g < PriorityNames.size(); ++g)
    if (PriorityNames[g] == group)
      for (const std::string& v : Priorities[g])
        if (v == variable) return true;
  return false;
}

bool CMfpSettingCfg::FindSumVariable(std::string_view group, std::string_view member, std::string& sum) const {
  for (size_t g = 0; g < SumNames.size(); ++g) {
    if (SumNames[g] != group) continue;
    const SumVariableGroup& s = Sums[g];
    for (size_t i = 0; i < s.sums.size(); ++i)
      for (const std::string& m : s.members[i])
        if (m == member) {
          sum = s.sums[i];
          return true;
        }
  }
  return false;
}

bool CMfpSettingCfg::IsSumVariable(std::string_view group, std::string_view variable) const {
  for (size_t g = 0; g < SumNames.size(); ++g)
    if (SumNames[g] == group)
      for (const std::string& s : Sums[g].sums)
        if (s == variable) return true;
  return false;
}

std::string CMfpSettingCfg::ItemTitle(std::string_view object, std::string_view key, bool* secret) const {
  if (secret) *secret = false;
  for (const SettingJob& job : Jobs)
    for (const SettingPage& page : job.pages)
      for (const std::string& line : page.controls) {
        std::vector<std::string> f;
        toollib::MfpSplitComma(line, f, true);
        if (f.size() < 4 || f[0] != object || f[1] != key || f[3].empty()) continue;
        if (secret) *secret = f.size() >= 9 && f[8] == "PASSWORD";
        return f[3];
      }
  return std::string(key);
}

int CMfpSettingCfg::GetCheckText(std::string_view type, std::string& text) const {
  for (size_t i = 0; i < CheckTypes.size(); ++i)
    if (CheckTypes[i] == type) {
      text = CheckTexts[i];
      return static_cast<int>(i);
    }
  return -1;
}

std::string CMfpSettingCfg::GetJournalText(std::string_view key, std::string_view value) const {
  for (const JournalColumn& c : Journal) {
    if (c.key != key) continue;
    for (size_t i = 0; i < c.values.size(); ++i)
      if (c.values[i] == value) return c.texts[i];
    break;
  }
  return std::string(value);
}

const SettingJob* CMfpSettingCfg::FindJob(std::string_view name) const {
  for (const SettingJob& j : Jobs)
    if (j.name == name) return &j;
  return nullptr;
}

std::string CMfpSettingCfg::Contradiction() const {
  for (const ItemTree* tree : {&UserItems, &ServiceItems})
    for (size_t i = 0; i < tree->Count(); ++i) {
      const SettingJob* job = tree->object[i].empty() ? nullptr : FindJob(tree->job[i]);
      if (!job) continue;
      for (const SettingPage& page : job->pages)
        for (size_t c = 0; c < page.controls.size(); ++c) {
          const ItemDefinition item = ItemDefinition::Parse(page.controls[c]);
          const std::string& type = item.ControlType();
          if (type == "STATIC" || type == "GROUPBOX" || item.Field(0) == tree->object[i]) continue;
          const int line = c < page.controlLines.size() ? page.controlLines[c] : 0;
          return "line " + std::to_string(line) + ": the control " + item.Field(0) + "," + item.Field(1) +
                 " of the page \"" + page.name + "\" names the object " + item.Field(0) + ", but the entry \"" +
                 tree->name[i] + "\" (line " + std::to_string(tree->line[i]) + ") that shows the page names " +
                 tree->object[i];
        }
    }
  return {};
}

}  // namespace prefs
