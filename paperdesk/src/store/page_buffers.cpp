// The buffers the document manager's parts hand each other: reaching a
// memory block's data, checking a buffer before it is trusted, releasing
// it, page-file references, and drawing annotations into thumbnails.
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <retouch/ic_types.h>
#include <scribe/memblk.h>

#include <algorithm>
#include <cstring>

#include "store_app.h"

namespace paperdesk {

// For global and page reference blocks the handle is itself the address, and it is stored in
// lpData on first use, so the call can change the block. Empty and unknown kinds give null, which
// callers here take as "nothing to read".
void* GetMemoryBlockPointer(II_MEMBLK* block) {
  if (!block) return nullptr;
  switch (block->dwKind) {
    case II_MEMBLK_FILE: return fioGetMemBlkData(block);
    case II_MEMBLK_GLOBAL:
    case II_MEMBLK_PAGEREF:
      if (!block->lpData) block->lpData = block->hGlobal;
      return block->lpData;
    default: return nullptr;
  }
}

// Gives the size of the allocation behind the block, not the length of the data in it. The checks
// below compare the sizes a head claims with this figure. A block without data counts as 0 bytes.
uint64_t memoryBlockBytes(II_MEMBLK* block) {
  void* data = GetMemoryBlockPointer(block);
  if (!data) return 0;
  if (block->dwKind == II_MEMBLK_FILE) return fioMemBlkCapacity(block);
  return iiGlobalSize(data);
}

// Releases one flat block and leaves it empty, so a second call on it does nothing. It doesn't
// follow blocks nested in the data: page informations and buffer lists have their own release
// functions below.
void freeMemoryBlock(II_MEMBLK& block) {
  switch (block.dwKind) {
    case II_MEMBLK_FILE: fioFreeMemBlk(&block); break;
    case II_MEMBLK_GLOBAL:
    case II_MEMBLK_PAGEREF:
      // The handle and the pointer name one block, or only one is set.
      iiGlobalFree(block.hGlobal ? block.hGlobal : block.lpData);
      break;
    default: break;
  }
  block = emptyBlock();
}

// Whatever `to` held is overwritten without being released, so it must be empty or already freed.
// Emptying `from` keeps one owner for the memory.
void moveMemoryBlock(II_MEMBLK& to, II_MEMBLK& from) {
  to = from;
  from = emptyBlock();
}

bool FreeOfAnnotationInformation(II_ANNOINFO** list) {
  if (!list || !*list) return false;
  freeAnnotation(*list);
  *list = nullptr;
  return true;
}

// The list keeps its count at byte 4 and its block records from byte 8. The count is held against
// the real allocation: with a count of 5 in a buffer of 8 + 3 records, the loop stops after the
// third, since a fourth would end past the buffer. A buffer under 8 bytes is freed without reading
// a count.
bool FreeOfBufferList(void** list) {
  if (!list || !*list) return false;
  auto* bytes = static_cast<uint8_t*>(*list);
  const uint64_t size = iiGlobalSize(bytes);
  uint32_t count = 0;
  if (size >= 8) std::memcpy(&count, bytes + 4, 4);
  for (uint64_t i = 0; i < count && 8 + (i + 1) * II_MEMBLK_SIZE <= size; ++i) {
    II_MEMBLK b;
    std::memcpy(&b, bytes + 8 + i * II_MEMBLK_SIZE, sizeof b);
    freeMemoryBlock(b);
  }
  iiGlobalFree(bytes);
  *list = nullptr;
  return true;
}

bool FreeOfPageInformation(II_PGINFO** page) {
  if (!page || !*page) return false;
  II_PGINFO& p = **page;
  freeMemoryBlock(p.PgImg);
  // A global annotation block goes through FreeOfAnnotationInformation instead of freeMemoryBlock.
  // The block is then emptied by hand, because that call clears only the local pointer.
  if (p.Anno.dwKind == II_MEMBLK_GLOBAL) {
    auto* list = static_cast<II_ANNOINFO*>(GetMemoryBlockPointer(&p.Anno));
    FreeOfAnnotationInformation(&list);
    p.Anno = emptyBlock();
  } else {
    freeMemoryBlock(p.Anno);
  }
  // Page 0 keeps a list of blocks where other pages keep a thumbnail, so dwPgNo decides how Tmb is
  // released. It must therefore stay unchanged until the page is freed.
  if (p.dwPgNo == 0 && p.Tmb.dwKind == II_MEMBLK_GLOBAL) {
    void* list = GetMemoryBlockPointer(&p.Tmb);  // the attached-file list
    FreeOfBufferList(&list);
    p.Tmb = emptyBlock();
  } else {
    freeMemoryBlock(p.Tmb);
  }
  iiGlobalFree(*page);
  *page = nullptr;
  return true;
}

bool FreeOfImageInformation(uint8_t** info) {
  if (!info || !*info) return false;
  uint8_t* buffer = *info;
  const uint64_t size = iiGlobalSize(buffer);
  const uint32_t pages = size >= sizeof(ImageInformationHead) ? imageInformationHead(buffer)->pageCount : 0;
  // Slot 0 comes on top of pageCount, hence the inclusive end. The size test stops the walk at the
  // end of the allocation even when the head claims more pages than fit.
  for (uint64_t i = 0; i <= pages && imageInformationBytes(uint32_t(i)) <= size; ++i) {
    II_MEMBLK b = imageInformationPage(buffer, uint32_t(i));
    auto* page = static_cast<II_PGINFO*>(GetMemoryBlockPointer(&b));
    if (page) FreeOfPageInformation(&page);
    setImageInformationPage(buffer, uint32_t(i), emptyBlock());
  }
  iiGlobalFree(buffer);
  *info = nullptr;
  return true;
}

// Byte 0 holds the flag, bytes 1 to 4 the page number, and the path starts at byte 5; a path of 10
// characters takes 16 bytes. When memory runs out the result is an empty block, so callers tell
// failure by its kind.
II_MEMBLK makePageFileReference(const PageFileReference& reference) {
  II_MEMBLK b = emptyBlock();
  auto* data = static_cast<uint8_t*>(iiGlobalAlloc(reference.path.size() + 6));
  if (!data) return b;
  data[0] = reference.pageFileFlag;
  std::memcpy(data + 1, &reference.page, 4);
  std::memcpy(data + 5, reference.path.data(), reference.path.size());
  b.dwKind = II_MEMBLK_PAGEREF;
  b.hGlobal = b.lpData = data;
  return b;
}

bool readPageFileReference(II_MEMBLK block, PageFileReference& out) {
  if (block.dwKind != II_MEMBLK_PAGEREF) return false;
  const auto* data = static_cast<const uint8_t*>(GetMemoryBlockPointer(&block));
  const uint64_t size = memoryBlockBytes(&block);
  // Five bytes of flag and page number, one character of path and its ending zero make 7, the
  // shortest reference there can be.
  if (!data || size < 7) return false;
  const auto* path = reinterpret_cast<const char*>(data + 5);
  const size_t length = strnlen(path, size - 5);
  // A length equal to the limit means no ending zero was found inside the block. In 16 bytes the
  // limit is 11: a path of 10 characters passes, 11 without a zero are refused. `out` is written
  // only after this test.
  if (length == 0 || length == size - 5) return false;
  out.pageFileFlag = data[0];
  std::memcpy(&out.page, data + 1, 4);
  out.path.assign(path, length);
  return true;
}

II_PGINFO* newPageInformation(uint32_t number) {
  auto* page = static_cast<II_PGINFO*>(iiGlobalAlloc(II_PGINFO_SIZE));
  if (!page) return nullptr;
  page->dwSize = II_PGINFO_SIZE;
  page->dwPgNo = number;
  // A block marked empty also carries its own size, which knownKind demands, so a new page passes
  // checkPageInformation and can be freed before anything is put in it.
  page->PgImg = page->Anno = page->Tmb = emptyBlock();
  return page;
}

// --- checks ------------------------------------------------------------------------

namespace {

// The result is false in every case, so a check can report and fail in one return statement. `why`
// may be null when the caller doesn't want the reason.
bool fault(std::string* why, const std::string& what) {
  if (why) *why = what;
  return false;
}

bool knownKind(const II_MEMBLK& b) {
  return b.dwSize == II_MEMBLK_SIZE && (b.dwKind == II_MEMBLK_EMPTY || b.dwKind == II_MEMBLK_FILE ||
                                        b.dwKind == II_MEMBLK_GLOBAL || b.dwKind == II_MEMBLK_PAGEREF);
}

// The bytes of one line of `width` pixels of the type, unpadded.
uint64_t lineBytesOf(uint32_t type, uint32_t width) {
  // Partial bytes round up: 10 pixels take 2 bytes at type 0, and 11 pixels take 6 at the
  // half-byte types of the default case. Type 6 needs 30 bytes for 10 pixels. Callers refuse types
  // above 6 first, since the default would accept them.
  switch (type) {
    case 0: return (uint64_t(width) + 7) / 8;
    case 2:
    case 5: return width;
    case 6: return uint64_t(width) * 3;
    default: return (uint64_t(width) + 1) / 2;
  }
}

// The block must be long enough for the head before any field of it is read. Lines may be longer
// than the width needs, as padded lines are, but not shorter.
bool imageFits(II_MEMBLK& block, std::string* why) {
  auto* image = static_cast<II_PGIMGINFO*>(GetMemoryBlockPointer(&block));
  const uint64_t size = memoryBlockBytes(&block);
  if (!image || size < II_PGIMGINFO_SIZE - 1) return fault(why, "a page image block shorter than its head");
  if (image->dwImgType > 6) return fault(why, "a page of image type " + std::to_string(image->dwImgType));
  if (image->dwNumLines == 0 || image->dwNumHPxl == 0) return fault(why, "a page of no lines");
  if (image->dwLineBytes < lineBytesOf(image->dwImgType, image->dwNumHPxl))
    return fault(why, "a page whose lines are shorter than its width");
  if (image->wNumColors > 256) return fault(why, "a page palette of more than 256 colours");
  // Multiplied in 64 bits: 70000 lines of 70000 bytes make 4.9 billion, which would wrap in 32
  // bits and seem to fit a small block.
  const uint64_t bytes = uint64_t(image->dwLineBytes) * image->dwNumLines;
  if (II_PGIMGINFO_BLOCK(bytes) > size) return fault(why, "a page image larger than its block");
  return true;
}

bool thumbnailFits(II_MEMBLK& block, std::string* why) {
  auto* thumbnail = static_cast<II_TMBINFO*>(GetMemoryBlockPointer(&block));
  const uint64_t size = memoryBlockBytes(&block);
  if (!thumbnail || size < II_TMBINFO_SIZE - 1) return fault(why, "a thumbnail block shorter than its head");
  if (thumbnail->dwImgType > 6 || thumbnail->wNumColors > 256) return fault(why, "a thumbnail of an unknown type");
  if (II_TMBINFO_BLOCK(uint64_t(thumbnail->dwLineBytes) * thumbnail->dwNumLines) > size)
    return fault(why, "a thumbnail larger than its block");
  return true;
}

}  // namespace

// Tests run from the outside in: the page's own size, then the size and kind of its three blocks,
// then their contents. Empty blocks are accepted. A page reference is allowed for the image only,
// and its path is parsed without opening the file.
bool checkPageInformation(II_PGINFO* page, std::string* why) {
  if (!page || iiGlobalSize(page) < II_PGINFO_SIZE || page->dwSize != II_PGINFO_SIZE)
    return fault(why, "a page information of another size");
  if (!knownKind(page->PgImg) || !knownKind(page->Anno) || !knownKind(page->Tmb))
    return fault(why, "a memory block of another size or kind");
  if (page->Anno.dwKind == II_MEMBLK_PAGEREF || page->Tmb.dwKind == II_MEMBLK_PAGEREF)
    return fault(why, "a page reference outside the page image block");
  if (page->PgImg.dwKind == II_MEMBLK_PAGEREF) {
    PageFileReference r;
    if (!readPageFileReference(page->PgImg, r)) return fault(why, "a page reference without a path");
  } else if (page->PgImg.dwKind != II_MEMBLK_EMPTY && !imageFits(page->PgImg, why)) {
    return false;
  }
  if (page->Anno.dwKind != II_MEMBLK_EMPTY && GetMemoryBlockPointer(&page->Anno) && !fioAnnoOfBlock(&page->Anno))
    return fault(why, "an annotation list larger than its block");
  // Page 0 is left out because its Tmb is not a thumbnail; FreeOfPageInformation makes the same
  // distinction.
  if (page->dwPgNo != 0 && page->Tmb.dwKind != II_MEMBLK_EMPTY && GetMemoryBlockPointer(&page->Tmb) &&
      !thumbnailFits(page->Tmb, why))
    return false;
  return true;
}

bool checkImageInformation(uint8_t* info, std::string* why) {
  const uint64_t size = iiGlobalSize(info);
  if (!info || size < imageInformationBytes(0)) return fault(why, "a buffer shorter than its head");
  const ImageInformationHead* h = imageInformationHead(info);
  const uint64_t needed = imageInformationBytes(h->pageCount);
  // The pages must fit both the total the head states and the memory really allocated, because the
  // loop below reads every slot up to pageCount.
  if (h->pageCount > 100000 || needed > h->totalSize || needed > size)
    return fault(why, "a page count beyond the buffer's size");
  for (uint32_t i = 0; i <= h->pageCount; ++i) {
    II_MEMBLK b = imageInformationPage(info, i);
    if (!knownKind(b) || b.dwKind == II_MEMBLK_PAGEREF) return fault(why, "a page block of another size or kind");
    auto* page = static_cast<II_PGINFO*>(GetMemoryBlockPointer(&b));
    if (!page) continue;  // a page that was not read
    if (b.dwKind != II_MEMBLK_GLOBAL || !checkPageInformation(page, why)) {
      // Only the wrong kind is reported here; checkPageInformation has already written its own
      // reason.
      if (b.dwKind != II_MEMBLK_GLOBAL) fault(why, "a page information outside global memory");
      return false;
    }
    // The number must match the slot, since the release and the checks tell page 0 from the others
    // by dwPgNo alone.
    if (page->dwPgNo != i) return fault(why, "page " + std::to_string(page->dwPgNo) + " at index " + std::to_string(i));
  }
  return true;
}

// --- annotations and thumbnails --------------------------------------------------------

namespace {
// The image correction library's kernels that resample stamps; none
// before it is bound (stamps then keep their pixels and only move).
const FioImageKernels* stampKernels() {
  // The table is static, so the returned pointer stays valid after the call; its entries are
  // looked up again each time.
  static FioImageKernels kernels;
  const auto& retouch = theApp().retouch;
  if (!retouch.module) return nullptr;
  kernels.bytesOf1Line = retouch.entry<decltype(kernels.bytesOf1Line)>(RetouchEntry::icCalculateBytesOf1Line);
  kernels.resolutionConvert = retouch.entry<decltype(kernels.resolutionConvert)>(RetouchEntry::icResolutionConvert);
  return &kernels;
}
}  // namespace

// The scaled list replaces the old one only once it exists: on false the caller still owns the
// unchanged list. A null list counts as success.
bool ScaleAnnotation(II_ANNOINFO*& list, float factor, uint32_t pageNo) {
  if (!list) return true;
  II_MEMBLK scaled = emptyBlock();
  scaled.dwKind = II_MEMBLK_GLOBAL;
  if (!fioScaleAnnoInfo(&scaled, list, factor, pageNo, stampKernels())) return false;
  freeAnnotation(list);
  list = static_cast<II_ANNOINFO*>(GetMemoryBlockPointer(&scaled));
  return true;
}

// Works on a 24-bit copy and swaps it in at the very end, so on any failure *thumbnail is still
// the old, unchanged image. On success the old block is freed, and other pointers to it become
// invalid. Without a list the thumbnail keeps its format.
bool AnnotationDrawToThumbnailImage(II_TMBINFO** thumbnail, const II_PGIMGINFO& page, const II_ANNOINFO* list,
                                    uint32_t pageNo) {
  if (!thumbnail || !*thumbnail) return false;
  if (!list) return true;
  const CPaperdeskApp& app = theApp();
  const auto& retouch = app.retouch;
  const auto& adjunct = app.adjunct;
  if (!retouch.module || !adjunct.module || !adjunct.initialised) return false;
  II_TMBINFO* t = *thumbnail;
  const uint32_t start = app.TickCount();
  // The scale is taken along the page's longer side. A page of 2480 by 3508 with a thumbnail 150
  // high gives 150 / 3508, about 0.043. The lower limit of 1 prevents a division by zero.
  const float factor = page.dwNumHPxl > page.dwNumVPxl
                           ? float(t->dwNumHPxl) / float(std::max(page.dwNumHPxl, 1u))
                           : float(t->dwNumVPxl) / float(std::max(page.dwNumVPxl, 1u));
  // Lines are padded to a multiple of 4 bytes: 101 pixels need 303 bytes and get 304.
  const uint64_t lineBytes = (uint64_t(t->dwNumHPxl) * 3 + 3) & ~uint64_t(3);
  const uint64_t bytes = lineBytes * t->dwNumVPxl;
  if (bytes == 0 || bytes > UINT32_MAX) return false;
  auto* copy = static_cast<II_TMBINFO*>(iiGlobalAlloc(II_TMBINFO_BLOCK(bytes)));
  if (!copy) return false;
  // The head is copied whole, so width, height, channel order and direction carry over; the
  // assignments after it replace what differs in the 24-bit form.
  std::memcpy(copy, t, II_TMBINFO_SIZE - 1);
  copy->dwSize = uint32_t(II_TMBINFO_BLOCK(bytes));
  copy->dwImgType = 6;
  copy->dwBpp = 24;
  copy->wNumColors = 0;
  copy->dwImgSize = uint32_t(bytes);
  copy->dwLineBytes = uint32_t(lineBytes);
  copy->dwNumLines = t->dwNumVPxl;

  const auto image = [](II_TMBINFO* b) {
    IC_MEMINFO m{};
    m.wImgType = uint16_t(b->dwImgType);
    m.wBGROrder = int16_t(b->dwChannelOrder);
    m.wBottomUp = int16_t(b->dwBottomUp);
    m.dwWidth = b->dwNumHPxl;
    m.dwHeight = b->dwNumVPxl;
    // Points into the thumbnail itself, so what is written through `to` lands in the copy.
    m.lpBits = iiThumbBits(b);
    m.dwBytesPerLine = b->dwLineBytes;
    m.dwLines = b->dwNumLines;
    return m;
  };
  IC_PALINFO palette{};
  palette.wImgType = uint16_t(t->dwImgType);
  palette.wColors = std::min<uint16_t>(t->wNumColors, 256);
  std::memcpy(palette.aEntry, t->byPalette, size_t(palette.wColors) * 3);
  const IC_MEMINFO from = image(t);
  IC_MEMINFO to = image(copy);
  using Convert = uint8_t (*)(const IC_PALINFO*, const IC_MEMINFO*, IC_MEMINFO*, void (*)(int32_t, int32_t));
  const bool converted =
      retouch.entry<Convert>(RetouchEntry::icImageTypeConvertTo16MRGB)(&palette, &from, &to, nullptr) == 0;
  if (app.settings().debugMode == 1)
    app.WriteLog("CPaperdeskApp::AnnotationDrawToThumbnailImage (16mRGB Convert): ", "", start, app.TickCount(), true);
  if (!converted) {
    iiGlobalFree(copy);
    return false;
  }
  // Drawn from a scaled copy: the caller's list keeps the page's measures.
  II_MEMBLK scaled = emptyBlock();
  scaled.dwKind = II_MEMBLK_GLOBAL;
  if (!fioScaleAnnoInfo(&scaled, list, factor, pageNo, stampKernels())) {
    iiGlobalFree(copy);
    return false;
  }
  auto* drawn = static_cast<II_ANNOINFO*>(GetMemoryBlockPointer(&scaled));
  IC_PALINFO full{};
  full.wImgType = 6;
  const uint32_t drawStart = app.TickCount();
  using Draw = int32_t (*)(uint8_t, void*, uint32_t, uint32_t, IC_MEMINFO*, IC_PALINFO*, II_ANNOINFO*, uint8_t);
  const bool ok = adjunct.entry<Draw>(AdjunctEntry::AnnotationDraw)(1, nullptr, 0, 0, &to, &full, drawn, 1) != 0;
  // The scaled list is temporary and is released whether or not the drawing worked.
  freeAnnotation(drawn);
  if (app.settings().debugMode == 1) {
    app.WriteLog("CPaperdeskApp::AnnotationDrawToThumbnailImage (Annotation draw): ", "", drawStart, app.TickCount(),
                 true);
    app.WriteLog("CPaperdeskApp::AnnotationDrawToThumbnailImage : ", "", start, app.TickCount(), true);
  }
  if (!ok) {
    iiGlobalFree(copy);
    return false;
  }
  iiGlobalFree(t);
  *thumbnail = copy;
  return true;
}

}  // namespace paperdesk
