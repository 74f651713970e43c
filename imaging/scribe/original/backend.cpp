// The Original back-end: the page buffer of an entry, the line blocks in
// and out of it, and the records of the document.
#include "backend.h"

#include "lines.h"
#include "pagefiles.h"
#include <scribe/paths.h>

#include <plat/file.h>
#include <scribe/memblk.h>
#include <scribe/scribe.h>

#include <cstring>

namespace scribe {

namespace {

using pdk::Bytes;

// Indexes into an entry's blocks. The page buffer has the layout of a stored image block, total
// length first, so it can go to and from the store as one run of bytes. The thumbnail buffer
// caches what makeThumbnail builds from that page.
constexpr int kPageBuffer = 0;
constexpr int kThumbBuffer = 1;

II_PGIMGINFO* headOf(void* block) { return pageBufferHead(block); }
uint8_t* pageBits(void* block) { return pageBufferBits(block); }
LineSide pageSide(void* block) { return pageBufferSide(block); }
void copyHeadFields(II_PGIMGINFO& to, const II_PGIMGINFO& from) { copyPageHeadFields(to, from); }

// A stored page image that is whole: its head, its lines within the block.
bool pageImageSound(const Bytes& c) {
  // The length test comes first because the two reads after it need the bytes to be there. The
  // word at offset 4 is the block kind, where 0 means the image is in the block, and a nonzero
  // byte at 824 refuses the block.
  if (c.size() < pdk::kPgImageExtra || plat::bytes::le32(c.data() + 4) != 0 || c[824] != 0) return false;
  II_PGIMGINFO h;
  std::memcpy(&h, c.data() + 4, sizeof h - 4);
  // The product is taken in 64 bits so that a wrapped size cannot match. 65536 bytes by 65536
  // lines gives 4294967296, which no 32-bit dwImgSize equals, whereas a 32-bit product would be 0
  // and pass for an empty image.
  uint64_t bytes = uint64_t(h.dwLineBytes) * h.dwNumLines;
  return bytes == h.dwImgSize && bytes <= c.size() - pdk::kPgImageExtra;
}

// Both callers run pageImageSound on the block first, so the 32-bit product for dwImgSize below
// cannot overflow. With orders set, the stored channel order and line direction are reported too;
// otherwise those fields of out are not assigned here.
void fillInfoFromPage(II_PGIMGINFO& out, const II_PGIMGINFO& h, bool orders) {
  out.dwSize = II_PGIMGINFO_SIZE;
  copyHeadFields(out, h);
  // A resolution of 0 counts as not recorded and is given as 72, for each axis on its own.
  if (out.dwXRes == 0) out.dwXRes = 72;
  if (out.dwYRes == 0) out.dwYRes = 72;
  out.dwLineBytes = h.dwLineBytes;
  out.dwNumLines = h.dwNumLines;
  out.dwImgSize = h.dwLineBytes * h.dwNumLines;
  if (orders) {
    out.dwChannelOrder = h.dwChannelOrder;
    out.dwBottomUp = h.dwBottomUp;
  }
}

// When ok comes back false, the store returned is a default one with no document behind it, so
// callers test ok before they use it.
pdk::Store storeOf(Frame& f, int entry, bool& ok) {
  pdk::Store s;
  ok = originalStore(f, f.entries[entry].rec, s);
  return s;
}

// --- Writing -----------------------------------------------------------------

int8_t writeOpen(Frame& f, int entry) {
  // Builds the whole block in memory first and touches the entry last. Any refusal returns before
  // the entry's old buffer is freed, so a failed open leaves its buffer and state as they were.
  // The lines arrive later through writeBlock.
  Entry& e = f.entries[entry];
  const II_PGIMGINFO& p = e.pgImgInfo;
  const char* fn = "fioWriteOpenOfRqtnOriginal()";
  f.log(fn,
        std::to_string(p.dwBpp) + "bpp, " + std::to_string(p.dwNumHPxl) + "x" + std::to_string(p.dwNumVPxl) + "pixels");
  bool ok;
  pdk::Store store = storeOf(f, entry, ok);
  uint64_t line = unpaddedLineBytes(p.dwBpp, p.dwNumHPxl);
  uint64_t bytes = line * p.dwNumVPxl;
  // A page that does not fit the 32-bit fields of its block is refused.
  if (bytes + pdk::kPgImageExtra > UINT32_MAX) return FIER_LOWMEMORY;
  void* buffer = iiGlobalAlloc(bytes + pdk::kPgImageExtra);
  if (!buffer) {
    f.log(fn, "Return Code = FIER_LOWMEMORY");
    return FIER_LOWMEMORY;
  }
  // The first four bytes hold the length of the whole block, head included. storePage reads this
  // number back to know how many bytes to store, so it must match the allocation: 300 bytes by 50
  // lines gives 15000 plus kPgImageExtra.
  plat::bytes::putLe32(static_cast<uint8_t*>(buffer), uint32_t(bytes + pdk::kPgImageExtra));
  II_PGIMGINFO* h = headOf(buffer);
  copyHeadFields(*h, p);
  h->dwSize = 0;  // dwBlockKind: the image is in the block
  // The orders are set apart from the head fields. writeBlock compares the channel order kept here
  // with the caller's to decide whether colours must be swapped.
  h->dwChannelOrder = p.dwChannelOrder;
  h->dwBottomUp = p.dwBottomUp;
  h->dwImgSize = uint32_t(bytes);
  h->dwLineBytes = uint32_t(line);
  h->dwNumLines = p.dwNumVPxl;
  // The document is created only once the buffer exists, so running out of memory does not leave a
  // new document behind.
  if (!ok || !store.create()) {
    iiGlobalFree(buffer);
    f.log(fn, "Return Code = FIER_ERROR");
    return FIER_ERROR;
  }
  iiGlobalFree(e.blocks[kPageBuffer]);
  e.blocks[kPageBuffer] = buffer;
  e.state = kOpenWrite;
  f.log(fn, "Return Code = Success");
  // Success is reported as the entry's own number and failure as a FIER_ code, so the entry number
  // has to fit an int8_t.
  return static_cast<int8_t>(entry);
}

bool storePage(Frame& f, int entry) {
  Entry& e = f.entries[entry];
  void* buffer = e.blocks[kPageBuffer];
  bool ok;
  pdk::Store store = storeOf(f, entry, ok);
  // Pages count from 1, and only a block of kind 0 whose byte just before the lines is 0 may be
  // stored. These are the marks that pageImageSound asks for when the page is read again.
  if (!ok || e.rec.dwPgNo == 0 || !buffer || headOf(buffer)->dwSize != 0 || pageBits(buffer)[-1] != 0) return false;
  // The document must reach the page's number before a block can be set there, hence create, then
  // lengthen, then set.
  if (!store.create() || !store.lengthenTo(e.rec.dwPgNo)) return false;
  auto* bytes = static_cast<uint8_t*>(buffer);
  return store.setImageBlock(e.rec.dwPgNo, Bytes(bytes, bytes + plat::bytes::le32(bytes)));
}

// Takes one block of lines into the page buffer. Nothing reaches the document until the block
// flagged FIPA_PGIMGEBLK arrives; that call completes the head, draws annotations if asked, and
// stores the page.
bool writeBlock(Frame& f, int entry, ScribeAccessParam& param) {
  Entry& e = f.entries[entry];
  void* buffer = e.blocks[kPageBuffer];
  LineSide caller;
  II_PGIMGINFO* img = buffer ? callerPageImage(param, caller) : nullptr;
  if (!img) return false;
  II_PGIMGINFO* h = headOf(buffer);
  // Both line numbers are inclusive, so 0 to 63 copies 64 lines. They land at the entry's
  // firstLine, which is read here but not advanced. Channels are swapped only for image type 6,
  // and only when caller and buffer differ in order.
  copyLines(caller, param.dwStartLine, pageSide(buffer), e.firstLine, param.dwEndLine - param.dwStartLine + 1,
            img->dwImgType == 6 && img->dwChannelOrder != h->dwChannelOrder);
  if (!(param.byAcsFlg & FIPA_PGIMGEBLK)) return true;
  // The head is taken again from the caller's image with the last block, so values that changed
  // since writeOpen are the ones stored.
  copyHeadFields(*h, *img);
  // Mode 2 burns the annotations into the picture, so it must happen before storePage. Mode 1
  // keeps them as a record of their own, through storeAnnotation.
  if (e.rec.byAnnoMode == 2) {
    // The image description points into the page buffer itself, not at a copy, so whatever is
    // drawn becomes part of the lines stored below.
    IC_IMAGE page{uint16_t(h->dwImgType),
                  int16_t(h->dwChannelOrder),
                  int16_t(h->dwBottomUp),
                  0,
                  0,
                  h->dwNumHPxl,
                  h->dwNumVPxl,
                  pageBits(buffer),
                  h->dwLineBytes,
                  h->dwNumLines};
    IC_PALETTE pal{};
    pal.wImgType = uint16_t(h->dwImgType);
    pal.wColors = h->wNumColors;
    std::memcpy(pal.aEntry, h->byPalette, sizeof pal.aEntry);
    if (!fioDrawAnnoToPgImg(f, entry, page, pal, h->dwXRes, h->dwYRes, param)) return false;
  }
  bool ok;
  pdk::Store store = storeOf(f, entry, ok);
  if (!ok) return false;
  // The counts in the log lines are read only for a log that is kept: each
  // read opens the document.
  if (f.debug()) f.log("fioWritePgImgOfRqtnOriginal()", "Number of pages = " + std::to_string(store.pageCount()));
  // The document is as long as announced from its first written page on.
  store.lengthenTo(e.rec.dwNumPgs);
  // The page count is read back after lengthening, and the page is stored only if the document
  // really reaches its number.
  bool stored = store.pageCount() >= e.rec.dwPgNo && storePage(f, entry);
  if (f.debug())
    f.log("fioWritePgImgOfRqtnOriginal()", std::string("Return Code = ") + (stored ? "TRUE" : "FALSE") + "," +
                                               std::to_string(e.rec.dwPgNo) + "/" + std::to_string(e.rec.dwNumPgs) +
                                               "(" + std::to_string(store.pageCount()) + ")");
  return stored;
}

bool storeThumbnail(Frame& f, int entry, II_MEMBLK& tmb) {
  Entry& e = f.entries[entry];
  // Outside mode 1 there is nothing to store, and that counts as success.
  if (e.rec.byAnnoMode != 1) return true;
  auto* t = static_cast<II_TMBINFO*>(fioGetMemBlkData(&tmb));
  uint64_t cap = fioMemBlkCapacity(&tmb);
  bool ok;
  pdk::Store store = storeOf(f, entry, ok);
  if (!ok || e.rec.dwPgNo == 0 || !t || cap < II_TMBINFO_SIZE) return false;
  uint32_t type = t->dwImgType & 0xFFFF;
  // The bound function decides the line length when there is one; the fallback works from depth
  // and width. Either way the stored length may differ from the caller's dwLineBytes, which is why
  // the lines are copied one side to the other and not as one run.
  uint64_t line = f.bind.icCalculateBytesOf1Line ? f.bind.icCalculateBytesOf1Line(uint16_t(type), t->dwNumHPxl)
                                                 : unpaddedLineBytes(t->dwBpp, t->dwNumHPxl);
  uint64_t bytes = line * t->dwNumLines;
  if (bytes + pdk::kTmbExtra > UINT32_MAX) return false;
  Bytes block(bytes + pdk::kTmbExtra, 0);
  auto* s = reinterpret_cast<II_TMBINFO*>(block.data());
  // The head is copied without its last four bytes, where the bits begin. Size, line length and
  // colour count are then set anew, since the caller's values describe its own block and not the
  // stored one.
  std::memcpy(s, t, II_TMBINFO_SIZE - 4);
  s->dwSize = uint32_t(block.size());
  s->wNumColors = t->wNumColors > 256 ? 256 : t->wNumColors;
  s->dwImgSize = uint32_t(bytes);
  s->dwLineBytes = uint32_t(line);
  s->dwNumLines = t->dwNumLines;
  s->byBits[0] = 0;  // byEncoding
  // The source side is limited to the caller's capacity less the head, so the line count in the
  // head is not the only bound on the reading.
  LineSide from{t->byBits, cap - (II_TMBINFO_SIZE - 4), t->dwLineBytes, t->dwNumLines, false};
  LineSide to{block.data() + pdk::kTmbHead, bytes, uint32_t(line), t->dwNumLines, false};
  copyLines(from, 0, to, 0, t->dwNumLines, false);
  // The block is moved away in the last step, after which s and the destination side no longer
  // point at usable data.
  return store.create() && store.lengthenTo(e.rec.dwPgNo) && store.setTmbBlock(e.rec.dwPgNo, std::move(block));
}

// --- Annotations ------------------------------------------------------------------

// A record held by a memory block, when the block holds at least `head`
// bytes and the record's own size; null otherwise.
template <typename T>
T* recordOf(II_MEMBLK& m, uint64_t head, uint64_t& size) {
  auto* p = static_cast<T*>(fioGetMemBlkData(&m));
  uint64_t cap = fioMemBlkCapacity(&m);
  // The capacity is compared with head before dwSize is read, as a smaller block may not even hold
  // that field. size is set only on success.
  if (!p || cap < head || p->dwSize < head || p->dwSize > cap) return nullptr;
  size = p->dwSize;
  return p;
}

// Turns the tree of nested memory blocks into plain vectors that own their bytes. The caller must
// ensure that size is at least II_ANNOINFO_HEAD, or the subtraction below would wrap to a huge
// count.
pdk::Annotation flattenTree(II_ANNOINFO& info, uint64_t size) {
  pdk::Annotation out;
  uint64_t areas = (size - II_ANNOINFO_HEAD) / II_MEMBLK_SIZE;
  // The loop obeys both the announced count and the slots that fit in the record: 5 areas
  // announced with room for 3 gives 3. Items and parts are bounded in the same way.
  for (uint64_t i = 0; i < info.dwNumAreas && i < areas; ++i) {
    uint64_t as;
    auto* a = recordOf<II_ANNOAREA>(info.Area[i], II_ANNOAREA_HEAD, as);
    if (!a) {
      // An unusable record keeps its place as an empty element, so the areas after it keep their
      // index. The same holds for items and parts.
      out.areas.emplace_back(std::nullopt);
      continue;
    }
    pdk::AnnoArea area;
    auto* ab = reinterpret_cast<const uint8_t*>(a);
    // The first four bytes, the record's size, are left out because loadAnnotation works the size
    // out again from the number of items. That leaves the 20 bytes it copies back.
    area.fields.assign(ab + 4, ab + 24);
    uint64_t items = (as - II_ANNOAREA_HEAD) / II_MEMBLK_SIZE;
    for (uint64_t j = 0; j < a->dwNumItems && j < items; ++j) {
      uint64_t is;
      auto* it = recordOf<II_ANNOITEM>(a->Item[j], II_ANNOITEM_HEAD, is);
      if (!it) {
        area.items.emplace_back(std::nullopt);
        continue;
      }
      pdk::AnnoItem item;
      auto* ib = reinterpret_cast<const uint8_t*>(it);
      item.fields.assign(ib + 4, ib + pdk::kItemFields);
      uint64_t parts = (is - II_ANNOITEM_HEAD) / II_MEMBLK_SIZE;
      for (uint64_t k = 0; k < it->dwNumParts && k < parts; ++k) {
        uint64_t ps;
        auto* p = recordOf<II_ANNOPART>(it->Part[k], 8, ps);
        // A part is kept whole, its size field included, unlike areas and items.
        if (p) item.parts.emplace_back(Bytes(reinterpret_cast<uint8_t*>(p), reinterpret_cast<uint8_t*>(p) + ps));
        else item.parts.emplace_back(std::nullopt);
      }
      area.items.emplace_back(std::move(item));
    }
    out.areas.emplace_back(std::move(area));
  }
  return out;
}

bool storeAnnotation(Frame& f, int entry, II_MEMBLK& anno) {
  Entry& e = f.entries[entry];
  if (e.rec.byAnnoMode != 1) return true;
  II_ANNOINFO* info = fioAnnoOfBlock(&anno);
  bool ok;
  pdk::Store store = storeOf(f, entry, ok);
  if (!ok || !info || info->dwSize < II_ANNOINFO_HEAD) return false;
  // The tree is flattened before the store is touched, so a block refused above leaves the
  // document unchanged.
  pdk::Annotation flat = flattenTree(*info, info->dwSize);
  return store.create() && store.lengthenTo(e.rec.dwPgNo) && store.setAnnoBlock(e.rec.dwPgNo, std::move(flat));
}

// A block of `size` zeroed bytes of global memory in `m`.
template <typename T>
T* newBlock(II_MEMBLK& m, uint64_t size) {
  // The slot is filled in before the allocation, which is told through it what kind of memory to
  // use. On failure the slot is marked empty, so a reader of the tree does not take it for a
  // block.
  std::memset(&m, 0, sizeof m);
  m.dwSize = II_MEMBLK_SIZE;
  m.dwKind = II_MEMBLK_GLOBAL;
  if (size > UINT32_MAX) {
    m.dwKind = II_MEMBLK_EMPTY;
    return nullptr;
  }
  auto* p = static_cast<T*>(fioAllocMemBlk(&m, uint32_t(size)));
  if (!p) m.dwKind = II_MEMBLK_EMPTY;
  return p;
}

// Rebuilds the nested blocks that flattenTree took apart, from the outside in, since each level's
// slots lie inside the block of the level above.
bool loadAnnotation(Frame& f, int entry, II_MEMBLK& anno) {
  Entry& e = f.entries[entry];
  bool ok;
  pdk::Store store = storeOf(f, entry, ok);
  pdk::Record r;
  if (!ok || !store.readRecord(e.rec.dwPgNo, r) || !r.anno) return false;
  const pdk::Annotation& a = *r.anno;
  // An annotation record with no areas is still an annotation: it gives an empty one and success,
  // while a page with no such record gives false.
  if (a.areas.empty()) return putEmptyAnnotation(anno);
  emptySlotToGlobal(anno);
  auto* info = static_cast<II_ANNOINFO*>(fioAllocMemBlk(&anno, uint32_t(II_ANNOINFO_SIZE(a.areas.size()))));
  if (!info) return false;
  info->dwSize = uint32_t(II_ANNOINFO_SIZE(a.areas.size()));
  info->dwNumAreas = uint32_t(a.areas.size());
  for (size_t i = 0; i < a.areas.size(); ++i) {
    info->Area[i].dwSize = II_MEMBLK_SIZE;
    // An absent element keeps its slot with only the size set, so the positions match the stored
    // ones.
    if (!a.areas[i]) continue;
    const pdk::AnnoArea& sa = *a.areas[i];
    auto* area = newBlock<II_ANNOAREA>(info->Area[i], II_ANNOAREA_SIZE(sa.items.size()));
    // When an inner block cannot be allocated, its slot stays empty and the rest is still loaded;
    // only the outermost allocation makes the call fail.
    if (!area) continue;
    std::memcpy(reinterpret_cast<uint8_t*>(area) + 4, sa.fields.data(), 20);
    // Size and count are written after the copied fields, and from the vector's length, so they
    // agree with the slots actually allocated.
    area->dwSize = uint32_t(II_ANNOAREA_SIZE(sa.items.size()));
    area->dwNumItems = uint32_t(sa.items.size());
    for (size_t j = 0; j < sa.items.size(); ++j) {
      area->Item[j].dwSize = II_MEMBLK_SIZE;
      if (!sa.items[j]) continue;
      const pdk::AnnoItem& si = *sa.items[j];
      auto* item = newBlock<II_ANNOITEM>(area->Item[j], II_ANNOITEM_SIZE(si.parts.size()));
      if (!item) continue;
      std::memcpy(reinterpret_cast<uint8_t*>(item) + 4, si.fields.data(), pdk::kItemFields - 4);
      item->dwSize = uint32_t(II_ANNOITEM_SIZE(si.parts.size()));
      item->dwNumParts = uint32_t(si.parts.size());
      for (size_t k = 0; k < si.parts.size(); ++k) {
        item->Part[k].dwSize = II_MEMBLK_SIZE;
        if (!si.parts[k]) continue;
        auto* part = newBlock<uint8_t>(item->Part[k], si.parts[k]->size());
        if (part) std::memcpy(part, si.parts[k]->data(), si.parts[k]->size());
      }
    }
  }
  return true;
}

// --- Thumbnails ------------------------------------------------------------------

bool loadThumbnail(Frame& f, int entry, II_MEMBLK& tmb) {
  Entry& e = f.entries[entry];
  bool ok;
  pdk::Store store = storeOf(f, entry, ok);
  pdk::Record r;
  // Record 0's block A is the attachment list, never a thumbnail.
  if (!ok || e.rec.dwPgNo == 0 || !store.readRecord(e.rec.dwPgNo, r) || !r.tmb) return false;
  const Bytes& a = *r.tmb;
  // As with page images, a nonzero byte just after the head, here at 812, refuses the block.
  // storeThumbnail writes 0 there.
  if (a.size() < pdk::kTmbExtra || a[812] != 0) return false;
  return fitStoredThumbnail(f.bind, a.data(), a.size(), tmb);
}

bool makeThumbnail(Frame& f, int entry, ScribeAccessParam& param) {
  Entry& e = f.entries[entry];
  auto* req = static_cast<II_TMBINFO*>(fioGetMemBlkData(&param.Tmb));
  if (!req || fioMemBlkCapacity(&param.Tmb) < II_TMBINFO_SIZE) return false;
  // The thumbnail is made once, on the first request that finds a page buffer, and kept. The
  // request's measures count only for that making; later calls deliver the kept one.
  if (!e.blocks[kThumbBuffer] && e.blocks[kPageBuffer]) {
    void* page = e.blocks[kPageBuffer];
    // Works on a copy of the head, because dwSize in the buffer is the block kind and must stay 0
    // for storePage, while here it has to be the size of the structure.
    II_PGIMGINFO head = *headOf(page);
    head.dwSize = II_PGIMGINFO_SIZE;
    e.blocks[kThumbBuffer] = makePageThumbnail(f.bind, head, pageBits(page), head.dwImgSize, *req);
  }
  return e.blocks[kThumbBuffer] && deliverThumbnail(e.blocks[kThumbBuffer], param.Tmb);
}

// --- Reading ---------------------------------------------------------------------

int8_t readOpen(Frame& f, int entry) {
  Entry& e = f.entries[entry];
  bool ok;
  pdk::Store store = storeOf(f, entry, ok);
  pdk::Record r;
  // A page whose image lies in a file of its own has kind 1 and so fails the soundness test,
  // giving FIER_FILE like an absent record.
  if (!ok || !store.readRecord(e.rec.dwPgNo, r) || !r.image || !pageImageSound(*r.image)) return FIER_FILE;
  void* buffer = iiGlobalAlloc(r.image->size());
  if (!buffer) return FIER_LOWMEMORY;
  // The block is taken over byte for byte, so the buffer looks just as writeOpen would have built
  // it and the same helpers serve both directions.
  std::memcpy(buffer, r.image->data(), r.image->size());
  iiGlobalFree(e.blocks[kPageBuffer]);
  e.blocks[kPageBuffer] = buffer;
  // The order flags stay as the caller set them: they say how it wants the lines.
  fillInfoFromPage(e.pgImgInfo, *headOf(buffer), false);
  e.state = kOpenRead;
  return static_cast<int8_t>(entry);
}

bool readBlock(Frame& f, int entry, ScribeAccessParam& param) {
  Entry& e = f.entries[entry];
  void* buffer = e.blocks[kPageBuffer];
  LineSide caller;
  II_PGIMGINFO* img = buffer ? callerPageImage(param, caller) : nullptr;
  if (!img) return false;
  II_PGIMGINFO* h = headOf(buffer);
  // The mirror of writeBlock: lines go from the entry's firstLine in the page to dwStartLine on
  // the caller's side, with the same inclusive count and the same swap for type 6.
  copyLines(pageSide(buffer), e.firstLine, caller, param.dwStartLine, param.dwEndLine - param.dwStartLine + 1,
            img->dwImgType == 6 && img->dwChannelOrder != h->dwChannelOrder);
  if (param.byAcsFlg & FIPA_PGIMGEBLK) {
    II_PGIMGINFO& p = e.pgImgInfo;
    // The head is refreshed from the page with the last block, but the image type the entry
    // already had is put back afterwards.
    uint32_t type = p.dwImgType;
    copyHeadFields(p, *h);
    p.dwImgType = type;
    if (p.dwXRes == 0) p.dwXRes = 72;
    if (p.dwYRes == 0) p.dwYRes = 72;
  }
  return true;
}

bool pageInfo(Frame& f, ScribeOpenParam& rec) {
  pdk::Store store;
  pdk::Record r;
  // Needs no open entry: the page is found from the record alone. Page 0 is refused because record
  // 0 is not a page.
  if (rec.dwPgNo == 0 || !originalStore(f, rec, store) || !store.readRecord(rec.dwPgNo, r) || !r.image ||
      !pageImageSound(*r.image))
    return false;
  II_PGIMGINFO h;
  std::memcpy(&h, r.image->data() + 4, sizeof h - 4);
  fillInfoFromPage(rec.PgImgInfo, h, true);
  return true;
}

// --- The document ------------------------------------------------------------------

bool storeForName(Frame& f, const std::string& document, pdk::Store& out) {
  // A record with just the form and the name lets a lookup by name pass through the same checks as
  // an open entry, so an empty name is refused here too.
  ScribeOpenParam rec{};
  rec.byPgFileForm = CFILEFRM_RQTN;
  plat::text::putTerminated(rec.szFileName, document);
  return originalStore(f, rec, out);
}

bool readDocumentInfo(Frame& f, const std::string& document, II_FILEINFO& info) {
  pdk::Store store;
  Bytes h;
  if (!storeForName(f, document, store) || !store.readHeader(h)) return false;
  std::memcpy(&info, h.data() + pdk::kFileInfoAt, sizeof info);
  // Every text ends within its field, whatever the file holds.
  info.szTitle[sizeof info.szTitle - 1] = info.szCreator[sizeof info.szCreator - 1] = '\0';
  info.szAuthor[sizeof info.szAuthor - 1] = info.szOrgFileName[sizeof info.szOrgFileName - 1] = '\0';
  info.szNote[sizeof info.szNote - 1] = '\0';
  return true;
}

bool documentPages(Frame& f, const std::string& document, uint32_t& pages) {
  pdk::Store store;
  if (!storeForName(f, document, store)) return false;
  pages = store.pageCount();
  // A document with no pages is reported as a failure, with pages set to 0.
  return pages != 0;
}

uint32_t formatVersion(Frame& f, const std::string& document) {
  pdk::Store store;
  return storeForName(f, document, store) ? store.version() : 0;
}

bool storeFileInfo(Frame& f, int entry) {
  Entry& e = f.entries[entry];
  f.log("fioSetFileInfoToImgInfo()", "");
  if (e.rec.byAnnoMode != 1) return true;
  bool ok;
  pdk::Store store = storeOf(f, entry, ok);
  Bytes h;
  // A first-layout document is converted whole before its header says
  // it is of the current layout.
  if (!ok || !store.create() || !store.toCurrentLayout() || !store.readHeader(h)) return false;
  plat::bytes::putLe32(h.data() + 4, pdk::kVersionCurrent);
  II_FILEINFO info;
  std::memcpy(&info, h.data() + pdk::kFileInfoAt, sizeof info);
  const II_FILEINFO& in = e.fileInfo;
  // Title, creator and author replace the stored text only when given, while the original file
  // name and the note below are written even when empty and so clear what was there.
  if (in.szTitle[0]) plat::text::putTerminated(info.szTitle, plat::text::terminatedText(in.szTitle));
  // The date and time are taken as a whole, and only when year, month and day are all nonzero;
  // otherwise the stored ones stay.
  if (in.wYear && in.wMonth && in.wDay) {
    info.wYear = in.wYear;
    info.wMonth = in.wMonth;
    info.wDay = in.wDay;
    info.wHour = in.wHour;
    info.wMinute = in.wMinute;
    info.wSecond = in.wSecond;
    info.wMilliseconds = in.wMilliseconds;
  }
  if (in.szCreator[0]) plat::text::putTerminated(info.szCreator, plat::text::terminatedText(in.szCreator));
  if (in.szAuthor[0]) plat::text::putTerminated(info.szAuthor, plat::text::terminatedText(in.szAuthor));
  plat::text::putTerminated(info.szOrgFileName, plat::text::terminatedText(in.szOrgFileName));
  plat::text::putTerminated(info.szNote, plat::text::terminatedText(in.szNote));
  std::memcpy(h.data() + pdk::kFileInfoAt, &info, sizeof info);
  return store.writeHeader(h);
}

// The close of the document's last page cuts off the pages beyond it.
bool close(Frame& f, int entry) {
  Entry& e = f.entries[entry];
  // Only the close of a write to the last announced page trims the document. The entry's buffers
  // are not freed here.
  if (e.state != kOpenWrite || e.rec.dwPgNo != e.rec.dwNumPgs) return true;
  bool ok;
  pdk::Store store = storeOf(f, entry, ok);
  if (!ok) return true;
  uint32_t pages = store.pageCount();
  f.log("fioDelUnnecessaryPageOfRqtnOriginal()", "Number of pages = " + std::to_string(pages));
  if (e.rec.dwNumPgs >= pages) return true;
  f.log("fioDelUnnecessaryPageOfRqtnOriginal()", "dwNumPgs > FioOpn[ENo].dwNumPgs");
  // Deletes from the end down, so no page still to be deleted changes its number: with 5 pages and
  // 3 announced, 5 goes and then 4. The count must drop by exactly one each time, or the loop
  // stops, since deleteOriginalPage returns true without telling whether the record went.
  for (; pages > e.rec.dwNumPgs; --pages)
    if (!deleteOriginalPage(store, pages) || store.pageCount() != pages - 1) break;
  return true;
}

bool removePageRecord(Frame& f, int entry) {
  bool ok;
  pdk::Store store = storeOf(f, entry, ok);
  return ok && deleteOriginalPage(store, f.entries[entry].rec.dwPgNo);
}

}  // namespace

bool originalStore(const Frame& f, const ScribeOpenParam& rec, pdk::Store& out) {
  std::string_view name = plat::text::terminatedText(rec.szFileName);
  // A form of 0 is accepted as this back-end's own. On refusal out is left as it was.
  if ((rec.byPgFileForm != 0 && rec.byPgFileForm != CFILEFRM_RQTN) || name.empty()) return false;
  const std::string& ext = f.config.format(kSecOriginal).extension;
  out = pdk::Store(pdk::infoFileName(nativePath(name), ext), ext, &f);
  return true;
}

bool deleteOriginalPage(const pdk::Store& store, uint32_t n) {
  if (!store.usable()) return false;
  pdk::Record r;
  // Kind 1 means that the block holds, after its head, the name of a file with the page's image.
  // The file is removed before the record because the record is the only place here that gives its
  // name.
  if (store.readRecord(n, r) && r.image && r.image->size() > pdk::kPgFileHead &&
      plat::bytes::le32(r.image->data() + 4) == 1) {
    const Bytes& c = *r.image;
    std::string name = std::string(plat::text::terminatedText(
        reinterpret_cast<const char*>(c.data()) + pdk::kPgFileHead, c.size() - pdk::kPgFileHead));
    // The name comes from the document: only a file in its own folder is
    // ever deleted.
    if (pdk::plainFileName(name)) {
      std::string path = joinFolder(fioGetFolderPart(store.path), name);
      if (path.size() < II_PATH_SIZE) plat::file::remove(path);
    }
  }
  store.deleteRecord(n);
  // Once the last page is gone the document file itself is removed, so no empty document stays
  // behind.
  if (store.pageCount() == 0 && store.exists()) plat::file::remove(store.path);
  return true;
}

const Backend& originalBackend() {
  // The table is built once, on the first call, and shared by all callers as a constant. An
  // operation not assigned here keeps the default it has in Backend.
  static const Backend b = [] {
    Backend o;
    o.name = "Original";
    o.readOpen = readOpen;
    o.writeOpen = writeOpen;
    o.readBlock = readBlock;
    o.writeBlock = writeBlock;
    o.makeThumbnail = makeThumbnail;
    o.close = close;
    o.pageInfo = pageInfo;
    o.readDocumentInfo = readDocumentInfo;
    o.documentPages = documentPages;
    o.formatVersion = formatVersion;
    o.storeAnnotation = storeAnnotation;
    o.storeThumbnail = storeThumbnail;
    o.loadAnnotation = loadAnnotation;
    o.loadThumbnail = loadThumbnail;
    o.storeFileInfo = storeFileInfo;
    o.removePageRecord = removePageRecord;
    o.pageRecord = originalPageRecord;
    o.pageFile = originalPageFile;
    o.setPageFile = originalSetPageFile;
    o.enterPageFile = originalEnterPageFile;
    o.renumberPages = originalRenumberPages;
    o.attachFile = originalAttachFile;
    o.attachCount = originalAttachCount;
    o.attachName = originalAttachName;
    o.attachGet = originalAttachGet;
    o.attachDelete = originalAttachDelete;
    return o;
  }();
  return b;
}

}  // namespace scribe
