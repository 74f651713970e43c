// CPaperdeskView: every page of an image file from outside the store (any
// format the image file library reads) as a new ImageInformation in the
// shape of a document's, ready to become a document of a folder.
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <paperdesk/paperdesk_view.h>
#include <scribe/memblk.h>
#include <scribe/records.h>

#include <cstring>
#include <memory>

#include "folder_progress.h"
#include "library_calls.h"
#include "store_app.h"

namespace paperdesk {

namespace {

// Page `page` of the file opened for reading in the format the library
// found (the page-image head and thumbnail asked in a document's shape).
int8_t openOutsidePage(const ScribeInfoRequest& found, uint32_t page, ScribeOpenParam& p) {
  std::memset(&p, 0, sizeof p);
  p.byAType = FIAT_READ;
  std::memcpy(p.szFileName, found.szFileName, II_PATH_SIZE);
  p.byPgFileForm = found.byPgFileForm;
  p.byCmpForm = found.byCmpForm;
  p.dwPgNo = page;
  p.dwNumPgs = found.dwNumPgs;
  p.PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
  p.PgImgInfo.dwChannelOrder = p.PgImgInfo.dwBottomUp = 1;
  // The request is a heap block, copied and freed here. If none can be had, TmbInfo stays zero
  // apart from dwSize, which is set after the copy so that the copy can't overwrite it.
  if (II_TMBINFO* size = newThumbnailRequest()) {
    p.TmbInfo = *size;
    iiGlobalFree(size);
  }
  p.TmbInfo.dwSize = II_TMBINFO_SIZE;
  return scribeCall<int8_t (*)(ScribeOpenParam*)>(ScribeEntry::ScribeOpenFile)(&p);
}

}  // namespace

// Returns 1 with *out still null for a file of no pages, so a caller must test the pointer as well
// as the result. A filled *out belongs to the caller, who releases it with FreeOfImageInformation.
// On failure the result is 0 and pages already read are released.
int CPaperdeskView::GetImageInformationFromSpecificationFile(const std::string& path, uint8_t** out,
                                                            uint32_t fromPercent, uint32_t toPercent) {
  *out = nullptr;
  if (!scribeBound()) return 0;
  auto found = std::make_unique<ScribeInfoRequest>();
  found->byReq = FIRQ_FILE;
  putLibraryPath(found->szFileName, path);
  found->PgImg.dwSize = found->Anno.dwSize = found->Tmb.dwSize = II_MEMBLK_SIZE;
  if (!scribeCall<uint32_t (*)(ScribeInfoRequest*)>(ScribeEntry::ScribeGetInformation)(found.get())) return 0;
  const uint32_t pages = found->dwNumPgs;
  if (pages == 0) return 1;
  auto* info = static_cast<uint8_t*>(iiGlobalAlloc(imageInformationBytes(pages)));
  if (!info) return 0;
  std::memset(info, 0, imageInformationBytes(pages));
  ImageInformationHead* head = imageInformationHead(info);
  head->totalSize = uint32_t(imageInformationBytes(pages));
  // Slot 0 is extra to the numbered pages: a file of 3 pages has slots 0 to 3.
  for (uint32_t i = 0; i <= pages; ++i) setImageInformationPage(info, i, emptyBlock());

  // One step more than the pages, for page 0. A later page's step is split by lines: 100 of 400
  // lines advance it by 0.25.
  FolderProgress progress(fromPercent, toPercent, uint64_t(pages) + 1);
  const auto read = scribeCall<uint32_t (*)(int8_t, ScribeAccessParam*)>(ScribeEntry::ScribeReadFile);
  const auto close = scribeCall<uint32_t (*)(int8_t)>(ScribeEntry::ScribeCloseFile);
  bool ok = true;
  for (uint32_t page = 0; ok && page <= pages; ++page) {
    auto opened = std::make_unique<ScribeOpenParam>();
    const int8_t entry = openOutsidePage(*found, page, *opened);
    if (entry < 0) {
      ok = false;
      break;
    }
    auto access = std::make_unique<ScribeAccessParam>();
    access->PgImg = access->Tmb = access->Anno = emptyBlock();
    if (page == 0) {
      access->byAcsFlg = FIPA_ANNO;
      ok = read(entry, access.get()) != 0;
      progress.advance();
    } else {
      ok = readWholePage(entry, *opened, *access, [&](uint32_t lines, uint32_t first, uint32_t last) {
        progress.advance(float(last - first) / float(lines));
      });
    }
    close(entry);
    II_PGINFO* made = ok ? newPageInformation(page) : nullptr;
    if (made) {
      // The blocks change owner here and those in access become empty, so the releases below find
      // an image or thumbnail only when no page was made.
      moveMemoryBlock(made->PgImg, access->PgImg);
      moveMemoryBlock(made->Tmb, access->Tmb);
      moveMemoryBlock(made->Anno, access->Anno);
      setImageInformationPage(info, page, globalBlock(made));
      // Counted after the slot is filled, because FreeOfImageInformation goes by pageCount: a
      // failure at page 3 finds a count of 2 and releases slots 0 to 2.
      if (page >= 1) ++head->pageCount;
      if (page == 1) head->fileInfo = found->FileInfo;
    }
    // Null after a failed read and after a failed allocation alike; either ends the loop.
    ok = made != nullptr;
    freeMemoryBlock(access->PgImg);
    freeMemoryBlock(access->Tmb);
    freeAnnotation(static_cast<II_ANNOINFO*>(blockData(access->Anno)));
  }
  if (toPercent >= 100) theApp().SetProgressStatus(0, 0, 0);
  if (!ok) {
    FreeOfImageInformation(&info);
    return 0;
  }
  *out = info;
  return 1;
}

}  // namespace paperdesk
