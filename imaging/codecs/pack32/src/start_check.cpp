#include "start_check.h"

#include <faxcodec/changes.h>

#include <cstdint>

namespace pack32 {
namespace {

// A buffer of `size` bytes at `p` that is missing, would wrap past the end
// of the address space, or is not aligned to `align` bytes.
bool unusable(const void* p, uint64_t size, uintptr_t align = 1) {
  auto start = reinterpret_cast<uintptr_t>(p);
  return start == 0 || size > UINTPTR_MAX - start || start % align != 0;
}

bool usesLists(uint8_t mode) { return mode >= PACK32_MR_LSB && mode <= PACK32_MMR_MSB; }

}  // namespace

uint32_t startCheck(const PACK32STR& rec) {
  uint8_t mode = rec.CodingMethod & 0x7F;
  if (mode >= PACK32_MODE_COUNT) return PACK32_ERR_MODE;
  if (rec.EolCount < 2) return PACK32_ERR_EOL_COUNT;
  if (unusable(rec.lpCBuff, rec.szCBuff)) return PACK32_ERR_CODE_BUFFER;
  if (rec.szCBuff == 0) return PACK32_ERR_CODE_SIZE;
  if (rec.PitchIBuff == 0 || rec.PitchIBuff < rec.ImageWidth || rec.PitchIBuff % 16 != 0) return PACK32_ERR_PITCH;
  // Image lines and changing-element lists are worked as 16-bit words: the
  // buffers must be there, on even addresses, and must not wrap.
  uint64_t block = uint64_t{rec.PitchIBuff} / 8 * rec.HeightIBuff;
  if (unusable(rec.lpIBuff, block, 2)) return PACK32_ERR_IMAGE_BUFFER;
  if (usesLists(mode)) {
    uint64_t list = (uint64_t{rec.ImageWidth} + 5) * 2;
    if (unusable(rec.lpWork1, list, 2) || unusable(rec.lpWork2, list, 2)) return PACK32_ERR_IMAGE_BUFFER;
  }
  // A changing-element list closes with ImageWidth + 2, which must fit its
  // 16-bit entries.
  if (rec.ImageWidth == 0 || (usesLists(mode) && rec.ImageWidth > faxcodec::kMaxListWidth)) return PACK32_ERR_WIDTH;
  return PACK32_ERR_NONE;
}

}  // namespace pack32
