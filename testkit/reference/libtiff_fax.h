#pragma once
// libtiff's fax codecs driven in-process as an independent coder: a page is
// coded by writing a one-strip TIFF in memory and taking its raw strip; a
// raw stream is decoded by putting it into such a TIFF as its strip.
#include <testkit/pages.h>

#include <cstdint>
#include <vector>

namespace reference {

enum class FaxCoding { kMH, kMR, kMMR, kMHNoEol };

struct FaxStream {
  FaxCoding coding = FaxCoding::kMH;
  bool lsbFirst = false;     // FillOrder 2
  bool alignedEols = false;  // T.4 fill bits: every EOL ends on a byte boundary
};

using Strip = std::vector<uint8_t>;

// The raw strip libtiff writes for the page; empty on failure.  MR uses K 4
// (fine resolution).
Strip libtiffEncode(const testkit::Page& page, const FaxStream& stream);

// Decodes `height` lines of `width` pixels; false when libtiff reports an error.
bool libtiffDecode(const Strip& strip, int width, int height, const FaxStream& stream, testkit::Page& out);

// The same in strips of `rowsPerStrip` lines: libtiff refuses to read a
// strip much larger than its pixels, as one-dimensional halftone pages are.
std::vector<Strip> libtiffEncodeStrips(const testkit::Page& page, const FaxStream& stream, int rowsPerStrip);
bool libtiffDecodeStrips(const std::vector<Strip>& strips, int width, int height, const FaxStream& stream,
                         int rowsPerStrip, testkit::Page& out);

}  // namespace reference
