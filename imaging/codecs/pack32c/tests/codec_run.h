#pragma once
// Runs COMPRESS and DECOMPRESS on whole pages the way callers do: image
// lines in blocks of a chosen height, coded bytes through buffers of a
// chosen size exchanged by the call-back.
#include <pack32c/pack32c.h>
#include <testkit/pages.h>

#include <cstdint>
#include <vector>

namespace pack32c::testing {

using Bytes = std::vector<uint8_t>;

struct CodecOptions {
  uint8_t method = CODEC_MH_MSB;  // CodingMethod, bit 7 included
  uint8_t eolCount = 6;
  uint8_t kFactor = 4;
  uint16_t minLineBits = 0;
  uint32_t blockLines = 0;   // lines per block; 0: the whole page in one block
  uint32_t bufferBytes = 0;  // encoder: room per output buffer; decoder: bytes per input piece; 0: all
  uint32_t imageHeight = 0;  // decoder: ImageHeight (encoders take the page's)
  uint8_t templateLines = 3;
  uint8_t atX = 0;
  uint8_t typicalPred = 1;
  uint32_t stripeLines = 128;
};

struct Encoded {
  Bytes bytes;
  uint32_t status = 0;
  uint32_t lineCount = 0;
  int callBacks = 0;
  int moreInputReturns = 0;
};

struct Decoded {
  testkit::Page page;  // the lines decoded, one row per LineCount
  uint32_t status = 0;
  uint32_t lineCount = 0;
  uint16_t error = 0;
  int callBacks = 0;
  PACK32CSTR record{};  // as it was after the last call
};

bool isJbig(uint8_t method);

// A record set up to code `page` as one block: room for `roomBytes` coded
// bytes, a copy of the page's lines and every work buffer any mode takes.
struct TestRecord {
  PACK32CSTR rec{};
  Bytes room, lines, contexts = Bytes(2048);
  std::vector<uint16_t> list1, list2;
  TestRecord(const testkit::Page& page, uint8_t method, size_t roomBytes);
};

// A text page of any size: a piece of a page large enough for the
// generator, from its heading down.
testkit::Page textPiece(int width, int height, uint32_t seed);

// Codes the page; the record's ImageHeight is the page height.
Encoded encodePage(const testkit::Page& page, const CodecOptions& options);

// Decodes `bytes` into lines of `width` pixels.  Stops after `maxLines`
// lines even when the decoder would go on.  `record` (if given) is used as
// the zeroed-or-not record to start with.
Decoded decodeStream(const Bytes& bytes, int width, const CodecOptions& options, uint32_t maxLines = 100000,
                     const PACK32CSTR* record = nullptr);

// Decodes the codec's own output of `page` with the same options (the
// decoder taking EolCount 2 unless told otherwise) and compares.
testing::Decoded roundTrip(const testkit::Page& page, const CodecOptions& encode, const CodecOptions& decode);

// The stream as text of '0' and '1', most significant bit of each byte first.
std::string bitString(const Bytes& bytes);

}  // namespace pack32c::testing
