#pragma once
// The records of the dialogs that ask for pages before the frame changes a
// document's pages or moves in it, and of the trash box dialog: the page
// range record (add, insert, replace, delete), the page number records and
// the trash box record, with the entries that run the first two.  The
// fields keep their order; the handles among them are native pointers.
#include <plat/export.h>
#include <plat/message.h>

#include <cstddef>
#include <cstdint>

struct ZelImgHandle;
struct ZelIdxInfo;
// A multi-image handle: an index list of image handles (zelcmn/document.h).
using ZelMultiImgHandle = ZelIdxInfo;

// Modes of the page range dialog.
namespace zelpageedit {
inline constexpr int32_t Add = 0, Insert = 1, Switch = 2, Delete = 3;
}

// In and out: only the four choices and the result change, and only after OK.
struct ZelPageEditInfo {
  plat::message::HWND owner;  // not used by the dialog
  int32_t mode;               // zelpageedit
  ZelMultiImgHandle* source;  // the pages brought in (modes 0 to 2)
  ZelImgHandle* document;     // the open document
  int32_t firstPage;          // insert: before it; switch: the first replaced
  int32_t lastPage;           // insert: after it; switch: the last replaced
  int32_t insertBefore;       // insert: 1 before the first page, 0 after the last
  int32_t allPages;           // 1 all source pages, 0 the range
  int32_t rangeStart;         // source pages (delete: document pages)
  int32_t rangeEnd;
  int32_t result;  // 1 OK, 0 cancelled
};
static_assert(offsetof(ZelPageEditInfo, mode) == 4 && offsetof(ZelPageEditInfo, firstPage) > offsetof(ZelPageEditInfo, document) &&
                  offsetof(ZelPageEditInfo, result) == offsetof(ZelPageEditInfo, firstPage) + 24,
              "ZelPageEditInfo keeps its field order");

struct ZelSelectPageInfo {
  plat::message::HWND owner;  // not used by the dialog
  ZelImgHandle* image;        // null: up to page 999
  int32_t page;
};

struct ZelSelectPageResult {
  int32_t reserved;  // never touched
  int32_t page;
};
static_assert(sizeof(ZelSelectPageResult) == 8, "ZelSelectPageResult layout");

// The trash box dialog's record (zelmain's CZelTrashBoxDlg).
namespace zeltrash {
inline constexpr int32_t Cancelled = 0, Restore = 1, Empty = 2;
}
struct ZelTrashInfo {
  plat::message::HWND owner;  // not used by the dialog
  ZelImgHandle* image;        // whose trash box is shown
  int32_t page;               // in: made current; out: current at the end (from 1, 0 none)
  int32_t thumbSize;          // square thumbnails, pixels
  int32_t result;             // zeltrash
};

// Runs the page range dialog on the record (its result field says whether
// OK was chosen); always 0.
NV_ENTRY int32_t ZelDLOpenPageEdit(ZelPageEditInfo* info);
// The page number dialog: the result's page starts as the input's; OK gives
// the chosen page and 0, Cancel 1.  ZelDLOpenPageSwitch is the same function.
NV_ENTRY int32_t ZelDLOpenPageMove(ZelSelectPageResult* result, const ZelSelectPageInfo* input);
NV_ENTRY int32_t ZelDLOpenPageSwitch(ZelSelectPageResult* result, const ZelSelectPageInfo* input);
