// Annotation records from other users' documents: an area, its items and
// their parts built from the bytes (each record a block of its own, the
// slots in use pointing at the next records), imported, and whatever was
// imported exported again both ways.  Nothing may crash or leak, and no
// part's file outlives its record.
#include <scribe/records.h>
#include <zelcmn/ann_convert.h>
#include <zelcmn/annotation.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Chunks {
  Chunks(const uint8_t* d, size_t n) : data(d), size(n) {}
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  std::vector<void*> made;

  // The next record: a 16-bit length, then that many bytes (as many as are left).
  void* next() {
    if (at + 2 > size || made.size() >= 64) return nullptr;
    size_t length = data[at] | size_t(data[at + 1]) << 8;
    at += 2;
    length = std::min(length, size - at);
    void* block = iiGlobalAlloc(std::max<size_t>(length, 4));
    std::memset(block, 0, iiGlobalSize(block));
    std::memcpy(block, data + at, length);
    at += length;
    made.push_back(block);
    return block;
  }
  // Every slot that fits the block: in use, the next record; else nothing.
  void link(void* record, uint64_t head, bool leaves) {
    uint64_t capacity = iiGlobalSize(record);
    if (capacity < head) return;
    auto* slots = reinterpret_cast<II_MEMBLK*>(static_cast<uint8_t*>(record) + head);
    for (uint64_t i = 0; i < (capacity - head) / II_MEMBLK_SIZE; ++i) {
      II_MEMBLK& s = slots[i];
      void* child = s.dwKind ? next() : nullptr;
      s.hFile = s.hMapping = nullptr;
      s.hGlobal = s.lpData = child;
      if (child && !leaves) link(child, II_ANNOITEM_HEAD, true);
    }
  }
  ~Chunks() {
    for (void* b : made) iiGlobalFree(b);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t xres = 72u + data[0] * 4u, yres = 72u + data[1] * 2u;
  Chunks chunks(data + 2, size - 2);
  void* area = chunks.next();
  if (!area) return 0;
  chunks.link(area, II_ANNOAREA_HEAD, false);
  const int32_t kind = int32_t(static_cast<II_ANNOAREA*>(area)->dwAreaKind % 4);
  ZelAntInfo* info = nullptr;
  int32_t r = ZelFLib5CreateAntInfoByAnnGrpInfo(&info, static_cast<II_ANNOAREA*>(area), nullptr, kind, xres, yres);
  if (r != 0 && info) std::abort();
  if (!info) return 0;
  II_ANNOAREA* plain = nullptr;
  II_ANNOAREA* scaled = nullptr;
  if (ZelFLib5CreateAnnGrpInfoByAntInfo(&plain, info) == 0) ZelFLib5FreeAnnGrpInfo(plain);
  if (ZelFLib5CreateAnnGrpInfoByAntInfoEx(&scaled, info, xres, yres, 1700, 2200, 10000) == 0)
    ZelFLib5FreeAnnGrpInfo(scaled);
  AntFreeInfo(info);
  return 0;
}
