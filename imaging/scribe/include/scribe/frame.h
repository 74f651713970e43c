#pragma once
// The library frame: the process-wide state, the open table and the table
// through which the frame reaches the four format back-ends.
#include <scribe/bindings.h>
#include <scribe/config.h>

#include <scribe/records.h>

#include <array>
#include <cstdint>
#include <string>

namespace scribe {

struct Frame;

inline constexpr int kEntries = 21;  // 0-19 for callers, 20 for the library's own reads
inline constexpr int kCallerEntries = 20;
inline constexpr int kOwnEntry = 20;

enum EntryState : uint8_t { kFree = 0, kOpenRead = 1, kOpenWrite = 2 };

// The back-end families and the format codes they serve.
enum Family : int { kFamilyOriginal = 0, kFamilyTiff, kFamilyKit, kFamilyPdf, kFamilies };

// Working values of a page: the file the back-end opens and how.
struct WorkingValues {
  std::string name;
  uint8_t format = 0;
  uint8_t compression = 0;
  uint8_t quality = 0;
  uint32_t page = 0;
  uint32_t count = 0;
  // A page file of an Original document: a page the store holds, read and
  // written within the stored-page bound rather than an outside file's.
  bool storePage = false;
};

// One format back-end.  Every operation may be null: the frame then
// answers as for a format it cannot handle (FIER_NOTSUPPORT, or 0).
// Opens set the entry's state on success.
struct Backend {
  const char* name = "";
  // Start and end with the library (ScribeInit, ScribeExit).
  bool (*start)(Frame&) = nullptr;
  bool (*stop)(Frame&) = nullptr;
  int8_t (*readOpen)(Frame&, int entry) = nullptr;
  int8_t (*writeOpen)(Frame&, int entry) = nullptr;
  bool (*readBlock)(Frame&, int entry, ScribeAccessParam& param) = nullptr;
  bool (*writeBlock)(Frame&, int entry, ScribeAccessParam& param) = nullptr;
  bool (*makeThumbnail)(Frame&, int entry, ScribeAccessParam& param) = nullptr;
  bool (*close)(Frame&, int entry) = nullptr;
  bool (*deletePage)(Frame&, int entry) = nullptr;
  // Recognises a file by its content, filling format, compression, quality.
  bool (*checkFormat)(Frame&, const std::string& file, uint32_t page, uint8_t& format, uint8_t& compression,
                      uint8_t& quality) = nullptr;
  // Pages of the named file, 0 when unknown.
  uint32_t (*countPages)(Frame&, const ScribeOpenParam& rec) = nullptr;
  // Fills rec.PgImgInfo for the record's page (no image bytes).
  bool (*pageInfo)(Frame&, ScribeOpenParam& rec) = nullptr;
  // Opens a multi-page file for writing and binds it to the entry.
  bool (*prepareMultiPage)(Frame&, int entry) = nullptr;

  // The Original document's image information file (Original back-end only).
  // True with the document's file information when it has such a file.
  bool (*readDocumentInfo)(Frame&, const std::string& document, II_FILEINFO& info) = nullptr;
  // Pages recorded in the document's image information file; false when
  // it has none with pages.
  bool (*documentPages)(Frame&, const std::string& document, uint32_t& pages) = nullptr;
  uint32_t (*formatVersion)(Frame&, const std::string& document) = nullptr;
  // The working values of a page from its record; false without a record.
  bool (*pageRecord)(Frame&, int entry, uint32_t page, WorkingValues& out) = nullptr;
  bool (*storeAnnotation)(Frame&, int entry, II_MEMBLK& anno) = nullptr;
  bool (*storeThumbnail)(Frame&, int entry, II_MEMBLK& tmb) = nullptr;
  // The page's stored annotation or thumbnail into the block; false when none.
  bool (*loadAnnotation)(Frame&, int entry, II_MEMBLK& anno) = nullptr;
  bool (*loadThumbnail)(Frame&, int entry, II_MEMBLK& tmb) = nullptr;
  bool (*enterPageFile)(Frame&, int entry) = nullptr;
  bool (*storeFileInfo)(Frame&, int entry) = nullptr;
  bool (*closeDocument)(Frame&, int entry) = nullptr;
  bool (*removePageRecord)(Frame&, int entry) = nullptr;
  bool (*renumberPages)(Frame&, int entry) = nullptr;
  // The page file named in the page's record; false when the page has none.
  bool (*pageFile)(Frame&, int entry, std::string& path) = nullptr;
  bool (*setPageFile)(Frame&, int entry, const std::string& path) = nullptr;
  uint32_t (*attachFile)(Frame&, int entry, const std::string& name, const std::string& path) = nullptr;
  uint32_t (*attachCount)(Frame&, int entry) = nullptr;
  bool (*attachName)(Frame&, int entry, uint32_t index, std::string& name) = nullptr;
  uint32_t (*attachGet)(Frame&, int entry, uint32_t index, const std::string& destination) = nullptr;
  uint32_t (*attachDelete)(Frame&, int entry, uint32_t index) = nullptr;
};

// One entry of the open table: the caller's open record and the entry's state.
struct Entry {
  ScribeOpenParam rec{};
  uint8_t state = kFree;
  WorkingValues work;
  II_PGIMGINFO pgImgInfo{};
  void* blocks[3] = {};  // back-end buffers in global memory
  uint32_t firstLine = 0;
  uint32_t lastLine = 0;
  II_MEMBLK heldAnno{};  // kind 3; the annotation given with page 0 (byAnnoMode 2)
  std::string heldFor;   // the document it was given for
  uint32_t refResolution = 0;
  II_FILEINFO fileInfo{};
  uint32_t openTick = 0;
  // Documents that outlive the entry's close: a multi-page TIFF being
  // written (its name as the caller gave it) and a PDF being written.
  std::string multiPageName;
  std::string pdfName;
  void* backendData[kFamilies] = {};

  bool boundToDocument() const { return !multiPageName.empty() || !pdfName.empty(); }
  void freeBlocks();
  void releaseHeldAnnotation();
};

struct Frame {
  bool initialised = false;
  std::string configPath;
  void* ownerWindow = nullptr;
  uint32_t openCount = 0;
  uint32_t documentStartTick = 0;
  ScribeConfig config;
  ScribeBindings bind;
  std::array<Entry, kEntries> entries;
  std::array<const Backend*, kFamilies> backends{};

  bool debug() const { return config.debug; }
  void log(std::string_view function, std::string_view message) const;
  void logTimed(std::string_view function, std::string_view message, uint32_t start, uint32_t end) const;
  // The back-end of a format code; null for codes outside 1-8 or 9.
  const Backend* backendOf(uint8_t format) const;
};

// The library's one state, made when first needed and let go when the
// library is unloaded or the process ends.
Frame& frame();

// A back-end with no operations: the format answers failure until its
// back-end is built.
const Backend& absentBackend();

// Opens an entry the frame chose (ScribeOpenFile and the library's own
// entry 20).  Result as ScribeOpenFile's, not counted.
int8_t openEntry(Frame& f, int entry, ScribeOpenParam& param);
uint32_t closeEntry(Frame& f, int entry);
// The first free entry 0-19 that no unfinished document is bound to, -1 when none.
int firstFreeEntry(const Frame& f);
// Ends the library (ScribeExit).
uint32_t exitLibrary(Frame& f);
uint32_t readEntry(Frame& f, int entry, ScribeAccessParam& param);

// Format routines (file information and formats).
uint8_t fioGetFileFormat(const Frame& f, std::string_view fileName);
bool fioCheckFileFormat(Frame& f, const std::string& fileName, uint32_t page, uint8_t& format, uint8_t& compression,
                        uint8_t& quality);
uint32_t fioGetNumberOfPages(Frame& f, const ScribeOpenParam& rec);
bool fioGetPgImgInfo(Frame& f, ScribeOpenParam& rec);
// The file information of a document without an image information file.
void plainFileInfo(const std::string& fileName, II_FILEINFO& info);

// The annotation burn-in: draws the entry's held annotation and the call's
// own into a page before it is coded.  False when the page must not be
// written.
bool fioDrawAnnoToPgImg(Frame& f, int entry, IC_IMAGE& page, const IC_PALETTE& palette, uint32_t xRes, uint32_t yRes,
                        ScribeAccessParam& call);

// The fixed-texts of the log.
std::string acsFlagNames(uint8_t flags);
std::string requestNames(uint8_t flags);
const char* formatCodeName(uint8_t format);
const char* resultText(int8_t code);

// A caller's empty block (kind 0) that the library is to fill becomes a
// fresh block of global memory.
inline void emptySlotToGlobal(II_MEMBLK& b) {
  if (b.dwKind != II_MEMBLK_EMPTY) return;
  b.dwSize = II_MEMBLK_SIZE;
  b.dwKind = II_MEMBLK_GLOBAL;
  b.hFile = b.hMapping = b.hGlobal = b.lpData = nullptr;
}

// Makes `block` the empty annotation (no areas, one empty slot); false
// when it cannot be allocated.
bool putEmptyAnnotation(II_MEMBLK& block);

// True when entry numbers are valid for the page exports (0-20).
inline bool validEntry(int entry) { return entry >= 0 && entry < kEntries; }

}  // namespace scribe
