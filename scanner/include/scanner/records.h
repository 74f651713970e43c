#pragma once
// The records that the scanner host, the TWAIN source and the scan panel
// exchange: the scanner configuration table, the panel's set-up and
// parameter blocks, the scan settings as they travel to the source, and the
// layouts of the named mappings between host and source.  They cross
// process and library boundaries, so every record is packed (no gaps),
// little-endian, with texts zero-terminated in fixed fields.
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the records are little-endian in memory");

namespace scanner {

inline constexpr size_t kNameField = 41;
inline constexpr size_t kPathField = 260;
inline constexpr size_t kMaxTypes = 15;
inline constexpr size_t kMaxResolutions = 30;
inline constexpr size_t kMaxPapers = 64;
inline constexpr size_t kEdgeLevels = 17;

#pragma pack(push, 1)

struct ScanResEntry {
  uint8_t Unit;  // 1 dots per inch, 0 dots per millimetre
  float XResolution;
  float YResolution;
  char Name[kNameField];
};
static_assert(sizeof(ScanResEntry) == 50);

struct ScanParamRange {
  uint8_t Support;
  int32_t Default, Min, Max, Step;
};
static_assert(sizeof(ScanParamRange) == 17);

struct ScanTypeEntry {
  uint8_t ImageType;  // ImgCvType code, 0 to 22
  char Name[kNameField];
  uint8_t Halftone;
  uint8_t PixelType;  // 0 black and white, 1 grey, 2 RGB, 3 palette
  uint8_t BitDepth;
  uint8_t SamplesPerPixel;
  uint8_t BitsPerSample[8];
  uint8_t ResolutionNum;
  ScanResEntry Resolutions[kMaxResolutions];
  ScanParamRange Threshold, Brightness, Contrast, GammaCurve, Hue, Saturation, Luminance, Highlight, Shadow;
  uint8_t DropOutColor;
  uint8_t EdgeSupport;
  uint8_t EdgeKind;  // 2 normal coefficients, 3 saddle coefficients, 0 none
  uint8_t EdgeDefault, EdgeMin, EdgeMax;
  float EdgeCoefA[kEdgeLevels], EdgeCoefB[kEdgeLevels], EdgeCoefC[kEdgeLevels], EdgeCoefD[kEdgeLevels];
  uint8_t Invert;
  uint8_t CapIndex;  // the device capability entry this one was built from
};
static_assert(sizeof(ScanTypeEntry) == 1988);
static_assert(offsetof(ScanTypeEntry, Resolutions) == 55);
static_assert(offsetof(ScanTypeEntry, Threshold) == 1555);
static_assert(offsetof(ScanTypeEntry, Shadow) == 1691);
static_assert(offsetof(ScanTypeEntry, DropOutColor) == 1708);
static_assert(offsetof(ScanTypeEntry, EdgeCoefA) == 1714);
static_assert(offsetof(ScanTypeEntry, EdgeCoefD) == 1918);
static_assert(offsetof(ScanTypeEntry, Invert) == 1986);

struct ScanConfigTable {
  uint8_t TypeNum;
  ScanTypeEntry Types[kMaxTypes];
  uint32_t MaxWidth;  // millimetres
  uint32_t MaxHeight;
  uint8_t PaperNum;
  uint8_t PaperType[kMaxPapers];
  char PaperName[kMaxPapers][kNameField];
  int32_t PaperWidth[kMaxPapers];
  int32_t PaperHeight[kMaxPapers];
  char DeviceText1[kNameField];
  char DeviceText2[kNameField];
  char DeviceText3[kNameField];
};
static_assert(sizeof(ScanConfigTable) == 33153);
static_assert(offsetof(ScanConfigTable, MaxWidth) == 29821);
static_assert(offsetof(ScanConfigTable, PaperNum) == 29829);
static_assert(offsetof(ScanConfigTable, PaperName) == 29894);
static_assert(offsetof(ScanConfigTable, PaperWidth) == 32518);
static_assert(offsetof(ScanConfigTable, PaperHeight) == 32774);
static_assert(offsetof(ScanConfigTable, DeviceText1) == 33030);
static_assert(offsetof(ScanConfigTable, DeviceText3) == 33112);

// The driver's identity, handed to the panel's OperfaceInitial.
struct OperfaceSetupInfo {
  char Manufacturer[kNameField];
  char ProductFamily[kNameField];
  char Name[kNameField];
  uint16_t MajorVersion;
  uint16_t MinorVersion;
  char Information[kNameField];
};
static_assert(sizeof(OperfaceSetupInfo) == 168);
static_assert(offsetof(OperfaceSetupInfo, MajorVersion) == 123);
static_assert(offsetof(OperfaceSetupInfo, Information) == 127);

// The settings that head ScanParaBlock, E_ManInfo and E_ManInfoV1 alike.
struct ScanSettingsHead {
  uint8_t ImageType;   // index of the ScanTypeEntry
  uint8_t Resolution;  // index of the ScanResEntry within it
  // Threshold, Brightness, Contrast, Gamma Curve, Hue, Saturation,
  // Luminance, Highlight, Shadow.
  int32_t Values[9];
  uint8_t DropOutColor;
  uint8_t EdgeEnhancement;
  uint8_t Invert;
};
static_assert(sizeof(ScanSettingsHead) == 41);

struct ScanArea {
  uint32_t Left, Top, Right, Bottom;  // pixels of the chosen resolution, edges included
};

struct ScanParaBlock {
  ScanSettingsHead Head;
  uint8_t PaperSize;  // index into the table's paper list
  ScanArea Area;
};
static_assert(sizeof(ScanParaBlock) == 58);
static_assert(offsetof(ScanParaBlock, PaperSize) == 41);
static_assert(offsetof(ScanParaBlock, Area) == 42);

// Each edge as a whole part and hundredths.
struct SelArea {
  int32_t Left_W, Left_F, Top_W, Top_F, Right_W, Right_F, Bottom_W, Bottom_F;
};

enum PrescanRequest : uint8_t { MMPR_SCNREQ = 0, MMPR_ZOOMREQ = 1, MMPR_ATEXPREQ = 2, MMPR_PARACHG = 3, MMPR_CLEARREQ = 4 };

struct PreviewPalette {
  uint16_t Count;
  uint8_t Entries[256][3];  // red, green, blue
};
static_assert(sizeof(PreviewPalette) == 770);

struct PrescanInfo {
  uint8_t Request;  // PrescanRequest
  uint8_t Failed;
  uint8_t Changed;
  uint8_t TypeIndex;
  uint32_t PreviewDpi;
  int32_t Values[9];
  uint8_t DropOutColor;
  uint8_t EdgeEnhancement;
  uint8_t Invert;
  uint8_t PaperIndex;
  uint32_t SelLeft, SelTop, SelRight, SelBottom;  // preview pixels
  uint8_t DisplayGamma[256];
  uint8_t Primaries[9];
  PreviewPalette Palette;
  uint32_t PreviewHandle;
  uint32_t PreviewBits;
  uint32_t PreviewBytesPerLine;
  uint32_t PreviewLines;
};
static_assert(sizeof(PrescanInfo) == 1115);

struct PrescanLast {
  uint8_t TypeIndex;
  uint32_t PreviewDpi;
  int32_t Values[9];
  uint8_t DropOutColor;
  uint8_t EdgeEnhancement;
  uint8_t Invert;
  uint8_t PaperIndex;
  uint32_t SelLeft, SelTop, SelRight, SelBottom;
};
static_assert(sizeof(PrescanLast) == 61);

// The panel parameter block of panel interface version 2 and later.
struct E_ManInfo {
  ScanSettingsHead Head;
  uint8_t Units;        // the panel keeps its own at OperfaceSetParameter
  uint8_t Destination;  // 1 the TWAIN application, else a file
  uint8_t PaperSize;
  ScanArea Area;
  SelArea Sel;
  PrescanInfo Prescan;
  PrescanLast Last;
};
static_assert(sizeof(E_ManInfo) == 1268);
static_assert(offsetof(E_ManInfo, PaperSize) == 43);
static_assert(offsetof(E_ManInfo, Area) == 44);
static_assert(offsetof(E_ManInfo, Sel) == 60);
static_assert(offsetof(E_ManInfo, Prescan) == 92);
static_assert(offsetof(E_ManInfo, Prescan.PreviewDpi) == 96);
static_assert(offsetof(E_ManInfo, Prescan.PaperIndex) == 139);
static_assert(offsetof(E_ManInfo, Prescan.DisplayGamma) == 156);
static_assert(offsetof(E_ManInfo, Prescan.Palette) == 421);
static_assert(offsetof(E_ManInfo, Prescan.PreviewHandle) == 1191);
static_assert(offsetof(E_ManInfo, Last) == 1207);

// The parameter block of panel interface version 1: no paper size, the
// area one byte earlier, nothing of the preview.
struct E_ManInfoV1 {
  ScanSettingsHead Head;
  uint8_t Units;
  uint8_t Destination;
  ScanArea Area;
  uint8_t Rest[831];
};
static_assert(sizeof(E_ManInfoV1) == 890);
static_assert(offsetof(E_ManInfoV1, Area) == 43);

// ---- the named mappings

inline constexpr const char* kDevIfMsgProcRtnCd = "DevIfMsgProcRtnCd";
inline constexpr const char* kTwnIfMsgProcRtnCd = "TwnIfMsgProcRtnCd";
inline constexpr const char* kDevIfDevInfoGet = "DevIfDevInfoGet";
inline constexpr const char* kDevIfScnParaGet = "DevIfScnParaGet";
inline constexpr const char* kDevIfScnParaSet = "DevIfScnParaSet";
inline constexpr const char* kDevIfColorPalette = "DevIfColorPalette";
inline constexpr const char* kDevIfFileMapScn = "DevIfFileMapScn";

// Written by the host before each TIF_ message; the event window answers.
struct TwnIfMsgProcRtnCd {
  uint8_t Status;  // host writes 1; 0 handled, 2 busy, 1 left standing: nobody handled it
  uint16_t RtnCd;  // 1 when the request to the application succeeded
};
static_assert(sizeof(TwnIfMsgProcRtnCd) == 3);

struct DevIfDevInfoGet {
  uint8_t Valid;
  ScanConfigTable Table;
};
static_assert(sizeof(DevIfDevInfoGet) == 33154);

// DevIfScnParaGet (Flag = valid) and DevIfScnParaSet (Flag = result).
struct DevIfScnPara {
  uint8_t Flag;
  ScanParaBlock Para;
};
static_assert(sizeof(DevIfScnPara) == 59);

struct DevIfColorPalette {
  uint8_t Valid;
  uint8_t ImageType;
  uint16_t Count;
  uint8_t Entries[256][3];
};
static_assert(sizeof(DevIfColorPalette) == 772);

struct DevIfFileMapScn {
  uint8_t Result;    // 0 delivered, 1 stopped, 2 device error
  uint8_t Done;      // 1 when the host has finished with the band
  uint8_t NextPage;  // another page follows
  ScanParaBlock Para;
  uint32_t LinesWanted;
  uint32_t LinesDelivered;
  uint32_t BytesPerLine;
  uint32_t BandLines;
  uint16_t PaletteCount;
  uint8_t Palette[256][3];
  char ImagePath[kPathField];
};
static_assert(sizeof(DevIfFileMapScn) == 1107);
static_assert(offsetof(DevIfFileMapScn, Para) == 3);
static_assert(offsetof(DevIfFileMapScn, Para.Area) == 45);
static_assert(offsetof(DevIfFileMapScn, LinesWanted) == 61);
static_assert(offsetof(DevIfFileMapScn, LinesDelivered) == 65);
static_assert(offsetof(DevIfFileMapScn, BandLines) == 73);
static_assert(offsetof(DevIfFileMapScn, PaletteCount) == 77);
static_assert(offsetof(DevIfFileMapScn, ImagePath) == 847);

#pragma pack(pop)

// ---- window messages

inline constexpr uint32_t DIF_OPENDS = 0x464;
inline constexpr uint32_t DIF_CLOSEDS = 0x465;
inline constexpr uint32_t DIF_ENABLEDS = 0x466;
inline constexpr uint32_t DIF_DISABLEDS = 0x467;
inline constexpr uint32_t DIF_GETDEVIF = 0x468;
inline constexpr uint32_t DIF_GETSNPR = 0x469;
inline constexpr uint32_t DIF_SETSNPR = 0x46A;
inline constexpr uint32_t DIF_FILEMAPSCN = 0x46B;
inline constexpr uint32_t DIF_SCANCANCEL = 0x46C;
inline constexpr uint32_t DIF_GETCLRPAL = 0x46D;
inline constexpr uint32_t DIF_UIRESTART = 0x46E;
inline constexpr uint32_t DIF_UISUCCESS = 0x46F;
inline constexpr uint32_t DIF_UICANCEL = 0x470;
inline constexpr uint32_t DIF_START = 0x496;
inline constexpr uint32_t DIF_UIOPEN = 0x497;
inline constexpr uint32_t DIF_UICLOSE = 0x498;
inline constexpr uint32_t DIF_END = 0x499;
inline constexpr uint32_t DIF_SCNSVEND = 0x49A;
inline constexpr uint32_t DIF_PRESCNEND = 0x49B;
inline constexpr uint32_t DIF_FMSCNEND = 0x49C;
inline constexpr uint32_t MIF_FINALSCANREQ = 0x4C8;
inline constexpr uint32_t MIF_PRESCANREQ = 0x4C9;
inline constexpr uint32_t MIF_ENDREQ = 0x4CA;
inline constexpr uint32_t MIF_MINIMIZED = 0x4CB;
inline constexpr uint32_t TIF_REQCLOSE = 0x400;
inline constexpr uint32_t TIF_READY = 0x401;

inline constexpr const char* kHostWindowClass = "qtscmain";

// Run modes (ExecMd).
inline constexpr uint8_t MMSO_TWAIN = 1;
inline constexpr uint8_t MMSO_STANDALONE = 2;

// The line size of every image buffer: whole bytes for the pixels, raised
// to a multiple of 4; 0 for a depth other than 1, 4, 8 or 24.
constexpr uint32_t GetBytesPerLine(uint8_t bitsPerPixel, uint32_t width) {
  uint64_t bytes = 0;
  switch (bitsPerPixel) {
    case 1: bytes = width / 8 + (width % 8 ? 1 : 0); break;
    case 4: bytes = width / 2 + (width % 2); break;
    case 8: bytes = width; break;
    case 24: bytes = uint64_t{3} * width; break;
    default: return 0;
  }
  return static_cast<uint32_t>((bytes + 3) / 4 * 4);
}

}  // namespace scanner
