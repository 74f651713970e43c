// The pages' contents (see page_data.h).
#include <sentinel/cfg_format.h>
#include <sentinel/monitor_rules.h>
#include <sentinel/page_data.h>

#include <cstdlib>

namespace sentinel {

namespace {

bool compareAsAtol(std::string_view value, std::string_view rest) {
  const auto atol = [](std::string_view s) { return std::atol(std::string(s).c_str()); };
  const long v = atol(value);
  // The longer operators first, so that "<=" is not read as "<".
  if (rest.starts_with("=")) return v == atol(rest.substr(1));
  if (rest.starts_with("!=")) return v != atol(rest.substr(2));
  if (rest.starts_with("<=")) return v <= atol(rest.substr(2));
  if (rest.starts_with(">=")) return v >= atol(rest.substr(2));
  if (rest.starts_with("<")) return v < atol(rest.substr(1));
  if (rest.starts_with(">")) return v > atol(rest.substr(1));
  return false;
}

bool hasCode(const std::vector<PrinterStatusEntry>& codes, std::string_view code) {
  for (const PrinterStatusEntry& e : codes)
    if (e.code == code) return true;
  return false;
}

}  // namespace

PageHeader ComposeHeader(const CSentinelConfig& config, const std::string& modelFolder) {
  return {config.ModelBitmap.empty() ? std::string() : modelFolder + config.ModelBitmap, config.ModelName};
}

bool BitmapConditionHolds(std::string_view condition, const ConfigPairs& pairs) {
  for (const auto& [key, value] : pairs) {
    if (value.empty() || !condition.starts_with(key)) continue;
    const std::string_view rest = condition.substr(key.size());
    if (rest.empty() || compareAsAtol(value, rest)) return true;
  }
  return false;
}

int DevicePictureRow(const CSentinelConfig& config, const ConfigPairs& pairs) {
  for (size_t row = 0; row < config.BitmapConfigs.size(); ++row) {
    bool all = true;
    for (const std::string& c : config.BitmapConfigs[row].conditions) all = all && BitmapConditionHolds(c, pairs);
    if (all) return static_cast<int>(row);
  }
  return -1;
}

std::string DevicePicturePath(const CSentinelConfig& config, const std::string& modelFolder, int row,
                              std::string_view code) {
  if (row < 0) return {};
  for (const GeneralBitmapEntry& e : config.StatusPictures) {
    if (!CSentinelConfig::MatchWildcard(e.pattern, code)) continue;
    if (static_cast<size_t>(row) >= e.files.size() || e.files[row].empty()) return {};
    return modelFolder + e.files[row];
  }
  return {};
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

StatusEntry TextStatusEntry(const std::string& cfgFolder, const std::string& icon, const std::string& text) {
  const size_t rest = text.find_first_not_of("\r\n", text.find_first_of("\r\n"));
  return {icon.empty() ? std::string() : cfgFolder + icon, "", FirstLine(text), "",
          rest == std::string::npos ? std::string() : text.substr(rest)};
}

std::vector<StatusEntry> ComposeStatusEntries(const CSentinelConfig& config, const std::string& cfgFolder,
                                              const std::string& modelFolder,
                                              const std::vector<PrinterStatusEntry>& codes, const ConfigPairs& pairs,
                                              const std::string& offlineText) {
  const int row = DevicePictureRow(config, pairs);
  std::vector<StatusEntry> out;
  if (!offlineText.empty()) out.push_back(TextStatusEntry(cfgFolder, config.StatusBitmap.Warning, offlineText));
  for (const PrinterStatusEntry& e : codes) {
    std::string letter = config.SpecialColor(e.code);
    if (letter.empty()) letter = config.Level(e.code);
    const std::string* icon = letter == "P"   ? &config.StatusBitmap.PowerSave
                              : letter == "E" ? &config.StatusBitmap.Error
                              : letter == "W" ? &config.StatusBitmap.Warning
                              : letter == "N" ? &config.StatusBitmap.Normal
                                              : nullptr;
    out.push_back({icon && !icon->empty() ? cfgFolder + *icon : std::string(),
                   DevicePicturePath(config, modelFolder, row, e.code), config.StatusText(e.code), e.display,
                   config.CommentText(e.code)});
  }
  return out;
}

std::string GroupThousands(uint32_t count) {
  const std::string digits = std::to_string(count);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::vector<std::string> ComposeConfigLines(const CSentinelConfig& config, const ConfigPairs& pairs,
                                            uint32_t pageCount) {
  std::vector<std::string> out;
  for (const auto& [key, value] : pairs) {
    std::string line = config.ConfigText(key, value);
    if (!line.empty()) out.push_back(std::move(line));
  }
  const std::string count = GroupThousands(pageCount);
  std::string line = FormatCfgText(config.PageCountFormat, {std::string_view(count)});
  if (!line.empty()) out.push_back(std::move(line));
  return out;
}

std::vector<TrayRecord> ComposeTrays(const CSentinelConfig& config, const std::vector<TrayPaper>& saved,
                                     const ConfigPairs& pairs, const std::vector<PrinterStatusEntry>& codes) {
  std::vector<TrayRecord> out;
  for (const auto& [key, value] : pairs) {
    const InTrayEntry* tray = config.TrayOfConfigKey(key);
    if (!tray) continue;
    TrayRecord r{tray->code, tray->trayName, {}, 0, config.PaperSizeText(*tray, value),
                 config.PaperRemainNonEmpty};
    for (const TrayPaper& p : saved)
      if (p.trayKey == tray->code) {
        r.paperType = p.paperType;
        break;
      }
    if (r.paperType.empty()) r.paperType = config.DefaultPaperType;
    if (!tray->emptyCode.empty() && hasCode(codes, tray->emptyCode)) r.paperRemain = config.PaperRemainEmpty;
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace sentinel
