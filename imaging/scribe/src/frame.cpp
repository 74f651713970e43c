// The library frame: life of the library, the open table and the page
// exports, which check their arguments, keep the entry's state and hand the
// format's work to its back-end.
#include <scribe/frame.h>

#include "backend.h"
#include "kit_backend.h"
#include "pdf_writer.h"
#include "store.h"
#include "tiff_backend.h"

#include "log.h"
#include <scribe/paths.h>

#include <plat/file.h>
#include <scribe/memblk.h>
#include <scribe/scribe.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace scribe {

// --- State ------------------------------------------------------------------

namespace {
// Keeps the one library state and runs the exported calls over it. The exports for open documents
// take the state from frame(), check the request and pass it to openEntry, readEntry, writeEntry,
// deleteEntry or closeEntry, which work on one entry of the open table and reach the format's code
// through backendOf. An open keeps the caller's request in the entry's rec, and in its work the
// file, page and format actually used; later calls rely on both. ScribeInit loads the
// configuration, binds the libraries and starts the back-ends, and exitLibrary ends them again.
Frame* frameState = nullptr;
}  // namespace

Frame& frame() {
  // Built by whichever export comes first, also one called before ScribeInit. After
  // scribeExitAtUnload has cleared the pointer, the next call builds a new state here.
  if (!frameState) {
    frameState = new Frame;
    frameState->backends[kFamilyOriginal] = &originalBackend();
    frameState->backends[kFamilyKit] = &kitBackend();
    frameState->backends[kFamilyPdf] = &pdfWriterBackend();
    // The TIFF back-end hands the imaging kit the pages it leaves.
    frameState->backends[kFamilyTiff] = &tiffBackend();
  }
  return *frameState;
}

// Stands in for a family without a back-end. Its hooks are unset, so code that tests a hook before
// calling it needs no extra test for the back-end itself.
const Backend& absentBackend() {
  static const Backend none{"absent"};
  return none;
}

void Entry::freeBlocks() {
  // Each pointer is nulled as it is freed, so a second call on the same entry, as when exitLibrary
  // follows a close, frees nothing twice.
  for (void*& b : blocks) {
    iiGlobalFree(b);
    b = nullptr;
  }
}

void Entry::releaseHeldAnnotation() {
  if (heldAnno.dwKind == II_MEMBLK_GLOBAL && (heldAnno.hGlobal || heldAnno.lpData)) fioFreeAnnoInfo(&heldAnno, 0);
  // Clears the pointers, so a repeated release finds nothing to free. The size field is put back
  // because the block is reused for the next held annotation.
  std::memset(&heldAnno, 0, sizeof heldAnno);
  heldAnno.dwSize = II_MEMBLK_SIZE;
  heldFor.clear();
}

void Frame::log(std::string_view function, std::string_view message) const {
  // The caller has built its message by now, even with debugging off. Where that takes more work,
  // as in closeEntry, the caller tests debug() first.
  if (debug()) fioWriteLog(configPath, function, message);
}

void Frame::logTimed(std::string_view function, std::string_view message, uint32_t start, uint32_t end) const {
  if (debug()) fioWriteLog(configPath, function, message, start, end, true);
}

// Gives nullptr for an unknown format code and for nothing else. Code in this file that asks with
// a fixed CFILEFRM_ constant therefore uses the result without a null test, while results for an
// entry's own format are tested.
const Backend* Frame::backendOf(uint8_t format) const {
  int family;
  switch (format) {
    case CFILEFRM_RQTN: family = kFamilyOriginal; break;
    case CFILEFRM_BMP:
    case CFILEFRM_JPEG:
    case CFILEFRM_PNG: family = kFamilyKit; break;
    case CFILEFRM_TIFF:
    case CFILEFRM_TIFFMLTPG:
    case CFILEFRM_FxPages:
    case CFILEFRM_FxPagesMLTPG: family = kFamilyTiff; break;
    case CFILEFRM_PDF: family = kFamilyPdf; break;
    default: return nullptr;
  }
  return backends[family] ? backends[family] : &absentBackend();
}

// --- Log texts ----------------------------------------------------------------

namespace {

struct FlagName {
  uint8_t bit;
  const char* name;
};

// The names of the set flags, joined by "|".
template <size_t N>
std::string joinFlagNames(uint8_t flags, const FlagName (&names)[N]) {
  std::string out;
  for (const auto& n : names) {
    // Names come out in the order of the table, and a set bit without a row leaves no trace in the
    // text.
    if (!(flags & n.bit)) continue;
    if (!out.empty()) out += '|';
    out += n.name;
  }
  return out;
}

}  // namespace

// FIPA_ANNO together with FIPA_TMBIMG gives "FIPA_ANNO|FIPA_TMBIMG"; no flags give an empty text.
std::string acsFlagNames(uint8_t flags) {
  static const FlagName names[] = {{FIPA_PGIMGSBLK, "FIPA_PGIMGSBLK"},
                                   {FIPA_PGIMGCBLK, "FIPA_PGIMGCBLK"},
                                   {FIPA_PGIMGEBLK, "FIPA_PGIMGEBLK"},
                                   {FIPA_ANNO, "FIPA_ANNO"},
                                   {FIPA_TMBIMG, "FIPA_TMBIMG"}};
  return joinFlagNames(flags, names);
}

std::string requestNames(uint8_t flags) {
  // FIRQ_PGFILE has no name in the log.
  static const FlagName names[] = {{FIRQ_FILE, "FIRQ_FILE"},
                                   {FIRQ_PGIMGINFO, "FIRQ_PGIMGINFO"},
                                   {FIRQ_ANNO, "FIRQ_ANNO"},
                                   {FIRQ_TMBIMG, "FIRQ_TMBIMG"}};
  return joinFlagNames(flags, names);
}

const char* formatCodeName(uint8_t format) {
  static const char* const names[] = {"CFILEFRM_RQTN",      "CFILEFRM_BMP",     "CFILEFRM_TIFF",
                                      "CFILEFRM_TIFFMLTPG", "CFILEFRM_FxPages", "CFILEFRM_FxPagesMLTPG",
                                      "CFILEFRM_JPEG",      "CFILEFRM_PNG",     "CFILEFRM_PDF"};
  // Codes start at 1, hence the shift by one: code 1 takes the first name and code 9 the last.
  return format >= 1 && format <= 9 ? names[format - 1] : "Unknown";
}

const char* resultText(int8_t code) {
  switch (code) {
    case FIER_NOTFOUND: return "File not found.";
    case FIER_FILE: return "File error.";
    case FIER_FILENAME: return "File name error.";
    case FIER_NOTSUPPORT: return "Not support";
    case FIER_FORMAT: return "Format error.";
    case FIER_PARAMETER: return "Parameter error.";
    case FIER_ENTRYOVER: return "Entry over";
    case FIER_LOWMEMORY: return "Low memory.";
    case FIER_MEMORY: return "Memory error.";
    // Also reached by codes that have no text of their own.
    default: return "Other error.";
  }
}

namespace {

const char* accessName(uint8_t type) {
  return type == FIAT_READ ? "FIAT_READ" : type == FIAT_WRITE ? "FIAT_WRITE" : "Unknown";
}

// For page 3 of scan.tif in entry 2 this reads "scan.tif,3pg (Entry No = 2)".
std::string pageMessage(const ScribeOpenParam& rec, int entry) {
  return std::string(plat::text::terminatedText(rec.szFileName)) + "," + std::to_string(rec.dwPgNo) +
         "pg (Entry No = " + std::to_string(entry) + ")";
}

// The file information of an open: from the document's image information
// file when it has one, else from the file itself.
void openFileInfo(Frame& f, Entry& e, bool withTime) {
  std::string document(plat::text::terminatedText(e.rec.szFileName));
  const Backend* original = f.backendOf(CFILEFRM_RQTN);
  // Three things must hold: the document is an Original, the back-end has the hook, and the hook
  // finds the information. If any fails, the file itself is used.
  bool fromInfoFile = e.rec.byPgFileForm == CFILEFRM_RQTN && original->readDocumentInfo &&
                      original->readDocumentInfo(f, document, e.fileInfo);
  if (!fromInfoFile) {
    plainFileInfo(document, e.fileInfo);
    struct stat st {};
    // The time is that of the working file, which for a page kept in its own file differs from the
    // document's name. The entry's work must therefore be filled before this runs.
    if (withTime && stat(nativePath(e.work.name).c_str(), &st) == 0) {
      std::tm local{};
      time_t t = st.st_mtime;
      localtime_r(&t, &local);
      // struct tm counts years from 1900 and months from 0: a tm_year of 124 and a tm_mon of 0
      // become 2024 and 1.
      e.fileInfo.wYear = static_cast<uint16_t>(local.tm_year + 1900);
      e.fileInfo.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
      e.fileInfo.wDay = static_cast<uint16_t>(local.tm_mday);
      e.fileInfo.wHour = static_cast<uint16_t>(local.tm_hour);
      e.fileInfo.wMinute = static_cast<uint16_t>(local.tm_min);
      e.fileInfo.wSecond = static_cast<uint16_t>(local.tm_sec);
      e.fileInfo.wMilliseconds = 0;
    }
  }
  // Applies to both sources: an information file without a title also gets one made from the
  // document's name.
  if (e.fileInfo.szTitle[0] == '\0') plat::text::putTerminated(e.fileInfo.szTitle, titleOf(nativePath(document)));
}

// Working values for a page of a format other than the Original, or of an
// Original page without a record.
bool plainWorkingValues(Entry& e) {
  const ScribeOpenParam& r = e.rec;
  std::string name(plat::text::terminatedText(r.szFileName));
  e.work = WorkingValues{};
  // In mode 1 each page has a file of its own, so the page number goes into the file name and the
  // working page becomes page 1 of 1. Page 3 of a five-page document is opened as the single page
  // of its third file. In other modes the document itself is the working file, with the caller's
  // page and count.
  if (r.byPgFileMode == 1) {
    if (!fioMakePageFileName(e.work.name, nativePath(name), r.dwPgNo, false)) return false;
    e.work.page = e.work.count = 1;
  } else {
    e.work.name = nativePath(name);
    e.work.page = r.dwPgNo;
    e.work.count = r.dwNumPgs;
  }
  e.work.format = r.byPgFileForm;
  e.work.compression = r.byCmpForm;
  e.work.quality = r.byQuality;
  return true;
}

// The quality factor of a colour page file's JPEG coding (2 is the best, 255
// the worst): JPEG quality 92.
constexpr uint8_t kColourPageFileQuality = 22;
// The longest side JPEG codes.
constexpr uint32_t kJpegSideLimit = 65500;

// The page-file values of an Original page written into a page file.
bool originalPageFileValues(Frame& f, Entry& e) {
  const ScribeOpenParam& r = e.rec;
  std::string name = nativePath(plat::text::terminatedText(r.szFileName));
  // The page file takes the TIFF extension in place of the document's.
  std::string base = name;
  size_t dot = base.rfind('.');
  size_t slash = base.rfind('/');
  // A dot counts as the start of an extension only behind the last slash. "/a.b/doc" keeps its
  // whole name, while "/a.b/doc.x" is cut to "/a.b/doc" before the TIFF extension is added.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
  base += "." + f.config.format(kSecTiff).extension;
  e.work = WorkingValues{};
  if (!fioMakePageFileName(e.work.name, base, r.dwPgNo, false)) return false;
  e.work.page = e.work.count = 1;
  e.work.format = CFILEFRM_TIFF;
  e.work.quality = r.byQuality;
  e.work.storePage = true;
  if (r.PgImgInfo.dwImgType == 0) {
    // The codes are those of the Tiff rows in the configuration loader: 6 is T6M2R for image type
    // 0, 7 is JPEG 4:4:4, 2 is PackBits and 0 is no compression.
    e.work.compression = 6;
  } else if (r.PgImgInfo.dwImgType == 6 && r.PgImgInfo.dwNumHPxl <= kJpegSideLimit &&
             r.PgImgInfo.dwNumVPxl <= kJpegSideLimit) {
    // A colour page is coded as JPEG (4:4:4, so that coloured strokes keep
    // their edges), at a quality that keeps a photograph close to the size
    // of the JPEG file it came from: run-length coding of a photograph's
    // pixels keeps them nearly as large as they are.
    e.work.compression = 7;
    // Replaces the caller's quality, which the other branches keep.
    e.work.quality = kColourPageFileQuality;
  } else if (r.PgImgInfo.dwImgType == 6 && r.PgImgInfo.dwImgSize < 0xF00000u) {
    // Type 6 arrives here only when a side is longer than JPEG can code. Below 0xF00000 bytes,
    // which is 15,728,640, it is run-length coded; from there on it is stored uncoded.
    e.work.compression = 2;
  } else {
    e.work.compression = 0;
  }
  return true;
}

// Used when a document is opened as a whole: the caller gets headers of the right size with no
// pixels. The image types are left as the caller gave them.
void emptyPageHeaders(ScribeOpenParam& r) {
  II_PGIMGINFO& p = r.PgImgInfo;
  p.dwSize = II_PGIMGINFO_SIZE;
  p.dwBpp = p.dwXRes = p.dwYRes = p.dwNumHPxl = p.dwNumVPxl = 0;
  p.wNumColors = 0;
  p.dwLineBytes = p.dwNumLines = 0;
  II_TMBINFO& t = r.TmbInfo;
  t.dwSize = II_TMBINFO_SIZE;
  t.dwBpp = t.dwNumHPxl = t.dwNumVPxl = 0;
  t.wNumColors = 0;
  t.dwLineBytes = t.dwNumLines = 0;
}

uint32_t roundHalfUp(double v) {
  double r = v + 0.5;
  // Written as a negation so that a NaN, for which each comparison is false, also gives 0.
  if (!(r > 0)) return 0;
  if (r >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(r);
}

// Works out the thumbnail of an open page into rec.TmbInfo.
int8_t workOutThumbnail(Frame& f, Entry& e) {
  // Reads the page from pgImgInfo and the wanted box from rec.TmbInfo, then overwrites that same
  // TmbInfo with the real size. The box has to be read before the sizes are stored further down.
  const II_PGIMGINFO& p = e.pgImgInfo;
  II_TMBINFO& t = e.rec.TmbInfo;
  const ScribeBindings& b = f.bind;
  if (!b.icCalculateThumbnailMemorySize || !b.icCalculateBytesOf1Line || !b.icGetColorPalette) return FIER_PARAMETER;
  // Square pixels first.
  double effW = p.dwNumHPxl, effH = p.dwNumVPxl;
  // The side with the lower resolution is stretched. A page of 1728 x 1100 pixels at 200 x 100
  // becomes 1728 x 2200, the shape it has on paper.
  if (p.dwXRes && p.dwYRes) {
    if (p.dwXRes < p.dwYRes) {
      effW = roundHalfUp(static_cast<double>(p.dwNumHPxl) * p.dwYRes / p.dwXRes);
    } else {
      effH = roundHalfUp(static_cast<double>(p.dwNumVPxl) * p.dwXRes / p.dwYRes);
    }
  }
  if (effW <= 0 || effH <= 0) return FIER_PARAMETER;
  uint32_t width, height;
  // The short side of a very thin page rounds to no pixel; it keeps one, so
  // that the page still has a thumbnail.
  if (effH >= effW) {
    height = t.dwNumVPxl;
    width = std::max(roundHalfUp(effW * t.dwNumVPxl / effH), 1u);
  } else {
    width = t.dwNumHPxl;
    height = std::max(roundHalfUp(effH * t.dwNumHPxl / effW), 1u);
  }
  uint16_t pageType = static_cast<uint16_t>(p.dwImgType);
  IC_IMAGE src{};
  src.wImgType = pageType;
  src.wBGROrder = 1;
  src.wBottomUp = 1;
  src.dwWidth = p.dwNumHPxl;
  src.dwHeight = p.dwNumVPxl;
  // Rounds the line up to a multiple of four bytes: 282 becomes 284, and 284 stays.
  src.dwBytesPerLine = (b.icCalculateBytesOf1Line(pageType, p.dwNumHPxl) + 3u) & ~3u;
  src.dwLines = p.dwNumVPxl;
  IC_IMAGE dst{};
  dst.wImgType = static_cast<uint16_t>(t.dwImgType);
  dst.wBGROrder = static_cast<int16_t>(t.dwChannelOrder);
  dst.wBottomUp = static_cast<int16_t>(t.dwBottomUp);
  dst.dwWidth = width;
  dst.dwHeight = height;
  IC_IMAGE work1{}, work2{};
  work1.wImgType = work2.wImgType = src.wImgType;
  work1.wBGROrder = work2.wBGROrder = src.wBGROrder;
  work1.wBottomUp = work2.wBottomUp = src.wBottomUp;
  // Bit 0x80 in the kernel's result marks a failure. The call also fills in the line bytes and the
  // number of lines of dst, which are read below and were zero until now.
  if (b.icCalculateThumbnailMemorySize(&src, &dst, &work1, &work2) & 0x80u) return FIER_PARAMETER;
  t.dwSize = II_TMBINFO_SIZE;
  t.dwImgType = dst.wImgType;
  // Type 0 has 1 bit per pixel, types 2 and 5 have 8, types above 5 have 24 and the remaining ones
  // 4.
  t.dwBpp = dst.wImgType == 0 ? 1 : (dst.wImgType == 2 || dst.wImgType == 5) ? 8 : dst.wImgType > 5 ? 24 : 4;
  t.dwNumHPxl = width;
  t.dwNumVPxl = height;
  // With the same type the thumbnail shares the page's colours; with another type it needs the
  // standard palette of that type.
  if (dst.wImgType == pageType) {
    t.wNumColors = p.wNumColors;
    std::memcpy(t.byPalette, p.byPalette, sizeof t.byPalette);
  } else {
    IC_PALETTE pal{};
    pal.wImgType = dst.wImgType;
    b.icGetColorPalette(&pal);
    std::memset(t.byPalette, 0, sizeof t.byPalette);
    // Limits the copy below to 256 entries of three bytes, 768 bytes, whatever count the kernel
    // reports.
    t.wNumColors = pal.wColors > 256 ? 256 : pal.wColors;
    std::memcpy(t.byPalette, pal.aEntry, 3u * t.wNumColors);
  }
  t.dwLineBytes = (dst.dwBytesPerLine + 3u) & ~3u;
  t.dwNumLines = dst.dwLines;
  // Multiplied in 64 bits, because two 32-bit factors can exceed 32 bits. The limit leaves room
  // for the header, so that header and pixels together still fit a 32-bit size.
  uint64_t bytes = static_cast<uint64_t>(t.dwLineBytes) * t.dwNumLines;
  if (bytes > UINT32_MAX - II_TMBINFO_SIZE) return FIER_PARAMETER;
  t.dwImgSize = static_cast<uint32_t>(bytes);
  return 0;
}

// Works on the entry's copy of the request and writes param back on success alone, so a failed
// open leaves the caller's record as it was. Page 0 opens the document for its information without
// touching a back-end; any other page goes through working values, the file, the back-end and then
// the thumbnail size.
int8_t readOpen(Frame& f, int entry, ScribeOpenParam& param) {
  Entry& e = f.entries[entry];
  e.rec = param;
  if (param.dwPgNo == 0) {
    // The file as a whole: no back-end is asked.
    e.work = WorkingValues{};
    e.work.name = nativePath(plat::text::terminatedText(param.szFileName));
    e.work.format = param.byPgFileForm;
    openFileInfo(f, e, false);
    emptyPageHeaders(e.rec);
    e.rec.dwNumPgs = fioGetNumberOfPages(f, e.rec);
    e.state = kOpenRead;
    param = e.rec;
    return static_cast<int8_t>(entry);
  }
  const Backend* original = f.backendOf(CFILEFRM_RQTN);
  // For an Original the page record says which file and format hold the page, so the values come
  // from there and not from the request.
  bool fromRecord = param.byPgFileForm == CFILEFRM_RQTN && original->pageRecord &&
                    original->pageRecord(f, entry, param.dwPgNo, e.work);
  if (!fromRecord) {
    // An Original page without a record lies in the document file itself. Mode 0 makes
    // plainWorkingValues take the document's own name, and the caller's mode is put back right
    // after.
    if (param.byPgFileForm == CFILEFRM_RQTN) e.rec.byPgFileMode = 0;
    bool named = plainWorkingValues(e);
    e.rec.byPgFileMode = param.byPgFileMode;
    if (!named) return FIER_FILENAME;
  }
  // Checked ahead of the back-end, so that a missing file is reported as not found and not as a
  // format problem.
  if (!pdk::opensForReading(e.work.name)) return FIER_NOTFOUND;
  openFileInfo(f, e, true);
  e.pgImgInfo = param.PgImgInfo;
  const Backend* backend = f.backendOf(e.work.format);
  // PDF pages are written but not read, so such a page is refused here even though its back-end
  // exists.
  if (!backend || e.work.format == CFILEFRM_PDF || !backend->readOpen) return FIER_NOTSUPPORT;
  int8_t result = backend->readOpen(f, entry);
  if (result < 0) return result;
  int8_t thumb = workOutThumbnail(f, e);
  if (thumb < 0) {
    // The back-end already holds the page open at this point. ScribeOpenFile does not count a
    // failed open and the caller gets no handle to close, so everything has to be undone here.
    if (backend->close) backend->close(f, entry);
    e.freeBlocks();
    e.state = kFree;
    return thumb;
  }
  e.rec.PgImgInfo = e.pgImgInfo;
  // Other formats report back what work holds after the back-end's open. An Original keeps its own
  // code, since the caller opened the document and not the page file behind it.
  if (e.rec.byPgFileForm != CFILEFRM_RQTN) {
    e.rec.byPgFileForm = e.work.format;
    e.rec.byCmpForm = e.work.compression;
    e.rec.byQuality = e.work.quality;
  }
  e.rec.dwNumPgs = fioGetNumberOfPages(f, e.rec);
  param = e.rec;
  return static_cast<int8_t>(entry);
}

// Page 0 opens the document as a whole and later pages are opened one by one. For an Original, the
// working values come from the page's record, else from a new page file, else from the document
// itself.
int8_t writeOpen(Frame& f, int entry, ScribeOpenParam& param) {
  Entry& e = f.entries[entry];
  e.rec = param;
  if (param.dwPgNo == 0) {
    e.work = WorkingValues{};
    e.work.name = nativePath(plat::text::terminatedText(param.szFileName));
    e.work.format = param.byPgFileForm;
    bool multiPage = param.byPgFileForm == CFILEFRM_TIFFMLTPG || param.byPgFileForm == CFILEFRM_FxPagesMLTPG;
    // Preparation is for one file that is to hold two or more pages; in mode 1 the pages have
    // files of their own.
    if (multiPage && param.byPgFileMode == 0 && param.dwNumPgs >= 2) {
      const Backend* tiff = f.backendOf(param.byPgFileForm);
      // A failed preparation is not reported: the page opens find no file.
      if (tiff->prepareMultiPage) tiff->prepareMultiPage(f, entry);
    }
    e.state = kOpenWrite;
    return static_cast<int8_t>(entry);
  }
  if (param.byPgFileForm == CFILEFRM_RQTN) {
    const Backend* original = f.backendOf(CFILEFRM_RQTN);
    WorkingValues first;
    bool fromRecord = original->pageRecord && original->pageRecord(f, entry, param.dwPgNo, e.work);
    if (!fromRecord) {
      // The first page decides for the later ones: if page 1 has a record, a new page gets a page
      // file of its own whatever mode the caller asked for.
      if (param.dwPgNo > 1 && original->pageRecord && original->pageRecord(f, entry, 1, first)) e.rec.byPgFileMode = 1;
      if (e.rec.byPgFileMode == 1) {
        if (!originalPageFileValues(f, e)) return FIER_FILENAME;
      } else {
        e.work = WorkingValues{};
        e.work.name = nativePath(plat::text::terminatedText(param.szFileName));
        e.work.page = param.dwPgNo;
        e.work.count = param.dwNumPgs;
        e.work.format = CFILEFRM_RQTN;
        e.work.compression = param.byCmpForm;
        e.work.quality = param.byQuality;
      }
    }
  } else if (!plainWorkingValues(e)) {
    return FIER_FILENAME;
  }
  e.pgImgInfo = param.PgImgInfo;
  // A header size of 0 means that the caller sends no pixels, so no back-end is opened. The entry
  // still accepts the other parts in writeEntry.
  if (param.PgImgInfo.dwSize == 0) {
    // Annotation, thumbnail and file information only.
    e.state = kOpenWrite;
    return static_cast<int8_t>(entry);
  }
  const Backend* backend = f.backendOf(e.work.format);
  if (!backend || !backend->writeOpen) return FIER_NOTSUPPORT;
  return backend->writeOpen(f, entry);
}

// Picks the entry before anything is opened. Pages of a document that is still being written must
// return to the entry bound to its name; any other request takes the first free, unbound entry.
int8_t chooseEntry(const Frame& f, const ScribeOpenParam& param) {
  std::string_view name = plat::text::terminatedText(param.szFileName);
  uint8_t format = param.byPgFileForm;
  if (param.byAType == FIAT_WRITE && param.dwPgNo != 0 &&
      (format == CFILEFRM_TIFFMLTPG || format == CFILEFRM_FxPagesMLTPG)) {
    for (int i = 0; i < kCallerEntries; ++i) {
      if (f.entries[i].multiPageName == name)
        return f.entries[i].state == kFree ? static_cast<int8_t>(i) : FIER_NOTSUPPORT;
    }
  } else if (param.byAType == FIAT_WRITE && format == CFILEFRM_PDF && param.dwPgNo > 1) {
    for (int i = 0; i < kCallerEntries; ++i) {
      if (f.entries[i].pdfName == name) return f.entries[i].state == kFree ? static_cast<int8_t>(i) : FIER_NOTSUPPORT;
    }
    // From page 2 on a PDF must already have been started. Without a bound entry there is nothing
    // to add the page to, whereas page 1 takes a free entry below.
    return FIER_ENTRYOVER;
  }
  int free = firstFreeEntry(f);
  return free < 0 ? FIER_ENTRYOVER : static_cast<int8_t>(free);
}

bool pageBlockFits(const Entry& e, ScribeAccessParam& param) {
  // The block's lines lie inside the page, and the caller's buffer holds its
  // header and every line up to the block's last.
  if (param.dwStartLine > param.dwEndLine) return false;
  // A height of 0 means that it is not known, and the test against it is left out.
  if (e.pgImgInfo.dwNumVPxl && param.dwEndLine >= e.pgImgInfo.dwNumVPxl) return false;
  auto* header = static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&param.PgImg));
  if (!header) return false;
  uint64_t capacity = fioMemBlkCapacity(&param.PgImg);
  if (capacity < II_PGIMGINFO_BITS) return false;
  uint64_t need = II_PGIMGINFO_BITS + (static_cast<uint64_t>(param.dwEndLine) + 1) * header->dwLineBytes;
  return need <= capacity;
}

void takeFileInfo(Entry& e, const II_FILEINFO& given) {
  II_FILEINFO& mine = e.fileInfo;
  // An empty title stays empty; every text is kept within its field.
  std::memcpy(&mine, &given, sizeof mine);
  plat::text::putTerminated(mine.szTitle, plat::text::terminatedText(given.szTitle));
  plat::text::putTerminated(mine.szCreator, plat::text::terminatedText(given.szCreator));
  plat::text::putTerminated(mine.szAuthor, plat::text::terminatedText(given.szAuthor));
  plat::text::putTerminated(mine.szOrgFileName, plat::text::terminatedText(given.szOrgFileName));
  plat::text::putTerminated(mine.szNote, plat::text::terminatedText(given.szNote));
}

// Handles the parts named by the flags in a fixed order: annotation, thumbnail, pixels, then file
// information. The first failure returns 0 and lets go of the held annotation; parts stored before
// it stay stored.
uint32_t writeEntry(Frame& f, int entry, ScribeAccessParam& param) {
  Entry& e = f.entries[entry];
  if (e.state != kOpenWrite) return 0;
  const Backend* original = f.backendOf(CFILEFRM_RQTN);
  uint8_t flags = param.byAcsFlg;
  if (flags & FIPA_ANNO) {
    // In mode 2 the annotation is handed over once, with page 0, and kept in the entry for the
    // burn-in of the pages that follow. A write to page 0 without an annotation clears the one
    // held before.
    if (e.rec.byAnnoMode == 2 && e.rec.dwPgNo == 0) {
      e.refResolution = 0;
      e.releaseHeldAnnotation();
      II_ANNOINFO* given = fioAnnoOfBlock(&param.Anno);
      if (given) {
        // Set ahead of the copy because releaseHeldAnnotation frees blocks of this kind alone; a
        // copy that stops half way can then still be given back.
        e.heldAnno.dwKind = II_MEMBLK_GLOBAL;
        if (fioCopyAnnoInfo(&e.heldAnno, given)) {
          e.heldFor = plat::text::terminatedText(e.rec.szFileName);
        } else {
          e.releaseHeldAnnotation();
        }
      }
    } else if (e.rec.byAnnoMode == 2 && e.rec.dwPgNo == 1 && (flags & FIPA_PGIMG)) {
      auto* page = static_cast<II_PGIMGINFO*>(fioGetMemBlkData(&param.PgImg));
      // The annotation is measured at the larger resolution of page 1. If that is 200 and a later
      // page has 400, the burn-in scales by 400 / 200 = 2. It is set before the pixels are written
      // below, so page 1 already finds it.
      if (page) e.refResolution = page->dwXRes > page->dwYRes ? page->dwXRes : page->dwYRes;
    }
    // In mode 1 the annotation is stored in the Original document. A back-end without the hook
    // counts as a failure, since the annotation would be lost unnoticed.
    if (e.rec.byAnnoMode == 1 && !(original->storeAnnotation && original->storeAnnotation(f, entry, param.Anno))) {
      e.releaseHeldAnnotation();
      return 0;
    }
  }
  if (flags & FIPA_TMBIMG) {
    // Outside mode 1 a thumbnail has no place to be stored; it is accepted and dropped so that the
    // rest of the write goes on. Page 0 has no thumbnail and fails.
    bool stored = e.rec.dwPgNo != 0 && (e.rec.byAnnoMode != 1 ||
                                        (original->storeThumbnail && original->storeThumbnail(f, entry, param.Tmb)));
    if (!stored) {
      e.releaseHeldAnnotation();
      return 0;
    }
  }
  if (flags & FIPA_PGIMG) {
    e.firstLine = param.dwStartLine;
    e.lastLine = param.dwEndLine;
    const Backend* backend = f.backendOf(e.work.format);
    // The tests run from left to right, so the back-end sees the block only after its lines and
    // its buffer have been checked.
    bool written = e.rec.dwPgNo != 0 && pageBlockFits(e, param) && backend && backend->writeBlock &&
                   backend->writeBlock(f, entry, param);
    uint8_t w = e.work.format;
    bool pageFileFormat = w != CFILEFRM_RQTN && w != CFILEFRM_PDF;
    // The page file is entered in the document after its last block, so a record does not point to
    // a page that is still being written. PDF and Original pages have no such page file.
    if (written && (flags & FIPA_PGIMGEBLK) && e.rec.byAnnoMode == 1 && pageFileFormat)
      written = original->enterPageFile && original->enterPageFile(f, entry);
    if (!written) {
      e.releaseHeldAnnotation();
      return 0;
    }
    // The last block of the last page ends the document, and its annotation must not stay for the
    // next one.
    if ((flags & FIPA_PGIMGEBLK) && e.rec.dwPgNo == e.rec.dwNumPgs) e.releaseHeldAnnotation();
  }
  // Reached when all requested parts have succeeded, so a failed write leaves the earlier file
  // information in place.
  takeFileInfo(e, param.FileInfo);
  if (e.rec.byAnnoMode == 1 && original->storeFileInfo) original->storeFileInfo(f, entry);
  return 1;
}

// Removes the page from wherever it is kept, renumbers the rest and then frees the entry through
// closeEntry. An entry for page 0 has no page to remove.
uint32_t deleteEntry(Frame& f, int entry) {
  Entry& e = f.entries[entry];
  if (e.state == kFree) return 0;
  const Backend* original = f.backendOf(CFILEFRM_RQTN);
  if (e.rec.dwPgNo != 0) {
    uint8_t w = e.work.format;
    const Backend* backend = f.backendOf(w);
    if (w == CFILEFRM_RQTN) {
      if (original->removePageRecord) original->removePageRecord(f, entry);
    } else if (w != CFILEFRM_PDF && backend) {
      // The formats outside the kit's own are closed by their back-end first, so that the kit does
      // not delete a file that is still open there. BMP, JPEG and PNG pages are the kit's, and it
      // deals with them in deletePage.
      if (w != CFILEFRM_BMP && w != CFILEFRM_JPEG && w != CFILEFRM_PNG && backend->close) backend->close(f, entry);
      const Backend* kit = f.backendOf(CFILEFRM_BMP);
      if (kit->deletePage) kit->deletePage(f, entry);
      if (e.rec.byAnnoMode == 1 && original->removePageRecord) original->removePageRecord(f, entry);
    }
  }
  // Follows the removal, since the numbers to be closed up depend on which page is gone.
  if (e.rec.byAnnoMode == 1 && original->renumberPages) original->renumberPages(f, entry);
  std::string message = pageMessage(e.rec, entry);
  closeEntry(f, entry);
  f.log("Delete\t\t\t\t: ", message);
  return 1;
}

// Writes one page of an Original in a single call: annotation, thumbnail, a ready page file and
// file information. It borrows a free entry without a handle for the caller, so the count and the
// state that ScribeOpenFile and closeEntry would look after are kept here. `ok` carries the first
// failure past the remaining steps to the common release at the end.
uint32_t exWrite(Frame& f, ScribeExWriteParam& p) {
  std::string document(plat::text::terminatedText(p.szFileName));
  if (fioGetFileFormat(f, document) != CFILEFRM_RQTN) return 0;
  int entry = firstFreeEntry(f);
  if (entry < 0) return 0;
  Entry& e = f.entries[entry];
  e.state = kOpenWrite;
  // Balanced by the decrement at the end; an early return between the two would leave the table
  // fuller than it is.
  ++f.openCount;
  std::memset(&e.rec, 0, sizeof e.rec);
  e.rec.byAType = FIAT_READ;
  plat::text::putTerminated(e.rec.szFileName, document);
  e.rec.byPgFileForm = CFILEFRM_RQTN;
  e.rec.byCmpForm = p.byCmpForm;
  e.rec.dwPgNo = p.dwPgNo;
  e.rec.dwNumPgs = p.dwNumPgs;
  e.rec.byPgFileMode = 1;
  e.rec.byAnnoMode = 0;
  const Backend* original = f.backendOf(CFILEFRM_RQTN);
  bool ok = true;
  WorkingValues record;
  bool hasRecord = original->pageRecord && original->pageRecord(f, entry, p.dwPgNo, record);
  // A new page beyond the first needs page 1 to have a record already; a new page 1 has no such
  // condition.
  if (!hasRecord && p.dwPgNo > 1) ok = original->pageRecord && original->pageRecord(f, entry, 1, record);
  if (ok && fioGetMemBlkData(&p.Anno)) {
    // Raised from 0 when an annotation is given; the later steps for file information and closing
    // the document depend on it.
    e.rec.byAnnoMode = 1;
    ok = original->storeAnnotation && original->storeAnnotation(f, entry, p.Anno);
  }
  if (ok && fioGetMemBlkData(&p.Tmb)) ok = original->storeThumbnail && original->storeThumbnail(f, entry, p.Tmb);
  std::string_view pageFile = plat::text::terminatedText(p.szPgFile);
  if (ok && !pageFile.empty()) {
    std::string source = nativePath(pageFile);
    // In mode 1 the given name is a base name, and the page's number turns it into the name of the
    // actual file.
    if (p.byPgFileMode == 1) ok = fioMakePageFileName(source, nativePath(pageFile), p.dwPgFileNo, false);
    uint8_t fmt = 0, cmp = 0, q = 0;
    ScribeOpenParam probe{};
    probe.byAType = FIAT_READ;
    plat::text::putTerminated(probe.szFileName, source);
    probe.byPgFileForm = CFILEFRM_TIFF;
    // The source must be a TIFF with exactly one page, because it is taken over as a whole file.
    ok = ok && fioCheckFileFormat(f, source, 1, fmt, cmp, q) && fmt == CFILEFRM_TIFF &&
         fioGetNumberOfPages(f, probe) == 1;
    if (ok && !hasRecord) {
      // The zeroed header has image type 0, so originalPageFileValues chooses compression 6 here;
      // what matters from it is mainly the name of the page file.
      std::memset(&e.rec.PgImgInfo, 0, sizeof e.rec.PgImgInfo);
      ok = originalPageFileValues(f, e);
    } else if (ok) {
      e.work = record;
    }
    if (ok) {
      // The source is read whole before the page file is replaced in one
      // step, so a source that is the page file itself stays whole.
      struct stat from {}, to {};
      // Device and inode identify the file itself, so a link or another spelling of the path is
      // recognised as the same file. Nothing is copied then and the file is only entered in the
      // document.
      bool same = stat(source.c_str(), &from) == 0 && stat(e.work.name.c_str(), &to) == 0 &&
                  from.st_dev == to.st_dev && from.st_ino == to.st_ino;
      std::vector<uint8_t> bytes;
      if (!same) {
        ok = plat::file::readWhole(source, bytes) == plat::file::Status::Ok &&
             plat::file::replaceContent(e.work.name, bytes) == plat::file::Status::Ok;
      }
      ok = ok && original->enterPageFile && original->enterPageFile(f, entry);
    }
  }
  if (ok) {
    II_FILEINFO& info = e.fileInfo;
    if (p.szTitle[0]) plat::text::putTerminated(info.szTitle, plat::text::terminatedText(p.szTitle));
    info.wYear = p.wYear;
    info.wMonth = p.wMonth;
    info.wDay = p.wDay;
    info.wHour = p.wHour;
    info.wMinute = p.wMinute;
    info.wSecond = p.wSecond;
    info.wMilliseconds = p.wMilliseconds;
    plat::text::putTerminated(info.szCreator, plat::text::terminatedText(p.szCreator));
    plat::text::putTerminated(info.szAuthor, plat::text::terminatedText(p.szAuthor));
    plat::text::putTerminated(info.szOrgFileName, plat::text::terminatedText(p.szOrgFileName));
    plat::text::putTerminated(info.szNote, plat::text::terminatedText(p.szNote));
    if (e.rec.byAnnoMode == 1) ok = original->storeFileInfo && original->storeFileInfo(f, entry);
  }
  if (e.rec.byAnnoMode == 1 && original->closeDocument) original->closeDocument(f, entry);
  e.freeBlocks();
  e.state = kFree;
  --f.openCount;
  return ok ? 1 : 0;
}

// Runs when the library is unloaded or the process ends, whichever comes
// first: ends the library and lets go of its state and of the libraries it
// still holds.  A later call finds a fresh, uninitialised state.
void scribeExitAtUnload() {
  if (!frameState) return;
  if (frameState->initialised) exitLibrary(*frameState);
  delete frameState;
  frameState = nullptr;
}

}  // namespace

// The first free entry that no unfinished document is bound to: an entry
// whose multi-page TIFF or PDF is still being written keeps its number for
// that document's next page.
int firstFreeEntry(const Frame& f) {
  for (int i = 0; i < kCallerEntries; ++i) {
    const Entry& e = f.entries[i];
    if (e.state == kFree && !e.boundToDocument()) return i;
  }
  return -1;
}

// Makes a valid annotation with no content: all zero except for its own size and the size field of
// its first area's block. False means that the block could not be allocated.
bool putEmptyAnnotation(II_MEMBLK& block) {
  emptySlotToGlobal(block);
  auto* info = static_cast<II_ANNOINFO*>(fioAllocMemBlk(&block, II_ANNOINFO_EMPTY));
  if (!info) return false;
  std::memset(info, 0, II_ANNOINFO_EMPTY);
  info->dwSize = II_ANNOINFO_EMPTY;
  info->Area[0].dwSize = II_MEMBLK_SIZE;
  return true;
}

// Stops the back-ends, empties the table and then releases the bound libraries, in that order, so
// no back-end is still running when function pointers are cleared.
uint32_t exitLibrary(Frame& f) {
  f.log("ScribeExit()", "Start");
  if (!f.initialised) {
    f.log("ScribeExit()", "byInit != 1");
    return 0;
  }
  f.log("ScribeExit()", "byInit == 1");
  const Backend* kit = f.backendOf(CFILEFRM_BMP);
  const Backend* pdf = f.backendOf(CFILEFRM_PDF);
  const Backend* tiff = f.backendOf(CFILEFRM_TIFF);
  // A kit that cannot stop ends the exit here. The library stays initialised, with its entries and
  // bindings untouched, so the call can be repeated.
  if (kit->stop && !kit->stop(f)) {
    f.log("ScribeExit()", "fioCloseLead() error.");
    return 0;
  }
  if (pdf->stop && !pdf->stop(f)) {
    f.log("ScribeExit()", "fioClosePdfLib() error.");
    return 0;
  }
  if (tiff->stop) tiff->stop(f);
  for (auto& e : f.entries) {
    e.releaseHeldAnnotation();
    e.freeBlocks();
    e.state = kFree;
    // Without this the entry would stay bound to an unfinished document, and firstFreeEntry would
    // pass over it after the next start.
    e.multiPageName.clear();
    e.pdfName.clear();
  }
  f.openCount = 0;
  fioFreeLibraries(f.bind);
  f.initialised = false;
  f.log("ScribeExit()", "End");
  return 1;
}

int8_t openEntry(Frame& f, int entry, ScribeOpenParam& param) {
  // Keeps the format within the codes that backendOf knows, so the opens below can use its result
  // for param's own format.
  if (param.byPgFileForm < 1 || param.byPgFileForm > 9) return FIER_NOTSUPPORT;
  // An annotation held for a document that was left unfinished is not drawn
  // into another document's pages.
  Entry& e = f.entries[entry];
  if (!e.heldFor.empty() && e.heldFor != plat::text::terminatedText(param.szFileName)) e.releaseHeldAnnotation();
  if (param.byAType == FIAT_READ) return readOpen(f, entry, param);
  if (param.byAType == FIAT_WRITE) return writeOpen(f, entry, param);
  return FIER_PARAMETER;
}

// Frees the entry even when the back-end reports a failure, which shows in the return value alone.
// The kit's close stands on the left of the && so that it runs although the first close has
// failed. A held annotation is kept, since the document's next page may need it.
uint32_t closeEntry(Frame& f, int entry) {
  Entry& e = f.entries[entry];
  if (e.state == kFree) return 0;
  uint8_t w = e.work.format;
  const Backend* backend = f.backendOf(w);
  const Backend* kit = f.backendOf(CFILEFRM_BMP);
  // A write the back-end could not finish (a full disk met at the file's
  // close) fails the close; the entry is freed all the same.
  bool closed = !backend || !backend->close || backend->close(f, entry);
  // A TIFF entry may have been served by the imaging kit.
  if (w >= CFILEFRM_TIFF && w <= CFILEFRM_FxPagesMLTPG && kit->close) closed = kit->close(f, entry) && closed;
  e.freeBlocks();
  const Backend* original = f.backendOf(CFILEFRM_RQTN);
  if (e.rec.byAnnoMode == 1 && w != CFILEFRM_RQTN && original->close) original->close(f, entry);
  // Taken before the state is cleared, because the log lines below still need to know the
  // direction.
  bool reading = e.state == kOpenRead;
  e.state = kFree;
  // Only entries of the caller's range are counted, and the test for 0 keeps the unsigned count
  // from wrapping.
  if (entry < kCallerEntries && f.openCount > 0) --f.openCount;
  if (f.debug()) {
    uint32_t now = tickCount();
    f.logTimed(reading ? "Read\t\t\t\t: " : "Write\t\t\t\t: ", pageMessage(e.rec, entry), e.openTick, now);
    // Closing the last page ends the document; its total time runs from the open of page 0, which
    // set documentStartTick.
    if (e.rec.dwPgNo == e.rec.dwNumPgs) {
      f.logTimed(
          reading ? "Multi-page read\t: " : "Multi-page write\t: ",
          std::string(plat::text::terminatedText(e.rec.szFileName)) + " (" + std::to_string(e.rec.dwNumPgs) + "pages)",
          f.documentStartTick, now);
    }
  }
  return closed ? 1 : 0;
}

// Delivers the parts named by the flags, pixels first, and stops at the first that fails. The file
// information is handed over after all of them have succeeded.
uint32_t readEntry(Frame& f, int entry, ScribeAccessParam& param) {
  Entry& e = f.entries[entry];
  if (e.state != kOpenRead) return 0;
  uint8_t flags = param.byAcsFlg;
  const Backend* backend = f.backendOf(e.work.format);
  const Backend* original = f.backendOf(CFILEFRM_RQTN);
  if (flags & FIPA_PGIMG) {
    e.firstLine = param.dwStartLine;
    e.lastLine = param.dwEndLine;
    // Page 0 has no pixels, and the block is checked against the caller's buffer before the
    // back-end writes into it.
    if (e.rec.dwPgNo == 0 || !pageBlockFits(e, param) || !backend || !backend->readBlock ||
        e.work.format == CFILEFRM_PDF || !backend->readBlock(f, entry, param))
      return 0;
  }
  if (flags & FIPA_TMBIMG) {
    if (e.rec.dwPgNo == 0) return 0;
    bool stored = original->loadThumbnail && original->loadThumbnail(f, entry, param.Tmb);
    // A thumbnail stored with the document is preferred; the back-end makes one from the page when
    // there is none.
    if (!stored && !(backend && e.work.format != CFILEFRM_PDF && backend->makeThumbnail &&
                     backend->makeThumbnail(f, entry, param)))
      return 0;
  }
  if (flags & FIPA_ANNO) {
    // The block is made empty first so that the loader starts from a valid one. It is emptied
    // again after a failed load, which may have left it half filled; a page without an annotation
    // is therefore no error.
    if (!putEmptyAnnotation(param.Anno)) return 0;
    bool stored = original->loadAnnotation && original->loadAnnotation(f, entry, param.Anno);
    if (!stored && !putEmptyAnnotation(param.Anno)) return 0;
  }
  param.FileInfo = e.fileInfo;
  return 1;
}

}  // namespace scribe

// --- Exports -------------------------------------------------------------------

using scribe::Frame;
using scribe::frame;

// Starts the library once; a second call without ScribeExit returns 0 and changes nothing. A
// failed start takes back what it began, so that the call can be made again.
NV_ENTRY uint32_t ScribeInit(void* ownerWindow, const char* configPath) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    Frame& f = frame();
    if (f.initialised) return 0;
    f.initialised = true;
    f.configPath = configPath ? configPath : "";
    // The libraries' paths come from the configuration, so the binding can't run before it. A
    // failed binding has already unloaded its libraries and there is nothing to release here.
    if (!scribe::fioReadCfgFile(f.configPath, f.config) || !scribe::fioLoadLibraries(f.config, f.bind)) {
      f.initialised = false;
      return 0;
    }
    f.ownerWindow = ownerWindow;
    const scribe::Backend* tiff = f.backendOf(CFILEFRM_TIFF);
    const scribe::Backend* pdf = f.backendOf(CFILEFRM_PDF);
    const scribe::Backend* kit = f.backendOf(CFILEFRM_BMP);
    if (tiff->start) tiff->start(f);
    // Each failure stops the back-ends started before it, the latest first, and then frees the
    // libraries. The TIFF start has no result to test.
    if (pdf->start && !pdf->start(f)) {
      if (tiff->stop) tiff->stop(f);
      scribe::fioFreeLibraries(f.bind);
      f.initialised = false;
      return 0;
    }
    if (kit->start && !kit->start(f)) {
      if (pdf->stop) pdf->stop(f);
      if (tiff->stop) tiff->stop(f);
      scribe::fioFreeLibraries(f.bind);
      f.initialised = false;
      return 0;
    }
    for (auto& e : f.entries) e.state = scribe::kFree;
    // The library ends with the process or with its unload, whichever comes
    // first, while the libraries it bound are still whole.
    static bool exitRegistered = false;
    // atexit returns 0 on success, so a failed registration is tried again at the next start. The
    // static flag keeps repeated starts from registering the handler twice.
    if (!exitRegistered) exitRegistered = std::atexit(scribe::scribeExitAtUnload) == 0;
    return 1;
  });
}

NV_ENTRY uint32_t ScribeExit(void) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t { return scribe::exitLibrary(frame()); });
}

// Returns the entry number, which the other calls take as handle, or a negative FIER_ code.
NV_ENTRY int8_t ScribeOpenFile(ScribeOpenParam* param) {
  return plat::guardedEntry(int8_t{FIER_MEMORY}, [&]() -> int8_t {
    // The request opens each document once (see HoldDocuments).
    scribe::pdk::HoldDocuments held;
    Frame& f = frame();
    if (!param) return FIER_PARAMETER;
    uint32_t start = scribe::tickCount();
    f.log("ScribeOpenFile()", std::string("byAType = ") + scribe::accessName(param->byAType));
    int8_t result;
    // Tested before an entry is chosen, so a full table is reported in the same way for each kind
    // of request.
    if (f.openCount >= static_cast<uint32_t>(scribe::kCallerEntries)) {
      result = FIER_ENTRYOVER;
    } else {
      result = scribe::chooseEntry(f, *param);
      if (result >= 0) result = scribe::openEntry(f, result, *param);
    }
    if (result >= 0) {
      // Counted here and not in openEntry, so an open that fails never needs to be taken off
      // again.
      ++f.openCount;
      f.entries[result].openTick = scribe::tickCount();
      // Page 0 marks the start of a document; closeEntry measures the whole document's time from
      // it.
      if (param->dwPgNo == 0) f.documentStartTick = f.entries[result].openTick;
    } else if (f.debug()) {
      std::string message = std::string(plat::text::terminatedText(param->szFileName)) + "," +
                            std::to_string(param->dwPgNo) + "pg (" + scribe::resultText(result) + ")";
      f.logTimed(param->byAType == FIAT_READ ? "Read open error\t: " : "Write open error\t: ", message, start,
                 scribe::tickCount());
    }
    f.log("ScribeOpenFile()", "Exit");
    return result;
  });
}

namespace {

// The read and write exports and their by-strip forms: the flags line is
// logged under the plain export's name, "Exit" under the export's own.
uint32_t scribeAccessWith(bool write, int8_t entry, ScribeAccessParam* param, const char* function, bool byStrip,
                          uint32_t first, uint32_t last) {
  Frame& f = frame();
  scribe::pdk::HoldDocuments held;  // the request opens each document once
  if (!param) return 0;
  f.log(write ? "ScribeWriteFile()" : "ScribeReadFile()", "byAcsFlg = " + scribe::acsFlagNames(param->byAcsFlg));
  if (byStrip) {
    // Overwrites the lines in the caller's record. The plain exports use the lines that are
    // already there.
    param->dwStartLine = first;
    param->dwEndLine = last;
  }
  uint32_t result = 0;
  // The handle comes from the caller and is used as an index, so it is checked first; a bad one
  // gives 0 and still logs the exit.
  if (scribe::validEntry(entry))
    result = write ? scribe::writeEntry(f, entry, *param) : scribe::readEntry(f, entry, *param);
  f.log(function, "Exit");
  return result;
}

}  // namespace

NV_ENTRY uint32_t ScribeReadFile(int8_t entry, ScribeAccessParam* param) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    return scribeAccessWith(false, entry, param, "ScribeReadFile()", false, 0, 0);
  });
}

NV_ENTRY uint32_t ScribeReadFileByStrip(int8_t entry, ScribeAccessParam* param, uint32_t firstLine, uint32_t lastLine) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    return scribeAccessWith(false, entry, param, "ScribeReadFileByStrip()", true, firstLine, lastLine);
  });
}

NV_ENTRY uint32_t ScribeWriteFile(int8_t entry, ScribeAccessParam* param) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    return scribeAccessWith(true, entry, param, "ScribeWriteFile()", false, 0, 0);
  });
}

NV_ENTRY uint32_t ScribeWriteFileByStrip(int8_t entry, ScribeAccessParam* param, uint32_t firstLine,
                                         uint32_t lastLine) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    return scribeAccessWith(true, entry, param, "ScribeWriteFileByStrip()", true, firstLine, lastLine);
  });
}

// A handle in range whose entry is already free is logged and then gives 0 from closeEntry, so
// closing twice does not disturb the open count.
NV_ENTRY uint32_t ScribeCloseFile(int8_t entry) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    // The request opens each document once (see HoldDocuments).
    scribe::pdk::HoldDocuments held;
    Frame& f = frame();
    if (!scribe::validEntry(entry)) return 0;
    f.log("ScribeCloseFile()",
          std::string("byPgFileForm = ") + scribe::formatCodeName(f.entries[entry].rec.byPgFileForm));
    uint32_t result = scribe::closeEntry(f, entry);
    f.log("ScribeCloseFile()", "Exit");
    return result;
  });
}

// Ends the handle as well: deleteEntry closes the entry, and no ScribeCloseFile is needed
// afterwards.
NV_ENTRY uint32_t ScribeDeleteFile(int8_t entry) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    // The request opens each document once (see HoldDocuments).
    scribe::pdk::HoldDocuments held;
    Frame& f = frame();
    if (!scribe::validEntry(entry)) return 0;
    f.log("ScribeDeleteFile()",
          std::string("byPgFileForm = ") + scribe::formatCodeName(f.entries[entry].rec.byPgFileForm));
    uint32_t result = scribe::deleteEntry(f, entry);
    f.log("ScribeDeleteFile()", "Exit");
    return result;
  });
}

// Needs no handle from ScribeOpenFile, but does need a free entry, which exWrite holds for the
// length of the call.
NV_ENTRY uint32_t ScribeExWriteFile(ScribeExWriteParam* param) {
  return plat::guardedEntry(uint32_t{0}, [&]() -> uint32_t {
    if (!param) return 0;
    return scribe::exWrite(frame(), *param);
  });
}
