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

struct MemoryTiff;

// libtiff's fax encoder set up for repeated runs, so that a run does
// libtiff's coding and no more: each encode() writes the page into a TIFF
// in a memory buffer kept from run to run (no growing, no reading back, no
// copying out; closing it writes the small directory).
class LibtiffFaxEncoder {
 public:
  LibtiffFaxEncoder(const FaxStream& stream, int rowsPerStrip);
  ~LibtiffFaxEncoder();
  LibtiffFaxEncoder(const LibtiffFaxEncoder&) = delete;
  LibtiffFaxEncoder& operator=(const LibtiffFaxEncoder&) = delete;
  // The coded bytes of all strips; 0 on failure.
  size_t encode(const testkit::Page& page);
  // The strips of the last encode (reads the TIFF back).
  std::vector<Strip> strips() const;

 private:
  FaxStream stream_;
  int rowsPerStrip_;
  MemoryTiff* file_;
};

// libtiff's fax decoder on a TIFF made once from the strips and held open:
// each decode() reads and decodes the strips and does no more.
class LibtiffFaxDecoder {
 public:
  LibtiffFaxDecoder(const std::vector<Strip>& strips, int width, int height, const FaxStream& stream,
                    int rowsPerStrip);
  ~LibtiffFaxDecoder();
  LibtiffFaxDecoder(const LibtiffFaxDecoder&) = delete;
  LibtiffFaxDecoder& operator=(const LibtiffFaxDecoder&) = delete;
  // Decodes into `out` (a page of the width and height given, made by the
  // caller); false when libtiff reports an error or stops short.
  bool decode(testkit::Page& out);

 private:
  int height_;
  int rowsPerStrip_;
  MemoryTiff* file_;
  void* tiff_;
};

}  // namespace reference
