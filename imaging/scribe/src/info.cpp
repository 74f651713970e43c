// File information, formats, page counts and page files; the information
// request and the exports that work on an Original document's records.
#include "dialog_library.h"
#include <scribe/frame.h>
#include "log.h"
#include "store.h"
#include <scribe/paths.h>

#include <plat/file.h>
#include <plat/text.h>
#include <scribe/memblk.h>
#include <scribe/scribe.h>

#include <cstring>

namespace scribe {

// Answers what a file is and where its pages are, and carries the exports on an Original
// document's page files and attachments. An information request settles the format, first from the
// extension and then through the back-ends' check, counts the pages, and goes on to the parts
// asked for by flag bits. The work that depends on a format goes through function pointers of the
// back-end for that format, and an unset pointer counts as "not supported". Requests share the
// frame's entry kOwnEntry, while the document exports borrow a free entry and fill its record
// before they call the Original back-end.
uint8_t fioGetFileFormat(const Frame& f, std::string_view fileName) {
  if (fileName.empty()) return 0;
  size_t dot = fileName.rfind('.');
  std::string_view ext = dot == std::string_view::npos ? fileName.substr(1) : fileName.substr(dot + 1);
  auto is = [&](FormatSection s, bool withSub) {
    const FormatConfig& c = f.config.format(s);
    if (!c.offered()) return false;
    if (plat::text::iequals(ext, c.extension)) return true;
    return withSub && !c.subExtension.empty() && plat::text::iequals(ext, c.subExtension);
  };
  if (is(kSecOriginal, false)) return CFILEFRM_RQTN;
  if (is(kSecBitmap, false)) return CFILEFRM_BMP;
  if (is(kSecTiff, true)) return CFILEFRM_TIFF;
  if (is(kSecTiffFx, true)) return CFILEFRM_FxPages;
  if (is(kSecJpeg, true)) return CFILEFRM_JPEG;
  if (is(kSecPng, false)) return CFILEFRM_PNG;
  if (is(kSecPdf, false)) return CFILEFRM_PDF;
  return 0;
}

// Settles the format by extension first and then lets a back-end look into the file. Format,
// compression and quality are passed to the back-end as they are, so a caller should use them when
// the result is true and not otherwise.
bool fioCheckFileFormat(Frame& f, const std::string& fileName, uint32_t page, uint8_t& format, uint8_t& compression,
                        uint8_t& quality) {
  if (!pdk::opensForReading(nativePath(fileName))) return false;
  uint8_t byName = fioGetFileFormat(f, fileName);
  if (byName < 1 || byName > 8) return false;
  // An Original document is accepted on its extension once the file opens; it has no compression
  // or quality of its own, so both become 0.
  if (byName == CFILEFRM_RQTN) {
    format = CFILEFRM_RQTN;
    compression = quality = 0;
    return true;
  }
  const Backend* kit = f.backendOf(CFILEFRM_BMP);
  // A Tiff back-end that does not recognise the file is no failure yet: the back-end of
  // CFILEFRM_BMP, which also serves the other formats here, gets the last word.
  if (byName == CFILEFRM_TIFF || byName == CFILEFRM_FxPages) {
    const Backend* tiff = f.backendOf(byName);
    if (tiff->checkFormat && tiff->checkFormat(f, fileName, page, format, compression, quality)) return true;
  }
  return kit->checkFormat && kit->checkFormat(f, fileName, page, format, compression, quality);
}

// Tries the sources of a page count from the most specific to the most general and returns the
// first that gives one. A result of 0 stands both for "no such file" and for "cannot be counted".
uint32_t fioGetNumberOfPages(Frame& f, const ScribeOpenParam& rec) {
  std::string name(plat::text::terminatedText(rec.szFileName));
  const Backend* original = f.backendOf(CFILEFRM_RQTN);
  uint32_t pages = 0;
  if (pdk::namesNoFile(nativePath(name))) return 0;
  // The Original back-end is asked before the extension is looked at, so a document it recognises
  // is counted whatever its name. Its answer is final, even when it is 0 pages.
  if (original->documentPages && original->documentPages(f, name, pages)) return pages;
  uint8_t byName = fioGetFileFormat(f, name);
  if (byName == 0 || byName == CFILEFRM_RQTN || byName == CFILEFRM_PDF) return 0;
  // In page-file mode the name stands for a series such as scan.00001.tif, scan.00002.tif. When no
  // such file is found, the count falls through to the named file itself.
  if (rec.byPgFileMode == 1) {
    uint32_t files = fioCountPageFiles(nativePath(name));
    if (files) return files;
  }
  const Backend* kit = f.backendOf(CFILEFRM_BMP);
  // The range test relies on the Tiff and Tiff-fx codes, single and multi-page, lying next to each
  // other. A count of 0 from that back-end hands the file on to the general one below.
  if (rec.byPgFileForm >= CFILEFRM_TIFF && rec.byPgFileForm <= CFILEFRM_FxPagesMLTPG) {
    const Backend* tiff = f.backendOf(rec.byPgFileForm);
    if (tiff->countPages && (pages = tiff->countPages(f, rec)) != 0) return pages;
  }
  return kit->countPages ? kit->countPages(f, rec) : 0;
}

bool fioGetPgImgInfo(Frame& f, ScribeOpenParam& rec) {
  if (rec.dwPgNo == 0) return false;
  // The lookup works on a copy because name, format, page and mode may be redirected to the file
  // that really holds the page. The caller's record gets the image information and keeps its other
  // fields.
  ScribeOpenParam work = rec;
  WorkingValues values;
  const Backend* original = f.backendOf(CFILEFRM_RQTN);
  if (rec.byPgFileForm == CFILEFRM_RQTN) {
    // The Original's record of the page names the file, format and page number to ask instead.
    // Without such a record the copy stays unchanged and the Original back-end itself is asked for
    // the page.
    if (original->pageRecord && original->pageRecord(f, kOwnEntry, rec.dwPgNo, values)) {
      plat::text::putTerminated(work.szFileName, values.name);
      work.byPgFileForm = values.format;
      work.dwPgNo = values.page;
      work.dwNumPgs = values.count;
      work.byPgFileMode = 0;
    }
  } else if (rec.byPgFileMode == 1) {
    std::string pageFile;
    if (!fioMakePageFileName(pageFile, nativePath(plat::text::terminatedText(rec.szFileName)), rec.dwPgNo, false))
      return false;
    plat::text::putTerminated(work.szFileName, pageFile);
    // A page file holds one page, so page 7 of the series scan.tif becomes page 1 of 1 in
    // scan.00007.tif. The mode is cleared because the name is now that of a real file.
    work.dwPgNo = work.dwNumPgs = 1;
    work.byPgFileMode = 0;
  }
  // The back-end is chosen only now, since the redirection above may have changed the format.
  const Backend* backend = f.backendOf(work.byPgFileForm);
  if (!backend || work.byPgFileForm == CFILEFRM_PDF) return false;
  // The TIFF back-end asks the imaging kit itself about pages it leaves.
  if (!backend->pageInfo || !backend->pageInfo(f, work)) return false;
  rec.PgImgInfo = work.PgImgInfo;
  rec.PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
  return true;
}

// File information for a file that carries none: all fields are zero except two taken from the
// name. For /in/scan.00003.tif the title is "scan", cut at the first dot, and the original file
// name is "scan.00003.tif".
void plainFileInfo(const std::string& fileName, II_FILEINFO& info) {
  std::memset(&info, 0, sizeof info);
  std::string native = nativePath(fileName);
  plat::text::putTerminated(info.szTitle, titleOf(native));
  plat::text::putTerminated(info.szOrgFileName, fioGetFileNamePart(native));
}

namespace {

// Gets the thumbnail stored in the document if there is one, and otherwise opens the page in the
// own entry and reads a thumbnail from it. The caller's block begins with a II_TMBINFO header that
// gives the wanted size and receives the resulting one.
bool requestThumbnail(Frame& f, ScribeInfoRequest& r, ScribeOpenParam& rec) {
  auto* header = static_cast<II_TMBINFO*>(fioGetMemBlkData(&r.Tmb));
  bool hasHeader = header && fioMemBlkCapacity(&r.Tmb) >= II_TMBINFO_SIZE;
  // A zero in either direction replaces both by the configured size: a request for 0 by 120
  // becomes a square of thumbnailSize, not a width fitted to 120.
  if (hasHeader && (header->dwNumHPxl == 0 || header->dwNumVPxl == 0))
    header->dwNumHPxl = header->dwNumVPxl = f.config.thumbnailSize;
  Entry& own = f.entries[kOwnEntry];
  const Backend* original = f.backendOf(CFILEFRM_RQTN);
  // The back-end is told the entry number and not the document, so the record has to be in place
  // before the call.
  own.rec = rec;
  if (original->loadThumbnail && original->loadThumbnail(f, kOwnEntry, r.Tmb)) return true;
  // A stored thumbnail can do without the header, but making one needs the size in it.
  if (!hasHeader) return false;
  ScribeOpenParam open = rec;
  open.byAType = FIAT_READ;
  open.TmbInfo = *header;
  // The own entry is shared by requests, so whatever is still open in it is closed before it is
  // opened for this page.
  if (own.state != kFree) closeEntry(f, kOwnEntry);
  if (openEntry(f, kOwnEntry, open) < 0) return false;
  // The header goes back to the caller's block before the read, because the read is handed that
  // same block.
  std::memcpy(header, &open.TmbInfo, II_TMBINFO_SIZE);
  ScribeAccessParam access{};
  access.byAcsFlg = FIPA_TMBIMG;
  access.PgImg.dwSize = access.Anno.dwSize = II_MEMBLK_SIZE;
  access.Tmb = r.Tmb;
  bool ok = readEntry(f, kOwnEntry, access) != 0;
  // The block descriptor is taken back whether or not the read succeeded, so the caller holds it
  // as the read left it. The entry is closed on both outcomes too.
  r.Tmb = access.Tmb;
  closeEntry(f, kOwnEntry);
  return ok;
}

// A page without annotations is a success with an empty annotation. The block is emptied before
// the load, and again after a failed one so that nothing half loaded remains; the request fails
// only when the empty annotation cannot be put.
bool requestAnnotation(Frame& f, ScribeInfoRequest& r) {
  if (!putEmptyAnnotation(r.Anno)) return false;
  const Backend* original = f.backendOf(CFILEFRM_RQTN);
  if (original->loadAnnotation && original->loadAnnotation(f, kOwnEntry, r.Anno)) return true;
  return putEmptyAnnotation(r.Anno);
}

// Fills the request part by part in a fixed order and returns 0 at the first part that fails.
// Parts filled before that keep their values, so on 0 the caller must not take the request as
// untouched.
uint32_t getInformation(Frame& f, ScribeInfoRequest& r) {
  std::string name(plat::text::terminatedText(r.szFileName));
  if (pdk::namesNoFile(nativePath(name))) return 0;
  r.byPgFileForm = fioGetFileFormat(f, name);
  uint8_t format = r.byPgFileForm, compression = 0, quality = 0;
  // The extension gives a first answer and the check replaces it only on success, for instance
  // where a file's contents differ from its name. If the check fails, the format by name stands
  // and the compression is left alone.
  if (fioCheckFileFormat(f, name, r.dwPgNo, format, compression, quality)) {
    r.byPgFileForm = format;
    r.byCmpForm = compression;
  }
  if (r.byPgFileForm == 0) return 0;
  ScribeOpenParam rec{};
  rec.byAType = FIAT_READ;
  plat::text::putTerminated(rec.szFileName, name);
  rec.byPgFileForm = r.byPgFileForm;
  rec.dwPgNo = r.dwPgNo;
  rec.byPgFileMode = r.byPgFileMode;
  r.dwNumPgs = rec.dwNumPgs = fioGetNumberOfPages(f, rec);
  // An Original may have no pages yet and can still be asked for its file information; for the
  // other formats 0 pages ends the request.
  if (r.dwNumPgs == 0 && r.byPgFileForm != CFILEFRM_RQTN) return 0;
  Entry& own = f.entries[kOwnEntry];
  const Backend* original = f.backendOf(CFILEFRM_RQTN);
  if (r.byReq & FIRQ_FILE) {
    bool fromInfoFile = r.byPgFileForm == CFILEFRM_RQTN && original->readDocumentInfo &&
                        original->readDocumentInfo(f, name, own.fileInfo);
    // A document without readable information, or a file of another format, gets the information
    // made from its name.
    if (!fromInfoFile) plainFileInfo(name, own.fileInfo);
    r.FileInfo = own.fileInfo;
  }
  // Checks that the file holding the page can be opened; the path itself is not returned. With
  // page 0 there is no page to look for and the check is skipped.
  if ((r.byReq & FIRQ_PGFILE) && r.dwPgNo != 0) {
    std::string file;
    if (r.byPgFileForm == CFILEFRM_RQTN) {
      // pageFile finds the document and page through the own entry's record, so the record is set
      // first.
      own.rec = rec;
      std::string recorded;
      if (original->pageFile && original->pageFile(f, kOwnEntry, recorded)) {
        // With no recorded page file, the page is taken to be in the document itself, unless the
        // caller asked for page-file mode, where a separate file is required.
        file = recorded;
      } else if (r.byPgFileMode == 1) {
        return 0;
      } else {
        file = nativePath(name);
      }
    } else if (r.byPgFileMode == 1) {
      if (!fioMakePageFileName(file, nativePath(name), r.dwPgNo, false)) return 0;
    } else {
      file = nativePath(name);
    }
    if (!pdk::opensForReading(nativePath(file))) return 0;
  }
  if (r.byReq & FIRQ_PGIMGINFO) {
    // Page 0 is refused inside fioGetPgImgInfo, so only the upper bound is tested here.
    if (r.dwPgNo > r.dwNumPgs || !fioGetPgImgInfo(f, rec)) return 0;
    emptySlotToGlobal(r.PgImg);
    void* block = fioAllocMemBlk(&r.PgImg, II_PGIMGINFO_SIZE);
    if (!block) return 0;
    // The block is allocated only after the lookup succeeded, and it receives a copy, so it does
    // not depend on the local record.
    std::memcpy(block, &rec.PgImgInfo, II_PGIMGINFO_SIZE);
  }
  if (r.byReq & FIRQ_TMBIMG) {
    if (r.dwPgNo == 0 || r.dwPgNo > r.dwNumPgs || !requestThumbnail(f, r, rec)) return 0;
  }
  if (r.byReq & FIRQ_ANNO) {
    own.rec = rec;
    if (r.dwPgNo > r.dwNumPgs || !requestAnnotation(f, r)) return 0;
  }
  return 1;
}

// The prologue of the exports on an Original document's records: the
// document must be an Original, and the first free entry is borrowed for
// the call.  -1 when the call cannot go on.
int borrowEntry(Frame& f, const char* document) {
  // The extension alone decides whether this is an Original; whether the file exists shows in the
  // later calls.
  if (!document || fioGetFileFormat(f, document) != CFILEFRM_RQTN) return -1;
  int i = firstFreeEntry(f);
  if (i < 0) return -1;
  Entry& e = f.entries[i];
  // The entry is filled but not marked as in use, which is why the exports below have nothing to
  // release. Clearing the record first keeps values of an earlier use, such as its page number,
  // out of this call.
  std::memset(&e.rec, 0, sizeof e.rec);
  e.rec.byAType = FIAT_READ;
  plat::text::putTerminated(e.rec.szFileName, document);
  e.rec.byPgFileForm = CFILEFRM_RQTN;
  return i;
}

// The prologue with a page: the page must be within the document.
int borrowEntryForPage(Frame& f, const char* document, uint32_t page) {
  int entry = borrowEntry(f, document);
  if (entry < 0) return -1;
  Entry& e = f.entries[entry];
  e.rec.dwNumPgs = fioGetNumberOfPages(f, e.rec);
  // Only the upper bound is tested: for a document of 3 pages, 0 to 3 pass and 4 is refused. Page
  // 0 therefore reaches the back-end.
  if (page > e.rec.dwNumPgs) return -1;
  e.rec.dwPgNo = page;
  return entry;
}

}  // namespace

}  // namespace scribe

using scribe::Frame;
using scribe::frame;

NV_ENTRY uint32_t ScribeGetInformation(ScribeInfoRequest* request) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    // The request opens each document once (see HoldDocuments).
    scribe::pdk::HoldDocuments held;
    Frame& f = frame();
    if (!request) return 0;
    uint32_t start = scribe::tickCount();
    f.log("ScribeGetInformation()", "byReq = " + scribe::requestNames(request->byReq));
    uint32_t result = scribe::getInformation(f, *request);
    if (f.debug()) {
      f.logTimed("Get information\t: ",
                 std::string(plat::text::terminatedText(request->szFileName)) + "," + std::to_string(request->dwPgNo) +
                     "pg,Request flag = " + scribe::requestNames(request->byReq),
                 start, scribe::tickCount());
    }
    f.log("ScribeGetInformation()", "Exit");
    return result;
  });
}

NV_ENTRY uint32_t ScribeGetFormatVersion(const char* fileName) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    Frame& f = frame();
    // The entry is borrowed for its checks alone; the version is then read by file name. The call
    // thus fails when no entry is free, although it needs none afterwards.
    int entry = scribe::borrowEntry(f, fileName);
    if (entry < 0) return 0;
    const scribe::Backend* original = f.backendOf(CFILEFRM_RQTN);
    return original->formatVersion ? original->formatVersion(f, fileName) : 0;
  });
}

// Returns 1 both when a path was copied and when the page has no recorded file. A caller that
// empties the buffer beforehand can tell the two apart.
NV_ENTRY uint32_t ScribeGetPageFile(const char* document, uint32_t page, char* buffer, uint32_t bufferSize) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    // The request opens each document once (see HoldDocuments).
    scribe::pdk::HoldDocuments held;
    Frame& f = frame();
    int entry = scribe::borrowEntryForPage(f, document, page);
    if (entry < 0 || !buffer) return 0;
    const scribe::Backend* original = f.backendOf(CFILEFRM_RQTN);
    std::string path;
    if (!original->pageFile || !original->pageFile(f, entry, path)) return 1;  // stored inline: buffer untouched
    // The terminator needs a byte as well: a path of 20 bytes takes a buffer of 21. A path that
    // does not fit is refused, not cut.
    if (path.size() >= bufferSize) return 0;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 1;
  });
}

NV_ENTRY uint32_t ScribeSetPageFile(const char* document, uint32_t page, const char* pageFile) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    Frame& f = frame();
    // The path may have at most 299 bytes, which with the terminator makes 300. It is handed on as
    // given, without conversion to a native path.
    if (!pageFile || std::strlen(pageFile) >= 300) return 0;
    int entry = scribe::borrowEntryForPage(f, document, page);
    if (entry < 0) return 0;
    const scribe::Backend* original = f.backendOf(CFILEFRM_RQTN);
    return original->setPageFile && original->setPageFile(f, entry, pageFile) ? 1 : 0;
  });
}

NV_ENTRY uint32_t ScribeFileAttach(const char* document, uint32_t page, const char* name, const char* path) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    Frame& f = frame();
    if (!name || !path) return 0;
    int entry = scribe::borrowEntryForPage(f, document, page);
    if (entry < 0) return 0;
    const scribe::Backend* original = f.backendOf(CFILEFRM_RQTN);
    // The back-end's own result is returned; 0 also covers a bad argument, a refused document or
    // page, and a back-end that cannot attach.
    return original->attachFile ? original->attachFile(f, entry, name, path) : 0;
  });
}

// A result of 0 does not tell a page without attachments from a call that failed.
NV_ENTRY uint32_t ScribeGetNumberOfAttachFiles(const char* document, uint32_t page) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    Frame& f = frame();
    int entry = scribe::borrowEntryForPage(f, document, page);
    if (entry < 0) return 0;
    const scribe::Backend* original = f.backendOf(CFILEFRM_RQTN);
    return original->attachCount ? original->attachCount(f, entry) : 0;
  });
}

NV_ENTRY uint32_t ScribeGetNameOfAttachFile(const char* document, uint32_t page, uint32_t index, char* buffer,
                                            uint32_t* bufferSize) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    Frame& f = frame();
    if (!buffer || !bufferSize) return 0;
    int entry = scribe::borrowEntryForPage(f, document, page);
    if (entry < 0) return 0;
    const scribe::Backend* original = f.backendOf(CFILEFRM_RQTN);
    std::string name;
    if (!original->attachName || !original->attachName(f, entry, index, name)) return 0;
    // A short buffer is answered with the size needed, terminator included: "notes.txt" with room
    // for 8 sets the size to 10 and returns 0. Other failures leave the size alone, so a changed
    // size is the sign to try again.
    if (name.size() + 1 > *bufferSize) {
      *bufferSize = static_cast<uint32_t>(name.size() + 1);
      return 0;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 1;
  });
}

NV_ENTRY uint32_t ScribeGetAttachFile(const char* document, uint32_t page, uint32_t index, const char* destination) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    Frame& f = frame();
    if (!destination) return 0;
    int entry = scribe::borrowEntryForPage(f, document, page);
    if (entry < 0) return 0;
    const scribe::Backend* original = f.backendOf(CFILEFRM_RQTN);
    // The destination may be a Windows path and is converted here, before the back-end sees it.
    return original->attachGet ? original->attachGet(f, entry, index, scribe::nativePath(destination)) : 0;
  });
}

NV_ENTRY uint32_t ScribeDeleteAttachFile(const char* document, uint32_t page, uint32_t index) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    Frame& f = frame();
    int entry = scribe::borrowEntryForPage(f, document, page);
    if (entry < 0) return 0;
    const scribe::Backend* original = f.backendOf(CFILEFRM_RQTN);
    return original->attachDelete ? original->attachDelete(f, entry, index) : 0;
  });
}

NV_ENTRY int8_t ScribeSelectOpenName(ScribeOpenDlgParam* request, ScribeOpenParam* files) {
  return plat::guardedEntry(int8_t{FIER_ERROR}, [&]() -> int8_t {
    Frame& f = frame();
    if (!request) return FIER_ERROR;
    // The count is cleared before the test for initialisation, so a caller that ignores the result
    // still finds no files.
    request->dwNumFiles = 0;
    if (!f.initialised) return FIER_ERROR;
    return scribe::showOpenDialog(f, *request, files);
  });
}

NV_ENTRY int8_t ScribeSelectSaveName(ScribeSaveDlgParam* request, ScribeOpenParam* pages) {
  return plat::guardedEntry(int8_t{FIER_ERROR}, [&]() -> int8_t {
    Frame& f = frame();
    if (!request || !f.initialised) return FIER_ERROR;
    return scribe::showSaveDialog(f, *request, pages);
  });
}
