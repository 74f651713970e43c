#pragma once
// Morph: the scanner image conversion library.  The image types, the packed
// records every ImgCv function takes, and the exported functions.
//
// All records are packed and little-endian.  They are filled by the scanner
// host and passed to this library inside the host's own process (they are
// never stored in files or shared memory), so the one pointer field, `bits`,
// is a native pointer: it makes ImgCvImage 32 bytes and moves the fields
// after it by 4 bytes (8 in ImgCvConvRec past `dst`).  Every other field
// keeps its width and order.
//
// Functions return 1 for success and 0 for failure, and test their inputs
// before they write a destination byte.  The caller owns every buffer.
//
// Error diffusion draws its numbers from a generator seeded with the time in
// seconds on every call; when the environment variable NORVALENT_MORPH_SEED
// holds an unsigned number, that number is the seed instead.
#include <plat/export.h>

#include <cstddef>
#include <cstdint>

// Pixel formats (ImgCvType, one byte).  0 to 13 are palette types, 14 to 22
// carry their components directly.
enum ImgCvType : uint8_t {
  IMGCV_BW = 0,          // 1 bit, first pixel in bit 7; 1 = palette entry 1 (white)
  IMGCV_4GRAY = 1,       // 4 bits, first pixel in the high nibble; level index
  IMGCV_8GRAY = 2,       // as 4GRAY
  IMGCV_16GRAY = 3,      // as 4GRAY
  IMGCV_32GRAY = 4,      // 1 byte, level index
  IMGCV_64GRAY = 5,      // as 32GRAY
  IMGCV_128GRAY = 6,     // as 32GRAY
  IMGCV_256GRAY = 7,     // 1 byte, 0 black to 255 white
  IMGCV_8RGB = 8,        // 4 bits: bit 0 red, 1 green, 2 blue
  IMGCV_16RGB = 9,       // 4 bits: bit 0 red, 1 green, 2-3 blue
  IMGCV_64RGB = 10,      // 1 byte: bits 0-1 red, 2-3 green, 4-5 blue
  IMGCV_256RGB233 = 11,  // 1 byte: 0-1 red, 2-4 green, 5-7 blue
  IMGCV_256RGB323 = 12,  // 1 byte: 0-2 red, 3-4 green, 5-7 blue
  IMGCV_256RGB332 = 13,  // 1 byte: 0-2 red, 3-5 green, 6-7 blue
  IMGCV_512RGB = 14,     // 3 bytes, 8 levels a component
  IMGCV_4TRGB = 15,      // 16 levels
  IMGCV_32TRGB = 16,     // 32 levels
  IMGCV_65TRGB655 = 17,  // red 64, green 32, blue 32 levels
  IMGCV_65TRGB565 = 18,  // red 32, green 64, blue 32
  IMGCV_65TRGB556 = 19,  // red 32, green 32, blue 64
  IMGCV_262TRGB = 20,    // 64 levels
  IMGCV_2MRGB = 21,      // 128 levels
  IMGCV_16MRGB = 22,     // 3 bytes, 0-255 a component
  IMGCV_TYPE_COUNT = 23,
};

#pragma pack(push, 1)

// The image descriptor.  Row i (0 = top) starts at bits + bytesPerLine * i,
// or at bits + bytesPerLine * (N - 1 - i) when bottomUp is set, N being
// `lines` or `height` as each function says.
struct ImgCvImage {
  uint8_t type;           // ImgCvType
  uint8_t halftone;       // black-and-white and 8-colour results: 0 threshold, 1-6 dither, 7 diffusion
  uint32_t resolution;    // dots per inch, carried along
  uint32_t width;         // pixels a row
  uint32_t height;        // rows of the picture
  uint8_t bgrOrder;       // 3-byte pixels: 0 red, green, blue; else blue, green, red
  uint8_t bottomUp;       // 1: rows stored bottom row first
  uint8_t* bits;          // pixel buffer, owned by the caller
  uint32_t bytesPerLine;  // distance between stored rows
  uint32_t lines;         // rows the buffer holds
};

struct ImgCvRgb {
  uint8_t red, green, blue;
};

struct ImgCvPalette {
  uint16_t count;  // valid entries
  ImgCvRgb entries[256];
};

// A slider: its position and the two ends of its scale.
struct ImgCvRange {
  int32_t value;
  int32_t min;
  int32_t max;
};

// The slider triple of ImgCvGetColorMatrix, in its own order.
struct ImgCvSlider {
  int32_t value;
  int32_t top;     // the range's max
  int32_t bottom;  // the range's min
};

// Row-major 3 x 3 matrix: row 0 makes red, row 1 green, row 2 blue.
struct ImgCvColorMatrix {
  double m[9];
};

struct ImgCvSettings {
  ImgCvRange threshold;
  ImgCvRange brightness;
  ImgCvRange contrast;
  ImgCvRange gamma;
  ImgCvRange highlight;
  ImgCvRange shadow;
  uint8_t invert;
  ImgCvRange hue;
  ImgCvRange saturation;
  ImgCvRange luminance;
  uint8_t dropOutColor;          // 1 red, 2 green, 3 blue only; else weighted grey
  uint8_t mtfMode;               // 2 or 3 selects a sharpening filter; else copy
  float K1, K2, K3, K4;          // sharpening coefficients
  uint8_t gammaTable[256];       // written by ImgCvGammaCorrection
  ImgCvColorMatrix colorMatrix;  // written by ImgCvColorCorrection
};

// Inclusive pixel coordinates.
struct ImgCvRect {
  int32_t left, top, right, bottom;
};

// The conversion record of ImgCvImgConv and of the correction and
// conversion functions that take a whole record.
struct ImgCvConvRec {
  ImgCvImage src;
  ImgCvPalette srcPalette;
  ImgCvImage dst;
  ImgCvPalette dstPalette;
  ImgCvSettings settings;
  ImgCvRect area;
};
// The name the scanner host gives the record.
using ImgCvConvParam = ImgCvConvRec;

#pragma pack(pop)

static_assert(sizeof(ImgCvImage) == 32 && offsetof(ImgCvImage, resolution) == 2 && offsetof(ImgCvImage, width) == 6 &&
                  offsetof(ImgCvImage, height) == 10 && offsetof(ImgCvImage, bgrOrder) == 14 &&
                  offsetof(ImgCvImage, bottomUp) == 15 && offsetof(ImgCvImage, bits) == 16 &&
                  offsetof(ImgCvImage, bytesPerLine) == 24 && offsetof(ImgCvImage, lines) == 28,
              "ImgCvImage layout");
static_assert(sizeof(ImgCvPalette) == 770 && offsetof(ImgCvPalette, entries) == 2, "ImgCvPalette layout");
static_assert(sizeof(ImgCvRange) == 12 && sizeof(ImgCvSlider) == 12 && sizeof(ImgCvRect) == 16,
              "range and rectangle layout");
static_assert(sizeof(ImgCvColorMatrix) == 72, "ImgCvColorMatrix layout");
static_assert(sizeof(ImgCvSettings) == 455 && offsetof(ImgCvSettings, brightness) == 12 &&
                  offsetof(ImgCvSettings, shadow) == 60 && offsetof(ImgCvSettings, invert) == 72 &&
                  offsetof(ImgCvSettings, hue) == 73 && offsetof(ImgCvSettings, saturation) == 85 &&
                  offsetof(ImgCvSettings, luminance) == 97 && offsetof(ImgCvSettings, dropOutColor) == 109 &&
                  offsetof(ImgCvSettings, mtfMode) == 110 && offsetof(ImgCvSettings, K1) == 111 &&
                  offsetof(ImgCvSettings, K4) == 123 && offsetof(ImgCvSettings, gammaTable) == 127 &&
                  offsetof(ImgCvSettings, colorMatrix) == 383,
              "ImgCvSettings layout");
static_assert(sizeof(ImgCvConvRec) == 2075 && offsetof(ImgCvConvRec, srcPalette) == 32 &&
                  offsetof(ImgCvConvRec, dst) == 802 && offsetof(ImgCvConvRec, dstPalette) == 834 &&
                  offsetof(ImgCvConvRec, settings) == 1604 && offsetof(ImgCvConvRec, area) == 2059,
              "ImgCvConvRec layout");

// Palettes, the pipeline and automatic exposure.
NV_ENTRY void ImgCvGetPalette(uint32_t type, ImgCvPalette* palette);
NV_ENTRY int32_t ImgCvImgConv(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvAutoExposure(const ImgCvImage* image, const ImgCvRect* area, ImgCvSettings* settings);

// Colour matrix and colour correction.
NV_ENTRY void ImgCvGetColorMatrix(const ImgCvSlider* hue, const ImgCvSlider* saturation, const ImgCvSlider* luminance,
                                  ImgCvColorMatrix* matrix);
NV_ENTRY void ImgCvCrt1Pixel(uint8_t* red, uint8_t* green, uint8_t* blue, const ImgCvColorMatrix* matrix);
NV_ENTRY int32_t ImgCvColorCorrection(ImgCvConvRec* rec);

// Tone tables (256 entries: output level by input level) and gamma correction.
// ImgCvGetDefGamma fills the identity and returns the number of entries, 256.
NV_ENTRY int32_t ImgCvGetDefGamma(uint8_t* table);
NV_ENTRY void ImgCvRefBrightnessGamma(int32_t value, int32_t min, int32_t max, uint8_t* table);
NV_ENTRY void ImgCvRefContrastGamma(int32_t value, int32_t min, int32_t max, uint8_t* table);
NV_ENTRY void ImgCvRefGammaGamma(int32_t value, int32_t min, int32_t max, uint8_t* table);
NV_ENTRY void ImgCvRefHighlightGamma(int32_t value, int32_t min, int32_t max, uint8_t* table);
NV_ENTRY void ImgCvRefShadowGamma(int32_t value, int32_t min, int32_t max, uint8_t* table);
NV_ENTRY void ImgCvRefInvertGamma(int32_t invert, uint8_t* table);
NV_ENTRY int32_t ImgCvGammaCorrection(ImgCvConvRec* rec);

// 16M colours to 256 greys; 256 greys to black and white and to fewer greys.
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo256Gray(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv256GrayToBw(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv256GrayToBwHalftone(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv256GrayTo4Gray(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv256GrayTo8Gray(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv256GrayTo16Gray(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv256GrayTo32Gray(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv256GrayTo64Gray(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv256GrayTo128Gray(ImgCvConvRec* rec);

// 16M colours to the other colour types.
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo8RGBColor(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo8RGBHalftone(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo16RGBColor(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo64RGBColor(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo256RGB233Color(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo256RGB323Color(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo256RGB332Color(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo512RGBColor(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo4tRGBColor(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo32tRGBColor(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo65tRGB655Color(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo65tRGB565Color(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo65tRGB556Color(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo262tRGBColor(ImgCvConvRec* rec);
NV_ENTRY int32_t ImgCvCnv16mRGBColorTo2mRGBColor(ImgCvConvRec* rec);

// Sharpening (MTF correction) of 256-grey and 16M-colour images.
NV_ENTRY int32_t ImgCvMtfCorrection(ImgCvConvRec* rec);

// Resolution conversion to the destination's width and height, for every
// type; the destination is taken to be of the source's type.
NV_ENTRY int32_t ImgCvResConv(const ImgCvImage* src, const ImgCvImage* dst, const ImgCvPalette* palette);

// Rotation kinds of ImgCvRotate, as seen with row 0 at the top.
enum : uint8_t { IMGCV_TURN_CLOCKWISE = 0, IMGCV_TURN_HALF = 1, IMGCV_TURN_COUNTER_CLOCKWISE = 2 };
NV_ENTRY int32_t ImgCvRotate(uint8_t kind, const ImgCvImage* src, const ImgCvImage* dst);
