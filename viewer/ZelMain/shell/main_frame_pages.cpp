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
#include "frame_wnd.h"
#include "main_frame.h"
#include "page_commands.h"
#include "undo_lists.h"

namespace zelmain {

namespace {

QCursor systemWait() { return plat::ui::systemCursor(plat::ui::idc::Wait); }
QCursor applicationWait() {
  const QCursor* c = CZelMainApp::GetCursorHandle(1);
  return c ? *c : systemWait();
}

}  // namespace

void CMainFrame::SetPageDialogs(const PageDialogHooks& hooks) {
  dialogs_ = std::make_unique<PageDialogHooks>(hooks);
}

std::vector<uint32_t> CMainFrame::SelectedPageNumbers() const {
  const SelectedPages selected(Thumbnails());
  std::vector<uint32_t> out;
  for (uint32_t i = 1; i <= selected.count(); ++i)
    if (const uint32_t n = pageNumberOf(selected.page(i))) out.push_back(n);
  std::sort(out.begin(), out.end());
  return out;
}

void CMainFrame::AfterPageListChange(uint32_t show) {
  GoToPage(show, 1);
  ZelBkInfo* bookmarks = nullptr;
  ZelILGetBkInfo(m_hImg, &bookmarks);
  frame_msg::sendTo(client_ ? client_->Handle() : 0, zelmsg::BookmarkRebuild, 0, int64_t(intptr_t(bookmarks)));
  ZelPageScrollRedraw(PageView());
  RefreshThumbnails();
  RefreshStatus();
}

int CMainFrame::DeletePages(int dialog) {
  if (!PageShown()) return 0;
  const uint32_t count = PageCount();
  if (dialog) {
    const PageRange start = DeleteRange(SelectedPageNumbers(), m_nCurPage);
    ZelPageEditInfo info{};
    info.owner = plat::ui::handleOf(this);
    info.mode = zelpageedit::Delete;
    info.document = m_hImg;
    info.firstPage = info.rangeStart = int32_t(start.first);
    info.lastPage = info.rangeEnd = int32_t(start.last);
    if (dialogs_->pageEdit(info) != 0) return 0;
    if (info.result != 1) return 1;
    // The range comes back in order and inside the document.
    PageRange range{uint32_t(std::min(info.rangeStart, info.rangeEnd)), uint32_t(std::max(info.rangeStart, info.rangeEnd))};
    if (range.first < 1 || range.last > count) return 0;
    if (range.first == 1 && range.last == count) {
      texts_.ShowErrorBox("NotDeleteAllPage");
      return 1;
    }
    const CZelWaitCursor wait(this, systemWait());
    PendingUndo undo;
    if (!undo.ok()) return 0;
    const uint32_t steps = range.last - range.first;
    for (uint32_t page = range.last, k = 1; page >= range.first; --page, ++k) {
      ShowProgress(k, steps);
      ZelIdxInfo* part = nullptr;
      if (ZelILTrashPageImage(m_hImg, int32_t(page), &part, nullptr) != 0 || !undo.add(m_hImg, part)) {
        if (part) ZelILUndoList(m_hImg, part);
        ShowProgress(0, 0);
        undo.revert(m_hImg);
        RefreshThumbnails();
        return 0;
      }
    }
    ShowProgress(steps, steps);
    PushUndo(undo.release());
    AfterPageListChange(PageAfterDeletion(m_nCurPage, range, PageCount()));
    ShowProgress(0, 0);
    return 1;
  }
  const SelectedPages selected(Thumbnails());
  const uint32_t n = selected.count();
  if (n == 0) return 1;
  if (n >= count) {
    texts_.ShowErrorBox("NotDeleteAllPage");
    return 1;
  }
  if (texts_.ShowNoticeBox("DeleteCancel", plat::ui::mb::YesNo | plat::ui::mb::IconWarning) != plat::ui::id::Yes)
    return 1;
  const CZelWaitCursor wait(this, systemWait());
  PendingUndo undo;
  if (!undo.ok()) return 0;
  uint32_t below = 0;
  for (uint32_t i = n; i >= 1; --i) {
    ShowProgress(n - i + 1, n);
    const uint32_t page = pageNumberOf(selected.page(i));
    ZelIdxInfo* part = nullptr;
    if (page == 0 || ZelILTrashPageImage(m_hImg, int32_t(page), &part, nullptr) != 0 || !undo.add(m_hImg, part)) {
      if (part) ZelILUndoList(m_hImg, part);
      ShowProgress(0, 0);
      undo.revert(m_hImg);
      RefreshThumbnails();
      return 0;
    }
    if (page < m_nCurPage) ++below;
  }
  PushUndo(undo.release());
  AfterPageListChange(std::min(m_nCurPage - below, PageCount()));
  ShowProgress(0, 0);
  return 1;
}

int CMainFrame::DuplicatePages(uint32_t position) {
  const SelectedPages selected(Thumbnails());
  const uint32_t n = selected.count();
  if (n == 0 || !PageShown()) return 1;
  const CZelWaitCursor wait(this, systemWait());
  PendingUndo undo;
  if (!undo.ok()) return 0;
  const uint32_t total = 3 * n + 3;
  for (uint32_t i = n, step = 1; i >= 1; --i, ++step) {
    ShowProgress(3 * step, total);
    ZelUndoItem* item = nullptr;
    ZelPageImg* page = selected.page(i);
    if (!page || ZelILInsertPageImg(m_hImg, page, int32_t(position), 1, &item) != 0 || !undo.addItem(m_hImg, item)) {
      undo.revert(m_hImg);
      ShowProgress(0, 0);
      RefreshThumbnails();
      return 0;
    }
  }
  ShowProgress(total, total);
  PushUndo(undo.release());
  const uint32_t shown = m_nCurPage >= position ? m_nCurPage + n : m_nCurPage;
  RefreshThumbnails();
  GoToPage(shown, 0);
  // The copies become the selection.
  ZelIdxInfo* copies = nullptr;
  if (QWidget* thumbs = Thumbnails(); thumbs && ZelILCreateIdxInfo(&copies) == 0) {
    for (uint32_t k = position + n; k > position; --k) ZelILAddIdxItemToTop(copies, reinterpret_cast<void*>(uintptr_t(k - 1)));
    ZelThumbInfo ti{};
    ti.selection = copies;
    ti.flags = zelthumb::Selection;
    if (!ZelThumbCtrlSetInfo(thumbs, &ti)) ZelILDeleteIdxInfo(copies);
  }
  ShowProgress(0, 0);
  return 1;
}

bool CMainFrame::MovePage(uint32_t target) {
  if (!PageShown()) return true;
  target = std::min(target, PageCount());
  if (target == m_nCurPage || target == 0) return true;
  int32_t withBookmarks = 0;
  ZelPageBkInfo* marks = nullptr;
  int32_t marked = 0;
  if (ZelILGetPageBkInfo(m_hImg, int32_t(m_nCurPage), &marks) == 0 && marks &&
      ZelILGetBkItemCount(marks, &marked) == 0 && marked > 0) {
    const int answer =
        texts_.ShowNoticeBox("MoveBookmark", plat::ui::mb::YesNoCancel | plat::ui::mb::IconWarning);
    if (answer == plat::ui::id::Cancel) return false;
    withBookmarks = answer == plat::ui::id::Yes ? 1 : 0;
  }
  ZelIdxInfo* undo = nullptr;
  if (ZelILMovePageImgEx(m_hImg, int32_t(m_nCurPage), int32_t(target), withBookmarks, &undo) != 0) {
    if (undo) ZelILUndoList(m_hImg, undo);
    ErrorBox("MovePage");
    return true;
  }
  PushUndo(undo);
  GoToPage(target, 1);
  if (withBookmarks) {
    ZelBkInfo* bookmarks = nullptr;
    ZelILGetBkInfo(m_hImg, &bookmarks);
    frame_msg::sendTo(client_ ? client_->Handle() : 0, zelmsg::BookmarkRebuild, 0, int64_t(intptr_t(bookmarks)));
  }
  ZelPageScrollRedraw(PageView());
  RefreshThumbnails();
  return true;
}

void CMainFrame::KeepViewAfterRotation(uint32_t page, int kind, const RECT& before) {
  QWidget* view = PageView();
  int32_t zoomMode = 0, zoom = 0;
  if (view && ZelPageScrollGetZoomMode(view, &zoomMode, &zoom) != 0 && zoomMode != 0) {
    ZelPageScrollInfo z{};
    z.zoomMode = zoomMode;
    z.zoom = 0;
    z.flags = zelpsi::Zoom;
    ZelPageScrollSetInfo(view, &z);
  }
  cache_ = PageInfoCache{};
  m_bPageInfoStale = 1;
  RefreshPageInfo();
  const POINT at = RotatedVisibleOrigin(kind, int32_t(cache_.width), int32_t(cache_.height), before);
  ShowVisibleArea(page, ShowPageAt(page, at), zelthumb::VisibleArea);
  cache_ = PageInfoCache{};
  m_bPageInfoStale = 1;
}

int CMainFrame::RotatePages(bool selectedPages, int kind) {
  if (!PageShown()) return 0;
  QWidget* view = PageView();
  ZelPageScrollInfo vi{};
  vi.flags = zelpsi::Visible;
  if (selectedPages) {
    const SelectedPages selected(Thumbnails());
    const uint32_t n = selected.count();
    if (n == 0) return 1;
    const CZelWaitCursor wait(this, systemWait());
    PendingUndo undo;
    if (!undo.ok()) return 0;
    if (view) ZelPageScrollGetInfo(view, &vi);
    const RECT before{vi.visibleLeft, vi.visibleTop, vi.visibleRight, vi.visibleBottom};
    for (uint32_t i = 1; i <= n; ++i) {
      if (n > 1) ShowProgress(i - 1, n);
      const uint32_t page = pageNumberOf(selected.page(i));
      ZelIdxInfo* part = nullptr;
      if (page == 0 || ZelILRotation(m_hImg, int32_t(page), kind, &part, n == 1 ? ProgressCallback : nullptr) != 0 ||
          !undo.add(m_hImg, part)) {
        if (part) ZelILUndoList(m_hImg, part);
        ShowProgress(0, 0);
        undo.revert(m_hImg);
        cache_ = PageInfoCache{};
        m_bPageInfoStale = 1;
        RefreshThumbnails();
        return 0;
      }
      if (n > 1) ShowProgress(i, n);
      if (page == m_nCurPage) {
        KeepViewAfterRotation(page, kind, before);
      } else {
        ZelPageScrollInfo ci{};
        ci.flags = zelpsi::Continuous;
        if (view && ZelPageScrollGetInfo(view, &ci) && ci.continuous) ZelPageScrollRedraw(view);
        RefreshThumbnails();
      }
    }
    PushUndo(undo.release());
  } else {
    const CZelWaitCursor wait(this, applicationWait());
    if (view) ZelPageScrollGetInfo(view, &vi);
    const RECT before{vi.visibleLeft, vi.visibleTop, vi.visibleRight, vi.visibleBottom};
    ZelIdxInfo* undo = nullptr;
    if (ZelILRotation(m_hImg, int32_t(m_nCurPage), kind, &undo, ProgressCallback) != 0) {
      if (undo) ZelILUndoList(m_hImg, undo);
      ShowProgress(0, 0);
      return 0;
    }
    m_bPageInfoStale = 1;
    PushUndo(undo);
    KeepViewAfterRotation(m_nCurPage, kind, before);
    RefreshThumbnails();
  }
  RefreshStatus();
  ShowProgress(0, 0);
  return 1;
}

bool CMainFrame::EmptyTrashBox() {
  if (!m_hImg || ZelILKillPageImg(m_hImg) != 0) {
    ErrorBox("DeleteTrash");
    return false;
  }
  // The undo lists may name pages of the trash box that are gone now.
  ClearUndo();
  RefreshStatus();
  return true;
}

void CMainFrame::ShowTrashBox() {
  StopAutoPaging();
  if (!m_hImg) return;
  ZelTrashInfo info{};
  info.owner = plat::ui::handleOf(this);
  info.image = m_hImg;
  info.page = 1;
  info.thumbSize = int32_t(settings_.Reg.ThumbnailWidth);
  dialogs_->trashBox(info);
  if (info.result == zeltrash::Restore) {
    ZelIdxInfo* undo = nullptr;
    if (ZelILUndelPageImgEx(m_hImg, info.page, &undo) != 0) ErrorBox("UndeletePage");
    PushUndo(undo);
    ZelPageBkInfo* marks = nullptr;
    int32_t marked = 0;
    if (ZelILGetPageBkInfo(m_hImg, int32_t(PageCount()), &marks) == 0 && marks &&
        ZelILGetBkItemCount(marks, &marked) == 0 && marked > 0) {
      ZelBkInfo* bookmarks = nullptr;
      ZelILGetBkInfo(m_hImg, &bookmarks);
      frame_msg::sendTo(client_ ? client_->Handle() : 0, zelmsg::BookmarkRebuild, 0, int64_t(intptr_t(bookmarks)));
    }
    ZelPageScrollRedraw(PageView());
    RefreshThumbnails(1);
    RefreshStatus();
  } else if (info.result == zeltrash::Empty) {
    EmptyTrashBox();
  } else {
    RefreshStatus();
  }
}

int CMainFrame::CopyToClipboard(const RECT* area) {
  if (!PageShown()) return 0;
  ZelPgImgInfoMem block{};
  if (ZelILGetPgImgInfoMemInRect(m_hImg, int32_t(m_nCurPage), area, 1, &block) != 0) {
    ErrorBox("CopyPageToClip");
    return 0;
  }
  const int32_t size = ZelFLib5GetDibFromPgImgInfoMem(&block, nullptr);
  std::vector<uint8_t> dib(size > 0 ? size_t(size) : 0, 0);
  const bool converted = size > 0 && ZelFLib5GetDibFromPgImgInfoMem(&block, dib.data()) == 0;
  ZelFLib5DeletePgImgInfoMem(&block);
  if (!converted || !plat::ui::clipboard::setDib(dib)) {
    ErrorBox("CopyPageToClip");
    return 0;
  }
  return 1;
}

int CMainFrame::PageToClipboard() { return CopyToClipboard(nullptr); }

int CMainFrame::AreaToClipboard() {
  RECT r{};
  if (!SelectedArea(r)) return 0;
  return CopyToClipboard(&r);
}

int CMainFrame::MergeAnnotation() {
  if (!PageShown()) return 0;
  const CZelWaitCursor wait(this, applicationWait());
  QWidget* view = PageView();
  if (view) ZelImgUnselectAntItem(view);
  ZelPageScrollRedrawForAnt(view);
  ZelIdxInfo* undo = nullptr;
  if (ZelILMergeAnnotation(m_hImg, int32_t(m_nCurPage), &undo) != 0) {
    if (undo) ZelILUndoList(m_hImg, undo);
    return 0;
  }
  ZelPageScrollRedraw(view);
  RefreshThumbnails();
  PushUndo(undo);
  RefreshStatus();
  return 1;
}

void CMainFrame::RegisterPageCommands() {
  dialogs_ = std::make_unique<PageDialogHooks>(DefaultPageDialogs());
  using Ui = plat::ui::CommandUi;
  const auto docAndPage = [this] { return DocumentOpen() && PageShown(); };
  onCommand(32785, [this] { ShowTrashBox(); });
  onCommand(32786, [this] {
    StopAutoPaging();
    if (texts_.ShowNoticeBox("DeleteTrash", plat::ui::mb::OkCancel | plat::ui::mb::IconWarning) == plat::ui::id::Ok)
      EmptyTrashBox();
  });
  for (const int id : {32785, 32786})
    onUpdate(id, [this](Ui& ui) { SetCommandState(ui, TrashHasPages(), false, false); });
  onCommand(32788, [this] {
    StopAutoPaging();
    PageToClipboard();
    RefreshStatus();
  });
  onCommand(32790, [this] {
    StopAutoPaging();
    if (PageCount() < 2) return;
    const bool several = ZelThumbCtrlGetSelectedPageCount(Thumbnails()) >= 2;
    if (DeletePages(several ? 0 : 1) == 0) ErrorBox("DeletePage");
  });
  onUpdate(32790, [this, docAndPage](Ui& ui) { SetCommandState(ui, docAndPage() && PageCount() > 1, false, false); });
  onCommand(32789, [this] {
    StopAutoPaging();
    if (DuplicatePages(PageCount() + 1) == 0) texts_.ShowErrorBox("CopyPage");
  });
  for (const int id : {32788, 32789, 32804, 32841, 32842})
    onUpdate(id, [this, docAndPage](Ui& ui) { SetCommandState(ui, docAndPage(), false, false); });
  const struct {
    int id, kind;
  } turns[] = {{32804, 1}, {32841, 2}, {32842, 3}};
  for (const auto& t : turns)
    onCommand(t.id, [this, kind = t.kind] {
      if (RotatePages(ZelThumbCtrlGetSelectedPageCount(Thumbnails()) != 0, kind) == 0) {
        ErrorBox("Turn");
        ZelPageScrollRedraw(PageView());
      }
    });
  const auto move = [this](std::function<uint32_t()> target, std::function<bool()> allowed) {
    return [this, target, allowed] {
      StopAutoPaging();
      if (allowed()) MovePage(target());
      RefreshStatus();
    };
  };
  const auto notLast = [this, docAndPage] { return docAndPage() && m_nCurPage < PageCount() && PageCount() > 1; };
  const auto notFirst = [this] { return DocumentOpen() && m_nCurPage > 1; };
  onCommand(32787, move([this] { return m_nCurPage + 1; }, notLast));
  onCommand(32791, move([this] { return m_nCurPage - 1; }, notFirst));
  onCommand(32796, move([] { return 1u; }, notFirst));
  onCommand(32845, move([this] { return PageCount(); }, notLast));
  for (const int id : {32787, 32845}) onUpdate(id, [this, notLast](Ui& ui) { SetCommandState(ui, notLast(), false, false); });
  for (const int id : {32791, 32796}) onUpdate(id, [this, notFirst](Ui& ui) { SetCommandState(ui, notFirst(), false, false); });
  onCommand(32846, [this] {
    StopAutoPaging();
    // The dialog opens again while the bookmark question is cancelled.
    for (;;) {
      ZelSelectPageResult result{0, int32_t(m_nCurPage)};
      const ZelSelectPageInfo input{plat::ui::handleOf(this), m_hImg, int32_t(m_nCurPage)};
      if (dialogs_->pageMove(result, input) != 0 || result.page < 1) break;
      if (MovePage(uint32_t(result.page))) break;
    }
    RefreshStatus();
  });
  onUpdate(32846, [this, docAndPage](Ui& ui) { SetCommandState(ui, docAndPage() && PageCount() > 1, false, false); });
  onCommand(32949, [this] {
    StopAutoPaging();
    if (MergeAnnotation() == 0) ErrorBox("MergeAnnotation");
  });
  onUpdate(32949, [this, docAndPage](Ui& ui) { SetCommandState(ui, docAndPage() && ItemCount() > 0, false, false); });
  // The page view's selected area to the clipboard.
  onMessage(frame_msg::Up11073, [this](uint64_t, int64_t) {
    if (AreaToClipboard() == 0) ErrorBox("CopyPageToClip");
    return int64_t(0);
  });
  onMessage(frame_msg::Up11035, [this](uint64_t, int64_t l) {
    MovePage(uint32_t(l));
    RefreshStatus();
    return int64_t(0);
  });
}

}  // namespace zelmain
