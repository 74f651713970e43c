// A document's page reads through the image file library.
#include <paperdesk/document_page_reads.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <scribe/memblk.h>
#include <scribe/records.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <plat/text.h>

#include <utility>
#include <vector>

#include "library_calls.h"
#include "store_app.h"

namespace paperdesk {

uint32_t documentThumbnailSize() {
  std::string value;
  CPaperdeskApp::GetConfigString("Document Information", "DocumentThumbnailSize", "120", value,
                                 theApp().GetConfigFilePath());
  const unsigned long size = std::strtoul(value.c_str(), nullptr, 10);
  return size > 0 && size <= 1024 ? uint32_t(size) : 120;
}

void putLibraryPath(char* field, const std::string& path) {
  std::memset(field, 0, II_PATH_SIZE);
  std::memcpy(field, path.data(), std::min(path.size(), II_PATH_SIZE - 1));
}

II_TMBINFO* newThumbnailRequest() {
  auto* t = static_cast<II_TMBINFO*>(iiGlobalAlloc(II_TMBINFO_SIZE));
  if (!t) return nullptr;
  t->dwSize = II_TMBINFO_SIZE - 1;
  t->dwNumHPxl = t->dwNumVPxl = documentThumbnailSize();
  t->dwChannelOrder = t->dwBottomUp = 1;
  return t;
}

II_ANNOINFO* newEmptyAnnotation() {
  auto* list = static_cast<II_ANNOINFO*>(iiGlobalAlloc(II_ANNOINFO_EMPTY));
  if (!list) return nullptr;
  list->dwSize = II_ANNOINFO_EMPTY;
  list->Area[0] = emptyBlock();
  return list;
}

namespace {
constexpr uint32_t kBandLines = 200;
}  // namespace

bool readWholePage(int8_t entry, const ScribeOpenParam& opened, ScribeAccessParam& access,
                   const std::function<void(uint32_t lines, uint32_t first, uint32_t last)>& band) {
  const uint32_t lines = opened.PgImgInfo.dwNumLines;
  const uint64_t bytes = uint64_t(opened.PgImgInfo.dwLineBytes) * lines;
  auto* image = bytes > 0 && bytes <= UINT32_MAX ? static_cast<II_PGIMGINFO*>(iiGlobalAlloc(II_PGIMGINFO_BLOCK(bytes)))
                                                 : nullptr;
  II_TMBINFO* thumbnail = newThumbnailRequest();
  bool ok = image && thumbnail;
  if (thumbnail && opened.TmbInfo.dwLineBytes > 0 && opened.TmbInfo.dwNumLines > 0) {
    // The thumbnail as the open worked it out (its type, size and lines):
    // one made from the page is delivered in that shape.
    std::memcpy(thumbnail, &opened.TmbInfo, II_TMBINFO_SIZE - 1);
    thumbnail->dwSize = II_TMBINFO_SIZE - 1;
  }
  if (image) {
    std::memcpy(image, &opened.PgImgInfo, II_PGIMGINFO_SIZE - 1);
    image->dwSize = uint32_t(II_PGIMGINFO_BLOCK(bytes));
    image->dwImgSize = uint32_t(bytes);
    access.PgImg = globalBlock(image);
    access.PgImg.lpData = image;
  }
  access.Tmb = globalBlock(thumbnail);
  access.Tmb.lpData = thumbnail;
  const auto read = scribeCall<uint32_t (*)(int8_t, ScribeAccessParam*)>(ScribeEntry::ScribeReadFile);
  for (uint32_t first = 0; ok && first < lines; first += kBandLines) {
    const uint32_t last = std::min(first + kBandLines - 1, lines - 1);
    access.byAcsFlg = uint8_t((first == 0 ? FIPA_PGIMGSBLK | FIPA_ANNO | FIPA_TMBIMG : FIPA_PGIMGCBLK) |
                              (last == lines - 1 ? FIPA_PGIMGEBLK : 0));
    access.dwStartLine = first;
    access.dwEndLine = last;
    ok = read(entry, &access) != 0;
    if (ok && band) band(lines, first, last);
  }
  return ok;
}

namespace {

template <class F>
F scribeEntry(ScribeEntry e) {
  return scribeCall<F>(e);
}
void putPath(char* field, const std::string& path) { putLibraryPath(field, path); }

void freeBlock(II_MEMBLK& b) {
  if (b.dwKind == II_MEMBLK_GLOBAL) iiGlobalFree(blockData(b));
  b = emptyBlock();
}

// The resolution of page n: the larger of its x and y (0 when unknown).
uint32_t resolutionOf(CFdrDocCtrl& t, uint32_t page) {
  std::vector<uint8_t> info(imageInformationBytes(0));
  II_PGIMGINFO head{};
  if (!t.GetDocumentInformation(info.data(), page, &head)) return 0;
  return std::max(head.dwXRes, head.dwYRes);
}

// One list of a's areas then b's; both given lists are consumed.
II_ANNOINFO* joinAnnotations(II_ANNOINFO* a, II_ANNOINFO* b) {
  const uint32_t areas = a->dwNumAreas + b->dwNumAreas;
  auto* joined = static_cast<II_ANNOINFO*>(iiGlobalAlloc(II_ANNOINFO_SIZE(std::max(areas, 1u))));
  if (!joined) {
    freeAnnotation(a);
    freeAnnotation(b);
    return nullptr;
  }
  joined->dwSize = uint32_t(II_ANNOINFO_SIZE(std::max(areas, 1u)));
  joined->dwNumAreas = areas;
  uint32_t n = 0;
  for (II_ANNOINFO* from : {a, b}) {
    for (uint32_t i = 0; i < from->dwNumAreas; ++i) {
      joined->Area[n++] = from->Area[i];
      from->Area[i] = emptyBlock();  // moved: one owner frees it
    }
    from->dwNumAreas = 0;
    freeAnnotation(from);
  }
  return joined;
}

// A page's annotations: `first`'s areas, then `second`'s (both consumed).
II_ANNOINFO* bothAnnotations(II_ANNOINFO* first, II_ANNOINFO* second) {
  if (first && first->dwNumAreas == 0) {
    freeAnnotation(first);
    first = nullptr;
  }
  if (second && second->dwNumAreas == 0) {
    freeAnnotation(second);
    second = nullptr;
  }
  return first && second ? joinAnnotations(first, second) : first ? first : second;
}

bool hasItems(const II_ANNOINFO* list) {
  for (uint32_t i = 0; i < list->dwNumAreas; ++i) {
    II_MEMBLK slot = list->Area[i];
    if (auto* area = static_cast<II_ANNOAREA*>(blockData(slot)); area && area->dwNumItems > 0) return true;
  }
  return false;
}

}  // namespace

namespace {
// A request about page n of the document's image file (of `pages`).
std::unique_ptr<ScribeInfoRequest> originalRequest(uint8_t flags, uint32_t page, uint32_t pages) {
  auto request = std::make_unique<ScribeInfoRequest>();
  request->byReq = flags;
  request->dwPgNo = page;
  request->dwNumPgs = pages;
  request->byPgFileMode = 1;
  request->byPgFileForm = CFILEFRM_RQTN;
  return request;
}
}  // namespace

bool DocumentPageReads::readablePages(uint32_t& pages) {
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return false;
  pages = r->pageCount;
  tile_.UnlockDocumentInformation(r, false);
  return !tile_.openStatus;
}

bool DocumentPageReads::readInfo(ScribeInfoRequest& request) {
  if (!scribeBound()) return false;
  putPath(request.szFileName, tile_.imageFile());
  request.PgImg.dwSize = request.Anno.dwSize = request.Tmb.dwSize = II_MEMBLK_SIZE;
  return scribeEntry<uint32_t (*)(ScribeInfoRequest*)>(ScribeEntry::ScribeGetInformation)(&request) != 0;
}

int8_t DocumentPageReads::openPageForReading(uint32_t page, uint32_t pages, ScribeOpenParam& p) {
  if (!scribeBound()) return -1;
  std::memset(&p, 0, sizeof p);
  p.byAType = FIAT_READ;
  putPath(p.szFileName, tile_.imageFile());
  p.byPgFileForm = CFILEFRM_RQTN;
  p.byCmpForm = 0;
  p.byQuality = 2;
  p.dwPgNo = page;
  p.dwNumPgs = pages;
  p.PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
  p.TmbInfo.dwSize = II_TMBINFO_SIZE;
  p.TmbInfo.dwNumHPxl = p.TmbInfo.dwNumVPxl = documentThumbnailSize();
  p.PgImgInfo.dwChannelOrder = p.PgImgInfo.dwBottomUp = 1;
  p.TmbInfo.dwChannelOrder = p.TmbInfo.dwBottomUp = 1;
  p.byPgFileMode = p.byAnnoMode = 1;
  return scribeEntry<int8_t (*)(ScribeOpenParam*)>(ScribeEntry::ScribeOpenFile)(&p);
}

int DocumentPageReads::GetDocumentInformation(uint8_t* info, uint32_t page, II_PGIMGINFO* head) {
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  if (tile_.openStatus) {
    tile_.UnlockDocumentInformation(r, false);
    return 0;
  }
  std::memset(info, 0, imageInformationBytes(0));
  ImageInformationHead* h = imageInformationHead(info);
  h->totalSize = uint32_t(imageInformationBytes(0));
  h->pageCount = r->pageCount;
  auto request = originalRequest(FIRQ_FILE, page, r->pageCount);
  const bool withHead = page >= 1 && head;
  if (withHead) {
    // With the page-file check the library first takes the page's own
    // record, which its head answer reads.
    request->byReq |= FIRQ_PGIMGINFO | FIRQ_PGFILE;
    request->PgImg.dwKind = II_MEMBLK_GLOBAL;
  }
  bool ok = readInfo(*request);
  auto* given = static_cast<II_PGIMGINFO*>(blockData(request->PgImg));
  if (ok) {
    h->fileInfo = request->FileInfo;
    std::memset(h->fileInfo.szTitle, 0, sizeof h->fileInfo.szTitle);
    std::memcpy(h->fileInfo.szTitle, r->name, std::min(sizeof r->name, sizeof h->fileInfo.szTitle));
    h->fileInfo.szTitle[sizeof h->fileInfo.szTitle - 1] = 0;
    putDate(h->fileInfo, r->updateDate);
    h->pageCount = r->pageCount = request->dwNumPgs;
    if (withHead) {
      ok = given != nullptr;
      if (given) {
        // The head without pixels: its size, the six fields after it, the
        // palette in use and the last five fields.
        std::memset(head, 0, sizeof *head);
        head->dwSize = II_PGIMGINFO_SIZE;
        head->dwImgType = given->dwImgType;
        head->dwBpp = given->dwBpp;
        head->dwXRes = given->dwXRes;
        head->dwYRes = given->dwYRes;
        head->dwNumHPxl = given->dwNumHPxl;
        head->dwNumVPxl = given->dwNumVPxl;
        head->wNumColors = std::min<uint16_t>(given->wNumColors, 256);
        std::memcpy(head->byPalette, given->byPalette, size_t(head->wNumColors) * 3);
        head->dwChannelOrder = given->dwChannelOrder;
        head->dwBottomUp = given->dwBottomUp;
        head->dwImgSize = given->dwImgSize;
        head->dwLineBytes = given->dwLineBytes;
        head->dwNumLines = given->dwNumLines;
      }
    }
  }
  iiGlobalFree(given);
  // The page count may have changed: a shared folder's copy keeps it.
  tile_.UnlockDocumentInformation(r, false);
  return ok;
}

int DocumentPageReads::GetPageImage(II_PGIMGINFO** out, uint32_t page) {
  *out = nullptr;
  uint32_t pages = 0;
  if (!readablePages(pages) || page < 1 || page > pages) return 0;
  auto p = std::make_unique<ScribeOpenParam>();
  const int8_t entry = openPageForReading(page, pages, *p);
  if (entry < 0) return 0;
  const uint32_t lines = p->PgImgInfo.dwNumLines;
  const uint64_t bytes = uint64_t(p->PgImgInfo.dwLineBytes) * lines;
  II_PGIMGINFO* image = bytes == 0 || bytes > UINT32_MAX
                            ? nullptr
                            : static_cast<II_PGIMGINFO*>(iiGlobalAlloc(II_PGIMGINFO_BLOCK(bytes)));
  bool ok = image != nullptr;
  if (ok) {
    std::memcpy(image, &p->PgImgInfo, II_PGIMGINFO_SIZE - 1);
    image->dwSize = uint32_t(II_PGIMGINFO_BLOCK(bytes));
    image->dwImgSize = uint32_t(bytes);
    auto access = std::make_unique<ScribeAccessParam>();
    access->PgImg = globalBlock(image);
    access->PgImg.lpData = image;
    access->Tmb = access->Anno = emptyBlock();
    const auto read = scribeEntry<uint32_t (*)(int8_t, ScribeAccessParam*)>(ScribeEntry::ScribeReadFile);
    for (uint32_t first = 0; ok && first < lines; first += kBandLines) {
      const uint32_t last = std::min(first + kBandLines - 1, lines - 1);
      access->byAcsFlg = uint8_t((first == 0 ? FIPA_PGIMGSBLK : FIPA_PGIMGCBLK) | (last == lines - 1 ? FIPA_PGIMGEBLK : 0));
      access->dwStartLine = first;
      access->dwEndLine = last;
      ok = read(entry, access.get()) != 0;
    }
    // The library may have moved the image into a block of its own.
    image = static_cast<II_PGIMGINFO*>(blockData(access->PgImg));
    freeBlock(access->Tmb);
    freeAnnotation(static_cast<II_ANNOINFO*>(blockData(access->Anno)));
  }
  scribeEntry<uint32_t (*)(int8_t)>(ScribeEntry::ScribeCloseFile)(entry);
  if (!ok) {
    iiGlobalFree(image);
    return 0;
  }
  *out = image;
  return 1;
}

bool DocumentPageReads::documentAnnotationsOfPage(uint32_t page, uint32_t pages, II_ANNOINFO*& out) {
  out = nullptr;
  II_ANNOINFO* document = nullptr;
  if (!GetPageAnnotation(&document, 0, false)) return false;
  if (document && pages > 1 && page != 1 && hasItems(document)) {
    const uint32_t first = resolutionOf(tile_, 1), own = resolutionOf(tile_, page);
    if (first != 0 && own != 0 && first != own) {
      II_MEMBLK scaled = globalBlock(nullptr);
      scaled.dwKind = II_MEMBLK_GLOBAL;
      const bool ok = fioScaleAnnoInfo(&scaled, document, float(own) / float(first), 0, nullptr) != 0;
      freeAnnotation(document);
      if (!ok) return false;
      document = static_cast<II_ANNOINFO*>(blockData(scaled));
    }
  }
  out = document;
  return true;
}

int DocumentPageReads::GetPageAnnotation(II_ANNOINFO** out, uint32_t page, bool merge) {
  *out = nullptr;
  uint32_t pages = 0;
  if (!readablePages(pages)) return 0;
  II_ANNOINFO* document = nullptr;
  if (page >= 1 && merge && !documentAnnotationsOfPage(page, pages, document)) return 0;
  auto request = originalRequest(FIRQ_ANNO, page, pages);
  request->Anno.dwKind = II_MEMBLK_GLOBAL;
  const bool ok = readInfo(*request);
  auto* own = static_cast<II_ANNOINFO*>(blockData(request->Anno));
  if (!ok) {
    freeAnnotation(own);
    freeAnnotation(document);
    return 0;
  }
  *out = bothAnnotations(document, own);
  return 1;
}

int DocumentPageReads::GetPageFileName(std::string& out, uint32_t page) {
  out.clear();
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  const uint32_t pages = r->pageCount;
  tile_.UnlockDocumentInformation(r, false);
  if (page < 1 || page > pages || !scribeBound()) return 0;
  char buffer[261] = {};
  const auto get = scribeEntry<uint32_t (*)(const char*, uint32_t, char*, uint32_t)>(ScribeEntry::ScribeGetPageFile);
  if (!get(tile_.imageFile().c_str(), page, buffer, sizeof buffer)) return 0;
  out.assign(buffer, strnlen(buffer, sizeof buffer));
  return !out.empty();
}

int DocumentPageReads::GetThumbnailInformationOfSpecificationPage(uint32_t page, II_TMBINFO** out) {
  return readThumbnail(page, out, nullptr);
}

int DocumentPageReads::readThumbnail(uint32_t page, II_TMBINFO** out, II_ANNOINFO** annotations) {
  const uint32_t start = theApp().TickCount();
  *out = nullptr;
  if (annotations) *annotations = nullptr;
  const auto& scribe = theApp().scribe;
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  const uint32_t pages = r->pageCount;
  tile_.UnlockDocumentInformation(r, false);
  if (page < 1 || page > pages || !scribe.module) return 0;

  auto* request = static_cast<ScribeInfoRequest*>(iiGlobalAlloc(sizeof(ScribeInfoRequest)));
  auto* thumbnail = static_cast<II_TMBINFO*>(iiGlobalAlloc(II_TMBINFO_SIZE));
  if (!request || !thumbnail) {
    iiGlobalFree(request);
    iiGlobalFree(thumbnail);
    return 0;
  }
  thumbnail->dwSize = II_TMBINFO_SIZE - 1;
  thumbnail->dwNumHPxl = thumbnail->dwNumVPxl = documentThumbnailSize();
  thumbnail->dwChannelOrder = thumbnail->dwBottomUp = 1;
  std::string file;
  tile_.GetDocumentFileName(file, true, true);
  request->byReq = FIRQ_TMBIMG | FIRQ_PGFILE | (annotations ? FIRQ_ANNO : 0);
  std::strncpy(request->szFileName, file.c_str(), sizeof request->szFileName - 1);
  request->dwPgNo = page;
  request->byPgFileMode = 1;
  request->byPgFileForm = CFILEFRM_RQTN;
  request->PgImg.dwSize = request->Anno.dwSize = request->Tmb.dwSize = II_MEMBLK_SIZE;
  if (annotations) request->Anno.dwKind = II_MEMBLK_GLOBAL;
  request->Tmb.dwKind = II_MEMBLK_GLOBAL;
  request->Tmb.hGlobal = request->Tmb.lpData = thumbnail;
  using Fn = uint32_t (*)(ScribeInfoRequest*);
  const bool ok = scribe.entry<Fn>(ScribeEntry::ScribeGetInformation)(request) != 0;
  void* given = request->Tmb.hGlobal ? request->Tmb.hGlobal : request->Tmb.lpData;
  if (ok && given) *out = static_cast<II_TMBINFO*>(given);
  else iiGlobalFree(given);  // the library frees the block it replaces
  auto* own = static_cast<II_ANNOINFO*>(blockData(request->Anno));
  if (annotations && ok && *out) *annotations = own;
  else freeAnnotation(own);
  iiGlobalFree(request);
  if (theApp().settings().debugMode == 1)
    theApp().WriteLog("CFdrDocCtrl::GetThumbnailInformationOfSpecificationPage : ", "", start, theApp().TickCount(),
                      true);
  return *out != nullptr;
}

// --- whole documents and pages -------------------------------------------------------

namespace {

// The attached-file list of every page from 0 to `pages`, in page order
// and within a page in list order; false when a name or path is missing.
bool attachedFileList(CFdrDocCtrl& t, uint32_t pages, void*& out) {
  out = nullptr;
  std::vector<std::pair<uint32_t, uint32_t>> items;  // page, index
  for (uint32_t page = 0; page <= pages; ++page) {
    const int n = t.GetNumberOfOriginalData(page);
    for (int i = 0; i < n; ++i) items.emplace_back(page, uint32_t(i));
  }
  if (items.empty()) return true;
  auto* list = static_cast<uint8_t*>(iiGlobalAlloc(attachedFileListBytes(uint32_t(items.size()))));
  if (!list) return false;
  const uint32_t size = uint32_t(attachedFileListBytes(uint32_t(items.size()))), count = uint32_t(items.size());
  std::memcpy(list, &size, 4);
  std::memcpy(list + 4, &count, 4);
  out = list;
  for (uint32_t k = 0; k < count; ++k) {
    std::string name, path;
    if (!t.GetNameOfOriginalData(name, items[k].first, items[k].second) ||
        !t.GetFileNameOfOriginalData(path, items[k].first, items[k].second) || name.empty() || path.empty())
      return false;
    auto* item = static_cast<AttachedFileListItem*>(iiGlobalAlloc(sizeof(AttachedFileListItem)));
    if (!item) return false;
    item->size = sizeof *item;
    item->page = items[k].first;
    item->one = 1;
    plat::text::putTerminated(item->name, name);
    plat::text::putTerminated(item->path, path);
    const II_MEMBLK b = globalBlock(item);
    std::memcpy(list + 8 + size_t(k) * II_MEMBLK_SIZE, &b, sizeof b);
  }
  return true;
}


}  // namespace

int DocumentPageReads::GetImageInformation(uint8_t** out, bool allPages, bool informationOnly, bool withAttachments) {
  tile_.trace("GetImageInformation");
  *out = nullptr;
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  std::vector<uint8_t> plain(imageInformationBytes(0));
  if (tile_.openStatus || !GetDocumentInformation(plain.data(), 0, nullptr)) {
    tile_.UnlockDocumentInformation(r, false);
    return 0;
  }
  const ImageInformationHead& document = *imageInformationHead(plain.data());
  const uint32_t pages = document.pageCount;
  auto* info = static_cast<uint8_t*>(iiGlobalAlloc(imageInformationBytes(pages)));
  if (!info) {
    tile_.UnlockDocumentInformation(r, false);
    return 0;
  }
  ImageInformationHead* h = imageInformationHead(info);
  h->totalSize = uint32_t(imageInformationBytes(pages));
  for (uint32_t i = 0; i <= pages; ++i) setImageInformationPage(info, i, emptyBlock());
  bool ok = true, stored = false;
  // The first page block stored brings the file information and the count.
  const auto store = [&](uint32_t i, II_PGINFO* page, uint32_t count) {
    if (!stored) {
      h->fileInfo = document.fileInfo;
      h->pageCount = count;
      stored = true;
    }
    setImageInformationPage(info, i, globalBlock(page));
  };
  const auto read = scribeEntry<uint32_t (*)(int8_t, ScribeAccessParam*)>(ScribeEntry::ScribeReadFile);
  const auto close = scribeEntry<uint32_t (*)(int8_t)>(ScribeEntry::ScribeCloseFile);
  for (uint32_t i = 0; i <= pages; ++i) {
    if (informationOnly) {
      auto request = originalRequest(uint8_t(FIRQ_FILE | (i >= 1 ? FIRQ_PGIMGINFO | FIRQ_PGFILE : 0)), i, pages);
      request->PgImg.dwKind = II_MEMBLK_GLOBAL;
      const bool answered = readInfo(*request);
      auto* head = static_cast<II_PGIMGINFO*>(blockData(request->PgImg));
      II_PGINFO* page = answered ? newPageInformation(i) : nullptr;
      if (page) {
        page->PgImg = globalBlock(head);
        store(i, page, pages);
      } else {
        iiGlobalFree(head);
        if (allPages) ok = false;
      }
      continue;
    }
    auto p = std::make_unique<ScribeOpenParam>();
    const int8_t entry = openPageForReading(i, pages, *p);
    if (entry < 0) {
      if (allPages) {
        ok = false;
        break;
      }
      continue;
    }
    auto access = std::make_unique<ScribeAccessParam>();
    access->PgImg = access->Tmb = access->Anno = emptyBlock();
    void* attached = nullptr;
    bool read_ok = true;
    if (i >= 1) {
      read_ok = readWholePage(entry, *p, *access);
    } else {
      if (withAttachments) read_ok = attachedFileList(tile_, pages, attached);
      access->byAcsFlg = FIPA_ANNO;
      if (read_ok) read_ok = read(entry, access.get()) != 0;
    }
    close(entry);
    II_PGINFO* page = read_ok ? newPageInformation(i) : nullptr;
    if (page) {
      if (i >= 1) {
        moveMemoryBlock(page->PgImg, access->PgImg);
        moveMemoryBlock(page->Tmb, access->Tmb);
      } else if (attached) {
        page->Tmb = globalBlock(attached);
        attached = nullptr;
      }
      moveMemoryBlock(page->Anno, access->Anno);
      store(i, page, p->dwNumPgs ? p->dwNumPgs : pages);
    }
    freeMemoryBlock(access->PgImg);
    freeMemoryBlock(access->Tmb);
    freeAnnotation(static_cast<II_ANNOINFO*>(blockData(access->Anno)));
    FreeOfBufferList(&attached);
    if (!page) {
      ok = false;
      break;
    }
  }
  if (allPages && h->pageCount < r->pageCount) ok = false;
  tile_.UnlockDocumentInformation(r, false);
  *out = info;
  return ok;
}

int DocumentPageReads::GetPageInformation(II_PGINFO** out, uint32_t page, bool withDocumentAnnotations, bool readImage) {
  *out = nullptr;
  uint32_t pages = 0;
  if (!readablePages(pages)) return 0;
  II_ANNOINFO* document = nullptr;
  if (withDocumentAnnotations) {
    if (!GetPageAnnotation(&document, 0, false)) return 0;
    if (document && pages > 1 && page != 1) {
      const uint32_t first = resolutionOf(tile_, 1), own = resolutionOf(tile_, page);
      if (first != 0 && own != 0 && first != own && !ScaleAnnotation(document, float(own) / float(first))) {
        freeAnnotation(document);
        return 0;
      }
    }
  }
  II_PGINFO* info = newPageInformation(page);
  if (!info) {
    freeAnnotation(document);
    return 0;
  }
  bool ok = true;
  II_ANNOINFO* own = nullptr;
  const auto read = scribeEntry<uint32_t (*)(int8_t, ScribeAccessParam*)>(ScribeEntry::ScribeReadFile);
  if (readImage) {
    auto p = std::make_unique<ScribeOpenParam>();
    const int8_t entry = openPageForReading(page, pages, *p);
    ok = entry >= 0;
    if (ok) {
      auto access = std::make_unique<ScribeAccessParam>();
      access->PgImg = access->Tmb = access->Anno = emptyBlock();
      const uint32_t lines = p->PgImgInfo.dwNumLines;
      const uint64_t bytes = uint64_t(p->PgImgInfo.dwLineBytes) * lines;
      if (bytes > 0 && bytes <= UINT32_MAX) {
        if (auto* image = static_cast<II_PGIMGINFO*>(iiGlobalAlloc(II_PGIMGINFO_BLOCK(bytes)))) {
          std::memcpy(image, &p->PgImgInfo, II_PGIMGINFO_SIZE - 1);
          image->dwSize = uint32_t(II_PGIMGINFO_BLOCK(bytes));
          image->dwImgSize = uint32_t(bytes);
          access->PgImg = globalBlock(image);
          access->PgImg.lpData = image;
        }
      }
      if (uint64_t(p->TmbInfo.dwLineBytes) * p->TmbInfo.dwNumLines > 0) {
        II_TMBINFO* thumbnail = newThumbnailRequest();
        access->Tmb = globalBlock(thumbnail);
        access->Tmb.lpData = thumbnail;
      }
      if (lines > 0) {
        access->byAcsFlg = FIPA_PGIMGSBLK | FIPA_PGIMGEBLK | FIPA_ANNO | FIPA_TMBIMG;
        access->dwEndLine = lines - 1;
        ok = GetMemoryBlockPointer(&access->PgImg) && read(entry, access.get()) != 0;
      } else {
        access->byAcsFlg = uint8_t(FIPA_ANNO | (GetMemoryBlockPointer(&access->Tmb) ? FIPA_TMBIMG : 0));
        read(entry, access.get());  // its result does not count
      }
      scribeEntry<uint32_t (*)(int8_t)>(ScribeEntry::ScribeCloseFile)(entry);
      moveMemoryBlock(info->PgImg, access->PgImg);
      moveMemoryBlock(info->Tmb, access->Tmb);
      own = static_cast<II_ANNOINFO*>(blockData(access->Anno));
    }
  } else {
    std::string file;
    if (GetPageFileName(file, page) && !file.empty()) info->PgImg = makePageFileReference({0, 1, file});
    if (page >= 1) {
      II_TMBINFO* thumbnail = nullptr;
      GetPageThumbnail(&thumbnail, page, false);
      info->Tmb = globalBlock(thumbnail);
    }
    ok = GetPageAnnotation(&own, page, false) != 0;
  }
  if (II_ANNOINFO* list = bothAnnotations(document, own)) {
    info->Anno = globalBlock(list);
    info->Anno.lpData = list;
  }
  if (!ok) {
    FreeOfPageInformation(&info);
    return 0;
  }
  *out = info;
  return 1;
}

int DocumentPageReads::GetPageThumbnail(II_TMBINFO** out, uint32_t page, bool draw) {
  *out = nullptr;
  uint32_t pages = 0;
  if (!draw || !readablePages(pages)) {
    GetThumbnailInformationOfSpecificationPage(page, out);
    return 0;
  }
  // The thumbnail and the page's own annotations in one request; the
  // document's annotations (page 0) in front of them.
  II_ANNOINFO* document = nullptr;
  const bool documentRead = documentAnnotationsOfPage(page, pages, document);
  II_ANNOINFO* own = nullptr;
  readThumbnail(page, out, documentRead ? &own : nullptr);
  if (!*out || !documentRead) {
    // Annotations that cannot be read leave the thumbnail undrawn.
    if (!*out && documentRead) GetThumbnailInformationOfSpecificationPage(page, out);
    freeAnnotation(document);
    return 0;
  }
  II_ANNOINFO* list = bothAnnotations(document, own);
  if (!list) return 1;
  std::vector<uint8_t> info(imageInformationBytes(0));
  II_PGIMGINFO head{};
  const bool ok = GetDocumentInformation(info.data(), page, &head) && AnnotationDrawToThumbnailImage(out, head, list, page);
  freeAnnotation(list);
  return ok && *out;
}

void DocumentPageReads::writeAnnotationsAndThumbnail(uint32_t page, uint32_t pages, const II_FILEINFO& info,
                                               II_ANNOINFO* list, II_TMBINFO* thumbnail) {
  const int8_t entry = tile_.pageWrites_.openPageForWriting(page, pages, nullptr, thumbnail);
  if (entry < 0) return;
  auto access = std::make_unique<ScribeAccessParam>();
  access->byAcsFlg = uint8_t((list ? FIPA_ANNO : 0) | (thumbnail ? FIPA_TMBIMG : 0));
  access->FileInfo = info;
  access->PgImg = access->Tmb = access->Anno = emptyBlock();
  if (list) {
    access->Anno = globalBlock(list);
    access->Anno.lpData = list;
  }
  if (thumbnail) {
    access->Tmb = globalBlock(thumbnail);
    access->Tmb.lpData = thumbnail;
  }
  // Failures are not reported: the document stays as it was.
  scribeEntry<uint32_t (*)(int8_t, ScribeAccessParam*)>(ScribeEntry::ScribeWriteFile)(entry, access.get());
  scribeEntry<uint32_t (*)(int8_t)>(ScribeEntry::ScribeCloseFile)(entry);
}

int DocumentPageReads::VersionUpDocument() {
  const uint32_t start = theApp().TickCount();
  if (theApp().settings().majorVer < 2) return 1;
  std::vector<uint8_t> info(imageInformationBytes(0));
  if (!GetDocumentInformation(info.data(), 0, nullptr)) return 1;
  const ImageInformationHead* h = imageInformationHead(info.data());
  const uint32_t pages = h->pageCount;
  if (pages == 0) return 0;
  II_ANNOINFO* document = nullptr;
  if (GetPageAnnotation(&document, 0, false) && document) {
    writeAnnotationsAndThumbnail(0, pages, h->fileInfo, document, nullptr);
    freeAnnotation(document);
  }
  for (uint32_t page = 1; page <= pages; ++page) {
    std::vector<uint8_t> pageInfo(imageInformationBytes(0));
    II_PGIMGINFO head{};
    II_ANNOINFO* merged = nullptr;
    II_TMBINFO* thumbnail = nullptr;
    if (GetDocumentInformation(pageInfo.data(), page, &head) && GetPageAnnotation(&merged, page, true) && merged &&
        GetThumbnailInformationOfSpecificationPage(page, &thumbnail) && thumbnail &&
        AnnotationDrawToThumbnailImage(&thumbnail, head, merged, page)) {
      II_ANNOINFO* own = nullptr;
      GetPageAnnotation(&own, page, false);
      writeAnnotationsAndThumbnail(page, pages, h->fileInfo, own, thumbnail);
      freeAnnotation(own);
    }
    freeAnnotation(merged);
    iiGlobalFree(thumbnail);
  }
  if (theApp().settings().debugMode == 1)
    theApp().WriteLog("CFdrDocCtrl::VersionUpDocument : ", "", start, theApp().TickCount(), true);
  return 1;
}

}  // namespace paperdesk
