#pragma once
// TONEFIT: reduces bilevel page lines to a row of 16-level grey pixels for
// displays smaller than the page.  One call makes one grey row from a block
// of source lines; each grey pixel covers hFactor x vFactor source pixels.
#include <plat/export.h>

#include <cstdint>

// Fills `dest` with pitchPixels / hFactor grey pixels, 4 bits each, two to a
// byte (the left pixel in the high nibble; a last odd pixel leaves the low
// nibble 0).  0 is white, 15 black.
//
//   source   vFactor lines of pitchPixels / 8 bytes each, one after another;
//            1 bit per pixel, 1 = black, the leftmost pixel in bit 7
//   table    maps the coverage level of a block (0 = no black pixel,
//            15 = all black, rounded to the nearest sixteenth) to the grey
//            level shown; its first 16 entries are read.  Without a table the
//            tone curve keeps thin strokes readable: the level grows with the
//            square root of the coverage, and a block with any black pixel is
//            never white.
//   blackPixels, darkest   set to the number of black source pixels of the
//            row (at most 65,535) and the darkest grey level written; either
//            may be null
//
// Returns 0, or -1 (nothing written) for a factor below 1, a pitch that is
// not a positive multiple of 8, or a missing source or destination.
NV_ENTRY int32_t ToneFitRow(int32_t hFactor, int32_t pitchPixels, int32_t vFactor, const uint8_t* source,
                            uint16_t* blackPixels, uint16_t* darkest, uint8_t* dest, const uint8_t* table);

// The ordinal that callers bind ToneFitRow by.
inline constexpr uint32_t kToneFitRowOrdinal = 2;
