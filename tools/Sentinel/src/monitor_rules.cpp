// The monitoring cycle's decisions (see monitor_rules.h).
#include <sentinel/cfg_format.h>
#include <sentinel/monitor_rules.h>

#include <toollib/cfg_text.h>
#include <toollib/mfp_instance.h>

#include <plat/path.h>

namespace sentinel {

std::string ModelFolderName(std::string_view deviceId) {
  std::string quoted(deviceId);
  for (char& c : quoted)
    if (c == '"') c = '_';
  std::string name;
  toollib::CMfpFileUtil::MakeFileName(quoted, name);
  if (name.empty() || !plat::path::isPlainFileName(name)) return "MFP1";
  return name;
}

int TrayIconOfLevel(std::string_view level) {
  if (level == "P") return kIconPowerSave;
  if (level == "E") return kIconError;
  if (level == "W") return kIconWarning;
  return kIconNormal;
}

std::string TrayTip(const std::string& deviceName, const std::vector<std::string>& texts) {
  std::string tip = deviceName;
  if (!texts.empty() && !tip.empty()) tip += " -";
  for (size_t i = 0; i < texts.size(); ++i) {
    const size_t last = i + 1 == texts.size() ? 1 : 0;
    if (tip.size() + texts[i].size() + 4 + last < 64) {
      tip += ' ';
      tip += texts[i];
      continue;
    }
    for (int dots = 0; dots < 3 && tip.size() < 63; ++dots) tip += '.';
    break;
  }
  // The tip field holds 63 bytes: cut before the character that crosses it.
  size_t end = 0;
  while (end < tip.size()) {
    const size_t n = toollib::MfpCharBytes(tip, end);
    if (end + n > 63) break;
    end += n;
  }
  tip.resize(end);
  return tip;
}

EvaluatedStatus EvaluateCodes(const CSentinelConfig& config, const std::vector<PrinterStatusEntry>& codes,
                              const std::string& offlineText) {
  EvaluatedStatus out;
  if (!offlineText.empty()) {
    out.levels.push_back("W");
    out.texts.push_back(offlineText);
    out.error = true;
  }
  std::string special;
  for (const PrinterStatusEntry& e : codes) {
    const std::string level = config.Level(e.code);
    const int strength = CSentinelConfig::LevelStrength(level);
    size_t at = 0;
    while (at < out.levels.size() && CSentinelConfig::LevelStrength(out.levels[at]) >= strength) ++at;
    out.levels.insert(out.levels.begin() + at, level);
    out.texts.insert(out.texts.begin() + at, config.StatusText(e.code));
    if (!config.ScannerCode.empty() && e.code == config.ScannerCode) out.scanner = true;
    if (level == "P") out.powerSave = true;
    if (level == "E" || level == "W") out.error = true;
    CSentinelConfig::KeepStronger(special, config.SpecialColor(e.code));
  }
  for (size_t i = 0; i < out.levels.size(); ++i)
    if (out.levels[i] == "E" || out.levels[i] == "W") out.errorLines.push_back(out.texts[i]);
  if (!special.empty())
    out.trayLevel = special;
  else if (!out.levels.empty())
    out.trayLevel = out.levels.front();
  return out;
}

int64_t PollingInterval(int seconds) { return seconds == 0 ? -1 : int64_t{seconds} * 1000; }

std::vector<std::string> PollingCommands(const std::vector<UStatusEntry>& entries) {
  std::vector<std::string> out;
  for (const UStatusEntry& e : entries) out.push_back(e.command);
  return out;
}

MonitorPolling ChooseMonitorPolling(const CSentinelConfig& config, const MonitorModes& modes) {
  if (modes.powerSave) return {30000, {}};
  if (modes.error) return {PollingInterval(config.ErrorPolling.interval), PollingCommands(config.ErrorPolling.commands)};
  const int seconds = modes.windowOpen ? config.WindowPolling.interval : config.IconPolling.interval;
  return {PollingInterval(seconds), PollingCommands(config.WindowPolling.commands)};
}

bool PollingChanged(const MonitorPolling& last, const MonitorPolling& next) {
  if (last.interval != next.interval) return true;
  return next.interval != -1 && last.commands != next.commands;
}

ConnectReport ConnectErrorReport(int step, uint32_t errorClass, uint32_t errorWord) {
  using Box = ConnectReport::Box;
  const auto numbered = [step](int detail) { return ConnectReport{Box::Warning, "ConnectClass5", true, step, detail}; };
  const auto box = [](Box b, const char* key) { return ConnectReport{b, key}; };
  if (step == 1) return numbered(1);
  switch (errorClass) {
    case kPrinterDataSendTimeOut: return numbered(2);
    case kPrinterDataReplyTimeOut: return box(Box::Retry, "ConnectClass6");
    case kPrinterDataBadConStart: return numbered(3);
    case kPrinterDataServiceError: break;
    default: return numbered(65536);
  }
  switch (errorWord) {
    case 2: case 3: case 4: case 5: return numbered(static_cast<int>(errorWord) + 2);
    case 7: return {};
    case 8: case 9: return numbered(static_cast<int>(errorWord));
    case 0x10000: return box(Box::Retry, "ConnectClass1");
    case 0x20000: return box(Box::Retry, "ConnectClass2Other");
    case 0x20001: return box(Box::Retry, "ConnectClass2Printer");
    case 0x20002: return box(Box::Retry, "ConnectClass2Scanner");
    case 0x20003: return box(Box::Retry, "ConnectClass2Fax");
    case 0x20004: return box(Box::Retry, "ConnectClass2Status");
    case 0x20005: return box(Box::Retry, "ConnectClass2SetupIn");
    case 0x20006: return box(Box::Retry, "ConnectClass2SetupOut");
    case 0x30000: return box(Box::Warning, "ConnectClass3");
    case 0x40000: return box(Box::Retry, "ConnectClass4");
    case 0x50000: return box(Box::Warning, "ConnectClass8");
    case 0x100000: return box(Box::Retry, "ConnectClass7");
    default: return numbered(65536);
  }
}

DeviceProblem DeviceProblemOf(uint32_t errorWord) {
  switch (errorWord) {
    case 0x10000:
    case 0x30000:
    case 0x40000: return {ConnectErrorReport(2, kPrinterDataServiceError, errorWord).key, "E"};
    case 0x20000:
    case 0x20001:
    case 0x20002:
    case 0x20003:
    case 0x20004:
    case 0x20005:
    case 0x20006: return {ConnectErrorReport(2, kPrinterDataServiceError, errorWord).key, "W"};
    default: return {};
  }
}

std::string ConnectReportText(const CSentinelConfig& config, const ConnectReport& report) {
  const std::string text = config.ErrorMessage(report.key);
  if (!report.numbered) return text;
  return FormatCfgText(text, {report.step, report.detail});
}

}  // namespace sentinel
