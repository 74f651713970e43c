#pragma once
// The codec loops of the readers and writers: coded data streamed from a
// file into DECOMPRESS in chunks of 65,536 bytes, and page lines streamed
// from a RawPage file into COMPRESS with the output drained into a file.
#include <cstdint>
#include <functional>
#include <vector>

#include "codec.h"
#include "raw_page.h"
#include "viewer_state.h"

namespace pageglass {

inline constexpr size_t kChunk = 65536;

// What a decoder reads: `remaining` bytes of `file` from its position.
struct CodedSource {
  File* file = nullptr;
  uint64_t remaining = 0;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kChunk);
};

// FeedCompressedData: refills the record's input from the source, or ends
// the input (command 255) when nothing is left.
void FeedCompressedData(PACK32CSTR* rec);

struct DecodeSetup {
  uint8_t mode = 2;
  uint16_t width = 0;
  uint32_t height = 0;
  uint16_t linesPerCall = 32;
  JbigOptions jbig;
};

// Decoded lines, `pitch` bytes apart.
using LineSink = std::function<void(const uint8_t* lines, size_t count, size_t pitch)>;

// Decodes one coded stream, handing every batch of lines to `sink`.
// Returns the final status: CODEC_DONE, or the failing result.  `rec` is
// left as the codec left it (line count, error word, width).
uint32_t decodeStream(const CodecEntries& codec, const DecodeSetup& setup, CodedSource& source, const LineSink& sink,
                      PACK32CSTR& rec, WorkBuffers& work);

// The width a JBIG stream's header announces (its first 20 bytes), or -1
// when they are not there.
long jbigHeaderWidth(const uint8_t* bytes, size_t size, uint8_t mode);

struct EncodeSetup {
  uint8_t method = 2;  // the mode with bit 7 where EOL codes are aligned
  uint8_t eolCount = 6;
  uint16_t width = 0;
  uint32_t height = 0;
  uint32_t stripeLines = 128;
};

// DrainCompressedData: writes the produced bytes to the output (null: drops
// them) and counts them.
void DrainCompressedData(PACK32CSTR* rec);

// Codes `setup.height` lines of the RawPage file `page`, 32 a call, into
// `out` (null: the bytes are only counted).  Returns CODEC_DONE or the
// failing result; `bytes` is the coded size.
uint32_t encodePage(const CodecEntries& codec, const EncodeSetup& setup, RawPageReader& page, File* out,
                    uint64_t& bytes);

}  // namespace pageglass
