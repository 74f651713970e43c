// Mfpstsc.cfg: the monitor's texts, icon files, registry keys and status
// codes.  Only [General] can fail the read; it is walked whole and every
// check runs before the read gives up, so the user sees every fault.
#include "cfg_reader.h"

#include <toollib/cfg_text.h>

namespace sentinel {

bool CSentinelConfig::ReadComData(const std::string& path) {
  std::vector<std::string> lines;
  if (!ReadCfgLines(path, lines)) return false;
  const Reader r(*this, kComFileName, std::move(lines));

  // ---- [General]
  FormatVersion = ContentsVersion = {};
  for (std::string* s : {&FaxReceiveCode, &ScannerCode, &PowerSaveCode, &ListRegKey, &StatsRegKey, &SetngRegKey,
                         &SetngRegValName, &ScannerRegKey, &ScannerRegValName})
    s->clear();
  CfpWaitTime = 0;
  ErrorDisp = false;
  std::vector<CfgEntry> entries;
  if (!r.Entries(kGeneralSection, entries)) {
    r.Error(r.AtSection("General Section Not Found", kGeneralSection));
    return false;
  }
  bool failed = false, formatSeen = false, contentsSeen = false, waitSeen = false;
  const std::pair<const char*, std::string*> texts[] = {{"FaxReceiveCode", &FaxReceiveCode},
                                                        {"ScannerCode", &ScannerCode},
                                                        {"PowerSaveCode", &PowerSaveCode},
                                                        {"ListRegKey", &ListRegKey},
                                                        {"StatsRegKey", &StatsRegKey},
                                                        {"SetngRegKey", &SetngRegKey},
                                                        {"SetngRegValName", &SetngRegValName},
                                                        {"ScannerRegKey", &ScannerRegKey},
                                                        {"ScannerRegValName", &ScannerRegValName}};
  for (const CfgEntry& e : entries) {
    if (e.key == "FormatVersion" || e.key == "ContentsVersion") {
      const bool format = e.key == "FormatVersion";
      (format ? formatSeen : contentsSeen) = true;
      if (!r.ReadVersion(e, format ? FormatVersion : ContentsVersion)) failed = true;
    } else if (e.key == "CfpWaitTime") {
      waitSeen = true;
      if (!ParseDecimal(e.value, CfpWaitTime)) {
        r.Error(r.AtEntryLine("Config File Illegal Value", kGeneralSection, e.key, e.line));
        failed = true;
      }
    } else if (e.key == "ErrorDisp") {
      ErrorDisp = e.value == "On";
    } else {
      for (const auto& [key, field] : texts)
        if (e.key == key) *field = e.value;
    }
  }
  r.Require(!formatSeen, "Format Version Not Found", "FormatVersion", failed);
  r.Require(!contentsSeen, "Contents Version Not Found", "ContentsVersion", failed);
  r.Require(FaxReceiveCode.empty(), "Fax Receive Code Not Found", "FaxReceiveCode", failed);
  r.Require(ScannerCode.empty(), "Scanner Code Not Found", "ScannerCode", failed);
  r.Require(PowerSaveCode.empty(), "Power Save Code Not Found", "PowerSaveCode", failed);
  r.Require(DeviceNameGiven && ListRegKey.empty(), "List RegKey Not Found", "ListRegKey", failed);
  r.Require(StatsRegKey.empty(), "Stats RegKey Not Found", "StatsRegKey", failed);
  r.Require(!waitSeen, "Cfp Wait Time Not Found", "CfpWaitTime", failed);
  auto optional = [&](const std::string& value, const char* text, const char* key) {
    if (value.empty()) r.Warn(r.AtEntry(text, kGeneralSection, key));
  };
  optional(SetngRegKey, "Setng RegKey Not Found", "SetngRegKey");
  optional(SetngRegValName, "Setng RegValName Not Found", "SetngRegValName");
  optional(ScannerRegKey, "Scanner RegKey Not Found", "ScannerRegKey");
  optional(ScannerRegValName, "Scanner RegValName Not Found", "ScannerRegValName");
  if (failed) return false;

  // ---- the text sections, [ErrorMessage] among them in its place
  const TextSection before[] = {
      {"MainWindow",
       "MainWindow Section Not Found",
       {{"Title", &MainWindow.Title, "Main Window Title Not Found"},
        {"OkButton", &MainWindow.OkButton, "Main Window/OK Button String Not Found"},
        {"CancelButton", &MainWindow.CancelButton, "Main Window/Cancel Button String Not Found"},
        {"HelpButton", &MainWindow.HelpButton, "Main Window/Help Button String Not Found"}}},
      {"TabTitle",
       "TabTitle Section Not Found",
       {{"Status", &TabTitle.Status, "Status Tab Title Not Found"},
        {"Config", &TabTitle.Config, "Config Tab Title Not Found"},
        {"Tray", &TabTitle.Tray, "Tray Tab Title Not Found"}}},
      {"StatusTab",
       "StatusTab Section Not Found",
       {{"ModelGroup", &StatusTab.ModelGroup, "Status Tab/Model Group Title Not Found"},
        {"StatusGroup", &StatusTab.StatusGroup, "Status Tab/Status Group Title Not Found"},
        {"DeviceStatusLbl", &StatusTab.DeviceStatusLbl, nullptr},
        {"ControlPanelDisplayLbl", &StatusTab.ControlPanelDisplayLbl, nullptr},
        {"MessageLbl", &StatusTab.MessageLbl, nullptr}}},
      {"ConfigTab",
       "ConfigTab Section Not Found",
       {{"ModelGroup", &ConfigTab.ModelGroup, "Config Tab/Model Group Title Not Found"},
        {"ConfigGroup", &ConfigTab.ConfigGroup, "Config Tab/Config Group Title Not Found"}}},
      {"TrayTab",
       "TrayTab Section Not Found",
       {{"TrayGroup", &TrayTab.TrayGroup, "Tray Tab/Tray Group Title Not Found"},
        {"TrayName", &TrayTab.TrayName, "Tray Tab/Tray Name Title Not Found"},
        {"PaperType", &TrayTab.PaperType, "Tray Tab/Paper Type Title Not Found"},
        {"PaperSize", &TrayTab.PaperSize, "Tray Tab/Paper Size Title Not Found"},
        {"PaperRemain", &TrayTab.PaperRemain, "Tray Tab/Paper Remain Title Not Found"}}},
      {"SystemMenu",
       "SystemMenu Section Not Found",
       {{"Move", &SystemMenu.Move, "System Menu/Move String Not Found"},
        {"Close", &SystemMenu.Close, "System Menu/Close String Not Found"}}},
      {"StatusIconMenu",
       "StatusIconMenu Section Not Found",
       {{"About", &StatusIconMenu.About, "Status Icon Menu/About String Not Found"},
        {"Open", &StatusIconMenu.Open, "Status Icon Menu/Open String Not Found"},
        {"Error", &StatusIconMenu.Error, "Status Icon Menu/Error String Not Found"},
        {"Setng", &StatusIconMenu.Setng, "Status Icon Menu/Setng String Not Found"},
        {"Exit", &StatusIconMenu.Exit, "Status Icon Menu/Exit String Not Found"}}},
      {"ErrorDialog",
       "ErrorDialog Section Not Found",
       {{"OkButton", &ErrorDialog.OkButton, "Error Dialog/OK Button String Not Found"}}},
      {"AboutDialog",
       "AboutDialog Section Not Found",
       {{"Title", &AboutDialog.Title, "About Dialog/Title String Not Found"},
        {"AppName", &AboutDialog.AppName, "About Dialog/AppName String Not Found"},
        {"Version", &AboutDialog.Version, "About Dialog/Version String Not Found"},
        {"CopyRight", &AboutDialog.CopyRight, "About Dialog/CopyRight String Not Found"},
        {"OkButton", &AboutDialog.OkButton, "About Dialog/OK Button String Not Found"}}},
      {"MessageArea",
       "MessageArea Section Not Found",
       {{"Normal", &MessageArea.Normal, "Message Area/Normal String Not Found"},
        {"Receive", &MessageArea.Receive, "Message Area/Receive String Not Found"}},
       true},
  };
  for (const TextSection& s : before) r.ReadTexts(s);

  ErrorMessages.clear();
  if (r.Entries("ErrorMessage", entries)) {
    for (CfgEntry& e : entries) {
      // Unescaped only when the text holds backslash-r-backslash-n somewhere.
      if (e.value.find("\\r\\n") != std::string::npos) toollib::MfpUnescapeCrLf(e.value);
      ErrorMessages.push_back({std::move(e.key), std::move(e.value)});
    }
  } else {
    r.Warn(r.AtSection("ErrorMessage Section Not Found", "ErrorMessage"));
  }

  const TextSection after[] = {
      {"ApplicationIcon",
       "ApplicationIcon Section Not Found",
       {{"AppIcon", &AppIcon, "Application Icon/Application Icon Name Not Found"}}},
      {"StatusBitmap",
       "StatusBitmap Section Not Found",
       {{"PowerSave", &StatusBitmap.PowerSave, "Status Bitmap/PowerSave Bitmap Name Not Found"},
        {"Error", &StatusBitmap.Error, "Status Bitmap/Error Bitmap Name Not Found"},
        {"Warning", &StatusBitmap.Warning, "Status Bitmap/Warning Bitmap Name Not Found"},
        {"Normal", &StatusBitmap.Normal, "Status Bitmap/Normal Bitmap Name Not Found"}}},
  };
  for (const TextSection& s : after) r.ReadTexts(s);
  return true;
}

}  // namespace sentinel
