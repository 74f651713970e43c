#pragma once
// What a sending place can be sent as: the image type, halftone and
// resolution lists of the configuration file, the catalogue of every file
// form the image file library can write (format, compression, image type,
// halftones, paper sizes, resolutions), the defaults of each kind of sending
// place, and the local printers.  Built once at the library's start.
#include <scribe/records.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace adjunct::pluginbar {

struct NamedCode {
  std::string name;
  int32_t code = 0;
  bool operator==(const NamedCode&) const = default;
};

struct NamedResolution {
  std::string name;
  int32_t hRes = 0;
  int32_t vRes = 0;
  bool operator==(const NamedResolution&) const = default;
};

// The lists of the configuration file, at most 20 entries each.
struct TransferLists {
  std::vector<NamedCode> imageTypes;
  std::vector<NamedCode> halftones;
  std::vector<NamedResolution> resolutions;
};

inline constexpr size_t kCatalogueFormats = 20;
inline constexpr size_t kCatalogueCompressions = 20;
inline constexpr size_t kCatalogueImageTypes = 20;
inline constexpr size_t kCatalogueHalftones = 20;
inline constexpr size_t kCataloguePaperSizes = 50;
inline constexpr size_t kCatalogueResolutions = 20;
inline constexpr size_t kTransferListLimit = 20;

struct CatalogueImageType {
  std::string name;
  int32_t code = 0;
  std::vector<NamedCode> halftones;
  std::vector<NamedCode> paperSizes;
  std::vector<NamedResolution> resolutions;
};

struct CatalogueCompression {
  std::string name;
  uint8_t code = 0;
  bool qualityFactor = false;
  std::vector<CatalogueImageType> imageTypes;
};

struct CatalogueFormat {
  std::string name;
  std::string extension;
  uint8_t code = 0;
  bool readable = false;
  // The compressions the library names; a format without any has one
  // unnamed compression (code 0) in `compressions` and a count of 0.
  uint32_t compressionCount = 0;
  std::vector<CatalogueCompression> compressions;
};

struct TransferFormatCatalogue {
  std::vector<CatalogueFormat> formats;
  const CatalogueFormat* find(uint8_t code) const;
};
using FormatSupportTable = TransferFormatCatalogue;

// The image file library's support queries, as the catalogue asks them.
struct ScribeSupport {
  std::function<uint32_t(uint32_t owner, const char* configPath)> init;
  std::function<uint32_t()> exit;
  std::function<uint32_t(ScribeFormatList*)> formats;
  std::function<uint32_t(uint8_t format, uint32_t* readable, uint32_t* writable)> operation;
  std::function<uint32_t(uint8_t format, ScribeChoiceList*)> compressions;
  std::function<uint32_t(uint8_t format, ScribeChoiceList*)> paperSizes;
  std::function<uint32_t(uint8_t format, uint8_t compression)> qualityFactor;
  std::function<uint32_t(uint32_t imgType, uint8_t format, uint8_t compression)> imageType;
  std::function<uint32_t(uint32_t imgType, uint32_t hRes, uint32_t vRes, uint8_t format, uint8_t compression)>
      resolution;
};

// The queries of the image file library bound at the library's start.
ScribeSupport boundScribeSupport();

// The three lists, read in the order image types, halftones, resolutions.
TransferLists readTransferLists(const std::string& configPath);

// Builds the catalogue with a hidden "File I/O Owner Window" as the image
// file library's owner; false (and an empty catalogue) when no format can
// be catalogued.
bool BuildTransferFormatCatalogue(const ScribeSupport& scribe, const std::string& scribeConfig,
                                  const TransferLists& lists, TransferFormatCatalogue& out);
// Copies at most size-1 characters of the format's file extension into a
// buffer the caller cleared; 0 when the catalogue holds no such format.
int32_t GetTransferFormatExtension(uint8_t format, char* buffer, uint32_t size);

// The defaults of a new sending place of one kind.
struct PluginKindDefaults {
  bool enabled = false;
  uint32_t appType = 0;
  uint8_t fileFormat = 2;
  uint8_t compression = 0;
  uint8_t qualityFactor = 128;
  int32_t imageType = 255;
  int32_t halftone = 0;
  int32_t hRes = 0;
  int32_t vRes = 0;
  bool operator==(const PluginKindDefaults&) const = default;
};
using PluginTypeDefaults = PluginKindDefaults;

inline constexpr size_t kKindCount = 5;
// The eight keys of a kind as they stand in the file; empty: absent.
struct KindKeys {
  std::string setting, format, compression, qFactor, imageType, halftone, resolution, paperSize;
};
// One kind's record from its keys, with the corrections by format and
// compression applied.
PluginKindDefaults kindDefaultsFromKeys(uint32_t appType, const KindKeys& keys);
// The five kinds in order: Draw/Graphic, OCR, PC-Fax, E-Mail, Other.
std::array<PluginKindDefaults, kKindCount> readPluginKindDefaults(const std::string& configPath);
// The record for an application type, or null when the type has none.
const PluginKindDefaults* kindDefaultsFor(const std::array<PluginKindDefaults, kKindCount>& kinds, int32_t appType);

// The local printers, sorted by the user's locale, and the default one.
struct PrinterList {
  bool present = false;
  std::vector<std::string> names;
  uint32_t defaultIndex = 0;
};
using PrinterNameList = PrinterList;

// 0 when no local printer exists.
int32_t BuildPrinterList(PrinterList& out);
void FreePrinterList(PrinterList& list);

}  // namespace adjunct::pluginbar
