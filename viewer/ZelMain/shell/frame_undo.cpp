// The frame's undo stack: pushing, dropping the oldest past the limit,
// and the replay that shows what changed (the page, thumbnails,
// annotations or bookmark tree).
#include "frame_undo.h"

#include <zelcmn/document.h>
#include <zelmain/messages.h>
#include <zelmain/page_scroll.h>

#include "cfg_texts.h"
#include "frame_messages.h"
#include "frame_wnd.h"
#include "main_frame.h"

namespace zelmain {

namespace {

// The bookmark operation that shows an undone one: added and removed swap.
uint32_t reversedOperation(uint32_t op) { return op == 2 ? 3 : op == 3 ? 2 : op; }

// The kinds recorded in an undo item; UndoItem handles any other kind as a bookmark change.
constexpr uint32_t kPageKind = 1, kAntKind = 2;
constexpr uint32_t kAdded = 2;
constexpr uint32_t kPageArea = 0, kBookmarkArea = 3;

}  // namespace

// The lists are reached only through the stack, so they are emptied out before the stack itself is
// deleted. The annotation record is not on the stack and is dropped separately.
FrameUndo::~FrameUndo() {
  Clear();
  if (stack_) ZelILDeleteIdxInfo(stack_);
  DropAnnotationUndo();
}

// Creates the stack at first need; null when the library cannot make one, which Push checks.
ZelIdxInfo* FrameUndo::Stack() {
  if (!stack_ && ZelILCreateIdxInfo(&stack_) != 0) stack_ = nullptr;
  return stack_;
}

// Zero stands for no stack yet, an empty stack and a failed count alike.
uint32_t FrameUndo::Count() const {
  uint32_t n = 0;
  return stack_ && ZelILGetIdxItemCount(stack_, &n) == 0 ? n : 0;
}

// The caller must not use the list after this call, whatever the outcome. With a limit of ten, the
// eleventh push makes the count 11 and the list at the bottom is dropped.
void FrameUndo::Push(ZelIdxInfo* list) {
  if (!list) return;
  uint32_t items = 0;
  ZelIdxInfo* stack = Stack();
  if (ZelILGetUndoListCount(list, &items) != 0 || items == 0 || !stack || ZelILAddIdxItemToTop(stack, list) != 0) {
    ZelILDeleteUndoIdx(list);
    return;
  }
  while (Count() > uint32_t(maxUndo_)) DropOldest();
}

void FrameUndo::DropOldest() {
  const uint32_t n = Count();
  if (n == 0) return;
  void* entry = nullptr;
  // Items are numbered from 1 with the newest on top, so the oldest has the number n.
  if (ZelILGetIdxItem(stack_, int32_t(n), &entry) == 0 && entry) {
    auto* list = static_cast<ZelIdxInfo*>(entry);
    uint32_t items = 0;
    ZelILGetUndoListCount(list, &items);
    // The items are freed while they stay listed, so the index moves on; Replay instead removes
    // each one and keeps asking for item 1.
    for (uint32_t i = 1; i <= items; ++i) {
      ZelUndoItem* item = nullptr;
      if (ZelILGetUndoItem(list, int32_t(i), &item) == 0 && item) ZelILDeleteUndoEx(item);
    }
    ZelILDeleteIdxInfo(list);
  }
  // The stack's entry goes last, and goes even when its list could not be read.
  ZelILDeleteIdxItem(stack_, int32_t(n));
}

void FrameUndo::Clear() {
  // The count is taken once, so the loop ends even if an entry cannot be removed.
  for (uint32_t n = Count(); n > 0; --n) DropOldest();
}

void FrameUndo::DropAnnotationUndo() {
  if (lastAntUndo_) ZelILDeleteUndo(lastAntUndo_);
  lastAntUndo_ = nullptr;
}

// Undoes one item and reports what must be shown through the reference parameters. They are left
// untouched when error is set; showPage stays 0 when no jump is needed.
void FrameUndo::UndoItem(ZelUndoItem* item, uint32_t& showPage, ZelBkItem*& bookmark, bool& antChanged,
                         bool& listChanged, int32_t& error) {
  uint32_t page = 0, kind = 0, op = 0, area = 0;
  void *saved = nullptr, *bk = nullptr;
  if ((error = ZelILGetUndoInfoEx(item, &page, &kind, &op, &area, &saved, &bk)) != 0) return;
  const uint32_t reversed = reversedOperation(op);
  if ((error = ZelILUndoEx(frame_.Document(), item)) != 0) return;
  const plat::message::HWND client = frame_.Client() ? frame_.Client()->Handle() : 0;
  if (kind == kAntKind) {
    // An annotation in any other area needs a redraw but no change of page.
    if (area != kPageArea && area != kBookmarkArea) {
      antChanged = true;
    } else {
      if (page != frame_.CurrentPage()) showPage = page;
      if (area == kBookmarkArea) {
        // The tree is told the opposite operation: undoing an added bookmark (2) is sent as 3.
        frame_msg::sendTo(client, zelmsg::BookmarkOperation, reversed, int64_t(intptr_t(bk)));
        antChanged = true;
        bookmark = static_cast<ZelBkItem*>(bk);
      } else if (page == frame_.CurrentPage()) {
        antChanged = true;
      }
    }
  } else if (kind == kPageKind) {
    listChanged = true;
    // A page whose addition was undone is gone, so it is not jumped to. Only a current page past
    // the new end moves: on page 8 with 7 pages left, page 7 is shown.
    if (page == frame_.CurrentPage() || op == kAdded) {
      const uint32_t count = frame_.PageCount();
      if (count < frame_.CurrentPage()) showPage = count;
    } else {
      showPage = page;
    }
  } else {
    if (page != frame_.CurrentPage()) showPage = page;
    frame_msg::sendTo(client, zelmsg::BookmarkOperation, reversed, int64_t(intptr_t(bk)));
    antChanged = true;
    bookmark = static_cast<ZelBkItem*>(bk);
  }
  // Undoing an addition removes the bookmark, so the caller must not be given it to select.
  if (op == kAdded) bookmark = nullptr;
}

// Returns 0 or the library's error. The list is deleted only on success; after a failure it still
// belongs to the caller.
int32_t FrameUndo::Replay(ZelIdxInfo* list) {
  if (!list) return 0;
  uint32_t items = 0;
  if (int32_t r = ZelILGetUndoListCount(list, &items)) return r;
  uint32_t show = frame_.CurrentPage();
  ZelBkItem* bookmark = nullptr;
  bool antChanged = false, listChanged = false;
  // Each replayed item leaves the list, so a failure keeps on it only the
  // items not yet undone.
  for (uint32_t i = 1; i <= items; ++i) {
    ZelUndoItem* item = nullptr;
    if (int32_t r = ZelILGetUndoItem(list, 1, &item)) return r;
    uint32_t page = 0;
    ZelBkItem* bk = nullptr;
    int32_t error = 0;
    UndoItem(item, page, bk, antChanged, listChanged, error);
    if (error) return error;
    ZelILDeleteIdxItem(list, 1);
    // The last page reported wins, while the first bookmark reported is the one selected.
    if (page) show = page;
    if (bk && !bookmark) bookmark = bk;
  }
  ZelILDeleteIdxInfo(list);
  QWidget* view = frame_.PageView();
  // One branch runs, the widest refresh first: a jump to another page already repaints what the
  // two lesser branches would.
  if (show != frame_.CurrentPage() && show != 0) {
    frame_.RefreshThumbnails();
    frame_.GoToPage(show, 1);
    ZelPageScrollRedraw(view);
  } else if (listChanged) {
    frame_.RefreshThumbnails();
    // The undo may have shortened the document, so the current page is brought into range before
    // it is shown.
    frame_.ClampCurrentPage();
    frame_.GoToPage(frame_.CurrentPage(), 0);
    ZelPageScrollRedraw(view);
  } else if (antChanged) {
    frame_.GoToPage(frame_.CurrentPage(), 0);
    ZelPageScrollRedrawForAnt(view);
  }
  if (bookmark) {
    const plat::message::HWND client = frame_.Client() ? frame_.Client()->Handle() : 0;
    // A non-zero first argument makes the client window pass these two down, the first to the page
    // window and the second to the left window.
    frame_msg::sendTo(client, zelmsg::BookmarkChosen, 1, int64_t(intptr_t(bookmark)));
    frame_msg::sendTo(client, frame_msg::BookmarkSelectUp, 1, int64_t(intptr_t(bookmark)));
  }
  return 0;
}

void FrameUndo::UndoLast() {
  void* top = nullptr;
  if (Count() == 0 || ZelILGetIdxItem(stack_, 1, &top) != 0 || !top) return;
  // After a failure the list stays on top with the items not yet undone, so the command can be
  // tried again.
  if (Replay(static_cast<ZelIdxInfo*>(top)) != 0) {
    frame_.ErrorBox("Undo");
    return;
  }
  // Replay has already deleted the list; only the stack's entry for it is left to remove.
  ZelILDeleteIdxItem(stack_, 1);
}

void FrameUndo::Register() {
  frame_.onCommand(32844, [this] {
    // Automatic paging is stopped first, so that it does not turn the page while the undo is
    // choosing one.
    frame_.StopAutoPaging();
    UndoLast();
    frame_.RefreshStatus();
  });
  // The page view hands over one annotation undo record, which the frame
  // owns from now on.
  frame_.onMessage(frame_msg::PageViewAntUndo, [this](uint64_t, int64_t l) {
    // Only one record is kept, so the previous one is freed before its pointer is replaced.
    DropAnnotationUndo();
    lastAntUndo_ = reinterpret_cast<ZelUndoItem*>(intptr_t(l));
    frame_.updateCommands();
    // The title's mark says the document changed.
    frame_.RefreshStatus();
    frame_.RefreshThumbnails();
    frame_.RefreshPan();
    return int64_t(0);
  });
  frame_.onUpdate(32844, [this](plat::ui::CommandUi& ui) {
    frame_.SetCommandState(ui, frame_.UndoAvailable() && frame_.PageCount() > 0, false, false);
  });
}

}  // namespace zelmain
