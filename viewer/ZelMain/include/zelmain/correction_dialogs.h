#pragma once
// The records of the viewer's correction, black-and-white, slant, colour
// management, environment and page-turner dialogs, and the entries that
// run them.  Records of 32-bit fields are packed little-endian structs of
// the exact size; the slant record, which names an image, keeps its field
// order with a native pointer.
#include <plat/export.h>
#include <plat/message.h>
#include <zelcmn/colour.h>

#include <bit>
#include <cstddef>
#include <cstdint>

struct ZelImgHandle;

static_assert(std::endian::native == std::endian::little, "the records' fields are little-endian");
#pragma pack(push, 1)

// A slider's set-up.
struct ZelSliderSpec {
  int32_t value, minimum, maximum, step;
};

struct ZelColorInfo {
  plat::message::HWND owner;  // gets the previews; 0: no dialog
  ZelSliderSpec hue, chroma, brightness;
  int32_t preview;
};
struct ZelColorResult {
  int32_t hue, chroma, brightness, preview;
};

struct ZelContrastInfo {
  plat::message::HWND owner;
  ZelSliderSpec contrast, brightness, third, fourth, fifth;  // the last three have no control
  int32_t preview;
};
struct ZelContrastResult {
  int32_t contrast, brightness, third, fourth, fifth, preview;
};

struct ZelEdgeInfo {
  plat::message::HWND owner;
  ZelSliderSpec edge;
  int32_t kind;  // carried through
  int32_t preview;
};
struct ZelEdgeResult {
  int32_t edge, kind, preview;
};

struct ZelNoiseInfo {
  plat::message::HWND owner;
  ZelSliderSpec noise;
  int32_t preview;
};
struct ZelNoiseResult {
  int32_t noise, preview;
};

// Black and white: in and out (method, pattern, mode, position and the
// preview flag come back after OK).
struct ZelMonoInfo {
  int32_t method;   // 0 threshold, 1 dither pattern, 2 error diffusion
  int32_t pattern;  // 0, 1 or 2
  int32_t mode;     // error-diffusion mode
  int32_t position;
  int32_t minimum, maximum, step;
  int32_t preview;
  plat::message::HWND previewWindow;  // 0: none
};

struct ZelSlantResult {
  int32_t angle;  // tenths of a degree
  int32_t preview;
};

// The environment: in and out, only the first eight values change.
struct ZelEnvInfo {
  int32_t thumbImages, thumbAnnotations, continuous, grayScale, quality;
  int32_t rulerUnit;  // 0 mm, 1 inch, 2 pixels (-1 after OK with no unit chosen)
  int32_t carried1, carried2;
  int32_t runMode;  // never written
};

// The colour management entry's records.
struct ZelCmmDlgInfo {
  plat::message::HWND owner;  // gets 11041 with Apply; 0: no dialog
  uint32_t value;             // carried through
  ZelCmmInfo cmm;
};
struct ZelCmmDlgResult {
  uint32_t value;
  ZelCmmInfo cmm;
};

struct ZelAutoPagerInfo {
  plat::message::HWND owner;  // not read
  int32_t direction;          // carried through
  int32_t speed;              // tenths of a second
  int32_t minimum, maximum;
  int32_t reserved;
};
struct ZelAutoPagerResult {
  int32_t direction, speed;
};

#pragma pack(pop)

static_assert(sizeof(ZelSliderSpec) == 16 && sizeof(ZelColorInfo) == 56 && sizeof(ZelColorResult) == 16 &&
                  sizeof(ZelContrastInfo) == 88 && sizeof(ZelContrastResult) == 24 && sizeof(ZelEdgeInfo) == 28 &&
                  sizeof(ZelEdgeResult) == 12 && sizeof(ZelNoiseInfo) == 24 && sizeof(ZelNoiseResult) == 8,
              "correction records");
static_assert(sizeof(ZelMonoInfo) == 36 && offsetof(ZelMonoInfo, previewWindow) == 32, "ZelMonoInfo layout");
static_assert(sizeof(ZelEnvInfo) == 36 && offsetof(ZelEnvInfo, carried1) == 24 && offsetof(ZelEnvInfo, runMode) == 32,
              "ZelEnvInfo layout");
static_assert(sizeof(ZelCmmDlgInfo) == 812 && sizeof(ZelCmmDlgResult) == 808, "colour management records");
static_assert(sizeof(ZelAutoPagerInfo) == 24 && sizeof(ZelAutoPagerResult) == 8, "page turner records");

// The slant record: the page whose slant is measured and the slider's set-up.
struct ZelSlantInfo {
  ZelImgHandle* image;
  int32_t page;
  plat::message::HWND previewWindow;
  int32_t angle;  // tenths of a degree
  int32_t minimum, maximum, step;
  int32_t preview;
};

// The message the colour management dialog's Apply sends to its owner:
// lParam an 804-byte ZelCmmInfo the owner may change.
inline constexpr uint32_t UM_APPLY_CMM = 11041;

// The result conventions: the correction, slant, colour management and
// page-turner entries 0 OK, 1 Cancel, 17 without an owner or preview
// window; the black-and-white and environment entries 1 OK, 0 otherwise.
inline constexpr int32_t kDialogNoWindow = 17;

NV_ENTRY int32_t ZelDLOpenAdjustColor(ZelColorResult* result, const ZelColorInfo* input);
NV_ENTRY int32_t ZelDLOpenAdjustContrast(ZelContrastResult* result, const ZelContrastInfo* input);
NV_ENTRY int32_t ZelDLOpenAdjustEdge(ZelEdgeResult* result, const ZelEdgeInfo* input);
NV_ENTRY int32_t ZelDLOpenRemoveNoise(ZelNoiseResult* result, const ZelNoiseInfo* input);
NV_ENTRY int32_t ZelDLOpenAdjustAngle(ZelSlantResult* result, const ZelSlantInfo* input);
NV_ENTRY int32_t ZelDLOpenMonochrome(ZelMonoInfo* info);
NV_ENTRY int32_t ZelDLOpenColorTransfer(ZelCmmDlgResult* result, const ZelCmmDlgInfo* input);
NV_ENTRY int32_t ZelDLOpenEnvProperty(ZelEnvInfo* info);
NV_ENTRY int32_t ZelDLOpenPageAuto(ZelAutoPagerResult* result, const ZelAutoPagerInfo* input);
NV_ENTRY int32_t ZelDLOpenVersion(void);
