#pragma once
// A page image made from a packed device-independent bitmap (the header,
// its colour table and the bits, as a TWAIN transfer delivers it).  The
// DIB is outside input: its header, colour table and bits are checked
// against the block's size before anything is read.
//
// 1, 4, 8 and 24 bits a pixel keep their bits and rows as they stand (1
// bit black and white; 4 and 8 bits grey, or 16 and 256 colours as soon
// as one colour-table entry is not grey; 24 bits full colour); 16- and
// 32-bit DIBs become full colour, and a top-down DIB is stored bottom-up
// like the others.  Resolutions: pixels per metre to dots per inch,
// rounded, 72 when the DIB gives none (or so few that they round to 0).
#include <scribe/records.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace paperdesk {

// Dots per inch of a DIB's pixels per metre.
uint32_t dotsPerInch(int32_t pixelsPerMetre);

// A new page image (iiGlobalFree) of the DIB; none, with `why` naming the
// fault, when the DIB is not one this can read.
II_PGIMGINFO* pageImageFromDib(const uint8_t* dib, size_t size, std::string* why = nullptr);

}  // namespace paperdesk
