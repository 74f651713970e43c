// CFdrDocCtrl: reading a document's pages through the image file library.
// The image file is always named with its path and the current naming and
// opened as an Original document.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/image_information.h>
#include <scribe/memblk.h>
#include <scribe/records.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "store_app.h"

namespace paperdesk {

uint32_t documentThumbnailSize() {
  std::string value;
  CPaperdeskApp::GetConfigString("Document Information", "DocumentThumbnailSize", "120", value,
                                 theApp().GetConfigFilePath());
  const unsigned long size = std::strtoul(value.c_str(), nullptr, 10);
  return size > 0 && size <= 1024 ? uint32_t(size) : 120;
}

namespace {

constexpr uint32_t kBandLines = 200;

template <class F>
F scribeEntry(ScribeEntry e) {
  return theApp().scribe.entry<F>(e);
}
bool scribeBound() { return bool(theApp().scribe.module); }

void putPath(char* field, const std::string& path) {
  std::memset(field, 0, II_PATH_SIZE);
  std::memcpy(field, path.data(), std::min(path.size(), II_PATH_SIZE - 1));
}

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

bool hasItems(const II_ANNOINFO* list) {
  for (uint32_t i = 0; i < list->dwNumAreas; ++i) {
    II_MEMBLK slot = list->Area[i];
    if (auto* area = static_cast<II_ANNOAREA*>(blockData(slot)); area && area->dwNumItems > 0) return true;
  }
  return false;
}

}  // namespace

std::string CFdrDocCtrl::imageFile() {
  std::string file;
  GetDocumentFileName(file, true, true);
  if (file.size() > II_PATH_SIZE - 1) file.resize(II_PATH_SIZE - 1);
  return file;
}

bool CFdrDocCtrl::readInfo(ScribeInfoRequest& request) {
  if (!scribeBound()) return false;
  putPath(request.szFileName, imageFile());
  request.PgImg.dwSize = request.Anno.dwSize = request.Tmb.dwSize = II_MEMBLK_SIZE;
  return scribeEntry<uint32_t (*)(ScribeInfoRequest*)>(ScribeEntry::ScribeGetInformation)(&request) != 0;
}

int8_t CFdrDocCtrl::openPageForReading(uint32_t page, uint32_t pages, ScribeOpenParam& p) {
  if (!scribeBound()) return -1;
  std::memset(&p, 0, sizeof p);
  p.byAType = FIAT_READ;
  putPath(p.szFileName, imageFile());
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

int CFdrDocCtrl::GetDocumentInformation(uint8_t* info, uint32_t page, II_PGIMGINFO* head) {
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  if (openStatus) {
    UnlockDocumentInformation(r, false);
    return 0;
  }
  std::memset(info, 0, imageInformationBytes(0));
  ImageInformationHead* h = imageInformationHead(info);
  h->totalSize = uint32_t(imageInformationBytes(0));
  h->pageCount = r->pageCount;
  auto request = std::make_unique<ScribeInfoRequest>();
  request->byReq = FIRQ_FILE;
  request->dwPgNo = page;
  request->dwNumPgs = r->pageCount;
  request->byPgFileMode = 1;
  request->byPgFileForm = CFILEFRM_RQTN;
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
    const DocumentDate& d = r->updateDate;
    h->fileInfo.wYear = d.year;
    h->fileInfo.wMonth = d.month;
    h->fileInfo.wDay = d.day;
    h->fileInfo.wHour = d.hour;
    h->fileInfo.wMinute = d.minute;
    h->fileInfo.wSecond = d.second;
    h->fileInfo.wMilliseconds = d.millisecond;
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
  UnlockDocumentInformation(r, false);
  return ok;
}

int CFdrDocCtrl::GetPageImage(II_PGIMGINFO** out, uint32_t page) {
  *out = nullptr;
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  const uint32_t pages = r->pageCount;
  const bool refused = openStatus || page < 1 || page > pages;
  UnlockDocumentInformation(r, false);
  if (refused) return 0;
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

int CFdrDocCtrl::GetPageAnnotation(II_ANNOINFO** out, uint32_t page, bool merge) {
  *out = nullptr;
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  const uint32_t pages = r->pageCount;
  const bool refused = openStatus;
  UnlockDocumentInformation(r, false);
  if (refused) return 0;
  II_ANNOINFO* document = nullptr;
  if (page >= 1 && merge) {
    if (!GetPageAnnotation(&document, 0, false)) return 0;
    if (document && pages > 1 && page != 1 && hasItems(document)) {
      const uint32_t first = resolutionOf(*this, 1), own = resolutionOf(*this, page);
      if (first != 0 && own != 0 && first != own) {
        II_MEMBLK scaled = globalBlock(nullptr);
        scaled.dwKind = II_MEMBLK_GLOBAL;
        const bool ok = fioScaleAnnoInfo(&scaled, document, float(own) / float(first), 0, nullptr) != 0;
        freeAnnotation(document);
        document = ok ? static_cast<II_ANNOINFO*>(blockData(scaled)) : nullptr;
        if (!ok) return 0;
      }
    }
  }
  auto request = std::make_unique<ScribeInfoRequest>();
  request->byReq = FIRQ_ANNO;
  request->dwPgNo = page;
  request->dwNumPgs = pages;
  request->byPgFileMode = 1;
  request->byPgFileForm = CFILEFRM_RQTN;
  request->Anno.dwKind = II_MEMBLK_GLOBAL;
  const bool ok = readInfo(*request);
  auto* own = static_cast<II_ANNOINFO*>(blockData(request->Anno));
  if (!ok) {
    freeAnnotation(own);
    freeAnnotation(document);
    return 0;
  }
  if (own && own->dwNumAreas == 0) {
    freeAnnotation(own);
    own = nullptr;
  }
  if (document && document->dwNumAreas == 0) {
    freeAnnotation(document);
    document = nullptr;
  }
  *out = document && own ? joinAnnotations(document, own) : document ? document : own;
  return 1;
}

int CFdrDocCtrl::GetPageFileName(std::string& out, uint32_t page) {
  out.clear();
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  const uint32_t pages = r->pageCount;
  UnlockDocumentInformation(r, false);
  if (page < 1 || page > pages || !scribeBound()) return 0;
  char buffer[261] = {};
  const auto get = scribeEntry<uint32_t (*)(const char*, uint32_t, char*, uint32_t)>(ScribeEntry::ScribeGetPageFile);
  if (!get(imageFile().c_str(), page, buffer, sizeof buffer)) return 0;
  out.assign(buffer, strnlen(buffer, sizeof buffer));
  return !out.empty();
}

int CFdrDocCtrl::GetThumbnailInformationOfSpecificationPage(uint32_t page, II_TMBINFO** out) {
  const uint32_t start = theApp().TickCount();
  *out = nullptr;
  const auto& scribe = theApp().scribe;
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  const uint32_t pages = r->pageCount;
  UnlockDocumentInformation(r, false);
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
  GetDocumentFileName(file, true, true);
  request->byReq = FIRQ_TMBIMG | FIRQ_PGFILE;
  std::strncpy(request->szFileName, file.c_str(), sizeof request->szFileName - 1);
  request->dwPgNo = page;
  request->byPgFileMode = 1;
  request->byPgFileForm = CFILEFRM_RQTN;
  request->PgImg.dwSize = request->Anno.dwSize = request->Tmb.dwSize = II_MEMBLK_SIZE;
  request->Tmb.dwKind = II_MEMBLK_GLOBAL;
  request->Tmb.hGlobal = request->Tmb.lpData = thumbnail;
  using Fn = uint32_t (*)(ScribeInfoRequest*);
  const bool ok = scribe.entry<Fn>(ScribeEntry::ScribeGetInformation)(request) != 0;
  void* given = request->Tmb.hGlobal ? request->Tmb.hGlobal : request->Tmb.lpData;
  if (ok && given) *out = static_cast<II_TMBINFO*>(given);
  else iiGlobalFree(given);  // the library frees the block it replaces
  iiGlobalFree(request);
  if (theApp().settings().debugMode == 1)
    theApp().WriteLog("CFdrDocCtrl::GetThumbnailInformationOfSpecificationPage : ", "", start, theApp().TickCount(),
                      true);
  return *out != nullptr;
}

}  // namespace paperdesk
