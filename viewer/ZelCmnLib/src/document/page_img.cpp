// Page-image objects: their page files, loading on demand, unmapping,
// clearing and undo snapshots.
#include <plat/export.h>
#include <plat/file.h>
#include <plat/path.h>
#include <unistd.h>
#include <zelcmn/annotation.h>
#include <zelcmn/bookmark.h>
#include <zelcmn/errors.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "records/ant_block.h"
#include "records/bk_page.h"
#include "bridges/fleacs.h"
#include "corrections/pg_correction.h"
#include "base/gen.h"
#include "document/image.h"
#include "document/page_store.h"
#include "document/pgmem.h"

namespace zel::page {
namespace {

namespace pf = plat::file;

// The number is cleared before the page is checked, so a caller that ignores the result reads 0
// for a null page.
int32_t positionOf(ZelPageImg* page, int32_t* pageNo) {
  if (pageNo) *pageNo = 0;
  if (!page) return ZEL_PAGE_NONE;
  if (pageNo) *pageNo = int32_t(page->position);
  return 0;
}
// Bookmarks read their page's number from here.
const bool pageNumbersGiven = (bk::setPageNumberSource(&positionOf), true);

// Wraps from 255 back to 0, which keeps the tail made from it at two hex digits.
uint8_t counter = 0;

// The three blocks with their loaded bits and file masks.
struct Slot {
  // A pointer to member lets one loop treat the three blocks alike, as page->*s.block.
  II_MEMBLK ZelPageImg::*block;
  uint32_t loaded;
  uint32_t mask;
};
constexpr Slot kSlots[] = {{&ZelPageImg::full, kFullLoaded, 0x01},
                           {&ZelPageImg::display, kDisplayLoaded, 0x02},
                           {&ZelPageImg::thumb, kThumbLoaded, 0x04}};
// Runs parallel to kOrgBits: index 0 is the full image's fetched file, index 1 the display
// image's. Both arrays must keep the same order.
constexpr uint32_t kOrgMasks[] = {0x40, 0x80};
constexpr uint32_t kOrgBits[] = {kOrgFull, kOrgDisplay};

// The folder of a page's files: its image's temporary folder, or the
// user's own temporary folder for a page without one.
std::string folderOf(const ZelPageImg* page) {
  if (ZelImgHandle* image = imageOf(page)) return text(image->tempFolder);
  std::string folder = gen::userTempFolder();
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

// A .vpf page's command text may name only files of its own: a plain name
// (in the document's folder) or a file directly inside the image's
// temporary folder.
bool ownReference(const ZelPageImg* page) {
  // The shortest text accepted is a letter L, a comma and one character. "L,a.tif,b.tif" passes
  // when both names do; a text without the "L," start is refused.
  std::string ref = text(page->sourceReference);
  if (ref.size() < 3 || (ref[0] != 'L' && ref[0] != 'l') || ref[1] != ',') return false;
  std::string own = folderOf(page);
  std::string_view rest = std::string_view(ref).substr(2);
  // The full image's file, and the display image's after a comma.
  for (int part = 0; part < 2; ++part) {
    size_t comma = rest.find(',');
    std::string name(rest.substr(0, comma));
    bool plain = plat::path::isPlainFileName(name);
    if (!plain && !(plat::path::folderOf(name) == own && plat::path::isPlainFileName(plat::path::fileNameOf(name))))
      return false;
    if (comma == std::string_view::npos) return true;
    rest.remove_prefix(comma + 1);
  }
  // Reached only when a second comma follows the second name, so "L,a,b,c" is refused even if its
  // names are plain.
  return false;
}

// Gives 0 both for a block that was never loaded and for one still mapped. Only a loaded block
// whose view was dropped is opened again from its file.
int32_t mapIfLoaded(ZelPageImg* page, II_MEMBLK& block, uint32_t bit) {
  if (!(page->flags & bit) || block.lpData) return 0;
  return pgmem::reopen(block);
}

// A base name no other file of the folder has: the title of a new unique
// temporary file (deleted again) and a counter.
int32_t uniqueBaseName(const ZelPageImg* page, std::string& out) {
  std::string made;
  pf::File f;
  if (pf::createTemp(folderOf(page), "~Ze", made, f, 0600) != pf::Status::Ok) return ZEL_PAGE_FILE_COPY;
  f.close();
  pf::remove(made);
  // Counter 10 gives the tail "0a", so two names made from the same file title still differ until
  // the counter has gone round.
  char tail[8];
  std::snprintf(tail, sizeof tail, "%02x", unsigned(counter++));
  out = gen::fileTitle(made) + tail;
  return 0;
}

}  // namespace

// The length is bounded by the field's size, so a field filled to its end without a terminator is
// still read within its limits.
std::string text(const char (&field)[ZEL_TEXT_SIZE]) { return std::string(field, strnlen(field, ZEL_TEXT_SIZE)); }

// A longer value is cut to ZEL_TEXT_SIZE - 1 bytes. The clearing beforehand supplies the
// terminator and leaves no rest of the old text.
void setText(char (&field)[ZEL_TEXT_SIZE], const std::string& value) {
  std::memset(field, 0, ZEL_TEXT_SIZE);
  std::memcpy(field, value.data(), std::min(value.size(), ZEL_TEXT_SIZE - 1));
}

int32_t create(ZelPageImg** out) {
  *out = block::make<ZelPageImg>();
  if (!*out) return ZEL_PAGE_NO_MEMORY;
  (*out)->mode = 1;
  return 0;
}

// Frees the annotation and bookmark records too, so they must belong to this page alone; a
// snapshot, which shares them, goes through deleteSnapshot() instead. The fetched files are found
// by name, so ownerList must still be valid here. The page is not taken out of its list.
void destroy(ZelPageImg* page) {
  if (!page) return;
  AntFreeInfo(page->antInfo);
  PageBkInfoDestroy(page->bkInfo);
  for (const Slot& s : kSlots) pgmem::release(page->*s.block);
  for (size_t i = 0; i < 2; ++i)
    if (page->flags & kOrgBits[i]) pf::remove(fileName(page, kOrgMasks[i]));
  block::release(page);
}

// Records the list as owner but does not insert the page into it. Position and source page start
// out equal, so isUpdated() does not take a new page for a moved one.
int32_t make(ZelPageList* list, ZelPageImg** out, uint32_t position, const std::string& sourcePath,
             const std::string& baseName, const std::string& reference) {
  *out = nullptr;
  ZelPageImg* page;
  if (int32_t r = create(&page)) return r;
  page->ownerList = list;
  page->position = page->sourcePageNo = position;
  setText(page->sourcePath, sourcePath);
  setText(page->baseName, baseName);
  setText(page->sourceReference, reference);
  *out = page;
  return 0;
}

// Null for a null page, a page in no list and a list without an owner; callers have to handle all
// three alike.
ZelImgHandle* imageOf(const ZelPageImg* page) { return page && page->ownerList ? page->ownerList->owner : nullptr; }

// The first matching bit in the order listed decides the suffix, and a mask with none of them
// gives the bare name. Base name QM00001 gives QM00001.prn for 0x01 and QM00001Org.prn for 0x40.
std::string fileName(const ZelPageImg* page, uint32_t mask) {
  std::string path = folderOf(page) + "/" + (mask & kTilde ? "~" : "") + text(page->baseName);
  for (auto [bit, suffix] :
       {std::pair{0x01u, ".prn"}, {0x02u, ".dsp"}, {0x04u, ".tmb"}, {0x40u, "Org.prn"}, {0x80u, "Org.dsp"}})
    if (mask & bit) return path + suffix;
  return path;
}

// The flag counts only for a .vpf document or a page without an image; in a document of another
// format the answer is false whatever the flag says.
bool isHighRes(const ZelPageImg* page) {
  ZelImgHandle* image = imageOf(page);
  if (image && image->formatType != image::kVpfFormat) return false;
  return page->flags & kHighRes;
}

// Marking a .vpf page changed also points its reference at the page's own working file, since the
// file it named before no longer holds this image. Clearing the mark does not bring the old
// reference back.
void setChanged(ZelPageImg* page, bool on) {
  if (!on) {
    page->flags &= ~kChanged;
    return;
  }
  page->flags |= kChanged;
  ZelImgHandle* image = imageOf(page);
  if (image && image->formatType == image::kVpfFormat) setText(page->sourceReference, "L," + fileName(page, 0x11));
}

// Loads the full image (1) or the display image (2), with the page's thumbnail where wanted. A
// request for 2 can end as 1, so callers must look at the loaded bits to see which block was
// filled. A page that is already loaded only has its views opened again, without reading the
// source.
int32_t load(ZelPageImg* page, int32_t which, ZelProgressProc progress, bool withThumb) {
  ZelImgHandle* image = imageOf(page);
  // A page that belongs to no image is read as an uncompressed BMP from its own source path.
  const uint32_t type = image ? image->formatType : uint32_t(CFILEFRM_BMP);
  const uint8_t compression = uint8_t(image ? image->compression : 0);
  const bool vpf = type == image::kVpfFormat;
  // A .vpf page without a display image of its own has one image for both.
  if (!vpf || (which == 2 && (page->flags & kOrgFull) && !(page->flags & kHighRes))) which = 1;
  II_MEMBLK* target = which == 1 ? &page->full : &page->display;
  uint32_t loadedBit = which == 1 ? kFullLoaded : kDisplayLoaded;
  if (page->flags & loadedBit) {
    if (!target->lpData && pgmem::reopen(*target)) return ZEL_PAGE_FILE_OPEN;
    return mapIfLoaded(page, page->thumb, kThumbLoaded) ? ZEL_PAGE_FILE_OPEN : 0;
  }
  std::string source = text(page->sourcePath);
  uint8_t format = uint8_t(type);
  uint32_t sourcePage = page->sourcePageNo;
  if (vpf) {
    uint32_t orgBit = which == 1 ? kOrgFull : kOrgDisplay;
    // The bit says that the Org file is already in the temporary folder, so the library is asked
    // for each image once and later loads start from that file.
    if (!(page->flags & orgBit)) {
      const fleacs::Entries* acs = fleacs::bound();
      if (!acs) return ZEL_FLEACS_NOT_BOUND;
      if (!ownReference(page)) return ZEL_PAGE_BAD_REFERENCE;
      std::string fetched = fileName(page, which == 1 ? 0x40 : 0x80);
      int32_t highRes = 0, r;
      {
        // A plain name in the reference is relative to the document's folder, so that folder is
        // current for the call alone. The image exists here, because only an image can have the
        // .vpf format.
        gen::CurrentFolder in(plat::path::folderOf(text(image->path)));
        r = acs->loadImageFileEx(text(page->sourceReference).c_str(), fetched.c_str(), which == 1 ? 1 : 0, &highRes);
      }
      if (r) return r;
      // The library's answer settles whether the page has two images. Only then is the fetched
      // file kept under the name it was asked for.
      if (highRes == 1) {
        page->flags |= kHighRes | orgBit;
      } else {
        page->flags &= ~kHighRes;
        // Without high resolution the file fetched as the display image is the page's only one. It
        // moves from the Org.dsp name to Org.prn, and from here on the call loads the full image.
        if (which == 2 && pf::replace(fetched, fileName(page, 0x40)) != pf::Status::Ok) return ZEL_PAGE_FILE_PLACE;
        which = 1;
        target = &page->full;
        loadedBit = kFullLoaded;
        page->flags |= kOrgFull;
        // The full image may have been loaded earlier; the nested call then finds its bit set and
        // only opens its views, so it goes no deeper.
        if (page->flags & kFullLoaded) return load(page, 1, progress);
      }
    }
    // The source is now the fetched TIFF, which holds this one page, so the page number within the
    // document no longer applies.
    source = fileName(page, which == 1 ? 0x40 : 0x80);
    format = CFILEFRM_TIFF;
    sourcePage = 1;
  }
  // A document whose file was changed or replaced since it was read is not
  // read again: its pages would not be the ones the image holds.
  if (!vpf && image && source == text(image->path) && !image::fileAsStamped(image)) return ZEL_PAGE_FILE_OPEN;
  // A .vpf page's thumbnail comes from the file just fetched, so it comes with it.
  const bool wantThumb = (withThumb || vpf) && !(page->flags & kThumbLoaded);
  // The load works on local blocks, and the page takes them over only after success. A failure
  // leaves its blocks and loaded bits as they were.
  II_MEMBLK made, thumb;
  std::string title;
  int32_t r = pgmem::loadPage(made, wantThumb ? &thumb : nullptr, source, format, compression, sourcePage, true,
                              fileName(page, which == 1 ? 0x01 : 0x02), fileName(page, 0x04), &title, progress);
  if (r) return r;
  *target = made;
  if (wantThumb) {
    page->thumb = thumb;
    page->flags |= kThumbLoaded;
  }
  if (!vpf) setText(page->title, title);
  // The bit follows the block really filled, which after a switch above is the full image even if
  // the display image was asked for.
  page->flags |= loadedBit | kLoadedOnce;
  return 0;
}

namespace {

// A thumbnail made from the page held (the display image of a
// high-resolution page), put in the page's .tmb file.
int32_t makeThumb(ZelPageImg* page) {
  // The display image serves only when it is loaded; otherwise the full one does, so one of the
  // two must be loaded before the call.
  II_MEMBLK& source = isHighRes(page) && (page->flags & kDisplayLoaded) ? page->display : page->full;
  II_MEMBLK made{};
  if (int32_t r = ZelILibPgMemCreateThumb(&source, &made, uint32_t(pgmem::thumbWidth()), uint32_t(pgmem::thumbHeight()),
                                          nullptr))
    return r;
  if (made.dwKind == II_MEMBLK_FILE) {
    const std::string name = fileName(page, 0x04);
    // The file is closed before it is moved to the page's name, and the block then gets the new
    // path and is opened again. A block of another kind is kept as it was made.
    pgmem::closeFile(made);
    if (pf::replace(pgmem::pathOf(made), name) != pf::Status::Ok) {
      pgmem::release(made);
      return ZEL_PAGE_FILE_PLACE;
    }
    pgmem::setPath(made, name);
    if (pgmem::reopen(made) != 0) {
      pgmem::release(made);
      return ZEL_PAGE_FILE_PLACE;
    }
  }
  page->thumb = made;
  page->flags |= kThumbLoaded;
  return 0;
}

}  // namespace

int32_t loadThumb(ZelPageImg* page, ZelProgressProc progress) {
  if (page->flags & kThumbLoaded) return mapIfLoaded(page, page->thumb, kThumbLoaded) ? ZEL_PAGE_FILE_OPEN : 0;
  ZelImgHandle* image = imageOf(page);
  // The thumbnail alone: stored in the maker's own documents, and for a
  // page loaded without it the one its load would have brought, from the
  // source's page.  A document changed on disk since it was read no
  // longer holds the page's thumbnail.
  const bool loaded = page->flags & (kFullLoaded | kDisplayLoaded);
  // Only a page read from the image's own file is tested against the stamp; a page that came from
  // another file counts as unchanged here.
  const bool fileChanged = image && text(page->sourcePath) == text(image->path) && !image::fileAsStamped(image);
  if (image && image->formatType != image::kVpfFormat && !fileChanged &&
      (loaded || (image->formatType == CFILEFRM_RQTN && !(page->flags & kChanged)))) {
    II_MEMBLK thumb;
    // A failure here is not reported: control goes on to the full load below, which can bring the
    // thumbnail or the image to make one from.
    if (pgmem::loadThumb(thumb, text(page->sourcePath), uint8_t(image->formatType), uint8_t(image->compression),
                         page->sourcePageNo, true, fileName(page, 0x04), progress) == 0) {
      page->thumb = thumb;
      page->flags |= kThumbLoaded;
      return 0;
    }
  }
  // The display image is tried first and the full one if that fails. The error returned is that of
  // the second try.
  int32_t r = load(page, 2, progress);
  if (r) r = load(page, 1, progress);
  if (r) return r;
  if (page->flags & kThumbLoaded) return 0;
  // A page held without one (its file read no more) gets one made from
  // its image.
  return makeThumb(page);
}

// The result is cleared first, so the caller finds zeros in it after a failure, not old values.
int32_t pageInfo(ZelPageImg* page, int32_t which, II_PGIMGINFO& out, ZelProgressProc progress, bool withThumb) {
  std::memset(&out, 0, sizeof out);
  if (int32_t r = load(page, which, progress, withThumb)) return r;
  // load() may have turned a request for the display image into the full one, so the loaded bit is
  // checked as well as the request.
  II_MEMBLK& block = isHighRes(page) && which == 2 && (page->flags & kDisplayLoaded) ? page->display : page->full;
  const II_PGIMGINFO* head = pgmem::pageHead(block);
  if (!head) return ZEL_FLIB_NO_DATA;
  std::memcpy(&out, head, II_PGIMGINFO_SIZE);
  return 0;
}

// The loaded bits stay set. The next load() finds them with no view in place and opens the block's
// file again, without going back to the source. With close the files are closed too, not just the
// views.
void unmap(ZelPageImg* page, bool close) {
  for (const Slot& s : kSlots) {
    if (close) pgmem::closeFile(page->*s.block);
    else pgmem::unmapView(page->*s.block);
  }
}

// A changed page is left alone, and that also gives 0: its working files hold what the source does
// not. The thumbnail and the fetched Org files stay in any case; the next load() reads the images
// anew.
int32_t clearTempFiles(ZelPageImg* page) {
  if (page->flags & kChanged) return 0;
  pgmem::release(page->full);
  pgmem::release(page->display);
  page->flags &= ~(kFullLoaded | kDisplayLoaded | kLoadedOnce);
  return 0;
}

// Fetches both Org files without loading any block. Images already fetched are skipped, so the
// call can be repeated.
int32_t fetchOrgFiles(ZelPageImg* page) {
  const fleacs::Entries* acs = fleacs::bound();
  if (!acs) return ZEL_FLEACS_NOT_BOUND;
  if (!ownReference(page)) return ZEL_PAGE_BAD_REFERENCE;
  const std::string ref = text(page->sourceReference);
  // The command texts name files of the document's folder.
  ZelImgHandle* image = imageOf(page);
  gen::CurrentFolder in(plat::path::folderOf(image ? text(image->path) : text(page->sourcePath)));
  if (!(page->flags & kOrgFull)) {
    if (int32_t r = acs->loadImageFileEx(ref.c_str(), fileName(page, 0x40).c_str(), 1, nullptr)) return r;
    page->flags |= kOrgFull;
  }
  // A page need not have a display image, so a failure here is no error. The bit stays clear and
  // the next call asks again.
  if (!(page->flags & kOrgDisplay) && acs->loadImageFileEx(ref.c_str(), fileName(page, 0x80).c_str(), 0, nullptr) == 0)
    page->flags |= kOrgDisplay;
  return 0;
}

// A move counts as a change: a page at position 3 that came from source page 5 is updated even if
// its image is untouched. Annotation or bookmark records that cannot be asked count as unchanged.
bool isUpdated(ZelPageImg* page) {
  int32_t changed = 0;
  if ((page->flags & kChanged) || page->position != page->sourcePageNo) return true;
  if (page->antInfo && AntGetInfoChanged(page->antInfo, &changed) == 0 && changed) return true;
  return page->bkInfo && PageBkInfoGetChanged(page->bkInfo, &changed) == 0 && changed;
}

// Returns the page's annotation records, made on the first call and owned by the page from then
// on. With neither image loaded there is no size to build them from: the result is 0 and *out
// stays null, so callers must check both.
int32_t loadAntInfo(ZelPageImg* page, ZelAntInfo** out) {
  *out = nullptr;
  if (page->antInfo) {
    *out = page->antInfo;
    return 0;
  }
  II_MEMBLK* block = (page->flags & kFullLoaded)      ? &page->full
                     : (page->flags & kDisplayLoaded) ? &page->display
                                                      : nullptr;
  if (!block) return 0;
  const II_PGIMGINFO* head = pgmem::pageHead(*block);
  if (!head) return ZEL_FLIB_NO_DATA;
  // The square-pixel size: the dimension of lower resolution stretched.
  int64_t x = head->dwXRes, y = head->dwYRes, w = head->dwNumHPxl, h = head->dwNumVPxl;
  // The factor 10 and the added 5 round to the nearest pixel. At 204 by 98 dpi a height of 1000
  // gives 20816, then 20821 / 10 = 2082. The 64-bit values keep the products from overflowing, and
  // equal or zero resolutions leave the size alone.
  if (x > 0 && y > 0 && y < x) h = (x * h * 10 / y + 5) / 10;
  if (x > 0 && y > 0 && x < y) w = (y * w * 10 / x + 5) / 10;
  ZelAntInfo* info = nullptr;
  // The document's own annotations: an Original document's page, or a
  // .vpf page's in the working copy of its annotations.
  ZelImgHandle* owner = imageOf(page);
  const std::string source = text(page->sourcePath);
  if (owner && owner->formatType == CFILEFRM_RQTN && !source.empty()) {
    // The result is not looked at: if no records come back, info stays null and an empty set is
    // built below.
    ZelFLib5GetAnnotationInfo(source.c_str(), page->sourcePageNo, head->dwXRes, head->dwYRes, &info);
  } else if (owner && owner->formatType == image::kVpfFormat) {
    ZelFLib5GetAnnotationInfo((text(owner->tempFolder) + "/Org.pdk").c_str(), page->sourcePageNo, 72, 72, &info);
  }
  if (info) {
    // Records read from a document are tied to this page, and their area is set from the loaded
    // image's size and resolution, also for a .vpf page, whose records were asked for at 72 by 72.
    AntSetInfoOwner(info, page);
    AntSetAreaOrigin(info, 0, 0, head->dwXRes, head->dwYRes, 10000);
    AntSetAreaSize(info, int32_t(w), int32_t(h), head->dwXRes, head->dwYRes, 10000);
  } else if (int32_t r =
                 AntBuildInfo(&info, page, 0, "", 0, 0, int32_t(w), int32_t(h), head->dwXRes, head->dwYRes, 10000)) {
    return r;
  }
  page->antInfo = *out = info;
  return 0;
}

// The page takes ownership of info and frees the records it had. Passing the ones it already holds
// must do nothing, or they would be freed and then kept. Null just drops them.
int32_t setAntInfo(ZelPageImg* page, ZelAntInfo* info) {
  if (page->antInfo == info) return 0;
  AntFreeInfo(page->antInfo);
  if (info) AntSetInfoOwner(info, page);
  page->antInfo = info;
  return 0;
}

// The bookmark record is made on first demand and stays the page's own; destroy() frees it.
int32_t bkInfo(ZelPageImg* page, ZelPageBkInfo** out) {
  *out = nullptr;
  if (!page->bkInfo) {
    if (int32_t r = PageBkInfoCreate(&page->bkInfo, page)) return r;
  }
  *out = page->bkInfo;
  return 0;
}

// A copy of a page's files carries its thumbnail: one left to make is made first.
void makeLeftThumb(ZelPageImg* page) {
  // The result is ignored on purpose: the copy is still made when no thumbnail can be. A page with
  // no image loaded gets none, as that would mean loading it.
  if ((page->flags & (kFullLoaded | kDisplayLoaded)) && !(page->flags & kThumbLoaded)) loadThumb(page, nullptr);
}

// Copies the page's files under a new base name in the same folder, but shares the annotation and
// bookmark records by pointer. A snapshot must therefore end in restoreSnapshot() or
// deleteSnapshot(), never in destroy().
int32_t snapshot(ZelPageImg* page, ZelPageImg** out) {
  *out = nullptr;
  makeLeftThumb(page);
  std::string base;
  if (int32_t r = uniqueBaseName(page, base)) return r;
  ZelPageImg* snap;
  if (int32_t r = create(&snap)) return r;
  snap->mode = page->mode;
  snap->sourcePageNo = page->sourcePageNo;
  snap->position = page->position;
  snap->flags = page->flags;
  snap->ownerList = page->ownerList;
  std::memcpy(snap->sourceReference, page->sourceReference, ZEL_TEXT_SIZE);
  std::memcpy(snap->title, page->title, ZEL_TEXT_SIZE);
  std::memcpy(snap->sourcePath, page->sourcePath, ZEL_TEXT_SIZE);
  setText(snap->baseName, base);
  snap->antInfo = page->antInfo;
  snap->bkInfo = page->bkInfo;
  for (const Slot& s : kSlots) {
    II_MEMBLK& from = page->*s.block;
    if (!(page->flags & s.loaded)) continue;
    // The live file is closed for copying and not reopened here; the page's loaded bit stays set,
    // so its next load() does that.
    pgmem::closeFile(from);
    std::string to = fileName(snap, s.mask);
    if (gen::copyFile(pgmem::pathOf(from), to) != 0) {
      // Only blocks already copied have their kind set, so this deletes the copies made so far and
      // leaves the page's own files alone.
      deleteSnapshot(snap);
      return ZEL_PAGE_FILE_COPY;
    }
    II_MEMBLK& kept = snap->*s.block;
    // The snapshot's block carries just size, kind and path, with no open file or view, so its
    // file can later be moved back.
    kept.dwSize = II_MEMBLK_SIZE;
    kept.dwKind = from.dwKind;
    pgmem::setPath(kept, to);
  }
  for (size_t i = 0; i < 2; ++i) {
    if (!(page->flags & kOrgBits[i])) continue;
    if (gen::copyFile(fileName(page, kOrgMasks[i]), fileName(snap, kOrgMasks[i])) != 0) {
      deleteSnapshot(snap);
      return ZEL_PAGE_FILE_COPY;
    }
  }
  *out = snap;
  return 0;
}

// Unlike a snapshot, the copy gets annotation and bookmark records of its own, so it can outlive
// the page and be freed with destroy(). The position is not carried over.
int32_t duplicate(ZelPageImg* page, ZelImgHandle* target, ZelPageImg** out) {
  *out = nullptr;
  makeLeftThumb(page);
  ZelPageImg* copy;
  if (int32_t r = create(&copy)) return r;
  copy->mode = page->mode;
  copy->sourcePageNo = page->sourcePageNo;
  copy->flags = page->flags;
  // The folder of the copy's files is its image's.
  copy->ownerList = target ? target->pages : nullptr;
  std::memcpy(copy->sourceReference, page->sourceReference, ZEL_TEXT_SIZE);
  std::memcpy(copy->title, page->title, ZEL_TEXT_SIZE);
  std::memcpy(copy->sourcePath, page->sourcePath, ZEL_TEXT_SIZE);
  std::string base;
  // A target image hands out the next name of its own series; without one a unique temporary name
  // is made.
  if (target) {
    base = image::nextBaseName(target);
  } else if (int32_t r = uniqueBaseName(page, base)) {
    destroy(copy);
    return r;
  }
  setText(copy->baseName, base);
  for (const Slot& s : kSlots) {
    II_MEMBLK& from = page->*s.block;
    if (!(page->flags & s.loaded)) continue;
    pgmem::closeFile(from);
    std::string to = fileName(copy, s.mask);
    if (gen::copyFile(pgmem::pathOf(from), to) != 0) {
      copy->flags &= ~s.loaded;
      destroy(copy);
      return ZEL_PAGE_FILE_COPY;
    }
    II_MEMBLK& made = copy->*s.block;
    made.dwSize = II_MEMBLK_SIZE;
    made.dwKind = from.dwKind;
    pgmem::setPath(made, to);
  }
  for (size_t i = 0; i < 2; ++i) {
    if (!(page->flags & kOrgBits[i])) continue;
    if (gen::copyFile(fileName(page, kOrgMasks[i]), fileName(copy, kOrgMasks[i])) != 0) {
      // destroy() deletes the Org file of a bit still set, so the bit of the copy that failed is
      // cleared first.
      copy->flags &= ~kOrgBits[i];
      destroy(copy);
      return ZEL_PAGE_FILE_COPY;
    }
  }
  if (page->antInfo) {
    if (AntReplicateInfo(page->antInfo, &copy->antInfo) != 0) {
      destroy(copy);
      return ZEL_PAGE_NO_MEMORY;
    }
    // The replicated records came from the original page and must name the copy as their owner;
    // the bookmarks below need the same step.
    AntSetInfoOwner(copy->antInfo, copy);
  }
  if (page->bkInfo) {
    if (int32_t r = PageBkInfoDuplicate(page->bkInfo, &copy->bkInfo)) {
      destroy(copy);
      return r;
    }
    PageBkInfoSetPage(copy->bkInfo, copy, nullptr);
  }
  // The list was borrowed only so that fileName() would use the target's folder. The copy is in no
  // list yet and the caller has to insert it; its blocks already carry full paths.
  copy->ownerList = nullptr;
  *out = copy;
  return 0;
}

// Moves the snapshot's files back under the page's own names and uses the snapshot up: after 0 it
// no longer exists. After an error it still belongs to the caller.
int32_t restoreSnapshot(ZelPageImg* page, ZelPageImg* snap) {
  for (const Slot& s : kSlots) {
    II_MEMBLK& live = page->*s.block;
    II_MEMBLK& kept = snap->*s.block;
    std::string liveName = fileName(page, s.mask);
    pgmem::closeFile(live);
    // The page had no such block when the snapshot was taken, so the present one is dropped; the
    // flags copied at the end clear its bit.
    if (!(snap->flags & s.loaded)) {
      pgmem::release(live);
      continue;
    }
    if (pf::replace(pgmem::pathOf(kept), liveName) != pf::Status::Ok) return ZEL_PAGE_FILE_PLACE;
    // A live block kept under a name of its own (its file could not be
    // moved to the page's) has its file deleted.
    if (live.dwKind == II_MEMBLK_FILE && pgmem::pathOf(live) != liveName) pgmem::release(live);
    // The live block is written afresh with no view, so the next load() opens the file just moved
    // into place.
    std::memset(&live, 0, sizeof live);
    live.dwSize = II_MEMBLK_SIZE;
    live.dwKind = kept.dwKind;
    pgmem::setPath(live, liveName);
    // The file now belongs to the live block. With its kind cleared, a later deleteSnapshot()
    // after an error further on does not delete it.
    std::memset(&kept, 0, sizeof kept);
  }
  for (size_t i = 0; i < 2; ++i) {
    std::string liveName = fileName(page, kOrgMasks[i]);
    if (snap->flags & kOrgBits[i]) pf::replace(fileName(snap, kOrgMasks[i]), liveName);
    else pf::remove(liveName);
  }
  // Position, base name, list and the annotation and bookmark records are not touched here;
  // whoever undoes a change to those must restore them separately.
  page->flags = snap->flags;
  page->mode = snap->mode;
  page->sourcePageNo = snap->sourcePageNo;
  std::memcpy(page->sourceReference, snap->sourceReference, ZEL_TEXT_SIZE);
  std::memcpy(page->title, snap->title, ZEL_TEXT_SIZE);
  std::memcpy(page->sourcePath, snap->sourcePath, ZEL_TEXT_SIZE);
  // Only the object is released: its annotation and bookmark pointers are shared, and destroy()
  // would free records still in use.
  block::release(snap);
  return 0;
}

// Deletes the snapshot's own files and the object, but not the shared annotation and bookmark
// records. The Org files are found by name, so the list and image it refers to must still exist.
void deleteSnapshot(ZelPageImg* snap) {
  if (!snap) return;
  for (const Slot& s : kSlots) {
    II_MEMBLK& kept = snap->*s.block;
    // Kind 0 marks a block that was never copied or has been moved back, so there is no file to
    // delete.
    if (kept.dwKind) pf::remove(pgmem::pathOf(kept));
    pgmem::release(kept);
  }
  for (size_t i = 0; i < 2; ++i)
    if (snap->flags & kOrgBits[i]) pf::remove(fileName(snap, kOrgMasks[i]));
  block::release(snap);
}

}  // namespace zel::page

// --- Exports ------------------------------------------------------------------

namespace page = zel::page;

NV_ENTRY void ZelILSetThumbSize(int32_t width, int32_t height) { zel::pgmem::setThumbBox(width, height); }

NV_ENTRY int32_t ZelILUnmapPageImage(ZelImgHandle* image, int32_t pageNo) {
  return plat::guardedEntry(ZEL_IMG_NONE, [&] {
    ZelPageImg* p = nullptr;
    if (int32_t r = zel::image::page(image, pageNo, &p)) return r;
    page::unmap(p, true);
    return 0;
  });
}

NV_ENTRY int32_t ZelILUnmapPageImageInTrashBox(ZelImgHandle* image, int32_t pageNo) {
  return plat::guardedEntry(ZEL_IMG_NONE, [&] {
    ZelPageList* trash = nullptr;
    ZelPageImg* p = nullptr;
    if (int32_t r = zel::image::trash(image, &trash)) return r;
    if (int32_t r = zel::pagelist::get(trash, pageNo, &p)) return r;
    page::unmap(p, true);
    return 0;
  });
}

// Covers the document's pages but not its trash box. A page that cannot be fetched from the list
// is skipped, and the result is still 0.
NV_ENTRY int32_t ZelILUnmapAllPageImage(ZelImgHandle* image) {
  return plat::guardedEntry(ZEL_IMG_NONE, [&] {
    if (!image) return ZEL_IMG_NONE;
    uint32_t n = 0;
    zel::pagelist::count(image->pages, n);
    for (uint32_t i = 1; i <= n; ++i) {
      ZelPageImg* p = nullptr;
      if (zel::pagelist::get(image->pages, int32_t(i), &p) == 0) page::unmap(p, true);
    }
    return 0;
  });
}

NV_ENTRY int32_t ZelILClearPageImageTempFile(ZelPageImg* p) {
  return plat::guardedEntry(ZEL_PAGE_NONE, [&] { return p ? page::clearTempFiles(p) : ZEL_PAGE_NONE; });
}

// Page keepPageNo is passed over; a number outside the document, such as 0, keeps none back.
// Changed pages keep their files in any case, by clearTempFiles().
NV_ENTRY int32_t ZelILClearAllPageImageTempFile(ZelImgHandle* image, int32_t keepPageNo) {
  return plat::guardedEntry(ZEL_IMG_NONE, [&] {
    if (!image) return ZEL_IMG_NONE;
    uint32_t n = 0;
    zel::pagelist::count(image->pages, n);
    for (uint32_t i = 1; i <= n; ++i) {
      ZelPageImg* p = nullptr;
      if (int32_t(i) != keepPageNo && zel::pagelist::get(image->pages, int32_t(i), &p) == 0) page::clearTempFiles(p);
    }
    return 0;
  });
}

namespace {
// One of the given bits is enough for 1. An unknown page number or one below 1 gives 0, not an
// error code, so callers cannot tell it from a page not loaded.
int32_t loadedIn(ZelPageList* list, int32_t pageNo,
                 uint32_t bits = page::kFullLoaded | page::kDisplayLoaded | page::kThumbLoaded) {
  ZelPageImg* p = nullptr;
  if (pageNo < 1 || zel::pagelist::get(list, pageNo, &p) != 0) return 0;
  return p->flags & bits ? 1 : 0;
}
}  // namespace

NV_ENTRY int32_t ZelILIsThumbImgLoaded(ZelImgHandle* image, int32_t pageNo) {
  return plat::guardedEntry(0, [&] { return image ? loadedIn(image->pages, pageNo, page::kThumbLoaded) : 0; });
}

NV_ENTRY int32_t ZelILIsPageImgLoaded(ZelImgHandle* image, int32_t pageNo) {
  return plat::guardedEntry(0, [&] { return image ? loadedIn(image->pages, pageNo) : 0; });
}

NV_ENTRY int32_t ZelILIsPageImgLoadedInTrashBox(ZelImgHandle* image, int32_t pageNo) {
  return plat::guardedEntry(0, [&] { return image ? loadedIn(image->trash, pageNo) : 0; });
}

// Drops the thumbnails of the pages and the trash box, but the result counts the trash pages only:
// 5 pages and 2 in the trash give 2.
NV_ENTRY int32_t ZelILResetThumbLoadStat(ZelImgHandle* image) {
  return plat::guardedEntry(0, [&] {
    if (!image) return 0;
    int32_t walked = 0;
    for (ZelPageList* list : {image->pages, image->trash}) {
      uint32_t n = 0;
      zel::pagelist::count(list, n);
      for (uint32_t i = 1; i <= n; ++i) {
        ZelPageImg* p = nullptr;
        if (zel::pagelist::get(list, int32_t(i), &p) != 0) continue;
        // Block and bit go together: with the bit left set, loadThumb() would try to reopen a
        // released block instead of getting a new thumbnail.
        zel::pgmem::release(p->thumb);
        p->flags &= ~page::kThumbLoaded;
        if (list == image->trash) ++walked;
      }
    }
    return walked;
  });
}
