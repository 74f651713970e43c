#pragma once
// The process-wide state of the library: started flag, configuration and
// registry names, the debug log switch, the loaded libraries and their bound
// entries.  One static object, made when the library is loaded.
#include <plat/library.h>
#include <retouch/ic_functions.h>
#include <retouch/resolution.h>

#include <adjunct/pluginbar/format_catalogue.h>

#include <cstdint>
#include <string>

namespace adjunct {

// The 24 entries of the image correction library, in binding order.
struct RetouchEntries {
  decltype(&icImageTypeConvertToBWNonHalftone) toBWNonHalftone = nullptr;
  decltype(&icImageTypeConvertToBWDitherHalftone) toBWDitherHalftone = nullptr;
  decltype(&icImageTypeConvertToBWEDHalftone) toBWEDHalftone = nullptr;
  decltype(&icImageTypeConvertTo16Gray) to16Gray = nullptr;
  decltype(&icImageTypeConvertTo256Gray) to256Gray = nullptr;
  decltype(&icImageTypeConvertTo8RGBNonHalftone) to8RGBNonHalftone = nullptr;
  decltype(&icImageTypeConvertTo8RGBDitherHalftone) to8RGBDitherHalftone = nullptr;
  decltype(&icImageTypeConvertTo8RGBEDHalftone) to8RGBEDHalftone = nullptr;
  decltype(&icImageTypeConvertTo16RGB) to16RGB = nullptr;
  decltype(&icImageTypeConvertTo256RGB) to256RGB = nullptr;
  decltype(&icImageTypeConvertTo16MRGB) to16MRGB = nullptr;
  decltype(&icImageTypeConvertToGrayscale) toGrayscale = nullptr;
  decltype(&icGetColorPalette) getColorPalette = nullptr;
  decltype(&icResolutionConvert) resolutionConvert = nullptr;
  decltype(&icMedianFiltering) medianFiltering = nullptr;
  decltype(&icRotationBySimpleAngle) rotationBySimpleAngle = nullptr;
  decltype(&icRotationBySpecificationAngle) rotationBySpecificationAngle = nullptr;
  decltype(&icDetectionSlantAngle) detectionSlantAngle = nullptr;
  decltype(&icCalculateMemorySizeForDetectionSlantAngle) memorySizeForDetectionSlantAngle = nullptr;
  decltype(&icSynthesizeToSpecificationArea) synthesizeToSpecificationArea = nullptr;
  decltype(&icMaskingBySpecificationColor) maskingBySpecificationColor = nullptr;
  decltype(&icCalculateBytesOf1Line) bytesOf1Line = nullptr;
  decltype(&icCalculateErrorBufferSize) errorBufferSize = nullptr;
  decltype(&icClearErrorBuffer) clearErrorBuffer = nullptr;
};
inline constexpr int kRetouchEntryCount = 24;
static_assert(sizeof(RetouchEntries) == kRetouchEntryCount * sizeof(void*));

// The 21 entries of the image file library, in binding order.  This part
// of the library calls none of them itself; the plug-in bar and the
// transfer to sending places cast them to their own signatures.
using AnyEntry = void (*)();
inline constexpr int kScribeEntryCount = 21;
struct ScribeEntries {
  AnyEntry slot[kScribeEntryCount] = {};
};
static_assert(sizeof(ScribeEntries) == kScribeEntryCount * sizeof(void*));

using MapiSendDocumentsFn = uint32_t (*)(uintptr_t window, const char* delimiter, const char* paths, const char* names,
                                         uint32_t reserved);

struct CommSubState {
  uint8_t started = 0;
  std::string configPath;
  std::string registryRoot;
  std::string manufacturer;
  std::string group;
  std::string name;
  int32_t logOn = 0;
  std::string logPath;
  std::string retouchPath;
  std::string scribePath;
  std::string scribeConfigPath;
  plat::Library retouch;
  plat::Library scribe;
  plat::Library mail;
  RetouchEntries rt;
  ScribeEntries sc;
  MapiSendDocumentsFn mapiSendDocuments = nullptr;
  // The transfer lists of the configuration and the formats the bound
  // image file library writes in them, made at the start.
  pluginbar::TransferLists transferLists;
  pluginbar::TransferFormatCatalogue catalogue;
  // Set once every required entry is bound; cleared at the end, so that
  // drawing outside a start never calls into an unloaded library.
  bool bound = false;
};

CommSubState& commSubState();

// The names bound from each library, in binding order.
extern const char* const kRetouchEntryNames[kRetouchEntryCount];
extern const char* const kScribeEntryNames[kScribeEntryCount];

}  // namespace adjunct
