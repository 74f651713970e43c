#pragma once
// QtxDib32 / QtxDibIm: converts a bitmap file in place for the older-system
// driver half: load, cut out the part asked for, scale it, clip it to a
// rectangle, reduce it to grey for low depths, and save it back under the
// same name in the format, depth and quality given.  Each step is a call of
// the imaging kit; a step that fails shows a box with its result and the
// conversion goes on, except a failed load, which leaves the file as it was.
// The library also starts spooler documents for the driver half.
#include <plat/export.h>
#include <plat/spool.h>
#include <qtxdib/conv_record.h>

#include <cstdint>

extern "C" {


// The file-format codes of the save.
inline constexpr int16_t kDibFormatBmp = 1;
inline constexpr int16_t kDibFormatBmpRle = 2;
inline constexpr int16_t kDibFormatJpeg444 = 10;
inline constexpr int16_t kDibFormatJpeg422 = 11;
inline constexpr int16_t kDibFormatJpeg411 = 12;
inline constexpr int16_t kDibFormatPng = 20;
inline constexpr int16_t kDibFormatTiff = 30;     // uncompressed
inline constexpr int16_t kDibFormatTiffLzw = 31;
inline constexpr int16_t kDibFormatTiffG4 = 32;   // bilevel, T.6
inline constexpr int16_t kDibFormatTiffPackBits = 33;

// The kit's results: 1 success, negative failures.
inline constexpr int32_t kDibSuccess = 1;
inline constexpr int32_t kDibFailure = -1;
inline constexpr int32_t kDibNoMemory = -2;
inline constexpr int32_t kDibNoBitmap = -3;       // the bitmap holds no image
inline constexpr int32_t kDibBadParameter = -4;   // a rectangle or size the bitmap cannot take
inline constexpr int32_t kDibFileNotFound = -5;
inline constexpr int32_t kDibFileRead = -6;
inline constexpr int32_t kDibFileFormat = -7;     // not a file kind the kit reads
inline constexpr int32_t kDibFileCorrupt = -8;
inline constexpr int32_t kDibTooLarge = -9;
inline constexpr int32_t kDibFileWrite = -10;     // the old file is kept
inline constexpr int32_t kDibBadFormatCode = -11;  // a format code or depth the save cannot write

// Converts `fileName` in place.  `format`, `bitsPerPixel` and `quality`
// count by their low 16 bits, sign-extended; quality is the JPEG quality
// factor (2 best .. 255 smallest, below 2 the default).  Returns the save's
// result, 1 when the clipped area is empty (the file is left as it was), or
// the load's result when the file could not be loaded.
NV_ENTRY int32_t LEAD_ConvBitmap3232(const char* fileName, ConvBitmapRecord* record, int32_t format,
                                     int32_t bitsPerPixel, int32_t quality);

// Starts a document on an open printer with the three strings (each may be
// null); the job number, 0 on failure.
NV_ENTRY uint32_t HOOK_StartDocPrinter(plat::spool::Handle printer, const char* docName, const char* outputFile,
                                       const char* datatype);
}
