#include <prefs/cfg_check.h>

#include <prefs/cfg_message.h>
#include <prefs/common_cfg.h>
#include <toollib/mfp_log.h>
#include <prefs/setting_cfg.h>
#include <toollib/value_check.h>

#include <atomic>

namespace prefs {

using toollib::CMfpValueCheck;

namespace {

std::atomic<int> validationBusy{0};

std::string named(std::string_view message, std::string_view name) {
  return std::string(message) + " : " + std::string(name);
}

// Walks the fields of one CONTROL line; the first fault ends the walk.
class ItemLineWalk {
 public:
  explicit ItemLineWalk(const ItemDefinition& d) : d_(d) {}

  std::string fault;
  size_t at = 3;

  bool need(bool ok, const char* message) {
    if (!ok && fault.empty()) fault = message;
    return fault.empty();
  }
  bool set(const char* message) { return need(d_.Set(at++), message); }
  bool present(const char* message) { return need(d_.Present(at++), message); }

  bool sideTexts() {
    return set("The display character string of the left side is not set") &&
           present("The display character string of the right side is not set") && set("The enable flag is not set");
  }
  bool checkNames() {
    const size_t countAt = at;
    if (!set("The number of check items is not set")) return false;
    for (int i = 0; i < d_.Number(countAt); ++i) {
      if (!need(d_.Set(at), "The check item is insufficient or not set")) return false;
      if (!need(CMfpValueCheck::IsTypeName(d_.Field(at)), "do not know this check item")) return false;
      ++at;
    }
    return true;
  }
  bool editPart() {
    return sideTexts() && set("The number of character is not set") && set("The character type is not set") &&
           set("The display type is not set") && checkNames();
  }
  bool listPart() {
    if (!sideTexts()) return false;
    const size_t countAt = at;
    if (!set("The number of item is not set")) return false;
    for (int i = 0; i < d_.Number(countAt); ++i)
      if (!set("The item is insufficient or not set")) return false;
    return true;
  }
  bool spinPart() {
    return sideTexts() && set("The number of character is not set") && set("The minimum value is not set") &&
           set("The maximum value is not set") && set("The skip value is not set") && checkNames();
  }
  bool effectiveValues() {
    const size_t countAt = at;
    if (!set("The number of an effective radio value is not set")) return false;
    for (int i = 0; i < d_.Number(countAt); ++i)
      if (!set("The effective radio value is not set")) return false;
    return true;
  }
  bool staticPairs() {
    const size_t countAt = at;
    if (!set("The number of item is not set")) return false;
    for (int i = 0; i < d_.Number(countAt); ++i)
      if (!set("The display character string of the left side is not set") ||
          !present("The display character string of the right side is not set"))
        return false;
    return true;
  }
  bool unknownType(const std::string& type) {
    if (fault.empty()) fault = named("do not know this control type", type);
    return false;
  }
  bool subControls() {
    const size_t countAt = at;
    if (!set("The number of control is not set")) return false;
    for (int i = 0; i < d_.Number(countAt); ++i) {
      const std::string& type = d_.Field(at);
      if (!set("The control type is not set")) return false;
      if (type == "EDIT") {
        if (!editPart()) return false;
      } else if (type == "COMBOBOX" || type == "RADIO") {
        if (!listPart()) return false;
      } else if (type == "SPIN") {
        if (!spinPart()) return false;
      } else {
        return unknownType(type);
      }
    }
    return true;
  }

 private:
  const ItemDefinition& d_;
};

}  // namespace

void CMfpCfgCheck::Report(const std::string& message, const char* file, std::string_view section) {
  ++reports_;
  const std::string text = message + "\n  File = " + file + ", Section = " + std::string(section);
  if (common_.ErrorDisplay()) ShowCfgMessage(text, common_.AppName(), 0 /* OK */);
  log_.Write(text);
}

bool CMfpCfgCheck::checkCommonSection(std::string_view section, const std::vector<std::string_view>& order) {
  const int before = reports_;
  const std::string bracketed = "[" + std::string(section) + "]";
  auto check = [&](std::string_view key, const std::string& missing) {
    bool empty = common_.Get(section, key).empty();
    if (section == "IPCInfomation" && key == "ReceiveTimeOut") empty = empty || !common_.ReceiveTimeOutRead();
    if (empty) Report(missing, kCommonCfgName, bracketed);
  };
  const auto& keys = CommonCfgKeys();
  if (order.empty()) {
    for (const CommonCfgKey& k : keys)
      if (section == k.section && !k.missing.empty()) check(k.key, k.missing);
  } else {
    for (std::string_view key : order)
      for (const CommonCfgKey& k : keys)
        if (section == k.section && key == k.key) check(k.key, k.missing);
  }
  return reports_ == before;
}

bool CMfpCfgCheck::CheckCommon() {
  bool ok = true;
  {
    const int before = reports_;
    if (common_.Get("General", "ErrorDisp").empty()) {
      common_.Set("General", "ErrorDisp", "On");
      Report("Error Disp Not Found", kCommonCfgName, "[General]");
    }
    std::vector<std::string_view> order = {"FormatVersion", "ContentsVersion", "CfpWaitTime",
                                           "AddrsRegKey",   "AddrsRegValName", "PasswordRegKey",
                                           "PasswordRegValName"};
    if (deviceNameGiven_) order.push_back("ListRegKey");
    checkCommonSection("General", order);
    ok = reports_ == before;
  }
  const std::vector<std::string_view> tableOrder;
  ok &= checkCommonSection("MainWindow", {"StartString", "Title", "CompanyName", "OnlineOfflineButton", "VersionButton",
                                          "ReadMFPButton", "SendMFPButton", "ReadFileButton", "SaveFileButton",
                                          "HelpButton", "ExitButton1", "ExitButton2", "AppIcon"});
  ok &= checkCommonSection("VersionWindow", tableOrder);
  ok &= checkCommonSection("StatusStrings", tableOrder);
  ok &= checkCommonSection("SystemMenu", {"Restore", "Move", "Minimize", "Close"});
  ok &= checkCommonSection("OnlineOfflineState", tableOrder);
  ok &= checkCommonSection("ServiceMan", tableOrder);
  ok &= checkCommonSection("ServiceManChange", tableOrder);
  ok &= checkCommonSection("ListPrint", tableOrder);
  ok &= checkCommonSection("BinarySend", tableOrder);
  ok &= checkCommonSection("BinaryReceive", tableOrder);
  ok &= checkCommonSection(
      "ErrorMessage",
      {"ServiceManPassword", "ServiceManOldPassword", "ServiceManNewPassword", "ServiceManConfigPassword",
       "PrefsFileOpen", "PrefsFileRead", "MfpSetsvFileOpen", "MfpSetsvFileRead", "MfpSetsvFileSave",
       "ConnectClass1", "ConnectClass2Printer", "ConnectClass2Scanner", "ConnectClass2Fax", "ConnectClass2Status",
       "ConnectClass2SetupIn", "ConnectClass2SetupOut", "ConnectClass2Other", "ConnectClass3", "ConnectClass4",
       "ConnectClass5", "ConnectClass6", "ConnectClassReceiveCode", "ConnectClassOnline", "ConnectClassOffline",
       "ConnectClassUnSupport", "AddrsExeNotFound", "AddrsExeStart", "AddrsExeRegistry", "AddrsExeConfig",
       "InvalidSaveFile"});
  ok &= checkCommonSection("NormalMessage", tableOrder);
  ok &= checkCommonSection("IPCInfomation", tableOrder);
  return ok;
}

void CMfpCfgCheck::reportSetting(std::string_view section, const std::string& message) {
  Report(message, kSettingCfgName, section);
}

std::string CMfpCfgCheck::CheckItemLine(std::string_view line) {
  const ItemDefinition d = ItemDefinition::Parse(line);
  if (!d.Set(0)) return "The group name or control type is not set";
  const std::string& first = d.Field(0);
  if (first == "STATIC") return d.Set(1) ? "" : "The display character string is not set";
  if (first == "GROUPBOX") {
    if (!d.Set(1)) return "The display character string is not set";
    return d.Set(2) ? "" : "The number of item is not set";
  }
  if (!d.Set(1)) return "The environmental variable is not set";
  if (!d.Set(2)) return "The control type is not set";
  const std::string& type = d.Field(2);
  ItemLineWalk w(d);
  if (type == "EDIT") w.editPart();
  else if (type == "COMBOBOX" || type == "RADIO") w.listPart();
  else if (type == "SPIN") w.spinPart();
  else if (type == "COMBOBOX2" || type == "RADIO2") w.listPart() && w.listPart();
  else if (type == "COMBOBOX3" || type == "RADIO3") w.listPart() && w.listPart() && w.listPart();
  else if (type == "EDIT_RADIO") w.editPart() && w.listPart();
  else if (type == "RADIO_EDIT2") w.listPart() && w.editPart() && w.editPart() && w.effectiveValues();
  else if (type == "EDITX") {
    const size_t countAt = w.at;
    if (w.set("The number of control is not set"))
      for (int i = 0; i < d.Number(countAt) && w.editPart(); ++i) {
      }
  } else if (type == "STATICX") w.staticPairs();
  else if (type == "RADIO_MULTI") w.listPart() && w.subControls() && w.effectiveValues();
  else w.unknownType(type);
  return w.fault;
}

int CMfpCfgCheck::CheckCheckSection(const std::vector<std::string>& types, const std::vector<std::string>& texts,
                                    const char* file) {
  const int before = reports_;
  if (types.empty()) Report("There are no an items", file, "[Check]");
  for (size_t i = 0; i < types.size(); ++i) {
    const std::string& type = types[i];
    if (type.empty()) Report("The check item is not set", file, "[Check]");
    else if (!CMfpValueCheck::IsTypeName(type)) Report(named("do not know this item", type), file, "[Check]");
    if (i >= texts.size() || texts[i].empty()) Report(named("The error character string is not set", type), file, "[Check]");
  }
  return reports_ == before ? 1 : 0;
}

int CMfpCfgCheck::CheckFigureAndTypeSection(const std::vector<FigureAndTypeGroup>& groups, const char* file) {
  const int before = reports_;
  for (const FigureAndTypeGroup& g : groups)
    for (size_t i = 0; i < g.variables.size(); ++i) {
      if (g.variables[i].empty()) Report("The environmental variable is not set", file, "[FigureAndType]");
      if (i >= g.figureVariables.size() || g.figureVariables[i].empty())
        Report(named("The number of figure is not set", g.variables[i]), file, "[FigureAndType]");
    }
  return reports_ == before ? 1 : 0;
}

bool CMfpCfgCheck::CheckSetting() {
  const int before = reports_;
  const CMfpSettingCfg& s = setting_;
  const char* const noItems = "There are no an items";

  const std::pair<const std::string*, const char*> general[] = {
      {&s.FormatVersion, "Format Version Not Found"},
      {&s.ContentsVersion, "Contents Version Not Found"},
      {&s.ModelName, "Model Name Not Found"},
      {&s.ModelBitmap, "Model Bitmap Not Found"}};
  for (const auto& [value, message] : general)
    if (value->empty()) reportSetting("[General]", message);

  if (s.UserItems.Count() == 0) reportSetting("[UserItem]", noItems);
  if (s.ServiceItems.Count() == 0) reportSetting("[ServiceItem]", noItems);

  if (s.Journal.empty()) reportSetting("[Journal]", noItems);
  for (const JournalColumn& c : s.Journal)
    for (size_t i = 0; i < c.values.size(); ++i) {
      if (c.values[i].empty()) reportSetting("[Journal]", named("The value is not set", c.key));
      if (c.texts[i].empty()) reportSetting("[Journal]", named("The display character string is not set", c.key));
    }

  if (s.ListNames.empty()) reportSetting("[ListPrint]", noItems);
  for (size_t i = 0; i < s.ListNames.size(); ++i) {
    if (s.ListNames[i].empty()) reportSetting("[ListPrint]", "The object is not set");
    if (s.ListButtons[i].empty())
      reportSetting("[ListPrint]", named("The display character string is not set", s.ListNames[i]));
  }

  for (const DefaultGroup& g : s.Defaults)
    for (size_t i = 0; i < g.variables.size(); ++i) {
      if (g.variables[i].empty()) reportSetting("[Default]", "The environmental variable is not set");
      if (g.values[i].empty()) reportSetting("[Default]", named("The value is not set", g.variables[i]));
    }

  CheckCheckSection(s.CheckTypes, s.CheckTexts, kSettingCfgName);
  CheckFigureAndTypeSection(s.Figures, kSettingCfgName);

  for (const SumVariableGroup& g : s.Sums)
    for (size_t i = 0; i < g.sums.size(); ++i) {
      if (g.sums[i].empty()) reportSetting("[SumVariable]", "The environmental variable is not set");
      if (g.members[i].empty())
        reportSetting("[SumVariable]", named("There are no connected environmental variables", g.sums[i]));
    }

  for (const auto& variables : s.Priorities)
    if (variables.empty()) reportSetting("[ItemConfigurationPriority]", "There are no environmental variables");

  const char* const items = "[ItemConfiguration]";
  if (s.Jobs.empty()) reportSetting(items, "There are no job names");
  for (const SettingJob& job : s.Jobs) {
    if (job.pages.empty()) reportSetting(items, named("There are no pages", job.name));
    for (const SettingPage& page : job.pages) {
      if (page.controls.empty()) reportSetting(items, named(noItems, job.name + " " + page.name));
      for (const std::string& line : page.controls) {
        const std::string fault = CheckItemLine(line);
        if (!fault.empty()) reportSetting(items, fault + "\n" + line);
      }
    }
  }
  return reports_ == before;
}

bool CMfpItemValidator::CheckValue(const CMfpSettingCfg& setting, std::string_view value,
                                   const std::vector<std::string>& checks, int maxLength, int need, bool show,
                                   const std::string& caption) {
  for (const std::string& name : checks) {
    if (CMfpValueCheck::Check(value, name, maxLength, need)) continue;
    std::string text;
    if (show && setting.GetCheckText(name, text) >= 0) ShowCfgMessage(text, caption, 0 /* OK */);
    return false;
  }
  return true;
}

int CMfpItemValidator::IsBusy() { return validationBusy.load(); }

void CMfpItemValidator::SetBusy(int busy) { validationBusy.store(busy ? 1 : 0); }

std::optional<bool> CMfpItemValidator::ValidateOnce(const CMfpSettingCfg& setting, std::string_view value,
                                                    const std::vector<std::string>& checks, int maxLength, int need,
                                                    const std::string& caption) {
  if (IsBusy()) return std::nullopt;
  SetBusy(1);
  struct Clear {
    ~Clear() { CMfpItemValidator::SetBusy(0); }
  } clear;
  return CheckValue(setting, value, checks, maxLength, need, true, caption);
}

}  // namespace prefs
