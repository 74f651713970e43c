#pragma once
// What the three pages of the monitor's window show, composed from the last
// replies of the device and the configuration files: the status entries
// with their icons and device pictures, the configuration lines with the
// page count, and the tray records with their saved paper types.  Folders
// end in "/".
#include <sentinel/printer_data.h>
#include <sentinel/registry_data.h>
#include <sentinel/sentinel_config.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sentinel {

using ConfigPairs = std::vector<std::pair<std::string, std::string>>;

struct PageHeader {
  std::string modelIconPath, modelName;
};
PageHeader ComposeHeader(const CSentinelConfig& config, const std::string& modelFolder);

struct StatusEntry {
  std::string iconPath, picturePath, statusText, displayText, commentText;
  bool operator==(const StatusEntry&) const = default;
};

// Whether a [GeneralBitmapConfig] condition holds for one of the pairs: a
// pair with a value whose key begins the condition, then nothing or an
// operator (=, !=, <=, >=, <, >) and a number, compared as atol would.
bool BitmapConditionHolds(std::string_view condition, const ConfigPairs& pairs);
// The first row all of whose conditions hold; -1 for none.
int DevicePictureRow(const CSentinelConfig& config, const ConfigPairs& pairs);
// The picture of a code for that row: the file of the first [GeneralBitmap]
// pattern that matches the code, in the model folder; empty for none.
std::string DevicePicturePath(const CSentinelConfig& config, const std::string& modelFolder, int row,
                              std::string_view code);

// A text's first line (up to its first CR or LF), as a tip or a status row shows it.
std::string FirstLine(const std::string& text);

// An entry made of a text: the icon (a file of the configuration folder, none
// when empty), the text's first line as the status and the rest, after its
// line ends, as the comment.
StatusEntry TextStatusEntry(const std::string& cfgFolder, const std::string& icon, const std::string& text);
// One entry per status code, in the reply's order; first, for a device that
// reports itself offline, `offlineText` with the warning icon (its first
// line the status, the rest the comment).
std::vector<StatusEntry> ComposeStatusEntries(const CSentinelConfig& config, const std::string& cfgFolder,
                                              const std::string& modelFolder,
                                              const std::vector<PrinterStatusEntry>& codes, const ConfigPairs& pairs,
                                              const std::string& offlineText = {});

// 1234567 as "1,234,567".
std::string GroupThousands(uint32_t count);
// The described pairs' lines, then the page-count line; empty lines left out.
std::vector<std::string> ComposeConfigLines(const CSentinelConfig& config, const ConfigPairs& pairs,
                                            uint32_t pageCount);

struct TrayRecord {
  std::string trayKey, trayName, paperType;
  uint32_t edited = 0;
  std::string paperSize, paperRemain;
  bool operator==(const TrayRecord&) const = default;
};
// One record per configuration pair that [InTrayCodes] names.
std::vector<TrayRecord> ComposeTrays(const CSentinelConfig& config, const std::vector<TrayPaper>& saved,
                                     const ConfigPairs& pairs, const std::vector<PrinterStatusEntry>& codes);

}  // namespace sentinel
