#pragma once
// The driver's settings records, shared by the renderer, the query library
// and the property pages: the per-document RQTN_DevMode (a 220-byte DEVMODE
// and a 200-byte private part) and the printer-wide PrinterData (136 bytes),
// with their defaults, ranges, the taking-in of a caller's DEVMODE and their
// storage as printer data.  Packed little-endian records.
#include <plat/spool.h>
#include <ppd/bpd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rqtn {

// dmFields bits.
inline constexpr uint32_t DM_ORIENTATION = 0x00000001, DM_PAPERSIZE = 0x00000002, DM_PAPERLENGTH = 0x00000004,
                          DM_PAPERWIDTH = 0x00000008, DM_SCALE = 0x00000010, DM_COPIES = 0x00000100,
                          DM_DEFAULTSOURCE = 0x00000200, DM_PRINTQUALITY = 0x00000400, DM_COLOR = 0x00000800,
                          DM_DUPLEX = 0x00001000, DM_TTOPTION = 0x00004000, DM_COLLATE = 0x00008000,
                          DM_FORMNAME = 0x00010000;
inline constexpr uint16_t DMBIN_MANUAL = 4, DMBIN_ENVMANUAL = 6, DMBIN_FORMSOURCE = 15, DMBIN_USER = 256;
inline constexpr uint16_t DMPAPER_LETTER = 1, DMPAPER_A4 = 9;

#pragma pack(push, 1)
// The public part: Win32's DEVMODEW of 220 bytes, written from its layout.
struct DevModeW {
  char16_t dmDeviceName[32];
  uint16_t dmSpecVersion;
  uint16_t dmDriverVersion;
  uint16_t dmSize;
  uint16_t dmDriverExtra;
  uint32_t dmFields;
  int16_t dmOrientation;
  int16_t dmPaperSize;
  int16_t dmPaperLength;
  int16_t dmPaperWidth;
  int16_t dmScale;
  int16_t dmCopies;
  int16_t dmDefaultSource;
  int16_t dmPrintQuality;
  int16_t dmColor;
  int16_t dmDuplex;
  int16_t dmYResolution;
  int16_t dmTTOption;
  int16_t dmCollate;
  char16_t dmFormName[32];
  uint16_t dmLogPixels;
  uint32_t dmBitsPerPel;
  uint32_t dmPelsWidth;
  uint32_t dmPelsHeight;
  uint32_t dmDisplayFlags;
  uint32_t dmDisplayFrequency;
  uint32_t dmICMMethod;
  uint32_t dmICMIntent;
  uint32_t dmMediaType;
  uint32_t dmDitherType;
  uint32_t dmReserved1;
  uint32_t dmReserved2;
  uint32_t dmPanningWidth;
  uint32_t dmPanningHeight;
};
static_assert(sizeof(DevModeW) == 220);

struct ColorAdjustment {
  uint16_t caSize, caFlags, caIlluminantIndex, caRedGamma, caGreenGamma, caBlueGamma, caReferenceBlack,
      caReferenceWhite;
  int16_t caContrast, caBrightness, caColorfulness, caRedGreenTint;
};
static_assert(sizeof(ColorAdjustment) == 24);

struct DevModePrivate {
  uint32_t signature;  // "PRIV"
  uint32_t flags;
  uint8_t reserved1[80];
  ColorAdjustment colorAdjustment;
  uint16_t ppdChecksum;
  uint16_t featureCount;
  uint8_t features[64];
  uint16_t nUp;
  uint16_t staple;
  uint16_t bindingMargin;
  uint16_t outputTray;
  uint8_t reserved2[8];
  uint16_t zoom;
  uint16_t resolution;
};
static_assert(sizeof(DevModePrivate) == 200);

struct RQTN_DevMode {
  DevModeW dm;
  DevModePrivate priv;
};
static_assert(sizeof(RQTN_DevMode) == 420);

struct PrinterData {
  uint16_t version;  // 0x0207
  uint16_t size;     // 136
  uint32_t flags;
  uint32_t memory;
  uint32_t jobTimeout;
  uint32_t waitTimeout;
  uint8_t reserved1[16];
  uint16_t ppdChecksum;
  uint16_t installableCount;
  uint8_t installables[64];
  uint16_t optionWord;
  uint16_t finisherOptions;
  char pin[24];  // the security-print PIN, kept in clear: the device needs it in the job
  uint16_t memoryOption;
  uint8_t reserved2[2];
};
static_assert(sizeof(PrinterData) == 136);

struct CieInfo {
  int32_t x, y, Y;
};
struct ColorInfo {
  CieInfo red, green, blue, cyan, magenta, yellow, alignmentWhite;
  int32_t redGamma, greenGamma, blueGamma;
  int32_t magentaInCyanDye, yellowInCyanDye, cyanInMagentaDye, yellowInMagentaDye, cyanInYellowDye, magentaInYellowDye;
};
struct DevHtInfo {
  uint32_t htFlags;
  uint32_t htPatternSize;
  uint32_t devPelsDpi;
  ColorInfo colorInfo;
};
static_assert(sizeof(DevHtInfo) == 132);
#pragma pack(pop)

inline constexpr uint32_t kPrivSignature = 0x56495250;  // "PRIV"
inline constexpr uint16_t kSpecVersion = 0x0401, kDriverVersion = 0x0207, kPrinterDataVersion = 0x0207;

// Private flags.
inline constexpr uint32_t kPrivNegative = 0x10, kPrivCodePage = 0xA0, kPrivLevel2 = 0x40, kPrivNoJcl = 0x100,
                          kPrivLandscapeMinus90 = 0x200, kPrivCtrlD = 0x800, kPrivAlways1000 = 0x1000,
                          kPrivAlways2000 = 0x2000, kPrivNoJcl2 = 0x4000, kPrivNUp = 0x8000, kPrivSecurity = 0x10000,
                          kPrivStaple = 0x20000, kPrivBinding = 0x40000, kPrivDescending = 0x100000,
                          kPrivTonerSave = 0x200000, kPrivZoomValid = 0x400000, kPrivResolutionValid = 0x800000;
inline constexpr uint32_t kDefaultPrivFlags = 0x00C03000;
// PrinterData flags.
inline constexpr uint32_t kPdMetric = 0x1, kPdPrinterHt = 0x2, kPdOtherCodePage = 0x4, kPdDuplexUnit = 0x10,
                          kPdFinisher1 = 0x20, kPdSecurityPrint = 0x40, kPdMemoryOption = 0x80;

// What the defaults need of the printer's PPD.
struct PpdFacts {
  bool hasCopies = false;
  bool colorDevice = false;
  bool duplexOptions = false;
  bool collate = false;
  uint16_t defaultResolution = 300;
  std::vector<uint16_t> resolutions;  // dpi of each Resolution option
  uint16_t checksum = 0;
  int duplexPosition = -1;  // the Duplex feature's place among the features
  std::vector<uint8_t> ordinaryDefaults;  // 255 for Resolution
  std::vector<uint8_t> installableDefaults;
  uint32_t languageLevel = 1;
  bool landscapeMinus90 = false;
  uint32_t freeVm = 102400;
  uint32_t jobTimeout = 0, waitTimeout = 240;
};
PpdFacts factsOf(const ppd::BpdImage& image);

// Does the system's ANSI code page get the code-page bits?
bool listedCodePage(unsigned codePage);

// DEVMODE spec version by dmSize: 188 0x0320, 212 0x0400, 220 0x0401, else
// the record's own.
uint16_t specVersionOf(uint16_t dmSize, uint16_t dmSpecVersion);

RQTN_DevMode defaultDevMode(const PpdFacts& ppd, uint32_t printerDataFlags, unsigned codePage,
                            std::u16string_view deviceName = {});
// Takes in a caller's DEVMODE of `size` bytes (public and private part)
// over the driver's defaults, or over `base` (the printer's stored default)
// when given; false when its spec version is 0 or it is too short to hold
// dmSize.
bool takeInDevMode(const uint8_t* in, size_t size, const PpdFacts& ppd, uint32_t printerDataFlags, unsigned codePage,
                   RQTN_DevMode& out, const RQTN_DevMode* base = nullptr);

PrinterData defaultPrinterData(const PpdFacts& ppd, std::optional<uint32_t> freeMemKb,
                               std::optional<uint32_t> printerHt, unsigned codePage);
// A stored record made for another PPD gets the current one's checksum and
// installable defaults.
void refreshForPpd(PrinterData& data, const PpdFacts& ppd);

// A record stored for the earlier release of the PPD the driver ships is
// brought up to the current one: that release listed the Duplex options
// None, DuplexNoTumble, DuplexTumble, every other option at the place it
// still has.  The record then carries the current checksum, with its Duplex
// selection moved to the option of the same name.  True when it was such a
// record; any other record (a private part without its signature too) is
// left as it is.
bool carryOverEarlierPpd(DevModePrivate& priv, const PpdFacts& ppd);
bool carryOverEarlierPpd(PrinterData& data, const PpdFacts& ppd);
// The checksum of that earlier release of the shipped PPD.
inline constexpr uint16_t kEarlierPpdChecksum = 0xEED3;

DevHtInfo defaultDevHtInfo();

// Printer-data storage.  Pair indexes: 0 "TTFontSubTableSize"/"TTFontSubTable",
// 1 "TrayFormSize"/"TrayFormTable", 2 "PrinterDataSize"/"PrinterData".
bool readPair(plat::spool::Handle printer, unsigned index, std::vector<uint8_t>& out);
bool writePair(plat::spool::Handle printer, unsigned index, const void* data, uint32_t size);
bool SavePrinterProperties(plat::spool::Handle printer, const PrinterData& data);
bool SaveDeviceHalftoneSetup(plat::spool::Handle printer, const DevHtInfo& info);
// The stored halftone setup, or the default when missing or not 132 bytes.
DevHtInfo readDeviceHalftoneSetup(plat::spool::Handle printer);
// The stored PrinterData, or nullopt when missing, short or older than `minVersion`.
std::optional<PrinterData> readPrinterData(plat::spool::Handle printer, uint16_t minVersion = 0x0101);
// Offset 104 of PrinterData, 0 when absent or too old.
uint16_t readOptionWord(plat::spool::Handle printer);
// A DEVMODE-sized value: the size query first, 234 (more data) or success
// gives that size, anything else a 1024-byte buffer; never smaller than
// `recordSize`; zero-filled where nothing was read.
std::vector<uint8_t> readRecordValue(plat::spool::Handle printer, std::string_view value, size_t recordSize);
// The printer's stored default settings ("RQTN_DevMode", as
// readRecordValue reads it) that the driver puts in place of its own, a
// record of the earlier release of the PPD brought up to `ppd`: none unless
// the record has its private part's signature, a whole public part and the
// checksum of `ppd`.  Every reader of the stored defaults judges them so.
std::optional<RQTN_DevMode> storedDefaultFor(const std::vector<uint8_t>& stored, const PpdFacts& ppd);

}  // namespace rqtn
