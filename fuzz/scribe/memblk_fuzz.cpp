// Annotation trees whose records lie about their counts and sizes, as trees
// read from a file may: copying, scaling and freeing them reads and writes
// nothing outside their blocks.
#include <retouch/ic_types.h>
#include <retouch/resolution.h>
#include <scribe/memblk.h>

#include <cstring>
#include <vector>

namespace {

class FuzzBytes {
 public:
  FuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint32_t word() { return byte() | (uint32_t(byte()) << 8) | (uint32_t(byte()) << 16) | (uint32_t(byte()) << 24); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Every block the harness made, freed by the harness itself: a tree that
// lies about its counts cannot be trusted to free itself.
struct FuzzTree {
  std::vector<void*> blocks;
  II_MEMBLK root{};

  void* block(II_MEMBLK& slot, uint32_t size) {
    std::memset(&slot, 0, sizeof slot);
    slot.dwSize = II_MEMBLK_SIZE;
    slot.dwKind = II_MEMBLK_GLOBAL;
    void* p = iiGlobalAlloc(size);
    slot.hGlobal = slot.lpData = p;
    blocks.push_back(p);
    return p;
  }
  ~FuzzTree() {
    for (void* p : blocks) iiGlobalFree(p);
  }
};

// A record's size: the true one, or a lie.
uint32_t fuzzClaim(FuzzBytes& in, uint32_t real) {
  uint8_t how = in.byte();
  if (how < 200) return real;
  if (how < 230) return real + in.byte();
  if (how < 250) return real > 8 ? real - in.byte() % 8 : real;
  return in.word();
}

void fuzzPart(FuzzBytes& in, FuzzTree& t, II_MEMBLK& slot) {
  uint8_t kind = in.byte() % 13;
  uint32_t size;
  if (kind == II_PART_FIGURE) {
    size = II_ANNOFIG_SIZE;
  } else if (kind == II_PART_STAMP) {
    size = static_cast<uint32_t>(II_ANNOSTAMP_SIZE(in.byte()));
  } else if (kind == II_PART_FILE) {
    size = static_cast<uint32_t>(II_ANNOFILE_SIZE(in.byte()));
  } else {
    size = static_cast<uint32_t>(II_ANNOTEXT_SIZE(in.byte() % 16));
  }
  auto* p = static_cast<uint8_t*>(t.block(slot, size));
  for (uint32_t i = 8; i < size; ++i) p[i] = in.byte();
  auto* head = reinterpret_cast<II_ANNOPART*>(p);
  head->dwSize = fuzzClaim(in, size);
  head->dwPartKind = kind;
  if (kind == II_PART_STAMP) {
    auto* s = reinterpret_cast<II_ANNOSTAMP*>(p);
    s->dwImgType = in.byte() % 8;
    s->dwNumHPxl = in.byte();
    s->dwNumVPxl = in.byte();
    s->dwLineBytes = in.byte();
    s->dwNumLines = in.byte();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBytes in(data, size);
  FuzzTree t;
  // The root record is the caller's: its size is true, but it may hold
  // more room than its areas need, and claim more areas than it holds.
  uint32_t areas = in.byte() % 4;
  uint32_t rootSize = static_cast<uint32_t>(II_ANNOINFO_SIZE(areas ? areas : 1)) + 8u * (in.byte() % 4);
  auto* info = static_cast<II_ANNOINFO*>(t.block(t.root, rootSize));
  info->dwSize = rootSize;
  info->dwNumAreas = in.byte() < 230 ? areas : in.byte();
  for (uint32_t a = 0; a < areas; ++a) {
    if (in.byte() < 20) continue;  // an empty slot
    uint32_t items = in.byte() % 3;
    uint32_t areaSize = static_cast<uint32_t>(II_ANNOAREA_SIZE(items ? items : 1));
    auto* area = static_cast<II_ANNOAREA*>(t.block(info->Area[a], areaSize));
    area->dwSize = fuzzClaim(in, areaSize);
    area->dwAreaKind = in.byte();
    area->lX = static_cast<int32_t>(in.word());
    area->lY = static_cast<int16_t>(in.word());
    area->dwNumItems = in.byte() < 230 ? items : in.byte();
    for (uint32_t i = 0; i < items; ++i) {
      uint32_t parts = in.byte() % 3;
      uint32_t itemSize = static_cast<uint32_t>(II_ANNOITEM_SIZE(parts ? parts : 1));
      auto* item = static_cast<II_ANNOITEM*>(t.block(area->Item[i], itemSize));
      item->dwSize = fuzzClaim(in, itemSize);
      item->dwItemKind = in.byte() % 14;
      item->dwNumParts = in.byte() < 230 ? parts : in.byte();
      for (uint32_t p = 0; p < parts; ++p) fuzzPart(in, t, item->Part[p]);
    }
  }
  float factors[] = {1.0f, 0.5f, 2.0f, 0.01f, 3.7f};
  float factor = factors[in.byte() % 5];
  FioImageKernels kernels{&icCalculateBytesOf1Line, &icResolutionConvert};
  II_MEMBLK copy{};
  copy.dwSize = II_MEMBLK_SIZE;
  copy.dwKind = II_MEMBLK_GLOBAL;
  if (fioScaleAnnoInfo(&copy, info, factor, in.byte() % 3, &kernels)) {
    // A copy is whole: it frees itself, Tag items first when asked.
    fioFreeAnnoInfo(&copy, 1);
    fioFreeAnnoInfo(&copy, 0);
  }
  II_MEMBLK plain{};
  plain.dwSize = II_MEMBLK_SIZE;
  plain.dwKind = II_MEMBLK_GLOBAL;
  if (fioCopyAnnoInfo(&plain, info)) fioFreeAnnoInfo(&plain, 0);
  return 0;
}
