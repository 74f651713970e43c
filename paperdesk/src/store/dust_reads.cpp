// CDustDocCtrl: reading a dust copy for its tile and for restoring it (its
// name, original place, pages, thumbnails and annotations through the
// image file library), and its attached files.  Every read takes the
// record and gives it back unchanged.
#include <paperdesk/app.h>
#include <paperdesk/dust_box.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <plat/file.h>
#include <plat/shell.h>
#include <plat/ui/icons.h>
#include <scribe/memblk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "library_calls.h"
#include "store_app.h"
#include "whole_copy.h"

namespace paperdesk {

namespace fs = plat::file;

namespace {

std::string textOf(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// A request about page n of a copy's image file.
std::unique_ptr<ScribeInfoRequest> copyRequest(const std::string& image, uint8_t flags, uint32_t page, uint32_t pages) {
  auto request = std::make_unique<ScribeInfoRequest>();
  request->byReq = flags;
  putLibraryPath(request->szFileName, image);
  request->dwPgNo = page;
  request->dwNumPgs = pages;
  request->byPgFileMode = 1;
  request->byPgFileForm = CFILEFRM_RQTN;
  request->PgImg.dwSize = request->Anno.dwSize = request->Tmb.dwSize = II_MEMBLK_SIZE;
  return request;
}

bool ask(ScribeInfoRequest& request) {
  return scribeBound() &&
         scribeCall<uint32_t (*)(ScribeInfoRequest*)>(ScribeEntry::ScribeGetInformation)(&request) != 0;
}

// The larger resolution of page n (0 unknown).
uint32_t resolutionOfPage(const std::string& image, uint32_t page, uint32_t pages) {
  auto request = copyRequest(image, FIRQ_PGIMGINFO, page, pages);
  request->PgImg.dwKind = II_MEMBLK_GLOBAL;
  const bool ok = ask(*request);
  auto* head = static_cast<II_PGIMGINFO*>(blockData(request->PgImg));
  const uint32_t r = ok && head ? std::max(head->dwXRes, head->dwYRes) : 0;
  iiGlobalFree(head);
  return r;
}

}  // namespace

int CDustDocCtrl::GetOriginalPlace(std::string& out, uint32_t from, uint32_t to) {
  out.clear();
  DustDocumentInformation* r = LockDustDocumentInformation();
  if (!r) return 0;
  std::vector<std::string> parts;
  for (uint32_t i = 0; i <= r->depth; ++i) parts.push_back(textOf(r->component(i), kDustComponentBytes));
  out = joinOriginalPlace(parts, from, to);
  UnlockDustDocumentInformation(r);
  return 1;
}

int CDustDocCtrl::GetDocumentName(std::string& out) {
  DustDocumentInformation* r = LockDustDocumentInformation();
  if (!r) return 0;
  out = textOf(r->name, sizeof r->name);
  UnlockDustDocumentInformation(r);
  return 1;
}

int CDustDocCtrl::GetDocumentInformation(uint8_t* info) {
  DustDocumentInformation* r = LockDustDocumentInformation();
  if (!r) return 0;
  std::memset(info, 0, imageInformationBytes(0));
  ImageInformationHead* h = imageInformationHead(info);
  h->totalSize = uint32_t(imageInformationBytes(0));
  h->pageCount = r->pageCount;
  bool ok = true;
  // A copy without pages has no image file: its texts are empty.
  if (r->pageCount >= 1) {
    auto request = copyRequest(imagePath(), FIRQ_FILE, 0, r->pageCount);
    ok = ask(*request);
    if (ok) h->fileInfo = request->FileInfo;
  }
  if (ok) {
    std::memset(h->fileInfo.szTitle, 0, sizeof h->fileInfo.szTitle);
    std::memcpy(h->fileInfo.szTitle, r->name, std::min(sizeof r->name, sizeof h->fileInfo.szTitle) - 1);
    putDate(h->fileInfo, r->updateDate);
  }
  UnlockDustDocumentInformation(r);
  return ok ? 1 : 0;
}

int CDustDocCtrl::GetPageFileName(std::string& out, uint32_t page) {
  out.clear();
  DustDocumentInformation* r = LockDustDocumentInformation();
  if (!r) return 0;
  const uint32_t pages = r->pageCount;
  UnlockDustDocumentInformation(r);
  if (page < 1 || page > pages || !scribeBound()) return 0;
  char buffer[261] = {};
  const auto get = scribeCall<uint32_t (*)(const char*, uint32_t, char*, uint32_t)>(ScribeEntry::ScribeGetPageFile);
  if (!get(imagePath().c_str(), page, buffer, sizeof buffer)) return 0;
  out = textOf(buffer, sizeof buffer);
  return !out.empty();
}

int CDustDocCtrl::GetPageAnnotation(uint32_t page, II_ANNOINFO** out) {
  *out = nullptr;
  DustDocumentInformation* r = LockDustDocumentInformation();
  if (!r) return 0;
  const uint32_t pages = r->pageCount;
  UnlockDustDocumentInformation(r);
  if (page > pages || pages == 0) return 0;
  auto request = copyRequest(imagePath(), FIRQ_ANNO, page, pages);
  request->Anno.dwKind = II_MEMBLK_GLOBAL;
  const bool ok = ask(*request);
  auto* list = static_cast<II_ANNOINFO*>(blockData(request->Anno));
  if (!ok) {
    freeAnnotation(list);
    return 0;
  }
  *out = list;
  return 1;
}

int CDustDocCtrl::GetPageThumbnail(uint32_t page, II_TMBINFO** out) {
  *out = nullptr;
  DustDocumentInformation* r = LockDustDocumentInformation();
  if (!r) return 0;
  const uint32_t pages = r->pageCount;
  UnlockDustDocumentInformation(r);
  if (page < 1 || page > pages) return 0;
  II_TMBINFO* thumbnail = newThumbnailRequest();
  if (!thumbnail) return 0;
  auto request = copyRequest(imagePath(), FIRQ_TMBIMG, page, pages);
  request->Tmb.dwKind = II_MEMBLK_GLOBAL;
  request->Tmb.hGlobal = request->Tmb.lpData = thumbnail;
  const bool ok = ask(*request);
  auto* given = static_cast<II_TMBINFO*>(blockData(request->Tmb));
  if (!ok || !given) {
    iiGlobalFree(given);
    return 0;
  }
  *out = given;
  if (theApp().settings().majorVer < 2) return 1;
  // From version 2 the document's annotations and the page's are drawn in.
  II_ANNOINFO *document = nullptr, *own = nullptr;
  GetPageAnnotation(0, &document);
  GetPageAnnotation(page, &own);
  if (document || own) {
    auto head = copyRequest(imagePath(), FIRQ_PGIMGINFO, page, pages);
    head->PgImg.dwKind = II_MEMBLK_GLOBAL;
    const bool headOk = ask(*head);
    auto* image = static_cast<II_PGIMGINFO*>(blockData(head->PgImg));
    if (headOk && image) {
      if (document && page != 1) {
        const uint32_t first = resolutionOfPage(imagePath(), 1, pages);
        const uint32_t mine = std::max(image->dwXRes, image->dwYRes);
        if (first && mine && first != mine) ScaleAnnotation(document, float(mine) / float(first));
      }
      if (document) AnnotationDrawToThumbnailImage(out, *image, document, page);
      if (own) AnnotationDrawToThumbnailImage(out, *image, own, page);
    }
    iiGlobalFree(image);
  }
  freeAnnotation(document);
  freeAnnotation(own);
  return *out != nullptr;
}

int CDustDocCtrl::GetPageInformation(II_PGINFO** out, uint32_t page, bool) {
  *out = nullptr;
  II_PGINFO* info = newPageInformation(page);
  if (!info) return 0;
  std::string file;
  if (GetPageFileName(file, page) && !file.empty()) info->PgImg = makePageFileReference({0, 1, file});
  if (page >= 1) {
    II_TMBINFO* thumbnail = nullptr;
    GetPageThumbnail(page, &thumbnail);
    info->Tmb = globalBlock(thumbnail);
    info->Tmb.lpData = thumbnail;
  }
  II_ANNOINFO* list = nullptr;
  const bool ok = GetPageAnnotation(page, &list) != 0;
  info->Anno = globalBlock(list);
  info->Anno.lpData = list;
  if (!ok) {
    FreeOfPageInformation(&info);
    return 0;
  }
  *out = info;
  return 1;
}

// --- attached files --------------------------------------------------------------------

int CDustDocCtrl::GetStoredFileNameOfOriginalData(std::string& out, const OriginalDataEntry& entry, uint32_t k) {
  char digits[16];
  std::snprintf(digits, sizeof digits, ".%05u", k);
  out = theApp().dustboxPath() + "org" + std::to_string(number_) + digits;
  const std::string ext = storedExtension(textOf(entry.name, sizeof entry.name));
  if (!ext.empty()) out += "." + ext;
  return 1;
}

int CDustDocCtrl::ImportOriginalDataFile(const std::string& displayName, const std::string& source, uint32_t page,
                                         OriginalDataInformation* list) {
  // A program is never copied in: it would be another user's to open.
  if (!list || source.empty() || plat::shell::runsAsProgram(source)) return 0;
  const size_t capacity = orgView_.size() >= 8 ? (orgView_.size() - 8) / sizeof(OriginalDataEntry) : 0;
  if (list->count >= capacity) return 0;
  OriginalDataEntry& e = list->entries()[list->count];
  std::memset(&e, 0, sizeof e);
  std::memcpy(e.name, displayName.data(), std::min<size_t>(displayName.size(), 299));
  std::string stored;
  GetStoredFileNameOfOriginalData(stored, e, list->count + 1);
  // The copy keeps the source's times and its read-only attribute, as the
  // folder's own import does.
  if (!copyIntoStore(source, stored, {true, ReadOnlyCopy::AsSource})) {
    std::memset(&e, 0, sizeof e);
    return 0;
  }
  e.page = page;
  ++list->count;
  return 1;
}

int CDustDocCtrl::GetNumberOfOriginalData(uint32_t page, uint32_t* total) {
  DustDocumentInformation* r = LockDustDocumentInformation();
  if (!r) return 0;
  const bool attachments = r->type == 1;
  UnlockDustDocumentInformation(r);
  if (!attachments) return 0;
  OriginalDataInformation* list = LockOriginalDataInformation();
  if (!list) return 0;
  int n = 0;
  for (uint32_t i = 0; i < list->count; ++i)
    if (list->entries()[i].page == page) ++n;
  if (total) *total = list->count;
  UnlockOriginalDataInformation(list);
  return n;
}

int CDustDocCtrl::GetNameOfOriginalData(std::string& out, uint32_t position) {
  OriginalDataInformation* list = LockOriginalDataInformation();
  if (!list) return 0;
  const bool ok = position < list->count;
  if (ok) out = textOf(list->entries()[position].name, sizeof list->entries()[position].name);
  UnlockOriginalDataInformation(list);
  return ok ? 1 : 0;
}

int CDustDocCtrl::GetFileNameOfOriginalData(std::string& out, uint32_t page, uint32_t index) {
  out.clear();
  OriginalDataInformation* list = LockOriginalDataInformation();
  if (!list) return 0;
  uint32_t seen = 0;
  for (uint32_t i = 0; i < list->count; ++i) {
    if (list->entries()[i].page != page) continue;
    if (seen++ == index) {
      GetStoredFileNameOfOriginalData(out, list->entries()[i], i + 1);
      break;
    }
  }
  UnlockOriginalDataInformation(list);
  return !out.empty();
}

uint32_t CDustDocCtrl::GetIconOfOriginalData(uint32_t page, uint32_t index, bool large) {
  std::string path;
  if (!GetFileNameOfOriginalData(path, page, index)) return 0;
  return plat::ui::icons::ofFile(path, large ? 32 : 16);
}

int CDustDocCtrl::DeleteOriginalData(uint32_t page, uint32_t index) {
  OriginalDataInformation* list = LockOriginalDataInformation();
  if (!list) return 0;
  OriginalDataEntry* entries = list->entries();
  long p = -1;
  for (uint32_t i = 0, seen = 0; i < list->count && p < 0; ++i)
    if (entries[i].page == page && seen++ == index) p = long(i);
  if (p < 0) {
    UnlockOriginalDataInformation(list);
    return 0;
  }
  std::string from, to;
  GetStoredFileNameOfOriginalData(from, entries[p], uint32_t(p) + 1);
  fs::remove(from);
  bool moved = true;
  for (uint32_t q = uint32_t(p) + 1; q < list->count && moved; ++q) {
    GetStoredFileNameOfOriginalData(from, entries[q], q + 1);
    GetStoredFileNameOfOriginalData(to, entries[q], q);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(from, ec)) {
      moved = false;
      break;
    }
    fs::remove(to);
    moved = std::rename(from.c_str(), to.c_str()) == 0;
    if (moved) entries[q - 1] = entries[q];
  }
  if (moved) --list->count;
  UnlockOriginalDataInformation(list);
  return 1;
}

}  // namespace paperdesk
