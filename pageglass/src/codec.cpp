/*
 * Loads the fax codec and grey reduction libraries, binds their entries by ordinal, and prepares
 * the records and buffers that calls to them need. Libraries::load stops at the first failure and
 * leaves its reason in `error`, so the entries are to be used after it has returned true. A record
 * from codecRecord points into its WorkBuffers, which must outlive it.
 */
#include "codec.h"

#include <algorithm>
#include <cstring>

namespace pageglass {

namespace {

template <class F>
bool bindOrdinal(const plat::Library& lib, uint32_t ordinal, F& f, const char* library, std::string& error) {
  f = lib.function<F>(ordinal);
  if (!f) error = std::string(library) + ": entry " + std::to_string(ordinal) + " missing (" + lib.error() + ")";
  return f != nullptr;
}

}  // namespace

bool Libraries::load(std::string& error) {
  pack32c_ = plat::Library::load("Pack32C.dll");
  if (!pack32c_) {
    error = "Pack32C.dll: " + pack32c_.error();
    return false;
  }
  tonefit_ = plat::Library::load("TONEFIT.dll");
  if (!tonefit_) {
    error = "TONEFIT.dll: " + tonefit_.error();
    return false;
  }
  return bindOrdinal(pack32c_, 2, codec_.compress, "Pack32C.dll", error) &&
         bindOrdinal(pack32c_, 3, codec_.decompress, "Pack32C.dll", error) &&
         bindOrdinal(pack32c_, 4, codec_.zoom, "Pack32C.dll", error) &&
         bindOrdinal(pack32c_, 5, codec_.rotate, "Pack32C.dll", error) &&
         bindOrdinal(tonefit_, 2, toneFit_, "TONEFIT.dll", error);
}

WorkBuffers::WorkBuffers(size_t width) {
  // A page up to 4859 pixels wide keeps 9728 bytes (2 x 4859 + 10); one of 5000 needs 10010.
  const size_t lists = std::max<size_t>(9728, 2 * width + 10);
  first_ = std::make_unique<uint8_t[]>(lists);
  second_ = std::make_unique<uint8_t[]>(lists);
  third_ = std::make_unique<uint8_t[]>(4096);
}

PACK32CSTR codecRecord(uint8_t mode, uint8_t eolCount, uint16_t width, uint32_t height,
                       WorkBuffers& work) {
  PACK32CSTR rec;
  std::memset(&rec, 0, sizeof rec);
  rec.Command = CODEC_START;
  rec.CodingMethod = mode;
  rec.EolCount = eolCount;
  rec.KFactor = 4;
  rec.ImageWidth = width;
  rec.ImageHeight = height;
  rec.lpWork1 = work.first();
  rec.lpWork2 = work.second();
  rec.lpContext = work.third();
  return rec;
}

}  // namespace pageglass
