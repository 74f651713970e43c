#pragma once
// The driver configuration: drvcfg.cfg in the current directory and the
// registry keys it names, read once at start-up.
#include <scanner/driver_files.h>
#include <scanner/records.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace scanhost {

struct CfgImageType {
  uint8_t Type = 0;
  std::string Name;
  uint8_t DpiResolution = 0;
  uint8_t DpmResolution = 0;
};

struct CfgHalftone {
  uint8_t Type = 0;
  std::string Name;
};

template <class N>
struct CfgResEntry {
  std::string Name;
  N XResolution{};
  N YResolution{};
};

template <class N>
struct CfgResList {
  std::vector<CfgResEntry<N>> Entries;  // SupportNum of them
};

struct CfgPaper {
  uint8_t Type = 0;
  std::string Name;
  int32_t Width = 0;
  int32_t Height = 0;
};

struct CfgFormat {
  uint8_t Type = 0;
  std::string Name;
  std::string Filter;
};

struct EdgeLevels {
  uint8_t Default = 0, Min = 0, Max = 0;
  std::array<float, scanner::kEdgeLevels> CoefA{}, CoefB{}, CoefC{}, CoefD{};
};

// Room of the lists; a count above it is cut to it.
inline constexpr size_t kListRoom = 15;

struct DriverConfig {
  std::string CfgPath;
  std::string DriverDir;  // ends in a separator
  uint8_t PrescanMode = 0;
  std::string ManmachineLibPath;
  std::string ManmachineCfgPath;
  uint8_t Preview = 0;
  uint8_t Version = 0;  // panel interface version
  std::string ProtocolLibPath;
  std::string ImageFileLibPath;
  std::string SaveDirectory;
  std::string SaveFileName;
  std::vector<CfgFormat> Formats;
  std::string ImageConvLibPath;
  std::vector<CfgImageType> ImageTypes;
  std::vector<CfgHalftone> MonoHalftones;
  std::vector<CfgHalftone> ColorHalftones;
  std::vector<CfgResList<int32_t>> DpiLists;
  std::vector<CfgResList<float>> DpmLists;
  uint8_t DefaultSort = 0;
  std::vector<CfgPaper> Papers;
  uint8_t DropOutSupport = 0;
  uint8_t EdgeSupport = 0;
  EdgeLevels Normal, Saddle;
  int32_t Range = 0;
  int32_t Steps = 0;
  uint8_t DebugMode = 0;
  // Counts cut to their room, for the trace once it is known to be on.
  std::vector<std::string> Notes;
};

// Reads drvcfg.cfg and the registry into the two records (both fresh).
// 1 when everything required was found, 0 at the first missing required key
// or registry failure.
int LoadDriverConfig(scanner::OperfaceSetupInfo& setup, DriverConfig& config);

// The decimal reader of the file's fractional values: an optional minus,
// at most 15 digits in all, a point, no exponent, nothing else.
double ParseDecimal(const char* text);

// The configuration reader that the TWAIN source uses too.
using scanner::GetCfgString;

// Folder + separator: the folder's own kind (a backslash for a Windows
// path), none added when one ends it; cut so that both fit 260 bytes.
std::string WithSeparator(std::string folder);

}  // namespace scanhost
