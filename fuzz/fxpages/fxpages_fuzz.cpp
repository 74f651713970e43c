// A TIFF file from outside: open it, walk and describe its pages, look its
// tags up into variables of exactly the room each tag is documented to take,
// and read its strips whole and in pieces.
#include <fxpages/fxpages.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The path is worked out once, on the first call, so every input overwrites the same file and the
// returned reference stays valid.
const std::string& inputPath() {
  static const std::string path = [] {
    const char* root = std::getenv("NORVALENT_ROOT");
    return std::string(root ? root : "/tmp") + "/fuzz.tif";
  }();
  return path;
}

// Room of exactly `n` bytes on the heap, so that any overrun is caught.
template <class F>
void withRoom(size_t n, F f) {
  // The room is freed when f returns, so f must not keep the pointer.
  std::unique_ptr<uint8_t[]> room(new uint8_t[n]);
  f(room.get());
}

void lookUpTags(TIFHANDLE* h) {
  // TIFGetField is given no size, so each room here has to match what the library writes for that
  // tag.
  struct {
    int32_t tag;
    size_t room;
  } const tags[] = {{254, 4},
                    {256, 4},
                    {257, 4},
                    {258, 2},
                    {259, 2},
                    {262, 2},
                    {266, 2},
                    {269, TIF_TEXT_ROOM},
                    {270, TIF_TEXT_ROOM},
                    {273, 4},
                    {277, 2},
                    {278, 4},
                    {279, 4},
                    {282, 8},
                    {283, 8},
                    {292, 4},
                    {293, 4},
                    {296, 2},
                    {297, 4},
                    {305, TIF_TEXT_ROOM},
                    {306, TIF_TEXT_ROOM},
                    {400, 4},
                    {65535, 4}};
  for (const auto& t : tags) withRoom(t.room, [&](uint8_t* p) { TIFGetField(h, t.tag, p); });
}

void readStrips(TIFHANDLE* h, const TIFPAGEATTR& a) {
  uint32_t strips = a.strips > 4 ? 4 : a.strips;
  for (uint32_t s = 0; s < strips; ++s) {
    uint32_t offset = 0, count = 0;
    // With several strips the size comes from the strip's own entry; a single strip takes it from
    // tag 279. The count starts at 0, so a lookup that writes nothing skips the whole read below.
    if (a.strips > 1) {
      TIFStripSeek(h, s);
      if (TIFStripGet(h, s, &offset, &count) != TIF_OK) TIFStripRead(h);
    } else {
      TIFGetField(h, 279, &count);
    }
    // The count comes from the file, so the limit of 1048576 bytes keeps a false one from forcing
    // a huge allocation.
    if (count > 0 && count <= (1u << 20)) withRoom(count, [&](uint8_t* p) { TIFReadRaw(h, p); });
    if (a.strips > 1) TIFStripSeek(h, s);
    withRoom(4096, [&](uint8_t* p) {
      uint32_t got = 0;
      // Phase is 0 on the first call and 1 on later ones. The 300 rounds end the loop even if the
      // reader keeps reporting data.
      for (uint32_t phase = 0, n = 0; n < 300; phase = 1, ++n) {
        if (TIFReadRawCont(h, phase, p, 4096, &got) != TIF_OK || got == 0) break;
      }
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(inputPath().c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  uint16_t rc = 0;
  TIFHANDLE* h = TIFOpen(inputPath().c_str(), TIF_MODE_READ, 0, 0, &rc);
  if (!h) return 0;
  lookUpTags(h);
  // The limit of 20 also ends a chain of directories that loops back on itself.
  for (int i = 0; i < 20 && TIFReadDirectory(h) == TIF_OK; ++i) lookUpTags(h);
  uint16_t pages = 0;
  if (TIFGetTotalPage(h, &pages) == TIF_OK) {
    for (uint16_t p = 0; p < pages && p < 8; ++p) {
      TIFPAGEATTR a;
      // A page that fails is skipped, and the later ones are still tried.
      if (TIFGetPageAttr(h, p, &a) != TIF_OK || TIFPageSeek(h, p) != TIF_OK) continue;
      lookUpTags(h);
      readStrips(h, a);
    }
  }
  // The input's length picks the flag: 7 bytes pass 1, 8 bytes pass 0. The handle stays in use
  // until TIFClose, which runs whether or not the reopening works.
  TIFTempClose(h, size & 1);
  if (TIFReOpen(h) == TIF_OK) lookUpTags(h);
  TIFClose(h, nullptr, nullptr);
  return 0;
}
