#pragma once
// Drives CMPDLL and DECDLL through a page the way a caller does, with code
// buffers and image blocks of chosen sizes, each a fresh allocation of
// exactly its size (so that a coder reading or writing past one, or leaning
// on an earlier one, shows).
#include <pack32/pack32.h>
#include <testkit/pages.h>

#include <cstdint>
#include <vector>

namespace pack32test {

using Bytes = std::vector<uint8_t>;

// Sizes of successive buffers: the i-th buffer gets sizes[i], the last size
// repeats.
struct Schedule {
  std::vector<uint32_t> sizes;
  uint32_t at(size_t i) const { return sizes[i < sizes.size() ? i : sizes.size() - 1]; }
};

// The options of a coding: the record fields the caller sets besides buffers.
struct Options {
  uint8_t method = PACK32_MH_LSB;
  uint8_t eolCount = 2;
  uint8_t kFactor = 0;
};

struct Encoded {
  uint32_t status = 0;
  Bytes bytes;
  uint32_t error = 0;
  int bufferReturns = 0;  // CODEC_OUTPUT_FULL returns
  int blockReturns = 0;   // CODEC_MORE_INPUT returns
};

// Codes `page` (rows padded to 16 bits) with `room` bytes of code buffer and
// `lines` lines per block.  `endAfter` lines > 0 ends the page early with
// CODEC_END once that many lines were given.
Encoded encodePage(const testkit::Page& page, Options opt, Schedule room, Schedule lines, uint32_t endAfter = 0);

struct Decoded {
  uint32_t status = 0;
  testkit::Page page;  // the lines written, rows padded to 16 bits
  uint32_t error = 0;
  uint16_t pageLines = 0;
  int inputReturns = 0;        // CODEC_MORE_INPUT returns
  bool endedByCaller = false;  // the decoder was given CODEC_END
};

// Decodes `code` in pieces of `input` bytes into blocks of `lines` lines;
// when the code is used up the decoder gets CODEC_END.
Decoded decodePage(const Bytes& code, uint16_t width, Options opt, Schedule input, Schedule lines);

// One record set up for a start: options, width, a pitch of the width
// rounded up to 16 bits, and the given buffers.
PACK32STR startRecord(Options opt, uint16_t width, uint8_t* code, uint32_t codeSize, uint8_t* image,
                      uint16_t blockLines, uint16_t pageLines);

// A page whose rows are padded to 16 bits, as the coders take them.
testkit::Page padded(const testkit::Page& page);
// The top left `width` x `height` pixels of an A4 text page, rows padded to
// 16 bits (text pages are drawn for fax sizes only).
testkit::Page textCrop(int width, int height, uint32_t seed);

}  // namespace pack32test
