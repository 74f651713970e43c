// The frame's page commands: deleting pages into the trash box, restoring
// and emptying it, duplicating, moving and turning pages, burning the
// annotations into a page, and the page or the selected area to the
// clipboard.  Every change is one undo list on the undo stack; a command
// that fails part-way reverts the list it built, so the document is left
// as it was.
#include <plat/ui/clipboard.h>
#include <plat/ui/cursors.h>
#include <plat/ui/message_box.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/bk_api.h>
#include <zelcmn/convert.h>
#include <zelcmn/document.h>
#include <zelcmn/page_correction.h>
#include <zelcmn/page_edit.h>
#include <zelcmn/settings.h>
#include <zelmain/app.h>
#include <zelmain/messages.h>
#include <zelmain/pan_ctrl.h>
#include <zelmain/thumb_ctrl.h>

#include "cfg_texts.h"
#include "class_cursor.h"
#include "frame_messages.h"
#include "frame_pages.h"
#include "frame_wnd.h"
#include "main_frame.h"
#include "page_commands.h"
#include "undo_lists.h"

namespace zelmain {

namespace {

QCursor systemWait() { return plat::ui::systemCursor(plat::ui::idc::Wait); }
// Falls back to the system wait cursor when the application has no cursor 1, so callers get a
// usable cursor either way.
QCursor applicationWait() {
  const QCursor* c = CZelMainApp::GetCursorHandle(1);
  return c ? *c : systemWait();
}

}  // namespace

FramePages::FramePages(CMainFrame& frame) : frame_(frame) {}

// Defined here rather than in the header because the header only forward-declares PageDialogHooks,
// and the unique_ptr needs the complete type to delete it.
FramePages::~FramePages() = default;

// Keeps a copy of the hooks in place of the current ones. Register() installs the default hooks
// itself, so a replacement has to be set after it or it is overwritten.
void FramePages::SetPageDialogs(const PageDialogHooks& hooks) {
  dialogs_ = std::make_unique<PageDialogHooks>(hooks);
}

// Reads the selection by its 1-based index. A page whose number comes back as 0 is left out, so
// the result can be shorter than the selection, and it is empty when nothing is selected.
std::vector<uint32_t> FramePages::SelectedPageNumbers() const {
  const SelectedPages selected(frame_.Thumbnails());
  std::vector<uint32_t> out;
  for (uint32_t i = 1; i <= selected.count(); ++i)
    if (const uint32_t n = pageNumberOf(selected.page(i))) out.push_back(n);
  std::sort(out.begin(), out.end());
  return out;
}

// Common tail of both deletion paths. The page to show is a number in the changed list, not in the
// old one, so the caller works it out after the pages are gone.
void FramePages::AfterPageListChange(uint32_t show) {
  frame_.GoToPage(show, 1);
  ZelBkInfo* bookmarks = nullptr;
  ZelILGetBkInfo(frame_.Document(), &bookmarks);
  // The bookmark list travels as a pointer in lParam. Without a client window the handle is 0 and
  // sendTo sends nothing.
  frame_msg::sendTo(frame_.Client() ? frame_.Client()->Handle() : 0, zelmsg::BookmarkRebuild, 0, int64_t(intptr_t(bookmarks)));
  ZelPageScrollRedraw(frame_.PageView());
  frame_.RefreshThumbnails();
  frame_.RefreshStatus();
}

// A nonzero dialog asks for a page range; 0 takes the thumbnail selection after a yes/no question.
// A cancelled question and the refusal to delete every page both return 1, because the caller
// answers 0 with an error box of its own.
int FramePages::DeletePages(int dialog) {
  if (!frame_.PageShown()) return 0;
  const uint32_t count = frame_.PageCount();
  if (dialog) {
    // The dialog starts with a range worked out from the selection and the current page. The same
    // two numbers fill both the first/last and the range fields, and the range fields are read
    // back afterwards.
    const PageRange start = DeleteRange(SelectedPageNumbers(), frame_.CurrentPage());
    ZelPageEditInfo info{};
    info.owner = plat::ui::handleOf(&frame_);
    info.mode = zelpageedit::Delete;
    info.document = frame_.Document();
    info.firstPage = info.rangeStart = int32_t(start.first);
    info.lastPage = info.rangeEnd = int32_t(start.last);
    if (dialogs_->pageEdit(info) != 0) return 0;
    // Any result but 1 counts as cancelled. That is not a failure, so the document stays untouched
    // and no error is shown.
    if (info.result != 1) return 1;
    // The range comes back in order and inside the document.
    PageRange range{uint32_t(std::min(info.rangeStart, info.rangeEnd)), uint32_t(std::max(info.rangeStart, info.rangeEnd))};
    // Negative numbers from the dialog have become very large through the unsigned cast, so the
    // upper bound refuses them too.
    if (range.first < 1 || range.last > count) return 0;
    if (range.first == 1 && range.last == count) {
      frame_.Texts().ShowErrorBox("NotDeleteAllPage");
      return 1;
    }
    const CZelWaitCursor wait(&frame_, systemWait());
    PendingUndo undo;
    if (!undo.ok()) return 0;
    const uint32_t steps = range.last - range.first;
    // Runs from the last page down, so trashing one page does not renumber those still to come:
    // for 3 to 5 the calls are 5, 4, 3. The unsigned counter ends safely because the first page is
    // at least 1.
    for (uint32_t page = range.last, k = 1; page >= range.first; --page, ++k) {
      frame_.ShowProgress(k, steps);
      ZelIdxInfo* part = nullptr;
      if (ZelILTrashPageImage(frame_.Document(), int32_t(page), &part, nullptr) != 0 || !undo.add(frame_.Document(), part)) {
        // A list that did not get into the pending undo is reverted on its own, and first, because
        // it holds the newest change. The earlier pages follow with undo.revert.
        if (part) ZelILUndoList(frame_.Document(), part);
        frame_.ShowProgress(0, 0);
        undo.revert(frame_.Document());
        frame_.RefreshThumbnails();
        return 0;
      }
    }
    frame_.ShowProgress(steps, steps);
    frame_.PushUndo(undo.release());
    // PageCount() is asked again here, because the count taken at the start still includes the
    // deleted pages.
    AfterPageListChange(PageAfterDeletion(frame_.CurrentPage(), range, frame_.PageCount()));
    frame_.ShowProgress(0, 0);
    return 1;
  }
  const SelectedPages selected(frame_.Thumbnails());
  const uint32_t n = selected.count();
  if (n == 0) return 1;
  // A document keeps at least one page, so selecting all of them is refused before the question is
  // asked.
  if (n >= count) {
    frame_.Texts().ShowErrorBox("NotDeleteAllPage");
    return 1;
  }
  if (frame_.Texts().ShowNoticeBox("DeleteCancel", plat::ui::mb::YesNo | plat::ui::mb::IconWarning) != plat::ui::id::Yes)
    return 1;
  const CZelWaitCursor wait(&frame_, systemWait());
  PendingUndo undo;
  if (!undo.ok()) return 0;
  uint32_t below = 0;
  for (uint32_t i = n; i >= 1; --i) {
    frame_.ShowProgress(n - i + 1, n);
    // The number is looked up just before its page is trashed, not collected beforehand, since
    // earlier deletions may have changed it. 0 means the page has no number and ends the command
    // as a failure.
    const uint32_t page = pageNumberOf(selected.page(i));
    ZelIdxInfo* part = nullptr;
    if (page == 0 || ZelILTrashPageImage(frame_.Document(), int32_t(page), &part, nullptr) != 0 || !undo.add(frame_.Document(), part)) {
      if (part) ZelILUndoList(frame_.Document(), part);
      frame_.ShowProgress(0, 0);
      undo.revert(frame_.Document());
      frame_.RefreshThumbnails();
      return 0;
    }
    // Counts the deleted pages in front of the current one, which is how far it moves up.
    if (page < frame_.CurrentPage()) ++below;
  }
  frame_.PushUndo(undo.release());
  // With page 6 current and 2, 4 and 6 deleted, below is 2 and page 4 is shown, which was page 7.
  // The minimum covers deletions at the end: of 10 pages with 10 current, deleting 9 and 10 gives
  // 9, cut to 8.
  AfterPageListChange(std::min(frame_.CurrentPage() - below, frame_.PageCount()));
  frame_.ShowProgress(0, 0);
  return 1;
}

// Copies the selected pages so that the first copy gets the number position; PageCount() + 1
// appends them. An empty selection returns 1 and changes nothing.
int FramePages::DuplicatePages(uint32_t position) {
  const SelectedPages selected(frame_.Thumbnails());
  const uint32_t n = selected.count();
  if (n == 0 || !frame_.PageShown()) return 1;
  const CZelWaitCursor wait(&frame_, systemWait());
  PendingUndo undo;
  if (!undo.ok()) return 0;
  // Each page counts three units and three more are kept for the finish: four pages report 3, 6, 9
  // and 12 of 15, then 15 of 15.
  const uint32_t total = 3 * n + 3;
  // Each copy goes in at the same position and pushes the earlier ones back, so the selection is
  // walked backwards to keep its order. With pages 2 and 5 copied to 11, 5 goes in first and then
  // moves to 12 when 2 takes 11.
  for (uint32_t i = n, step = 1; i >= 1; --i, ++step) {
    frame_.ShowProgress(3 * step, total);
    ZelUndoItem* item = nullptr;
    ZelPageImg* page = selected.page(i);
    if (!page || ZelILInsertPageImg(frame_.Document(), page, int32_t(position), 1, &item) != 0 || !undo.addItem(frame_.Document(), item)) {
      undo.revert(frame_.Document());
      frame_.ShowProgress(0, 0);
      frame_.RefreshThumbnails();
      return 0;
    }
  }
  frame_.ShowProgress(total, total);
  frame_.PushUndo(undo.release());
  // Keeps the same page in view. Copies inserted at or before it move it back by n: page 5 with
  // two copies at 3 becomes 7.
  const uint32_t shown = frame_.CurrentPage() >= position ? frame_.CurrentPage() + n : frame_.CurrentPage();
  frame_.RefreshThumbnails();
  frame_.GoToPage(shown, 0);
  // The copies become the selection.
  ZelIdxInfo* copies = nullptr;
  if (QWidget* thumbs = frame_.Thumbnails(); thumbs && ZelILCreateIdxInfo(&copies) == 0) {
    // The list items are the page numbers themselves, stored in the pointer value. Adding to the
    // top from the highest down leaves them ascending: position 11 with two copies adds 12, then
    // 11.
    for (uint32_t k = position + n; k > position; --k) ZelILAddIdxItemToTop(copies, reinterpret_cast<void*>(uintptr_t(k - 1)));
    ZelThumbInfo ti{};
    ti.selection = copies;
    ti.flags = zelthumb::Selection;
    // The list is deleted here only when the control did not accept it; after a success it must
    // not be freed here.
    if (!ZelThumbCtrlSetInfo(thumbs, &ti)) ZelILDeleteIdxInfo(copies);
  }
  frame_.ShowProgress(0, 0);
  return 1;
}

// Returns false only when the user cancels the bookmark question, which lets the move dialog open
// again. A failed move returns true, having shown its own error box. A target past the end becomes
// the last page; 0 or the current page does nothing.
bool FramePages::MovePage(uint32_t target) {
  if (!frame_.PageShown()) return true;
  target = std::min(target, frame_.PageCount());
  if (target == frame_.CurrentPage() || target == 0) return true;
  int32_t withBookmarks = 0;
  ZelPageBkInfo* marks = nullptr;
  int32_t marked = 0;
  // The question is asked only when the page has bookmarks. If a lookup fails, the page is moved
  // as if it had none.
  if (ZelILGetPageBkInfo(frame_.Document(), int32_t(frame_.CurrentPage()), &marks) == 0 && marks &&
      ZelILGetBkItemCount(marks, &marked) == 0 && marked > 0) {
    const int answer =
        frame_.Texts().ShowNoticeBox("MoveBookmark", plat::ui::mb::YesNoCancel | plat::ui::mb::IconWarning);
    if (answer == plat::ui::id::Cancel) return false;
    withBookmarks = answer == plat::ui::id::Yes ? 1 : 0;
  }
  ZelIdxInfo* undo = nullptr;
  if (ZelILMovePageImgEx(frame_.Document(), int32_t(frame_.CurrentPage()), int32_t(target), withBookmarks, &undo) != 0) {
    if (undo) ZelILUndoList(frame_.Document(), undo);
    frame_.ErrorBox("MovePage");
    return true;
  }
  frame_.PushUndo(undo);
  frame_.GoToPage(target, 1);
  // The bookmark tree is rebuilt only when the bookmarks went along with the page.
  if (withBookmarks) {
    ZelBkInfo* bookmarks = nullptr;
    ZelILGetBkInfo(frame_.Document(), &bookmarks);
    frame_msg::sendTo(frame_.Client() ? frame_.Client()->Handle() : 0, zelmsg::BookmarkRebuild, 0, int64_t(intptr_t(bookmarks)));
  }
  ZelPageScrollRedraw(frame_.PageView());
  frame_.RefreshThumbnails();
  return true;
}

// Runs after the page has been turned, but needs the visible rectangle from before the turn, so
// callers read it first.
void FramePages::KeepViewAfterRotation(uint32_t page, int kind, const RECT& before) {
  QWidget* view = frame_.PageView();
  int32_t zoomMode = 0, zoom = 0;
  // A nonzero zoom mode is set again with zoom 0, so that the view works out its scale anew for
  // the turned page. Under mode 0 the zoom is left alone.
  if (view && ZelPageScrollGetZoomMode(view, &zoomMode, &zoom) != 0 && zoomMode != 0) {
    ZelPageScrollInfo z{};
    z.zoomMode = zoomMode;
    z.zoom = 0;
    z.flags = zelpsi::Zoom;
    ZelPageScrollSetInfo(view, &z);
  }
  // The stored page information still has the old width and height. It must be dropped and read
  // again before the origin is computed from the new size.
  frame_.ForgetPageInfo();
  frame_.RefreshPageInfo();
  const POINT at = RotatedVisibleOrigin(kind, int32_t(frame_.PageInfo().width), int32_t(frame_.PageInfo().height), before);
  frame_.ShowVisibleArea(page, frame_.Doc().ShowPageAt(page, at), zelthumb::VisibleArea);
  frame_.ForgetPageInfo();
}

// Turns either the selected pages, as one undo step, or the current page alone. An empty selection
// returns 1; without a shown page the result is 0.
int FramePages::RotatePages(bool selectedPages, int kind) {
  if (!frame_.PageShown()) return 0;
  QWidget* view = frame_.PageView();
  ZelPageScrollInfo vi{};
  vi.flags = zelpsi::Visible;
  if (selectedPages) {
    const SelectedPages selected(frame_.Thumbnails());
    const uint32_t n = selected.count();
    if (n == 0) return 1;
    const CZelWaitCursor wait(&frame_, systemWait());
    PendingUndo undo;
    if (!undo.ok()) return 0;
    if (view) ZelPageScrollGetInfo(view, &vi);
    // Taken before any page is turned, because KeepViewAfterRotation maps this old rectangle onto
    // the turned page. Without a view it is all zeros.
    const RECT before{vi.visibleLeft, vi.visibleTop, vi.visibleRight, vi.visibleBottom};
    for (uint32_t i = 1; i <= n; ++i) {
      // Several pages report progress by page. A single one passes ProgressCallback to the
      // rotation instead, so the two do not compete for the progress display.
      if (n > 1) frame_.ShowProgress(i - 1, n);
      const uint32_t page = pageNumberOf(selected.page(i));
      ZelIdxInfo* part = nullptr;
      if (page == 0 || ZelILRotation(frame_.Document(), int32_t(page), kind, &part, n == 1 ? ProgressCallback : nullptr) != 0 ||
          !undo.add(frame_.Document(), part)) {
        if (part) ZelILUndoList(frame_.Document(), part);
        frame_.ShowProgress(0, 0);
        undo.revert(frame_.Document());
        frame_.ForgetPageInfo();
        frame_.RefreshThumbnails();
        return 0;
      }
      if (n > 1) frame_.ShowProgress(i, n);
      if (page == frame_.CurrentPage()) {
        KeepViewAfterRotation(page, kind, before);
      } else {
        // A turned page other than the current one can be in view only when the view is
        // continuous, so only then is the view redrawn.
        ZelPageScrollInfo ci{};
        ci.flags = zelpsi::Continuous;
        if (view && ZelPageScrollGetInfo(view, &ci) && ci.continuous) ZelPageScrollRedraw(view);
        frame_.RefreshThumbnails();
      }
    }
    frame_.PushUndo(undo.release());
  } else {
    const CZelWaitCursor wait(&frame_, applicationWait());
    if (view) ZelPageScrollGetInfo(view, &vi);
    const RECT before{vi.visibleLeft, vi.visibleTop, vi.visibleRight, vi.visibleBottom};
    ZelIdxInfo* undo = nullptr;
    if (ZelILRotation(frame_.Document(), int32_t(frame_.CurrentPage()), kind, &undo, ProgressCallback) != 0) {
      if (undo) ZelILUndoList(frame_.Document(), undo);
      frame_.ShowProgress(0, 0);
      return 0;
    }
    frame_.MarkPageInfoStale();
    frame_.PushUndo(undo);
    KeepViewAfterRotation(frame_.CurrentPage(), kind, before);
    frame_.RefreshThumbnails();
  }
  frame_.RefreshStatus();
  frame_.ShowProgress(0, 0);
  return 1;
}

// Having no document is handled like a failed deletion. In both cases the undo stack is kept, as
// it is cleared only once the pages are gone.
bool FramePages::EmptyTrashBox() {
  if (!frame_.Document() || ZelILKillPageImg(frame_.Document()) != 0) {
    frame_.ErrorBox("DeleteTrash");
    return false;
  }
  // The undo lists may name pages of the trash box that are gone now.
  frame_.ClearUndo();
  frame_.RefreshStatus();
  return true;
}

void FramePages::ShowTrashBox() {
  frame_.StopAutoPaging();
  if (!frame_.Document()) return;
  ZelTrashInfo info{};
  info.owner = plat::ui::handleOf(&frame_);
  info.image = frame_.Document();
  info.page = 1;
  info.thumbSize = int32_t(frame_.Settings().Reg.ThumbnailWidth);
  // The dialog only reports a choice in info.result; restoring and emptying are done here after it
  // returns. Any other result just refreshes the status.
  dialogs_->trashBox(info);
  if (info.result == zeltrash::Restore) {
    ZelIdxInfo* undo = nullptr;
    if (ZelILUndelPageImgEx(frame_.Document(), info.page, &undo) != 0) frame_.ErrorBox("UndeletePage");
    frame_.PushUndo(undo);
    ZelPageBkInfo* marks = nullptr;
    int32_t marked = 0;
    // The last page is the one asked for bookmarks, as a restored page is expected at the end:
    // restored into 10 pages, it is page 11.
    if (ZelILGetPageBkInfo(frame_.Document(), int32_t(frame_.PageCount()), &marks) == 0 && marks &&
        ZelILGetBkItemCount(marks, &marked) == 0 && marked > 0) {
      ZelBkInfo* bookmarks = nullptr;
      ZelILGetBkInfo(frame_.Document(), &bookmarks);
      frame_msg::sendTo(frame_.Client() ? frame_.Client()->Handle() : 0, zelmsg::BookmarkRebuild, 0, int64_t(intptr_t(bookmarks)));
    }
    ZelPageScrollRedraw(frame_.PageView());
    frame_.RefreshThumbnails(1);
    frame_.RefreshStatus();
  } else if (info.result == zeltrash::Empty) {
    EmptyTrashBox();
  } else {
    frame_.RefreshStatus();
  }
}

// A null area takes the whole page. Returns 0 after showing the error when the block, the
// conversion or the clipboard fails.
int FramePages::CopyToClipboard(const RECT* area) {
  if (!frame_.PageShown()) return 0;
  ZelPgImgInfoMem block{};
  if (ZelILGetPgImgInfoMemInRect(frame_.Document(), int32_t(frame_.CurrentPage()), area, 1, &block) != 0) {
    frame_.ErrorBox("CopyPageToClip");
    return 0;
  }
  // The first call, without a buffer, returns the size needed; the second fills the buffer and
  // returns 0 on success.
  const int32_t size = ZelFLib5GetDibFromPgImgInfoMem(&block, nullptr);
  std::vector<uint8_t> dib(size > 0 ? size_t(size) : 0, 0);
  const bool converted = size > 0 && ZelFLib5GetDibFromPgImgInfoMem(&block, dib.data()) == 0;
  // Freed before the outcome is checked, so the failing path releases the block as well.
  ZelFLib5DeletePgImgInfoMem(&block);
  if (!converted || !plat::ui::clipboard::setDib(dib)) {
    frame_.ErrorBox("CopyPageToClip");
    return 0;
  }
  return 1;
}

int FramePages::PageToClipboard() { return CopyToClipboard(nullptr); }

int FramePages::AreaToClipboard() {
  RECT r{};
  if (!frame_.SelectedArea(r)) return 0;
  return CopyToClipboard(&r);
}

// The annotation selection is dropped first, since the merge turns the annotations into part of
// the page. A failure returns 0 without a message; the command shows it.
int FramePages::MergeAnnotation() {
  if (!frame_.PageShown()) return 0;
  const CZelWaitCursor wait(&frame_, applicationWait());
  QWidget* view = frame_.PageView();
  if (view) ZelImgUnselectAntItem(view);
  ZelPageScrollRedrawForAnt(view);
  ZelIdxInfo* undo = nullptr;
  if (ZelILMergeAnnotation(frame_.Document(), int32_t(frame_.CurrentPage()), &undo) != 0) {
    if (undo) ZelILUndoList(frame_.Document(), undo);
    return 0;
  }
  ZelPageScrollRedraw(view);
  frame_.RefreshThumbnails();
  frame_.PushUndo(undo);
  frame_.RefreshStatus();
  return 1;
}

// Connects the commands to the frame. The handlers capture this, so this object must live as long
// as the frame can call them.
void FramePages::Register() {
  dialogs_ = std::make_unique<PageDialogHooks>(DefaultPageDialogs());
  using Ui = plat::ui::CommandUi;
  const auto docAndPage = [this] { return frame_.DocumentOpen() && frame_.PageShown(); };
  frame_.onCommand(32785, [this] { ShowTrashBox(); });
  frame_.onCommand(32786, [this] {
    frame_.StopAutoPaging();
    if (frame_.Texts().ShowNoticeBox("DeleteTrash", plat::ui::mb::OkCancel | plat::ui::mb::IconWarning) == plat::ui::id::Ok)
      EmptyTrashBox();
  });
  for (const int id : {32785, 32786})
    frame_.onUpdate(id, [this](Ui& ui) { frame_.SetCommandState(ui, frame_.TrashHasPages(), false, false); });
  frame_.onCommand(32788, [this] {
    frame_.StopAutoPaging();
    PageToClipboard();
    frame_.RefreshStatus();
  });
  frame_.onCommand(32790, [this] {
    frame_.StopAutoPaging();
    if (frame_.PageCount() < 2) return;
    // With two or more thumbnails selected the selection is deleted; with none or one the range
    // dialog opens.
    const bool several = ZelThumbCtrlGetSelectedPageCount(frame_.Thumbnails()) >= 2;
    if (DeletePages(several ? 0 : 1) == 0) frame_.ErrorBox("DeletePage");
  });
  frame_.onUpdate(32790, [this, docAndPage](Ui& ui) { frame_.SetCommandState(ui, docAndPage() && frame_.PageCount() > 1, false, false); });
  frame_.onCommand(32789, [this] {
    frame_.StopAutoPaging();
    if (DuplicatePages(frame_.PageCount() + 1) == 0) frame_.Texts().ShowErrorBox("CopyPage");
  });
  for (const int id : {32788, 32789, 32804, 32841, 32842})
    frame_.onUpdate(id, [this, docAndPage](Ui& ui) { frame_.SetCommandState(ui, docAndPage(), false, false); });
  const struct {
    int id, kind;
  } turns[] = {{32804, 1}, {32841, 2}, {32842, 3}};
  // The kind is captured by value because the table is a local that is gone when the command runs.
  for (const auto& t : turns)
    frame_.onCommand(t.id, [this, kind = t.kind] {
      // Any selected thumbnail makes the turn apply to the selection; otherwise the shown page is
      // turned.
      if (RotatePages(ZelThumbCtrlGetSelectedPageCount(frame_.Thumbnails()) != 0, kind) == 0) {
        frame_.ErrorBox("Turn");
        ZelPageScrollRedraw(frame_.PageView());
      }
    });
  // Builds a move handler from a target and a condition. Both are evaluated when the command runs,
  // so they see the current page of that moment, and the condition is checked before the target is
  // computed.
  const auto move = [this](std::function<uint32_t()> target, std::function<bool()> allowed) {
    return [this, target, allowed] {
      frame_.StopAutoPaging();
      if (allowed()) MovePage(target());
      frame_.RefreshStatus();
    };
  };
  const auto notLast = [this, docAndPage] { return docAndPage() && frame_.CurrentPage() < frame_.PageCount() && frame_.PageCount() > 1; };
  const auto notFirst = [this] { return frame_.DocumentOpen() && frame_.CurrentPage() > 1; };
  frame_.onCommand(32787, move([this] { return frame_.CurrentPage() + 1; }, notLast));
  // notFirst guarantees a current page of at least 2, so the unsigned subtraction cannot wrap.
  frame_.onCommand(32791, move([this] { return frame_.CurrentPage() - 1; }, notFirst));
  frame_.onCommand(32796, move([] { return 1u; }, notFirst));
  frame_.onCommand(32845, move([this] { return frame_.PageCount(); }, notLast));
  for (const int id : {32787, 32845}) frame_.onUpdate(id, [this, notLast](Ui& ui) { frame_.SetCommandState(ui, notLast(), false, false); });
  for (const int id : {32791, 32796}) frame_.onUpdate(id, [this, notFirst](Ui& ui) { frame_.SetCommandState(ui, notFirst(), false, false); });
  frame_.onCommand(32846, [this] {
    frame_.StopAutoPaging();
    // The dialog opens again while the bookmark question is cancelled.
    for (;;) {
      ZelSelectPageResult result{0, int32_t(frame_.CurrentPage())};
      const ZelSelectPageInfo input{plat::ui::handleOf(&frame_), frame_.Document(), int32_t(frame_.CurrentPage())};
      // A nonzero return or a page below 1 ends the command without a move. The result starts as
      // the current page, which MovePage treats as nothing to do.
      if (dialogs_->pageMove(result, input) != 0 || result.page < 1) break;
      if (MovePage(uint32_t(result.page))) break;
    }
    frame_.RefreshStatus();
  });
  frame_.onUpdate(32846, [this, docAndPage](Ui& ui) { frame_.SetCommandState(ui, docAndPage() && frame_.PageCount() > 1, false, false); });
  frame_.onCommand(32949, [this] {
    frame_.StopAutoPaging();
    if (MergeAnnotation() == 0) frame_.ErrorBox("MergeAnnotation");
  });
  frame_.onUpdate(32949, [this, docAndPage](Ui& ui) { frame_.SetCommandState(ui, docAndPage() && frame_.ItemCount() > 0, false, false); });
  // The page view's selected area to the clipboard.
  frame_.onMessage(frame_msg::Up11073, [this](uint64_t, int64_t) {
    if (AreaToClipboard() == 0) frame_.ErrorBox("CopyPageToClip");
    return int64_t(0);
  });
  // lParam is the target page. MovePage limits it, so 99 in a document of 10 pages moves the
  // current page to 10.
  frame_.onMessage(frame_msg::Up11035, [this](uint64_t, int64_t l) {
    MovePage(uint32_t(l));
    frame_.RefreshStatus();
    return int64_t(0);
  });
}

}  // namespace zelmain
