// Memory blocks and annotation trees.  Built into every library that owns
// such blocks; see scribe/memblk.h.
//
// Handles of a kind-1 block: hFile is the open backing file (a
// plat::file::File), hMapping the mapping of the whole file (a
// plat::file::Mapping), lpData the view, that is the mapping's bytes.  Both
// objects come from the platform library that every owner of blocks links,
// so whichever library frees a block releases them.  Kind 3: hGlobal is the
// iiGlobalAlloc block and lpData the same pointer.
#include <scribe/memblk.h>

#include <plat/file.h>
#include <plat/path.h>
#include <retouch/ic_types.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The handle fields are untyped, so these two casts give them their types back. The result is
// borrowed: the block still owns the object, and fioFreeMemBlk or memblkCloseMapping deletes it.
plat::file::File* memblkFile(const II_MEMBLK* b) { return static_cast<plat::file::File*>(b->hFile); }
plat::file::Mapping* memblkMapping(const II_MEMBLK* b) { return static_cast<plat::file::Mapping*>(b->hMapping); }

// szPath may fill its whole array without a terminator, so the length is bounded by the array size
// before the path is converted to the platform's form.
std::string memblkNativePath(const II_MEMBLK* b) {
  std::string path(b->szPath, strnlen(b->szPath, sizeof b->szPath));
  return plat::path::fromWindows(path);
}

// Ends the view but leaves hFile open, so the same file can be resized and mapped again. lpData
// points into the mapping and must not outlive it. A block without a mapping passes through
// unharmed, as deleting null does nothing.
void memblkCloseMapping(II_MEMBLK* b) {
  b->lpData = nullptr;
  delete memblkMapping(b);
  b->hMapping = nullptr;
}

// A mapping of the whole file as it is now; an empty file has none.
bool memblkCreateMapping(II_MEMBLK* b) {
  auto mapping = std::make_unique<plat::file::Mapping>();
  // On failure the unique_ptr frees the mapping and hMapping is left as it was. A mapping without
  // bytes counts as a failure too, so a stored mapping has data.
  if (mapping->map(*memblkFile(b), true) != plat::file::Status::Ok || !mapping->data()) return false;
  b->hMapping = mapping.release();
  return true;
}

// The block must have a mapping here; both callers check that or have just made one.
void memblkMapView(II_MEMBLK* b) { b->lpData = memblkMapping(b)->data(); }

// --- Walking annotation records ---------------------------------------------

// A record held by a block, reachable and large enough to read `head`
// bytes and its own dwSize: its pointer, or null.
template <class T>
T* memblkRecord(II_MEMBLK* slot, uint32_t head, FioKindRule rule) {
  // An empty slot is refused before the kind rule is asked, so a pointer left in it is not
  // followed even under StoredPointer.
  if (slot->dwKind == II_MEMBLK_EMPTY) return nullptr;
  auto* data = static_cast<T*>(fioGetMemBlkData(slot, rule));
  if (!data) return nullptr;
  // The capacity is asked after the data, because fioGetMemBlkData may only now map the file and
  // set lpData, and without lpData the capacity is 0.
  uint64_t capacity = fioMemBlkCapacity(slot);
  if (capacity < sizeof(uint32_t)) return nullptr;
  // The size is the record's first four bytes, which is why the capacity must cover them first.
  // Once it lies between head and capacity, callers can use dwSize as the bound for the rest of
  // the record.
  uint32_t size = *reinterpret_cast<const uint32_t*>(data);
  if (size < head || size > capacity) return nullptr;
  return data;
}

// The number of slots of a list that fit in the record's own size.
uint32_t memblkSlotsThatFit(uint32_t count, uint32_t recordSize, uint32_t head) {
  if (recordSize < head) return 0;
  // A stored count is not taken at its word. With room for two and a half slots after the head,
  // the division gives 2, so a count of 5 becomes 2 while a count of 1 stays 1.
  uint64_t room = (static_cast<uint64_t>(recordSize) - head) / II_MEMBLK_SIZE;
  return count < room ? count : static_cast<uint32_t>(room);
}

// Wipes the slot without releasing anything, so it must not hold handles that are still owned.
void memblkPrepareSlot(II_MEMBLK* slot, uint32_t kind) {
  std::memset(slot, 0, sizeof *slot);
  slot->dwSize = II_MEMBLK_SIZE;
  slot->dwKind = kind;
}

// Forgets the handles without freeing them. Call it once the block has been freed or its handles
// have been moved to another slot; otherwise the memory or the open file is lost.
void memblkClearSlot(II_MEMBLK* slot) {
  slot->dwKind = II_MEMBLK_EMPTY;
  slot->hFile = slot->hMapping = slot->hGlobal = slot->lpData = nullptr;
}

// A slot whose record cannot be had holds nothing a reader sees: it is
// released (closing a file it may hold) and leaves the count, so that a
// list of such slots still ends up freed.
void memblkDropAbsent(II_MEMBLK* slot, uint32_t& count) {
  // fioFreeMemBlk gives 0 for a kind it does not know. Such a slot keeps its place in the count,
  // and so keeps its parent record alive.
  if (!fioFreeMemBlk(slot)) return;
  memblkClearSlot(slot);
  --count;
}

// Moves the slots that are not empty, in order, to the lowest positions.
void memblkPack(II_MEMBLK* slots, uint32_t count) {
  uint32_t next = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (slots[i].dwKind == II_MEMBLK_EMPTY) continue;
    if (i != next) {
      // The handles change place, so the old slot is cleared to leave one owner. For slots A,
      // empty, C, the step at i = 2 with next = 1 moves C down and leaves A, C, empty.
      II_MEMBLK moved = slots[i];
      memblkClearSlot(&slots[i]);
      slots[next] = moved;
    }
    ++next;
  }
}

// Prepares `slot` with the destination's kind and gives it `size` bytes;
// a slot whose allocation fails is left empty.
void* memblkNewSlot(II_MEMBLK* slot, uint32_t kind, uint32_t size, FioKindRule rule) {
  memblkPrepareSlot(slot, kind);
  void* data = fioAllocMemBlk(slot, size, rule);
  if (!data) {
    // A file block can fail after its file was opened, so the slot is freed before its handles are
    // forgotten.
    fioFreeMemBlk(slot);
    memblkClearSlot(slot);
  }
  return data;
}

// Copies a part whole into a fresh slot of the item.
void memblkCopyPart(II_MEMBLK* slot, II_MEMBLK* source, uint32_t kind, FioKindRule rule, uint32_t& made) {
  // `made` is the parent copy's own part count, and the caller picks the slot by that same count.
  // It rises only on success, so a part that cannot be read or allocated leaves no gap: the next
  // one takes its slot.
  auto* part = memblkRecord<II_ANNOPART>(source, sizeof(II_ANNOPART), rule);
  if (!part) return;
  void* data = memblkNewSlot(slot, kind, part->dwSize, rule);
  if (!data) return;
  std::memcpy(data, part, part->dwSize);
  ++made;
}

void memblkCopyItem(II_ANNOAREA* area, II_MEMBLK* source, uint32_t kind, FioKindRule rule) {
  auto* item = memblkRecord<II_ANNOITEM>(source, II_ANNOITEM_HEAD, rule);
  if (!item) return;
  // The copy gets the source's full dwSize, so it has room for as many part slots as the source
  // record can hold. The slot is the first one past the area's current count.
  auto* copy = static_cast<II_ANNOITEM*>(memblkNewSlot(&area->Item[area->dwNumItems], kind, item->dwSize, rule));
  if (!copy) return;
  ++area->dwNumItems;
  copy->dwSize = item->dwSize;
  copy->dwAttr1 = item->dwAttr1;
  copy->dwAttr2 = item->dwAttr2;
  copy->dwLayer = item->dwLayer;
  std::memcpy(copy->szItemText, item->szItemText, sizeof copy->szItemText);
  copy->szItemText[sizeof copy->szItemText - 1] = '\0';
  copy->dwItemKind = item->dwItemKind;
  copy->dwRotation = item->dwRotation;
  copy->lX = item->lX;
  copy->lY = item->lY;
  copy->lWidth = item->lWidth;
  copy->lHeight = item->lHeight;
  // The count starts at 0 and grows with each part copied. The slots past it are not initialised,
  // so nothing may read beyond dwNumParts.
  copy->dwNumParts = 0;
  uint32_t parts = memblkSlotsThatFit(item->dwNumParts, item->dwSize, II_ANNOITEM_HEAD);
  for (uint32_t p = 0; p < parts; ++p) {
    memblkCopyPart(&copy->Part[copy->dwNumParts], &item->Part[p], kind, rule, copy->dwNumParts);
  }
}

void memblkCopyArea(II_ANNOINFO* info, II_MEMBLK* source, uint32_t kind, FioKindRule rule) {
  auto* area = memblkRecord<II_ANNOAREA>(source, II_ANNOAREA_HEAD, rule);
  if (!area) return;
  // Works as memblkCopyItem does one level down: same record size, next free slot, and a count
  // that takes in only the children really made.
  auto* copy = static_cast<II_ANNOAREA*>(memblkNewSlot(&info->Area[info->dwNumAreas], kind, area->dwSize, rule));
  if (!copy) return;
  ++info->dwNumAreas;
  copy->dwSize = area->dwSize;
  copy->dwAreaKind = area->dwAreaKind;
  copy->lX = area->lX;
  copy->lY = area->lY;
  copy->lWidth = area->lWidth;
  copy->lHeight = area->lHeight;
  copy->dwNumItems = 0;
  uint32_t items = memblkSlotsThatFit(area->dwNumItems, area->dwSize, II_ANNOAREA_HEAD);
  for (uint32_t i = 0; i < items; ++i) memblkCopyItem(copy, &area->Item[i], kind, rule);
}

// --- Scaling ----------------------------------------------------------------

int32_t memblkScaleFont(int32_t v, float factor) {
  if (v == 0) return 0;
  int32_t s = fioScaleValue(v, factor);
  if (v > 0 && s < 1) return 1;
  if (v < 0 && s > -1) return -1;
  return s;
}

// Each value is rounded on its own, so a scaled width is not the distance between two scaled
// edges: x = 1 and w = 1 at factor 0.5 both give 1. A small width or height can become 0.
void memblkScaleRect(int32_t& x, int32_t& y, int32_t& w, int32_t& h, float factor) {
  x = fioScaleValue(x, factor);
  y = fioScaleValue(y, factor);
  w = fioScaleValue(w, factor);
  h = fioScaleValue(h, factor);
}

void memblkScaleFigure(II_ANNOFIG* fig, float factor) {
  memblkScaleRect(fig->lX, fig->lY, fig->lWidth, fig->lHeight, factor);
  int32_t width = fioScaleValue(fig->lLineWidth, factor);
  // A line stays at least 1 wide, even if its stored width was 0.
  fig->lLineWidth = width < 1 ? 1 : width;
  // With bits 4 to 7 all clear the two lengths are left unscaled.
  if ((fig->dwArrow & 0xF0u) == 0) return;
  // Each length keeps its 12-bit field: at least 1, at most 4095.
  auto dimension = [factor](uint32_t v) {
    int32_t s = fioScaleValue(v, factor);
    return static_cast<uint32_t>(s < 1 ? 1 : s > 0xFFF ? 0xFFF : s);
  };
  // The first length sits in bits 8 to 19, the second in bits 20 to 31, and the low byte is kept.
  // At factor 0.5, 0x00A01410 holds 20 and 10; they become 10 and 5, giving 0x00500A10. Without
  // the cap at 4095 the first length would spill into the second.
  uint32_t first = dimension((fig->dwArrow >> 8) & 0xFFFu);
  uint32_t second = dimension(fig->dwArrow >> 20);
  fig->dwArrow = (fig->dwArrow & 0xFFu) | (first << 8) | (second << 20);
}

// Resamples the stamp held by `slot` to the scaled size; when that cannot
// be done the stamp keeps its pixels and only its placement is scaled.
void memblkScaleStamp(II_MEMBLK* slot, II_ANNOSTAMP* stamp, float factor, const FioImageKernels* kernels) {
  // The scaled placement is worked out in locals first, so every way out applies the factor
  // exactly once, either to the old stamp or to the new one.
  int32_t x = stamp->lX, y = stamp->lY, w = stamp->lWidth, h = stamp->lHeight;
  memblkScaleRect(x, y, w, h, factor);
  auto placeOnly = [&] {
    stamp->lX = x;
    stamp->lY = y;
    stamp->lWidth = w;
    stamp->lHeight = h;
  };
  if (!kernels || !kernels->bytesOf1Line || !kernels->resolutionConvert) return placeOnly();
  // The stamp's own pixels must lie inside its part.
  uint64_t oldBytes = static_cast<uint64_t>(stamp->dwLineBytes) * stamp->dwNumLines;
  // The first test keeps the unsigned subtraction from wrapping, and oldBytes is a 64-bit product
  // so that it cannot overflow.
  if (stamp->dwSize < II_ANNOSTAMP_BITS || oldBytes > stamp->dwSize - II_ANNOSTAMP_BITS) return placeOnly();
  // A stamp scaled below one pixel keeps one.
  int32_t newWidth = std::max<int32_t>(1, fioScaleValue(stamp->dwNumHPxl, factor));
  int32_t newHeight = std::max<int32_t>(1, fioScaleValue(stamp->dwNumVPxl, factor));
  if (stamp->dwNumHPxl == 0 || stamp->dwNumVPxl == 0) return placeOnly();
  uint16_t type = static_cast<uint16_t>(stamp->dwImgType & 0xFFFFu);
  uint64_t lineBytes = kernels->bytesOf1Line(type, static_cast<uint32_t>(newWidth));
  uint64_t newBytes = lineBytes * static_cast<uint64_t>(newHeight);
  // A type for which the kernel gives no line length, or an image too large for the 32-bit size
  // fields filled in below, falls back to placement only.
  if (lineBytes == 0 || newBytes > UINT32_MAX - 851u) return placeOnly();
  auto* fresh = static_cast<II_ANNOSTAMP*>(iiGlobalAlloc(II_ANNOSTAMP_SIZE(newBytes)));
  if (!fresh) return placeOnly();
  fresh->dwSize = static_cast<uint32_t>(II_ANNOSTAMP_SIZE(newBytes));
  fresh->dwPartKind = stamp->dwPartKind;
  fresh->lX = x;
  fresh->lY = y;
  fresh->lWidth = w;
  fresh->lHeight = h;
  std::memcpy(fresh->byTransColor, stamp->byTransColor, 3);
  fresh->dwTransFlag = stamp->dwTransFlag;
  fresh->dwImgType = stamp->dwImgType;
  fresh->dwBpp = stamp->dwBpp;
  fresh->dwXRes = stamp->dwXRes;
  fresh->dwYRes = stamp->dwYRes;
  fresh->wNumColors = stamp->wNumColors;
  std::memcpy(fresh->byPalette, stamp->byPalette, sizeof fresh->byPalette);
  fresh->dwChannelOrder = stamp->dwChannelOrder;
  fresh->dwBottomUp = stamp->dwBottomUp;
  fresh->dwNumHPxl = static_cast<uint32_t>(newWidth);
  fresh->dwNumVPxl = static_cast<uint32_t>(newHeight);
  fresh->dwImgSize = static_cast<uint32_t>(newBytes);
  fresh->dwLineBytes = static_cast<uint32_t>(lineBytes);
  fresh->dwNumLines = static_cast<uint32_t>(newHeight);

  IC_MEMINFO src{};
  src.wImgType = type;
  src.wBGROrder = static_cast<int16_t>(stamp->dwChannelOrder);
  src.wBottomUp = static_cast<int16_t>(stamp->dwBottomUp);
  src.dwWidth = stamp->dwNumHPxl;
  src.dwHeight = stamp->dwNumVPxl;
  src.lpBits = iiStampBits(stamp);
  src.dwBytesPerLine = stamp->dwLineBytes;
  src.dwLines = stamp->dwNumLines;
  // The target starts as a copy of the source, so type, channel order and line direction agree
  // with those just copied into the new stamp; only size, pitch and pixels differ.
  IC_MEMINFO dst = src;
  dst.dwWidth = fresh->dwNumHPxl;
  dst.dwHeight = fresh->dwNumVPxl;
  dst.lpBits = iiStampBits(fresh);
  dst.dwBytesPerLine = fresh->dwLineBytes;
  dst.dwLines = fresh->dwNumLines;
  // The source must hold the lines the conversion reads.
  bool fits =
      stamp->dwNumLines >= stamp->dwNumVPxl && stamp->dwLineBytes >= kernels->bytesOf1Line(type, stamp->dwNumHPxl);
  // Bit 0x80 of the result is taken as failure. The slot has not been touched yet, so dropping the
  // new stamp leaves the old one whole.
  if (!fits || (kernels->resolutionConvert(1, &src, &dst, nullptr) & 0x80u)) {
    iiGlobalFree(fresh);
    return placeOnly();
  }
  // The old stamp goes only now that its replacement is complete; `stamp` dangles from here on.
  // The slot becomes a global block whatever kind it was, since the new stamp comes from
  // iiGlobalAlloc.
  fioFreeMemBlk(slot);
  slot->dwKind = II_MEMBLK_GLOBAL;
  slot->hGlobal = slot->lpData = fresh;
}

// Replaces a text part by one that shows the page number.
void memblkShowPageNumber(II_MEMBLK* slot, const II_ANNOTEXT* text, uint32_t pageNo) {
  char digits[16];
  // The length leaves out the terminator, while the copy below takes it along: page 42 gives
  // dwTextLen 2 and three bytes copied. If the allocation fails, the part keeps its old text.
  int length = std::snprintf(digits, sizeof digits, "%u", pageNo);
  auto* fresh = static_cast<II_ANNOTEXT*>(iiGlobalAlloc(II_ANNOTEXT_SIZE(length)));
  if (!fresh) return;
  std::memcpy(fresh, text, II_ANNOTEXT_TEXT);
  fresh->dwSize = static_cast<uint32_t>(II_ANNOTEXT_SIZE(length));
  fresh->dwTextLen = static_cast<uint32_t>(length);
  std::memcpy(iiText(fresh), digits, static_cast<size_t>(length) + 1);
  // This frees the record `text` points to, so everything needed from it must have been copied
  // before.
  fioFreeMemBlk(slot);
  slot->dwKind = II_MEMBLK_GLOBAL;
  slot->hGlobal = slot->lpData = fresh;
}

void memblkScaleItem(II_ANNOITEM* item, float factor, uint32_t pageNo, const FioImageKernels* kernels) {
  memblkScaleRect(item->lX, item->lY, item->lWidth, item->lHeight, factor);
  // Page number 0 switches the replacement off, and such items then keep their stored text.
  bool showPage = pageNo != 0 && item->dwItemKind == II_ITEM_PAGENO;
  for (uint32_t p = 0; p < item->dwNumParts; ++p) {
    II_MEMBLK* slot = &item->Part[p];
    auto* part = memblkRecord<II_ANNOPART>(slot, sizeof(II_ANNOPART), FioKindRule::Strict);
    if (!part) continue;
    if (iiIsTextPart(part->dwPartKind)) {
      if (part->dwSize < II_ANNOTEXT_TEXT) continue;
      auto* text = reinterpret_cast<II_ANNOTEXT*>(part);
      memblkScaleRect(text->lX, text->lY, text->lWidth, text->lHeight, factor);
      text->lfHeight = memblkScaleFont(text->lfHeight, factor);
      text->lfWidth = memblkScaleFont(text->lfWidth, factor);
      // This comes after the scaling because the new part copies the head of the old one, scaled
      // rectangle and font included. The call may free the old part, so `text` must not be used
      // afterwards.
      if (showPage) memblkShowPageNumber(slot, text, pageNo);
    } else if (part->dwPartKind == II_PART_FIGURE) {
      if (part->dwSize < II_ANNOFIG_SIZE) continue;
      memblkScaleFigure(reinterpret_cast<II_ANNOFIG*>(part), factor);
    } else if (part->dwPartKind == II_PART_STAMP) {
      if (part->dwSize < II_ANNOSTAMP_BITS) continue;
      memblkScaleStamp(slot, reinterpret_cast<II_ANNOSTAMP*>(part), factor, kernels);
    }
  }
}

}  // namespace

// The product is made in float, so whole numbers beyond 2^24 may lose their low digits. Results
// outside the int32_t range are clamped before the cast, which would otherwise be undefined.
int32_t fioScaleValue(int64_t v, float factor) {
  // Halves round up (-1.5 gives -1, 1.5 gives 2), so that a factor of 1
  // leaves negative values as they are.
  double s = std::floor(static_cast<double>(static_cast<float>(v) * factor) + 0.5);
  if (!(s > -2147483648.0)) return INT32_MIN;  // also NaN
  if (s >= 2147483648.0) return INT32_MAX;
  return static_cast<int32_t>(s);
}

// Maps a file block on first use and stores the view in the block, so even a read can change the
// block. Strict gives null for a kind that is neither file nor global; StoredPointer hands back
// whatever lpData holds.
void* fioGetMemBlkData(II_MEMBLK* block, FioKindRule rule) {
  if (!block) return nullptr;
  if (block->dwKind == II_MEMBLK_FILE) {
    if (!block->lpData && block->hFile) {
      if (!block->hMapping) memblkCreateMapping(block);
      if (block->hMapping) memblkMapView(block);
    }
    return block->lpData;
  }
  if (block->dwKind == II_MEMBLK_GLOBAL) {
    if (!block->lpData && block->hGlobal) block->lpData = block->hGlobal;
    return block->lpData;
  }
  return rule == FioKindRule::StoredPointer ? block->lpData : nullptr;
}

// The former contents are not to be relied on. On failure a file block may still hold its open
// file, so the caller has to free the block.
void* fioAllocMemBlk(II_MEMBLK* block, uint32_t size, FioKindRule rule) {
  if (!block) return nullptr;
  if (block->dwKind == II_MEMBLK_FILE) {
    // The old view must go before the file changes size. A file that is already open is used again
    // and only resized.
    memblkCloseMapping(block);
    if (!block->hFile) {
      std::string path = memblkNativePath(block);
      if (path.empty()) return nullptr;
      auto file = std::make_unique<plat::file::File>();
      if (file->open(path, plat::file::kReadWrite, plat::file::kShareNone, plat::file::Create::Always, 0600) !=
          plat::file::Status::Ok)
        return nullptr;
      block->hFile = file.release();
    }
    // Size 0 ends in null as well, because an empty file cannot be mapped.
    if (memblkFile(block)->resize(size) != plat::file::Status::Ok) return nullptr;
    if (!memblkCreateMapping(block)) return nullptr;
    memblkMapView(block);
    return block->lpData;
  }
  if (block->dwKind == II_MEMBLK_GLOBAL) {
    // The old memory is released before the new is asked for, so after a failure both pointers are
    // null and the old record is gone.
    if (block->hGlobal) iiGlobalFree(block->hGlobal);
    block->hGlobal = block->lpData = iiGlobalAlloc(size);
    return block->lpData;
  }
  // The size is ignored for memory the caller supplied; the caller must have made it large enough.
  return rule == FioKindRule::StoredPointer ? block->lpData : nullptr;
}

// Gives 1 when the block was released or was empty, and 0 for null or an unknown kind. dwKind
// stays set, so a slot that remains in a list also needs memblkClearSlot.
uint32_t fioFreeMemBlk(II_MEMBLK* block) {
  if (!block) return 0;
  switch (block->dwKind) {
    case II_MEMBLK_FILE:
      memblkCloseMapping(block);
      delete memblkFile(block);
      block->hFile = nullptr;
      // Freeing a file block also deletes its file from disk, after the mapping and the file have
      // been closed.
      if (block->szPath[0]) plat::file::remove(memblkNativePath(block));
      return 1;
    case II_MEMBLK_GLOBAL:
      block->lpData = nullptr;
      if (block->hGlobal) iiGlobalFree(block->hGlobal);
      block->hGlobal = nullptr;
      return 1;
    case II_MEMBLK_EMPTY: return 1;
    default: return 0;
  }
}

// Without lpData the answer is 0, even if the block has a handle, so fioGetMemBlkData has to be
// called first.
uint64_t fioMemBlkCapacity(const II_MEMBLK* block) {
  if (!block || !block->lpData) return 0;
  if (block->dwKind == II_MEMBLK_FILE) return block->hMapping ? memblkMapping(block)->size() : 0;
  if (block->dwKind == II_MEMBLK_GLOBAL && block->lpData == block->hGlobal) return iiGlobalSize(block->hGlobal);
  // Memory that these operations did not allocate: its size is not known.
  return UINT64_MAX;
}

// The pointer is borrowed from the block and ends when the block is freed or allocated again.
II_ANNOINFO* fioAnnoOfBlock(II_MEMBLK* block) {
  return memblkRecord<II_ANNOINFO>(block, II_ANNOINFO_HEAD, FioKindRule::Strict);
}

uint32_t fioCopyAnnoInfo(II_MEMBLK* destination, const II_ANNOINFO* source, FioKindRule rule) {
  if (!source || !destination || source->dwSize < II_ANNOINFO_HEAD) return 0;
  // The allocation drops what the destination held, so `source` must not be the destination's own
  // record.
  auto* copy = static_cast<II_ANNOINFO*>(fioAllocMemBlk(destination, source->dwSize, rule));
  if (!copy) return 0;
  copy->dwSize = source->dwSize;
  copy->dwNumAreas = 0;
  // The root's kind is passed down, so each area, item and part is allocated as the same kind.
  uint32_t kind = destination->dwKind;
  uint32_t areas = memblkSlotsThatFit(source->dwNumAreas, source->dwSize, II_ANNOINFO_HEAD);
  for (uint32_t a = 0; a < areas; ++a) {
    // The const is cast away because reading a slot may map its file and store the view there. A
    // child that cannot be copied is left out, and the result is still 1.
    memblkCopyArea(copy, const_cast<II_MEMBLK*>(&source->Area[a]), kind, rule);
  }
  return 1;
}

// Frees from the parts upwards, because the slots of each level lie inside the record of the level
// above. With keepTags set, tag items survive together with their areas and the root.
void fioFreeAnnoInfo(II_MEMBLK* block, int keepTags) {
  auto* info = static_cast<II_ANNOINFO*>(fioGetMemBlkData(block));
  if (!info) return;
  uint64_t capacity = fioMemBlkCapacity(block);
  uint32_t infoSize = capacity < info->dwSize ? static_cast<uint32_t>(capacity) : info->dwSize;
  uint32_t areaSlots = memblkSlotsThatFit(info->dwNumAreas, infoSize, II_ANNOINFO_HEAD);
  // The count is cut to the slots visited, so that the decrements below can bring it to 0; a
  // larger stored count would keep the root from being freed.
  info->dwNumAreas = areaSlots;
  for (uint32_t a = 0; a < areaSlots; ++a) {
    II_MEMBLK* areaSlot = &info->Area[a];
    auto* area = memblkRecord<II_ANNOAREA>(areaSlot, II_ANNOAREA_HEAD, FioKindRule::Strict);
    if (!area) {
      memblkDropAbsent(areaSlot, info->dwNumAreas);
      continue;
    }
    uint32_t itemSlots = memblkSlotsThatFit(area->dwNumItems, area->dwSize, II_ANNOAREA_HEAD);
    area->dwNumItems = itemSlots;
    for (uint32_t i = 0; i < itemSlots; ++i) {
      II_MEMBLK* itemSlot = &area->Item[i];
      auto* item = memblkRecord<II_ANNOITEM>(itemSlot, II_ANNOITEM_HEAD, FioKindRule::Strict);
      if (!item) {
        memblkDropAbsent(itemSlot, area->dwNumItems);
        continue;
      }
      if (keepTags && item->dwItemKind == II_ITEM_TAG) continue;
      uint32_t parts = memblkSlotsThatFit(item->dwNumParts, item->dwSize, II_ANNOITEM_HEAD);
      // The part slots are not cleared, as the item that contains them is freed next.
      for (uint32_t p = 0; p < parts; ++p) fioFreeMemBlk(&item->Part[p]);
      fioFreeMemBlk(itemSlot);
      memblkClearSlot(itemSlot);
      --area->dwNumItems;
    }
    if (area->dwNumItems == 0) {
      fioFreeMemBlk(areaSlot);
      memblkClearSlot(areaSlot);
      --info->dwNumAreas;
    } else {
      // Packing runs over the original number of slots, not the reduced count, since survivors can
      // sit anywhere. If the middle one of three items is a tag, the count falls to 1 and slot 1
      // moves to slot 0.
      memblkPack(area->Item, itemSlots);
    }
  }
  if (info->dwNumAreas == 0) {
    fioFreeMemBlk(block);
  } else {
    memblkPack(info->Area, areaSlots);
  }
}

// Scales a copy in place and leaves the source's values alone. Area, item and part rectangles are
// each multiplied by the same factor. Without kernels, stamps keep their pixels and only their
// placement is scaled.
uint32_t fioScaleAnnoInfo(II_MEMBLK* destination, const II_ANNOINFO* source, float factor, uint32_t pageNo,
                          const FioImageKernels* kernels) {
  if (!fioCopyAnnoInfo(destination, source)) return 0;
  auto* info = static_cast<II_ANNOINFO*>(fioGetMemBlkData(destination));
  if (!info) return 0;
  for (uint32_t a = 0; a < info->dwNumAreas; ++a) {
    auto* area = static_cast<II_ANNOAREA*>(fioGetMemBlkData(&info->Area[a]));
    if (!area) continue;
    memblkScaleRect(area->lX, area->lY, area->lWidth, area->lHeight, factor);
    for (uint32_t i = 0; i < area->dwNumItems; ++i) {
      auto* item = static_cast<II_ANNOITEM*>(fioGetMemBlkData(&area->Item[i]));
      if (item) memblkScaleItem(item, factor, pageNo, kernels);
    }
  }
  return 1;
}
