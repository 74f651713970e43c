#pragma once
// The records of the page dialogs the frame's page commands run: the page
// range dialog (ZelDLOpenPageEdit), the page number dialog
// (ZelDLOpenPageMove) and the trash box dialog.  The dialog entries are
// weak references: a viewer library without them leaves them null, and
// the frame's hooks (CMainFrame::SetPageDialogs) then answer Cancel.
#include <plat/export.h>
#include <zelcmn/win32.h>

#include <cstddef>
#include <cstdint>

// The page range dialog's record: eleven 32-bit fields, in and out.
#pragma pack(push, 4)
struct ZelPageEditInfo {
  uint32_t owner;        // owner window (not used by the dialog)
  int32_t mode;          // 0 add, 1 insert, 2 switch, 3 delete
  uint32_t source;       // the multi-image handle (0 for delete)
  uint32_t document;     // the image handle of the open document
  int32_t targetFirst;   // first page (insert before, first replaced)
  int32_t targetLast;    // last page (insert after, last replaced)
  int32_t insertBefore;  // in and out
  int32_t allPages;      // in and out
  int32_t rangeStart;    // in and out
  int32_t rangeEnd;      // in and out
  int32_t result;        // out: 1 OK, 0 cancelled
};
#pragma pack(pop)
static_assert(sizeof(ZelPageEditInfo) == 44 && offsetof(ZelPageEditInfo, result) == 40, "ZelPageEditInfo layout");

// The page number dialog's records.
struct ZelSelectPageInfo {
  uint32_t owner;
  uint32_t image;
  int32_t page;
};
struct ZelSelectPageResult {
  uint32_t reserved;
  int32_t page;
};
static_assert(sizeof(ZelSelectPageInfo) == 12 && sizeof(ZelSelectPageResult) == 8, "page number records");

// The trash box dialog's record: five 32-bit fields.
struct ZelTrashInfo {
  uint32_t owner;
  uint32_t image;
  int32_t page;       // in: current at the start; out: current at the end (0 none)
  int32_t thumbSize;  // square thumbnails
  int32_t result;     // out: 0 cancelled, 1 restore the page, 2 empty the trash box
};
static_assert(sizeof(ZelTrashInfo) == 20, "ZelTrashInfo layout");

#define ZELMAIN_WEAK_ENTRY extern "C" __attribute__((weak, visibility("default")))
ZELMAIN_WEAK_ENTRY int32_t ZelDLOpenPageEdit(ZelPageEditInfo* info);
ZELMAIN_WEAK_ENTRY int32_t ZelDLOpenPageMove(ZelSelectPageResult* result, const ZelSelectPageInfo* input);
#undef ZELMAIN_WEAK_ENTRY
