#pragma once
// Scribe.cfg: the library's own reader of its configuration file and the
// settings that the loader makes of it.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace scribe {

// The reader on a file's bytes.  Sets `out` to `fallback`, then looks the
// key up: lines end with CR LF only (bytes after the last CR LF are not
// read), section and key names match exactly, the value is taken whole.
// Returns the number of bytes copied into `out`; 0 when the section or key
// is missing, the value is empty or the line has no usable value.
size_t cfgLookup(std::string_view file, std::string_view section, std::string_view key, std::string_view fallback,
                 std::string& out);

// The reader on a file: the file is read anew for every key.
size_t fioGetCfgValue(std::string_view section, std::string_view key, std::string_view fallback, std::string& out,
                      const std::string& path);

// A number as the loader reads it: optional sign, digits up to the first
// other character, no digits 0; the 32-bit value, wrapping.
int32_t cfgNumber(std::string_view text);

// One format's settings.  Names of choices are kept by choice code.
struct FormatConfig {
  uint8_t support = 0;
  std::string extension;
  std::string subExtension;
  std::string name;
  uint8_t singlePage = 0;
  uint8_t multiPage = 0;
  std::string singleName;
  std::string multiName;
  uint8_t defaultComp = 0;
  uint32_t compMask = 0;
  std::map<uint32_t, std::string> compNames;
  // Tiff-fx only.
  uint8_t defaultPaper = 0;
  uint32_t paperMask = 0;
  std::map<uint32_t, std::string> paperNames;
  uint8_t defaultRes = 0;
  uint32_t resMask = 0;
  std::map<uint32_t, std::string> resNames;

  bool offered() const { return support == 1; }
};

// Indexes of the formats in ScribeConfig::formats.
enum FormatSection : int { kSecOriginal = 0, kSecBitmap, kSecTiff, kSecTiffFx, kSecJpeg, kSecPng, kSecPdf, kSecCount };

struct ScribeConfig {
  bool debug = false;
  std::string manufacturer, group, name;
  uint32_t thumbnailSize = 120;
  uint8_t allSupport = 0;
  std::string allName;
  std::array<FormatConfig, kSecCount> formats;
  // Texts of the option and file dialogs: section, then key.
  std::map<std::string, std::map<std::string, std::string>> dialogTexts;
  // Full paths of the sibling libraries and of the common sub-routine
  // library's own configuration file.
  std::string tiffLibrary, codecLibrary, retouchLibrary, adjunctLibrary, adjunctConfig;

  const FormatConfig& format(FormatSection s) const { return formats[s]; }
};

// Loads `path` into `config`; false at the first required key that is
// missing (values read before it stay set).
bool fioReadCfgFile(const std::string& path, ScribeConfig& config);

// The section name of a format.
const char* formatSectionName(FormatSection s);

}  // namespace scribe
