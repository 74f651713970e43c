#pragma once
// hueShift: colour translation of bitmaps from one ICC profile to another,
// over Little CMS.  Transforms are small numbers (0 is none); README.md says
// what every entry accepts.
#include <cstdint>

#define HS_ENTRY extern "C" __attribute__((visibility("default")))

// Colour types: the colour space of a profile.
inline constexpr uint32_t HS_COLOR_RGB = 1;
inline constexpr uint32_t HS_COLOR_GRAY = 2;
inline constexpr uint32_t HS_COLOR_CMYK = 3;

// Bitmap formats: 3 bytes blue, green, red and 1 byte of grey in lines
// padded to 4 bytes (device-independent bitmap lines); 4 bytes cyan,
// magenta, yellow, black in unpadded lines.  HS_BM_NONE: no format.
inline constexpr uint32_t HS_BM_BGR = 1;
inline constexpr uint32_t HS_BM_GRAY = 2;
inline constexpr uint32_t HS_BM_CMYK = 3;
inline constexpr uint32_t HS_BM_NONE = 0xFFFF;

// The one colour-matching engine, Little CMS.
inline constexpr uint8_t HS_ENGINE_LCMS = 0;

// Rendering intents.
inline constexpr uint32_t HS_INTENT_SATURATION = 1;
inline constexpr uint32_t HS_INTENT_RELATIVE = 2;
inline constexpr uint32_t HS_INTENT_PERCEPTUAL = 4;
inline constexpr uint32_t HS_INTENT_ABSOLUTE = 8;

// Gamut settings: colours outside the destination's gamut mapped by the
// intent, or marked in mid grey.
inline constexpr uint8_t HS_GAMUT_MAP = 0;
inline constexpr uint8_t HS_GAMUT_MARK = 1;

// An empty (or null) profile path stands for sRGB.  `target` is reserved
// and must be null.
HS_ENTRY uint32_t CreateTransform(const char* source, const char* destination, const char* target, uint32_t intent);
HS_ENTRY void DeleteTransform(uint32_t transform);
// Converts width x height pixels; `flags` is reserved and must be 0.
// 1 on success, 0 otherwise.
HS_ENTRY uint32_t TransColor(uint32_t transform, const void* source, void* destination, uint32_t width, uint32_t height,
                             uint32_t inputFormat, uint32_t outputFormat, uint8_t gamut, uint32_t flags);
HS_ENTRY uint32_t GetInputColorType(const char* source);
HS_ENTRY uint32_t GetOutputColorType(const char* source, const char* destination, const char* target, uint8_t gamut);
HS_ENTRY uint32_t GetBMFORMATFromColorType(uint32_t colorType);
HS_ENTRY uint32_t GetColorTypeFromBMFORMAT(uint32_t format);
HS_ENTRY uint32_t GetColorChannelFromBMFORMAT(uint32_t format);
HS_ENTRY uint32_t GetBytePerPixelFromBMFORMAT(uint32_t format);
// 1 when the engine is selected, 0 for an engine this library does not have.
HS_ENTRY uint32_t SelectCMEngine(uint8_t engine);
// The library's version, 0x0100.
HS_ENTRY uint32_t HueShift(void);
