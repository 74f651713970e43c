#pragma once
// The sending places of the plug-in bar: the fixed table of 25 records,
// loaded from and saved to the component key of the registry, one value per
// stored field named by the field's value name, a blank and the index.
#include <plat/registry.h>

#include <array>
#include <functional>
#include <cstdint>
#include <string>

namespace adjunct::pluginbar {

using HICON = uintptr_t;

// Application types.
enum PluginApplicationType : int32_t {
  kTypeOther = 0,
  kTypeDrawGraphic = 1,
  kTypeOcr = 2,
  kTypePcFax = 3,
  kTypeMapiMail = 4,
  kTypeMailProgram = 5,
  kTypePrinter = 6,
  kTypeFaxGateway = 7,
};

inline bool isPrinterType(int32_t type) { return type == kTypePrinter || type == kTypeFaxGateway; }
// The icons of these types are the library's shared ones, never the record's.
inline bool usesSharedIcons(int32_t type) { return type == kTypeMapiMail || isPrinterType(type); }

struct ButtonRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One sending place, with the values a fresh record holds.
struct PluginApplication {
  std::string name;
  std::string programFile;
  uint8_t installType = 0;
  ButtonRect buttonRect;  // laid out by the bar, never stored
  uint8_t hasOwnIcon = 1;
  uint8_t hidden = 0;
  uint8_t printStatus = 0;
  uint8_t buttonState = 0;
  HICON largeIcon = 0;
  HICON smallIcon = 0;
  int32_t applicationType = kTypeOther;
  std::string commandLineOption;
  uint8_t fileFormat = 2;
  uint8_t saveInformationFile = 0;
  uint8_t compression = 0;
  uint8_t qualityFactor = 2;
  int32_t imageType = 255;
  int32_t halftoneType = 0;
  int32_t xResolution = 72;
  int32_t yResolution = 72;
  uint8_t imageUpdate = 0;
  uint8_t annotationStick = 0;
  uint8_t annotationTag = 0;
  uint8_t noiseCorrect = 0;
  uint8_t slantCorrect = 0;
  uint8_t printSetting = 0;
  uint8_t transmissionCheckMessage = 1;
  int32_t transmissionCheckCount = 1;
};

inline constexpr uint32_t kPluginCapacity = 25;

struct PluginTable {
  std::array<PluginApplication, kPluginCapacity> apps{};
  uint32_t count = 0;
};

// Where the list lives and what the load needs to know of the process.
struct PluginListPlace {
  plat::registry::Hive hive = plat::registry::Hive::LocalMachine;
  std::string key;            // SOFTWARE\<Manufacturer>\<Group>\<Name>
  std::string hostProgram;    // the running program's own file; its record is hidden
  bool printerDriver = true;  // printer-type records are offered
  // Gives a loaded record its icons, from the record that held its slot.
  std::function<void(PluginApplication& rec, const PluginApplication& previous)> giveIcons;
};

// The registry value names of the stored fields.
namespace value {
inline constexpr const char* kCount = "Number of plug-in application";
inline constexpr const char* kName = "Plug-in application name";
inline constexpr const char* kFile = "Plug-in application file";
inline constexpr const char* kInstallType = "Plug-in application install type";
inline constexpr const char* kType = "Plug-in application type";
inline constexpr const char* kCmdOption = "Plug-in application commandline option";
inline constexpr const char* kFileFormat = "Plug-in application file format";
inline constexpr const char* kInfoFileSave = "Plug-in application information file save";
inline constexpr const char* kCompression = "Plug-in application file compression format";
inline constexpr const char* kQualityFactor = "Plug-in applicatoin file quality factor";
inline constexpr const char* kImageType = "Plug-in application image type";
inline constexpr const char* kHalftone = "Plug-in application halftone type";
inline constexpr const char* kHRes = "Plug-in application horizontal resolution";
inline constexpr const char* kVRes = "Plug-in application vertical resolution";
inline constexpr const char* kUpdate = "Plug-in applicatoin update";
inline constexpr const char* kAnnoStick = "Plug-in application annotation stick";
inline constexpr const char* kAnnoTag = "Plug-in application annotation tag";
inline constexpr const char* kNoise = "Plug-in application noize correct";
inline constexpr const char* kSlant = "Plug-in application slant correct";
inline constexpr const char* kPrintSetting = "Plug-in application print setting";
inline constexpr const char* kCheckMessage = "Plug-in application transmission check message";
inline constexpr const char* kCheckCount = "Plug-in application number of transmission check execution";
}  // namespace value

// "<name> <index>".
std::string indexedValueName(const char* name, uint32_t index);

// Loads up to `capacity` records into the table's first slots, keeping each
// slot's layout, print status and button look; records without a name are
// skipped.  Returns the number loaded (an unreadable key loads none).
uint32_t LoadPluginApplicationList(const PluginListPlace& place, uint32_t capacity, PluginTable& table);
// Writes the count and the records in use, and deletes the values of the
// indexes from the count to 24.  False when the key cannot be created.
bool SavePluginApplicationList(const PluginListPlace& place, const PluginTable& table);

// The other names the library's callers know these by.
inline uint32_t PluginListLoad(const PluginListPlace& place, uint32_t capacity, PluginTable& table) {
  return LoadPluginApplicationList(place, capacity, table);
}
inline bool PluginListSave(const PluginListPlace& place, const PluginTable& table) {
  return SavePluginApplicationList(place, table);
}

// The table slot of visible index n (hidden records do not count), or -1.
int32_t visibleSlot(const PluginTable& table, uint32_t n);
uint32_t visibleCount(const PluginTable& table);

}  // namespace adjunct::pluginbar
