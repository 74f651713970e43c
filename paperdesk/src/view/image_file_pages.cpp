// Reading an image file's pages for the imports, and the strip plans.
#include "image_file_pages.h"

#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <plat/imagekit.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "library_calls.h"

namespace paperdesk {

std::vector<PageStrip> readingStrips(uint32_t lines) {
  std::vector<PageStrip> out;
  if (lines == 0) return out;
  const uint32_t step = lines > 10 ? lines / 10 : lines;
  for (uint32_t first = 0; first < lines; first += step) {
    PageStrip s;
    s.first = first;
    s.last = std::min(first + step - 1, lines - 1);
    // A page of one strip carries the start and end flags together: 10 lines give the single strip
    // 0 to 9, first and last at once.
    s.flags = first == 0 ? uint8_t(FIPA_PGIMGSBLK | FIPA_ANNO | FIPA_TMBIMG) : FIPA_PGIMGCBLK;
    if (s.last == lines - 1) s.flags |= FIPA_PGIMGEBLK;
    out.push_back(s);
  }
  return out;
}

// For 450 lines the strips are 0 to 199, 200 to 399 and 400 to 449. With no lines the loop never
// runs, so lines - 1 cannot wrap below zero.
std::vector<PageStrip> writingStrips(uint32_t lines) {
  constexpr uint32_t kStrip = 200;
  std::vector<PageStrip> out;
  for (uint32_t first = 0; first < lines; first += kStrip) {
    PageStrip s;
    s.first = first;
    s.last = std::min(first + kStrip - 1, lines - 1);
    s.flags = first == 0 ? FIPA_PGIMGSBLK : FIPA_PGIMGCBLK;
    if (s.last == lines - 1) s.flags |= FIPA_PGIMGEBLK;
    out.push_back(s);
  }
  return out;
}

// On failure `out` keeps what it held. Success does not promise pages: the count can be 0, which
// callers must test for themselves.
bool imageFileFacts(const std::string& path, uint8_t pageFileFlag, ImageFileFacts& out) {
  if (!scribeBound() || path.empty()) return false;
  auto request = std::make_unique<ScribeInfoRequest>();
  std::memset(request.get(), 0, sizeof *request);
  request->byReq = FIRQ_FILE;
  putLibraryPath(request->szFileName, path);
  request->byPgFileMode = pageFileFlag;
  request->PgImg = request->Tmb = request->Anno = emptyBlock();
  if (!scribeCall<uint32_t (*)(ScribeInfoRequest*)>(ScribeEntry::ScribeGetInformation)(request.get())) return false;
  out.pages = request->dwNumPgs;
  out.format = request->byPgFileForm;
  out.option = request->byCmpForm;
  return true;
}

namespace {

// Holds the memory blocks of one read and frees on every return path those not moved into the page
// record.
struct Access {
  Access() {
    std::memset(&param, 0, sizeof param);
    param.PgImg = param.Tmb = param.Anno = emptyBlock();
  }
  ~Access() {
    freeMemoryBlock(param.PgImg);
    freeMemoryBlock(param.Tmb);
    freeMemoryBlock(param.Anno);
  }
  ScribeAccessParam param;
};

}  // namespace

// Each call opens the file, reads one page and closes it again, so nothing stays open between
// calls; importing a 3-page file opens it four times, for pages 0 to 3.
II_PGINFO* ImageFilePages::read(uint32_t page, II_FILEINFO* fileInfo,
                                const std::function<void(uint32_t lines, uint32_t of)>& strip) {
  // The file comes from outside, an Original document too: its pages are
  // weighed as any picture taken in, not as pages the store holds.
  const plat::imagekit::OutsideFiles outside;
  auto open = std::make_unique<ScribeOpenParam>();
  ScribeOpenParam& p = *open;
  std::memset(&p, 0, sizeof p);
  p.byAType = FIAT_READ;
  putLibraryPath(p.szFileName, path_);
  p.byPgFileForm = facts_.format;
  p.byCmpForm = facts_.option;
  p.dwPgNo = page;
  p.dwNumPgs = facts_.pages;
  p.PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
  p.PgImgInfo.dwChannelOrder = p.PgImgInfo.dwBottomUp = 1;
  p.TmbInfo.dwSize = II_TMBINFO_SIZE;
  p.TmbInfo.dwNumHPxl = p.TmbInfo.dwNumVPxl = documentThumbnailSize();
  p.TmbInfo.dwChannelOrder = p.TmbInfo.dwBottomUp = 1;
  p.byPgFileMode = pageFileFlag_;
  p.byAnnoMode = 1;
  const int8_t entry = scribeCall<int8_t (*)(ScribeOpenParam*)>(ScribeEntry::ScribeOpenFile)(&p);
  // Nothing was opened here, so there is no entry to close.
  if (entry < 0) return nullptr;
  const auto readFile = scribeCall<uint32_t (*)(int8_t, ScribeAccessParam*)>(ScribeEntry::ScribeReadFile);
  Access a;
  a.param.Anno.dwKind = II_MEMBLK_GLOBAL;  // the library supplies the list
  bool ok = true;
  if (page == 0) {
    a.param.byAcsFlg = FIPA_ANNO;
    ok = readFile(entry, &a.param) != 0;
  } else {
    const uint32_t lines = p.PgImgInfo.dwNumLines;
    // The product is taken in 64 bits because 40000 bytes by 120000 lines is 4.8 billion, which
    // would wrap in 32 bits and allocate too little. A size of zero, or one too large for the
    // 32-bit size fields, leaves `image` null and fails the page.
    const uint64_t bytes = uint64_t(p.PgImgInfo.dwLineBytes) * lines;
    auto* image = bytes > 0 && bytes <= UINT32_MAX - II_PGIMGINFO_SIZE
                      ? static_cast<II_PGIMGINFO*>(iiGlobalAlloc(II_PGIMGINFO_BLOCK(bytes)))
                      : nullptr;
    auto* thumbnail = static_cast<II_TMBINFO*>(iiGlobalAlloc(II_TMBINFO_SIZE));
    // Both blocks go to `a` before the null check, so that if one allocation fails the other is
    // still freed.
    a.param.PgImg = globalBlock(image);
    a.param.PgImg.lpData = image;
    a.param.Tmb = globalBlock(thumbnail);
    a.param.Tmb.lpData = thumbnail;
    ok = image && thumbnail;
    if (ok) {
      std::memcpy(image, &p.PgImgInfo, II_PGIMGINFO_SIZE - 1);
      // The sizes must be set after the copy, which would overwrite them with the values from the
      // open call.
      image->dwSize = uint32_t(II_PGIMGINFO_BLOCK(bytes));
      image->dwImgSize = uint32_t(bytes);
      std::memcpy(thumbnail, &p.TmbInfo, II_TMBINFO_SIZE - 1);
      thumbnail->dwSize = II_TMBINFO_SIZE - 1;
    }
    // After a failed allocation the plan is empty, and control still reaches the close below.
    for (const PageStrip& s : ok ? readingStrips(lines) : std::vector<PageStrip>()) {
      a.param.byAcsFlg = s.flags;
      a.param.dwStartLine = s.first;
      a.param.dwEndLine = s.last;
      if (!readFile(entry, &a.param)) {
        ok = false;
        break;
      }
      // The strip lengths add up to `lines`, so a caller adding up fractions reaches exactly one
      // page's share.
      if (strip) strip(s.last - s.first + 1, lines);
    }
  }
  // The entry is closed even after a failed read, and a failed close rejects the page too.
  const bool closed = scribeCall<uint32_t (*)(int8_t)>(ScribeEntry::ScribeCloseFile)(entry) != 0;
  II_PGINFO* record = ok && closed ? newPageInformation(page) : nullptr;
  if (!record) return nullptr;
  if (fileInfo) *fileInfo = a.param.FileInfo;
  // From here the record owns the blocks, and the caller frees them with it. For page 0 no image
  // or thumbnail was allocated.
  moveMemoryBlock(record->PgImg, a.param.PgImg);
  moveMemoryBlock(record->Tmb, a.param.Tmb);
  if (blockData(a.param.Anno)) moveMemoryBlock(record->Anno, a.param.Anno);
  return record;
}

}  // namespace paperdesk
