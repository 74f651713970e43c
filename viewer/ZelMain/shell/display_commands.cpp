// The frame's display and edit-mode commands: the edit modes with the drag
// mode's memory, the side windows and rulers, gray display, quality and
// high-resolution display, thumbnail images, the original size and 75 %
// zooms, colour matching and the environment settings, the bookmark
// commands, selecting pages or annotation items, the selected area to the
// clipboard, and cancelling a selection.
#include <plat/ui/cursors.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/bk_api.h>
#include <zelcmn/cmnsub.h>
#include <zelcmn/colour.h>
#include <zelcmn/document.h>
#include <zelcmn/settings.h>
#include <zelmain/app.h>
#include <zelmain/correction_dialogs.h>
#include <zelmain/messages.h>
#include <zelmain/pan_ctrl.h>
#include <zelmain/record_handles.h>
#include <zelmain/ruler.h>
#include <zelmain/thumb_ctrl.h>

#include <cstdio>

#include "cfg_texts.h"
#include "frame_messages.h"
#include "frame_records.h"
#include "frame_wnd.h"
#include "left_wnd.h"
#include "main_frame.h"
#include "page_image_wnd.h"

namespace zelmain {

namespace {

// Connects menu command numbers to handlers and to the rules that enable and check them. Most
// display handlers are toggles: they read the present state from the page view, thumbnails or
// client window, write the opposite back and refresh the status. The bookmark handlers switch to
// edit mode 4, run a library operation, push the undo data it returned and then tell the client
// window what changed. The colour and environment dialogs have methods of their own, which copy
// live state in and write it back on acceptance. RegisterDisplayCommands has to run once before
// these commands respond.
int32_t childCount(ZelBkItem* item) {
  ZelBkInfo* children = nullptr;
  int32_t n = 0;
  return item && ZelILGetChildBkInfo(item, &children) == 0 && children && ZelILGetBkItemCount(children, &n) == 0 ? n : 0;
}

}  // namespace

// The dialog works on a copy of the colour record, so cancelling leaves the live one as it was.
// Here 0 means accepted, the reverse of the environment dialog's result.
void CMainFrame::ColourMatchingCommand() {
  ZelCmmDlgInfo in{};
  in.owner = plat::ui::handleOf(this);
  in.cmm = *m_pCmm;
  ZelCmmDlgResult out{};
  const int32_t r = ZelDLOpenColorTransfer(&out, &in);
  {
    // The inner block limits the wait cursor to making the transform; it is restored before the
    // page is redrawn.
    const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
    if (r == 0) {
      // The record Apply may have given the page view is replaced: its
      // transform goes with it.
      ZelCmmInfo& c = *m_pCmm;
      if (c.transform) ZelCmmLibDeleteTranform(&c.transform);
      c = out.cmm;
      // The handle that came with the dialog's record is not this record's to keep. It must be 0
      // before the calls below, because the failure branch deletes whatever non-zero transform it
      // finds.
      c.transform = 0;
      // The engine is selected first, and no transform is made if that fails.
      if (ZelCmmLibSelectCmmEngine(&c) != 0 || ZelCmmLibCreateTranform(&c) != 0) {
        if (c.transform) ZelCmmLibDeleteTranform(&c.transform);
        // On failure matching is turned off both in the live record and in the settings, while the
        // profile names in the settings stay as they were. The page view gets the disabled record
        // before the error box opens, so a repaint behind the box does not use the deleted
        // transform.
        c.enabled = 0;
        settings_.Reg.CmmMode = 0;
        GiveCmmToPageView();
        ErrorBox("SetCmm");
      } else {
        ZelRegInfo& g = settings_.Reg;
        // snprintf cuts a name that is too long for the settings field and still terminates it.
        std::snprintf(g.SrcProfile, sizeof g.SrcProfile, "%s", c.sourceProfile);
        std::snprintf(g.DstProfile, sizeof g.DstProfile, "%s", c.destinationProfile);
        std::snprintf(g.TrgProfile, sizeof g.TrgProfile, "%s", c.targetProfile);
        g.CmmEngineNo = c.engine, g.CmmGamut = c.gamut, g.CmmIntent = c.intent, g.CmmMode = c.enabled;
        GiveCmmToPageView();
      }
    }
  }
  // Runs after a cancelled dialog too, since only the block above depends on the result.
  ZelPageScrollRedraw(PageView());
  RefreshStatus();
}

// Gathers the current state into one record, lets the dialog edit it and distributes the result to
// the thumbnails, client view, status bar and page view. A missing thumbnail or page window is
// skipped when writing back.
void CMainFrame::EnvironmentCommand() {
  QWidget* view = PageView();
  QWidget* thumbs = Thumbnails();
  ZelThumbInfo t{};
  // The flags name the fields that a get or set call deals with; other fields of the record are
  // left out of the exchange.
  t.flags = zelthumb::ShowImages | zelthumb::AntOnThumbs;
  if (thumbs) ZelThumbCtrlGetInfo(thumbs, &t);
  ZelEnvInfo env{};
  env.thumbImages = t.showImages;
  env.thumbAnnotations = t.antOnThumbs;
  env.continuous = view_->IsContinuousView();
  env.grayScale = ZelPageScrollIsGrayMode(view) ? 1 : 0;
  // Quality is the inverse of the page view's speed mode: speed mode 1 is shown as quality 0, and
  // is turned round again when written back.
  env.quality = ZelPageScrollGetSpeedMode(view) ? 0 : 1;
  env.rulerUnit = GetRulerUnit();
  env.carried1 = status_->ShowPaper();
  env.carried2 = status_->ShowFileSize();
  // Passed in for the dialog only; the value is not read back afterwards.
  env.runMode = m_nRunMode;
  // A result of 0 ends the command before anything is changed.
  if (ZelDLOpenEnvProperty(&env) == 0) return;
  t.showImages = env.thumbImages;
  t.antOnThumbs = env.thumbAnnotations;
  t.flags = zelthumb::ShowImages | zelthumb::AntOnThumbs;
  if (thumbs) ZelThumbCtrlSetInfo(thumbs, &t);
  view_->SetContinuousView(env.continuous);
  status_->SetPaneExtras(env.carried1, env.carried2);
  // A negative unit means there is none to set, so the rulers keep theirs.
  if (env.rulerUnit >= 0) view_->SetRulerUnit(env.rulerUnit);
  ZelPageScrollInfo i{};
  i.grayMode = env.grayScale;
  i.speedMode = env.quality ? 0 : 1;
  i.flags = zelpsi::GrayMode | zelpsi::SpeedMode;
  if (view) ZelPageScrollSetInfo(view, &i);
  RefreshStatus();
}

// The lambdas stored here run long after this function has returned, so they capture the local
// helpers by value and look up the windows anew on each call. The client, page view and thumbnails
// may be absent at that time.
void CMainFrame::RegisterDisplayCommands() {
  using Ui = plat::ui::CommandUi;
  // Builds an update handler from an enable rule and an optional check rule. Without a check rule
  // the item is unchecked; with one, its result is given for both of SetCommandState's last two
  // arguments.
  const auto state = [this](std::function<bool()> enable, std::function<bool()> check = nullptr) {
    return [this, enable, check](Ui& ui) {
      const bool c = check && check();
      SetCommandState(ui, enable(), c, c);
    };
  };
  const auto always = [] { return true; };
  // Makes the left window visible before choosing its tab, and does neither when already so.
  const auto showBookmarkTab = [this] {
    CZelLeftWnd* left = client_ ? client_->LeftWnd() : nullptr;
    if (!left) return;
    if (!left->isVisible()) client_->ShowLeftWnd(true);
    if (left->CurrentPage() != leftpage::Bookmarks) left->ShowPage(leftpage::Bookmarks);
  };
  // True only if the left window exists, is visible and has the bookmark tab in front; an open
  // window on another tab counts as not shown.
  const auto treeShown = [this] {
    CZelLeftWnd* left = client_ ? client_->LeftWnd() : nullptr;
    return left && left->isVisible() && left->CurrentPage() == leftpage::Bookmarks;
  };

  // Edit modes.
  onCommand(32900, [this] {
    // Nothing is done when the mode is already set, so choosing the item again does not restart
    // it.
    if (EditMode() != 2) ChangeEditMode(2);
  });
  onCommand(32901, [this] { editModes_->DragModeCommand(); });
  onUpdate(32901, state(always, [this] { return EditMode() == 1; }));
  onCommand(32902, [this] {
    if (EditMode() != 3) ChangeEditMode(3);
  });
  onCommand(32903, [this, showBookmarkTab, treeShown] {
    if (EditMode() == 4) return;
    ChangeEditMode(4);
    // Brings up the tree only when it is hidden, so the mode change does not disturb a tree
    // already in view.
    if (!treeShown()) showBookmarkTab();
  });

  // Side windows and rulers.
  onCommand(32879, [] { ZelDLOpenVersion(); });
  const auto rulersShown = [this] {
    CZelPageImageWnd* pw = client_ ? client_->PageImageWnd() : nullptr;
    return pw && ZelRulerIsVisible(pw->HorizontalRuler()) != 0;
  };
  onCommand(32885, [this, rulersShown] {
    if (client_) client_->ShowRulers(!rulersShown());
    RefreshStatus();
  });
  onUpdate(32885, state(always, rulersShown));
  const auto pluginShown = [this] { return client_ && client_->PluginBarVisible(); };
  onCommand(32886, [this, pluginShown] {
    if (client_) client_->ShowPluginBar(!pluginShown());
    RefreshStatus();
  });
  onUpdate(32886, state(always, pluginShown));
  onCommand(32887, [this, showBookmarkTab, treeShown] {
    // client_ needs no test here, because treeShown is true only with a client. If the left window
    // is open on another tab, the command switches to the bookmarks instead of hiding the window.
    if (treeShown()) client_->ShowLeftWnd(false);
    else showBookmarkTab();
    RefreshStatus();
  });
  onUpdate(32887, state(always, treeShown));
  onCommand(32888, [this, showBookmarkTab, treeShown] {
    QWidget* view = PageView();
    if (!view) return;
    // Entering the bookmark view also brings up the tree; leaving it does not hide the tree again.
    const bool toBookmarks = !BookmarkView();
    ZelImgSetViewMode(view, toBookmarks ? 1 : 0);
    if (toBookmarks && !treeShown()) showBookmarkTab();
    UpdateAnnotationMenu();
    RefreshStatus();
  });
  onUpdate(32888, state(always, [this] { return BookmarkView(); }));
  onCommand(32931, [this] {
    QWidget* pan = client_ ? client_->PanWnd() : nullptr;
    if (!pan) return;
    // Closing needs no data. Opening goes on to fill the pan window from the page view first, so
    // that it appears with the present page, zoom and visible area.
    if (pan->isVisible()) return client_->ShowPanWnd(false);
    QWidget* view = PageView();
    // Starts zeroed, so without a page view the pan window is given zoom 0 and an empty visible
    // area.
    ZelPageScrollInfo i{};
    i.flags = zelpsi::Zoom | zelpsi::Visible;
    if (view) ZelPageScrollGetInfo(view, &i);
    ZelPanInfo pn{};
    pn.image = ZelMainRecordHandle(Document());
    pn.page = int32_t(CurrentPage());
    pn.zoom = i.zoom;
    pn.visibleLeft = i.visibleLeft, pn.visibleTop = i.visibleTop;
    pn.visibleRight = i.visibleRight, pn.visibleBottom = i.visibleBottom;
    pn.imageSource = ZelPageScrollGetHighResolution(view) ? 1 : 0;
    pn.flags = zelpan::Image | zelpan::Page | zelpan::Zoom | zelpan::Visible | zelpan::ImageSource;
    ZelPanCtrlSetInfo(pan, &pn);
    client_->ShowPanWnd(true);
  });
  onUpdate(32931, state(always, [this] { return client_ && client_->PanWnd() && client_->PanWnd()->isVisible(); }));

  // Display options.
  onCommand(32894, [this] {
    QWidget* view = PageView();
    ZelPageScrollInfo i{};
    i.grayMode = ZelPageScrollIsGrayMode(view) ? 0 : 1;
    // With only this flag set, the zeroed speed mode and zoom in the record are not applied to the
    // view.
    i.flags = zelpsi::GrayMode;
    if (view) ZelPageScrollSetInfo(view, &i);
  });
  onUpdate(32894, state(always, [this] { return ZelPageScrollIsGrayMode(PageView()) != 0; }));
  onCommand(32907, [this] {
    QWidget* view = PageView();
    ZelPageScrollInfo i{};
    i.speedMode = ZelPageScrollGetSpeedMode(view) ? 0 : 1;
    i.flags = zelpsi::SpeedMode;
    if (view) ZelPageScrollSetInfo(view, &i);
    RefreshStatus();
  });
  // Checked while speed mode is off, that is, while quality display is on; without a page view it
  // is unchecked.
  onUpdate(32907, state(always, [this] { return PageView() && ZelPageScrollGetSpeedMode(PageView()) == 0; }));
  const auto thumbImages = [this] {
    ZelThumbInfo t{};
    t.flags = zelthumb::ShowImages;
    // A missing thumbnail window or a failed query counts as images off, so the command then asks
    // for them to be turned on.
    return Thumbnails() && ZelThumbCtrlGetInfo(Thumbnails(), &t) && t.showImages != 0;
  };
  onCommand(32906, [this, thumbImages] {
    ZelThumbInfo t{};
    t.showImages = thumbImages() ? 0 : 1;
    t.flags = zelthumb::ShowImages;
    if (QWidget* thumbs = Thumbnails()) ZelThumbCtrlSetInfo(thumbs, &t);
    RefreshStatus();
  });
  onUpdate(32906, state(always, thumbImages));
  onCommand(32905, [this] {
    // The comparison with 0 gives the opposite of the present state, so this switches high
    // resolution on when it is off and off when it is on.
    view_->SetPrintImageView(ZelPageScrollGetHighResolution(PageView()) == 0);
    RefreshStatus();
  });
  onUpdate(32905, state([this] { return PageShown() && HighResPage(); },
                        [this] { return ZelPageScrollGetHighResolution(PageView()) != 0; }));
  onCommand(32904, [this] {
    int32_t mode = 0, zoom = 0;
    if (QWidget* view = PageView()) ZelPageScrollGetZoomMode(view, &mode, &zoom);
    // A zoom of 0 means the view gave none, or there is no view; the saved zoom is used instead.
    if (zoom == 0) zoom = int32_t(settings_.Reg.Zoom);
    // Toggles between mode 4 and mode 0 and keeps the zoom: from mode 4 with zoom 75 it calls
    // SetZoom(0, 75).
    SetZoom(mode == 4 ? 0 : 4, zoom);
  });
  onUpdate(32904, state(always, [this] {
    int32_t mode = 0, zoom = 0;
    return PageView() && ZelPageScrollGetZoomMode(PageView(), &mode, &zoom) != 0 && mode == 4;
  }));
  onCommand(32908, [this] { ColourMatchingCommand(); });
  // Needs the library loaded as well as the record enabled, so the item does not appear checked
  // when matching cannot work.
  onUpdate(32908, state([this] { return PageShown() && HighResPage(); },
                        [this] { return m_pCmm->enabled != 0 && ZelCmmLibLoaded() != 0; }));
  onCommand(32945, [this] { EnvironmentCommand(); });

  // Bookmarks.
  const auto bookmarkShown = [this] { return PageShown() && BookmarkView(); };
  const auto withCurrent = [this, bookmarkShown] { return bookmarkShown() && CurrentBookmark() != nullptr; };
  // Sends an item or list pointer as the message's last parameter. The receiver must be in this
  // process, as the pointer means nothing elsewhere.
  const auto toClient = [this](uint32_t m, uint64_t w, const void* p) {
    frame_msg::sendTo(client_ ? client_->Handle() : 0, m, w, int64_t(intptr_t(p)));
  };
  onCommand(32889, [this] {
    ChangeEditMode(4);
    ZelBkInfo* marks = nullptr;
    int32_t n = 0;
    // A failed query or a missing list counts as empty as well. A new bookmark needs a current one
    // to be placed by, except in an empty list, where the first can be made without.
    const bool empty = ZelILGetBkInfo(Document(), &marks) != 0 || !marks || ZelILGetBkItemCount(marks, &n) != 0 || n == 0;
    if (empty || CurrentBookmark()) ZelImgCreateBookmark(PageView());
    else ErrorBox("UnselectBookmark");
  });
  onUpdate(32889, state(bookmarkShown));
  onCommand(32890, [this] {
    ChangeEditMode(4);
    QWidget* view = PageView();
    // The view returns 0 when there is something new to draw; otherwise the annotations are not
    // repainted.
    if (view && ZelImgSetSelectedAntDrawProperty(view) == 0) ZelPageScrollRedrawForAnt(view);
    RefreshStatus();
  });
  onCommand(32891, [this, toClient] {
    // Taken before the mode change, so the command acts on the bookmark that was current when it
    // was chosen.
    ZelBkItem* item = CurrentBookmark();
    ChangeEditMode(4);
    ZelIdxInfo* undo = nullptr;
    if (!item || ZelILDeleteBkItem(item, &undo) != 0) {
      // A failed operation may already have changed something. The undo list it left is applied to
      // take that back, and only then deleted.
      if (undo) ZelILUndoList(Document(), undo), ZelILDeleteUndoIdx(undo);
      return ErrorBox("DeleteBookmark");
    }
    PushUndo(undo);
    toClient(zelmsg::BookmarkOperation, 3, item);
    toClient(frame_msg::PageRedraw, 3, item);
  });
  // Properties and deletion both need a current bookmark in the bookmark view.
  for (const int id : {32890, 32891}) onUpdate(id, state(withCurrent));
  onCommand(32892, [this, toClient] {
    ZelBkItem* item = CurrentBookmark();
    // Counted before the move for comparison afterwards: moving a bookmark up can change which
    // children it has.
    const int32_t before = childCount(item);
    ChangeEditMode(4);
    ZelIdxInfo* undo = nullptr;
    if (!item || ZelILLevelUpBkItem(item, &undo) != 0) {
      if (undo) ZelILUndoList(Document(), undo), ZelILDeleteUndoIdx(undo);
      return ErrorBox("UpBookmark");
    }
    PushUndo(undo);
    ZelBkInfo* parent = nullptr;
    // Asked after the move, so this is the list the bookmark now belongs to, and the tree is
    // rebuilt from there.
    ZelILGetParentBkInfo(item, &parent);
    toClient(zelmsg::BookmarkRebuild, 0, parent);
    // Only if the move changed the number of children, say from 0 to 2, is the client told to deal
    // with them too.
    if (childCount(item) != before) toClient(zelmsg::BookmarkOperation, 5, item);
    RefreshStatus();
  });
  // A bookmark whose parent list is the document's top list cannot go higher. If either list
  // cannot be obtained, the command is disabled.
  onUpdate(32892, state([this, withCurrent] {
    ZelBkInfo *parent = nullptr, *top = nullptr;
    return withCurrent() && ZelILGetParentBkInfo(CurrentBookmark(), &parent) == 0 && ZelILGetBkInfo(Document(), &top) == 0 &&
           parent != top;
  }));
  onCommand(32893, [this, toClient] {
    ZelBkItem* item = CurrentBookmark();
    ZelIdxInfo* list = nullptr;
    // This library call returns a single undo item, not a list, so the list to push is made here,
    // before the document is touched. If that fails, the test below stops the command with the
    // bookmark unmoved.
    if (ZelILCreateUndoList(&list) != 0) list = nullptr;
    ChangeEditMode(4);
    ZelUndoItem* undo = nullptr;
    if (!list || !item || ZelILLevelDownBkItem(item, &undo) != 0 || ZelILAddUndoItemToTop(list, undo) != 0) {
      // If the move worked but its undo item could not be added to the list, the item is still
      // separate: it is applied and deleted by itself, then the list is deleted.
      if (undo) ZelILUndoEx(Document(), undo), ZelILDeleteUndoEx(undo);
      if (list) ZelILDeleteUndoIdx(list);
      return ErrorBox("DownBookmark");
    }
    PushUndo(list);
    toClient(zelmsg::BookmarkOperation, 4, item);
    RefreshStatus();
  });
  onUpdate(32893, state([this, withCurrent] {
    int32_t pos = 0;
    // Positions count from 1. The first bookmark of its list is refused, while one at position 2
    // or later can be moved down.
    return withCurrent() && ZelILGetBkItemPos(CurrentBookmark(), 1, &pos) == 0 && pos != 1;
  }));

  // Annotation items and selections.
  onCommand(32924, [this] {
    QWidget* view = PageView();
    const int32_t kind = SelectedItemKind();
    if (!view || kind == kNoAntKind) return;
    if (kind == 9) {
      // Kind 9 is drawn from a stamp handle, which the view must have before it redraws; without a
      // stamp the command ends here.
      ZelImgHandle* stamp = EnsureStamp();
      if (!stamp) return;
      ZelPageScrollSetStampHandle(view, stamp);
      ZelPageScrollRedrawForAnt(view);
    } else if (kind != 1 && kind != 7 && kind != 10 && kind != 11) {
      ZelPageScrollRedrawForAnt(view);
    }
    if (ZelImgSetSelectedAntDrawProperty(view) == 0) ZelPageScrollRedrawForAnt(view);
    RefreshStatus();
  });
  onUpdate(32924, state([this] { return PageShown() && SelectedItemKind() != kNoAntKind; }));
  onCommand(32930, [this] { ZelThumbCtrlSelecteAllPage(Thumbnails()); });
  onUpdate(32930, state([this] { return PageShown(); }));
  // Works in two steps. Without a selected area it turns on clip mode so that one can be drawn;
  // chosen again with an area, it copies that area and releases it, even when copying failed.
  onCommand(32934, [this] {
    StopAutoPaging();
    QWidget* view = PageView();
    if (AreaSelected()) {
      if (Pages().AreaToClipboard() == 0) ErrorBox("CopyPageToClip");
      ZelImgReleaseClippingArea(view);
    } else if (view) {
      ZelImgSetClipMode(view, 1);
    }
    RefreshStatus();
  });
  onUpdate(32934, state([this] { return PageShown() && EditMode() != 1; }));
  const auto antEditable = [this] { return PageShown() && AnnotationTarget() != 0 && !BookmarkView(); };
  onCommand(32943, [this] {
    // The mode is changed before the selection is made, so that the change cannot drop it.
    ChangeEditMode(3);
    // Thousands of items take a moment.
    const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
    ZelImgSelectAllAntItem(PageView());
  });
  onUpdate(32943, state([this, antEditable] { return antEditable() && EditMode() != 1 && ItemCount() > 0; }));
  onCommand(32946, [this] {
    StopAutoPaging();
    ZelImgEditTextSelectedAnt(PageView());
  });
  onUpdate(32946, state([this, antEditable] {
    const int32_t k = SelectedItemKind();
    // Kinds 10 and 11 are refused even when the view reports a text attribute for them.
    return antEditable() && ZelImgIsTextAttrSelectedAnt(PageView()) != 0 && k != 10 && k != 11;
  }));
  onCommand(kEscapeCommand, [this] {
    StopAutoPaging();
    if (QWidget* view = PageView()) {
      // Starting creation with no kind ends a creation in progress; clip mode and the page
      // selection in the thumbnails are then cancelled too.
      ZelImgStartCreationAnnotation(view, kNoAntKind);
      ZelImgSetClipMode(view, 0);
    }
    if (QWidget* thumbs = Thumbnails()) ZelThumbCtrlCancelSelectedPage(thumbs);
  });
  onUpdate(32949, state([this] { return PageShown() && AnnotationTarget() == 1 && !BookmarkView() && ItemCount() > 0; }));
  // Bookmarks from recognised text (32944) have no action here: with no
  // handler the item stays disabled.
}

}  // namespace zelmain
