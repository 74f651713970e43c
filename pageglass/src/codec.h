#pragma once
// The entries the viewer takes of the fax codec library, bound by ordinal,
// and of the grey reduction library.
#include <pack32c/pack32c.h>
#include <plat/library.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace pageglass {

struct CodecEntries {
  uint32_t (*compress)(PACK32CSTR*) = nullptr;    // ordinal 2
  uint32_t (*decompress)(PACK32CSTR*) = nullptr;  // ordinal 3
  uint32_t (*zoom)(RAW2ZOOMSTR*) = nullptr;       // ordinal 4
  uint32_t (*rotate)(RAW2ROTATESTR*) = nullptr;   // ordinal 5
};

// Makes one grey row of a reduced view (see <tonefit/tonefit.h>).
using ToneFitFn = int32_t (*)(int32_t hFactor, int32_t pitchPixels, int32_t vFactor, const uint8_t* source,
                              uint16_t* result1, uint16_t* result2, uint8_t* dest, const uint8_t* table);

// The two libraries, loaded from the program folder and bound for the life
// of the process.
class Libraries {
 public:
  // False with the reason when a library or one of its entries is missing.
  bool load(std::string& error);
  const CodecEntries& codec() const { return codec_; }
  ToneFitFn toneFit() const { return toneFit_; }

 private:
  plat::Library pack32c_;
  plat::Library tonefit_;
  CodecEntries codec_;
  ToneFitFn toneFit_ = nullptr;
};

// The viewer's three codec work buffers: 9,728, 9,728 and 4,096 bytes, or
// more where a page is wider than the changing-element lists of 9,728 bytes
// hold (2 x width + 10 bytes each).
class WorkBuffers {
 public:
  explicit WorkBuffers(size_t width = 0);
  uint8_t* first() { return first_.get(); }
  uint8_t* second() { return second_.get(); }
  uint8_t* third() { return third_.get(); }

 private:
  std::unique_ptr<uint8_t[]> first_, second_, third_;
};

// A codec record zeroed and set up as every caller of the viewer sets it:
// command 0, mode, EOL count, K factor 4, the image geometry and the work
// buffers.
PACK32CSTR codecRecord(uint8_t mode, uint8_t eolCount, uint16_t width, uint32_t height, WorkBuffers& work);

}  // namespace pageglass
