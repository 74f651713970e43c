#pragma once
// Shared pieces of the FxPages tests: a handle that closes itself, and
// reading a whole strip or page through the library.
#include <fxpages/fxpages.h>
#include <gtest/gtest.h>
#include <testkit/fixture.h>
#include <testkit/suite_root.h>

#include <string>
#include <vector>

namespace fxtest {

// A handle closed when the object goes (unless the test closed it itself).
class Handle {
 public:
  Handle() = default;
  explicit Handle(TIFHANDLE* h) : h_(h) {}
  ~Handle() {
    if (h_) TIFClose(h_, nullptr, nullptr);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  TIFHANDLE* get() const { return h_; }
  operator TIFHANDLE*() const { return h_; }
  // Closes now; the handle is gone afterwards when the close succeeds.
  uint16_t close(uint32_t* size = nullptr, uint16_t* pages = nullptr) {
    uint16_t rc = TIFClose(h_, size, pages);
    if (rc == TIF_OK) h_ = nullptr;
    return rc;
  }

 private:
  TIFHANDLE* h_ = nullptr;
};

inline TIFHANDLE* openRead(const std::string& path, uint16_t* rc = nullptr) {
  uint16_t ignored;
  return TIFOpen(path.c_str(), TIF_MODE_READ, 0, 0, rc ? rc : &ignored);
}

inline TIFHANDLE* openWrite(const std::string& path, uint16_t kind, uint16_t order = TIF_LITTLE_ENDIAN,
                            uint16_t* rc = nullptr) {
  uint16_t ignored;
  return TIFOpen(path.c_str(), TIF_MODE_WRITE, kind, order, rc ? rc : &ignored);
}

// The current strip read in pieces of `piece` bytes; empty on a failure.
inline std::string readStripInPieces(TIFHANDLE* h, uint32_t piece) {
  std::string out;
  std::vector<char> buf(piece);
  uint32_t got = 0;
  uint32_t phase = TIF_PHASE_START;
  do {
    if (TIFReadRawCont(h, phase, buf.data(), piece, &got) != TIF_OK) return {};
    out.append(buf.data(), got);
    phase = TIF_PHASE_CONTINUE;
  } while (got != 0);
  return out;
}

// Every strip of page `page`, read through TIFStripSeek and TIFReadRaw.
inline std::vector<std::string> readPageStrips(TIFHANDLE* h, uint32_t page) {
  std::vector<std::string> strips;
  if (TIFPageSeek(h, page) != TIF_OK) return strips;
  TIFPAGEATTR a{};
  if (TIFGetPageAttr(h, page, &a) != TIF_OK) return strips;
  for (uint32_t s = 0; s < a.strips; ++s) {
    uint32_t offset = 0, count = 0;
    if (a.strips > 1) {
      if (TIFStripSeek(h, s) != TIF_OK || TIFStripGet(h, s, &offset, &count) != TIF_OK) return {};
    } else if (TIFGetField(h, 279, &count) != TIF_OK) {
      return {};
    }
    std::string bytes(count, '\0');
    if (TIFReadRaw(h, bytes.data()) != TIF_OK) return {};
    strips.push_back(bytes);
  }
  return strips;
}

}  // namespace fxtest
