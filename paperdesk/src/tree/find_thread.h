#pragma once
// The Find sheet's search: the block the sheet fills before a search and
// reads after it (FindThreadInfo), one question the search thread asks of
// the sheet's window (FindRequest) and one document found (FoundDocument).
// The search thread reaches the folders and documents only through
// requests sent to the sheet's window, answered there on the user-interface
// thread, so the folder tree and the document store are touched by that
// thread alone.  Shared words: the abort request (set by the sheet, polled
// by the thread) and the running word (set by the sheet before the thread
// starts, cleared by the thread before it posts UM_FIND_FINISHED); the
// results belong to the thread while running is 1 and to the sheet after.
#include <paperdesk/pane_operations.h>
#include <paperdesk/types.h>
#include <plat/message.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct II_ANNOINFO;
struct II_MEMBLK;

namespace paperdesk {

// The sheet to its parent when its window goes (wParam and lParam 0).
inline constexpr uint32_t UM_FINDDLG_DESTROYED = plat::message::WM_USER + 309;
// Posted by the thread at its end.
inline constexpr uint32_t UM_FIND_FINISHED = plat::message::WM_USER + 310;
// The requests, sent with the FindRequest's address as wParam.
inline constexpr uint32_t UM_FIND_GET_SUBFOLDER_COUNT = plat::message::WM_USER + 311;
inline constexpr uint32_t UM_FIND_GET_SUBFOLDER = plat::message::WM_USER + 312;
inline constexpr uint32_t UM_FIND_GET_DOCUMENT_COUNT = plat::message::WM_USER + 313;
inline constexpr uint32_t UM_FIND_GET_DOCUMENT = plat::message::WM_USER + 314;
inline constexpr uint32_t UM_FIND_GET_NAME = plat::message::WM_USER + 315;
inline constexpr uint32_t UM_FIND_GET_UPDATE_DATE = plat::message::WM_USER + 316;
inline constexpr uint32_t UM_FIND_GET_PAGE_COUNT = plat::message::WM_USER + 317;
inline constexpr uint32_t UM_FIND_GET_ANNOTATION = plat::message::WM_USER + 318;
inline constexpr uint32_t UM_FIND_FREE_ANNOTATION = plat::message::WM_USER + 319;
inline constexpr uint32_t UM_FIND_GET_BLOCK_POINTER = plat::message::WM_USER + 320;
// Posted: wParam 1 the busy arrow over the sheet, else the arrow.
inline constexpr uint32_t UM_FIND_SET_CURSOR = plat::message::WM_USER + 323;

// The condition kinds, as bits.
inline constexpr uint32_t kFindByName = 1, kFindByDate = 2, kFindByText = 4;

// One document found.  During the search only the position (always the
// record's index), the folder and the document are set; a document of 0
// marks a record dropped by narrowing.  The strings are the sheet's,
// made after the search.
struct FoundDocument {
  uint32_t position;
  FolderNo folder;
  DocumentNo document;
  std::string* folderPath;
  std::string* name;
  DocumentDate updateDate;
};

// One request; `done` is the handler's answer (0: not answered).  It is
// also the request's handshake: the thread clears it (a release) before
// it sends, the handler reads it (an acquire) before the request's inputs
// and sets it after the outputs, and the thread reads it before them, so
// that each side's writes reach the other whatever carries the message.
struct FindRequest {
  std::atomic<int32_t> done{0};
  FolderNo folder = 0;
  uint32_t index = 0;
  FolderNo folderFound = 0;
  DocumentNo document = 0;
  uint32_t page = 0;
  std::string name;
  DocumentDate updateDate{};
  II_ANNOINFO* annotation = nullptr;
  uint32_t numberOfFolders = 0, numberOfDocuments = 0, numberOfPages = 0;
  void* blockData = nullptr;
  II_MEMBLK* block = nullptr;
  // With the block's data, the bytes it holds, against which every count
  // read from it is checked.
  uint64_t blockBytes = 0;
};

struct FindThreadInfo {
  std::atomic<int32_t> running{0};
  plat::message::HWND sheetWindow = 0;
  // UM_FIND_FINISHED to UM_FIND_GET_BLOCK_POINTER, in that order.
  uint32_t messages[11] = {};
  uint32_t cursorMessage = 0;
  FolderNo startFolder = 0;
  int32_t includeSubFolders = 0;
  int32_t severalConditions = 0;
  uint32_t kinds = 0;
  std::string name;
  DocumentDate fromDate{}, toDate{};  // only year, month and day count
  std::string sequence;
  int32_t inTextAnnotations = 0, inTagAnnotations = 0;
  std::atomic<int32_t> abortRequested{0};
  // -2 until the conditions are valid, 0 during the search, -1 after an
  // abort, -2 when the start folder cannot be listed or there was nothing
  // to narrow.
  int32_t resultCode = -2;
  uint32_t numberOfResults = 0;
  FoundDocument* results = nullptr;  // one zero-filled block, or none
  uint32_t capacity = 0;             // the records the block has room for
  // Where the result blocks come from (zero-filled; none when there is no
  // memory) and go back to.
  void* (*allocate)(size_t bytes) = nullptr;
  void (*release)(void* block) = nullptr;

  FindThreadInfo();
  ~FindThreadInfo() { freeResults(); }
  FindThreadInfo(const FindThreadInfo&) = delete;
  FindThreadInfo& operator=(const FindThreadInfo&) = delete;
  // Running 0, no thread's window, no conditions, no results (the
  // records' strings freed), result code -2; the allocator stays.
  void reset();
  void freeResults();
};

// The search thread: walks the start folder (and its whole subtree when
// asked), keeps the documents that pass the first condition and narrows
// them by the others; always ends with the two cursor messages and
// UM_FIND_FINISHED, running cleared before the last.  0.
uint32_t FindThreadProc(FindThreadInfo* info);

// The tests, each on the conditions of the block; 1 match, 0 no match (an
// unanswered request is no match).
int MatchDocumentName(FolderNo folder, DocumentNo document, FindThreadInfo* info);
int MatchDocumentDate(FolderNo folder, DocumentNo document, FindThreadInfo* info);
int MatchDocumentText(FolderNo folder, DocumentNo document, FindThreadInfo* info);

// Appends a record (the array grows by doubling); 0 when there is no
// memory for it (the document is left out).
int AddFoundDocument(FolderNo folder, DocumentNo document, FindThreadInfo* info);
// Drops the records that fail the kinds still set, in the order name,
// date, text, keeping the survivors' order and renumbering their
// positions; an abort leaves the records not yet tested.  0 without an
// array.
int NarrowFoundDocuments(FindThreadInfo* info);

// Whether `sequence` occurs in `text`, bytes compared exactly, never at a
// position inside a UTF-8 character; an empty sequence or text never does.
bool ContainsSequence(std::string_view text, std::string_view sequence);
// Whether the date's day lies from `from`'s day to `to`'s, both included,
// the two swapped when `from` is the later.
bool DateInRange(const DocumentDate& date, const DocumentDate& from, const DocumentDate& to);

}  // namespace paperdesk
