// CFdrDocCtrl: the tile window.  A child widget of the document area,
// identifier 30000 + the document number, that exists while the tile lies
// in or near the visible part of the area; it paints through plat::gfx
// into an off-screen surface copied to the screen in one piece, turns the
// mouse and keyboard into calls of the application object and of the
// tile, hears the page-turn controls and UM_DOC_OPEN through its window
// handle, and ends the in-place rename.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/paperdesk_view.h>
#include <paperdesk/rename_edit.h>
#include <paperdesk/tile_moves.h>
#include <plat/gfx.h>
#include <plat/process.h>
#include <plat/ui/cursors.h>
#include <plat/ui/message_box.h>
#include <plat/ui/window_handle.h>
#include <scribe/memblk.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <cstring>

#include "store_app.h"
#include "tile_paint.h"
#include "tile_places.h"
#include "tile_geometry.h"

namespace paperdesk {

namespace gfx = plat::gfx;

namespace tile {

void pageControlRects(int32_t w, int32_t h, int32_t markWidth, TileRect out[3]) {
  const int32_t m = markWidth, x0 = (w - m) / 2;
  out[0] = {x0 + 4, h - 24, x0 + 24, h - 4};
  out[1] = {x0 + 24, h - 24, x0 + m - 24, h - 4};
  out[2] = {x0 + m - 24, h - 24, x0 + m - 4, h - 4};
}

bool inView(const TileRect& t, int32_t x0, int32_t y0, int32_t paneWidth, int32_t paneHeight) {
  const int32_t w = t.width(), h = t.height();
  int32_t left = x0 - w / 2, top = y0 - h / 2;
  const int32_t right = x0 + paneWidth + w / 2, bottom = y0 + paneHeight + h / 2;
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  const bool across = left <= t.left ? right >= t.left : left <= t.right;
  const bool down = top <= t.top ? bottom >= t.top : top <= t.bottom;
  return across && down;
}

}  // namespace tile

// The widget of a tile: events go to the tile object, which outlives it.
class TileWindow : public QWidget {
 public:
  TileWindow(CFdrDocCtrl& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // painting covers the client area: no erasing
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
  }
  ~TileWindow() override {
    // The handle's procedure reaches into the tile: it goes first.
    plat::ui::detachWindowHandle(this);
    if (owned_ && owner_.window_ == this) owner_.window_ = nullptr;
  }
  // Inside one of its own events, the window is ended once the event is done.
  bool busy() const { return depth_ > 0; }
  // A window ended inside its own event no longer reaches its tile, which
  // may be gone before the event returns.
  void releaseOwner() { owned_ = false; }

 protected:
  bool event(QEvent* e) override {
    ++depth_;
    const bool taken = QWidget::event(e);
    --depth_;
    return taken;
  }
  void paintEvent(QPaintEvent* event) override {
    if (owner_.IsInView())
      tile::paintOffscreen(*this, event->rect(), [this](gfx::DeviceContext& dc) { owner_.paint(dc); });
  }
  void focusInEvent(QFocusEvent* e) override {
    QWidget::focusInEvent(e);
    if (!owner_.openStatus && owner_.GetSelectStatus(false))
      theApp().SetCurrentSelection(2, owner_.folder_, owner_.document_);
    owner_.repaint();
  }
  void focusOutEvent(QFocusEvent* e) override {
    QWidget::focusOutEvent(e);
    owner_.repaint();
  }
  // A window hidden with the keyboard focus (an ungrouped or deleted
  // document) leaves it in the document area.  Passed on along the focus
  // chain it would reach the folder tree, whose next key (the Ctrl of
  // Ctrl+Z) makes its folder the current selection while the documents
  // stay selected.
  void hideEvent(QHideEvent* e) override {
    QWidget::hideEvent(e);
    if (QWidget* f = QApplication::focusWidget(); f && (f == this || isAncestorOf(f)) && parentWidget())
      parentWidget()->setFocus(Qt::OtherFocusReason);
  }
  void keyPressEvent(QKeyEvent* e) override { key(e, true); }
  void keyReleaseEvent(QKeyEvent* e) override { key(e, false); }
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void closeEvent(QCloseEvent*) override {
    if (owned_) owner_.DestroyWindow();
  }

 private:
  void key(QKeyEvent* e, bool down);
  QPoint screenPoint(const QMouseEvent* e) const { return mapToGlobal(e->position().toPoint()); }

  CFdrDocCtrl& owner_;
  bool owned_ = true;
  int depth_ = 0;
};

void TileWindow::key(QKeyEvent* e, bool down) {
  CFdrDocCtrl& t = owner_;
  t.trace(down ? "OnKeyDown" : "OnKeyUp");
  switch (e->key()) {
    case Qt::Key_Control: {
      // The copy or move feedback of a running drag follows the key.
      const QPoint at = QCursor::pos();
      if (theApp().MovingOfSelectedFolderDocument(at.x(), at.y())) return;
      break;
    }
    case Qt::Key_Menu:
      if (down) {
        theApp().TrackPopupMenu(1);
        return;
      }
      break;
    case Qt::Key_Tab:
      if (down) {
        theApp().SetFocusFolderView();
        return;
      }
      break;
    case Qt::Key_Escape:
      if (!down) {
        theApp().FreeOfClipboardInformation(false, true);
        return;
      }
      break;
    default: break;
  }
  if (down) QWidget::keyPressEvent(e);
  else QWidget::keyReleaseEvent(e);
}

void TileWindow::mousePressEvent(QMouseEvent* e) {
  CFdrDocCtrl& t = owner_;
  if (e->button() == Qt::RightButton) {
    t.trace("OnRButtonDown");
    theApp().TrackPopupMenu(1);
    QWidget::mousePressEvent(e);
    return;
  }
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  t.trace("OnLButtonDown");
  if (t.ignoresInput() || theApp().GetViewMode() == 1 || t.capture_) return QWidget::mousePressEvent(e);
  DocumentInformation* r = t.LockDocumentInformation(false);
  if (!r) return;
  QPointer<TileWindow> alive(this);
  t.selectedByPress_ = false;
  if (r->selectionNo == 0) t.selectedByPress_ = t.Select(true, true, true, 0) != 0;
  if (alive && r->selectionNo != 0) {
    t.RaiseWindow();
    t.SetInputFocus();
    t.capture_ = true;
    t.pressX_ = e->position().toPoint().x();
    t.pressY_ = e->position().toPoint().y();
    grabMouse();
    theApp().SetCaptureDocument(t.document_);
    const QPoint at = screenPoint(e);
    if (!theApp().BeginMovingOfSelectedFolderDocument(at.x(), at.y())) t.ResetCaptureStatus();
  }
  t.UnlockDocumentInformation(r, false);
}

void TileWindow::mouseMoveEvent(QMouseEvent* e) {
  CFdrDocCtrl& t = owner_;
  const bool deaf = t.ignoresInput();
  setCursor(deaf ? Qt::WaitCursor : Qt::ArrowCursor);
  if (deaf || !t.capture_) return QWidget::mouseMoveEvent(e);
  const QPoint at = screenPoint(e);
  theApp().MovingOfSelectedFolderDocument(at.x(), at.y());
}

void TileWindow::mouseReleaseEvent(QMouseEvent* e) {
  CFdrDocCtrl& t = owner_;
  if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
  t.trace("OnLButtonUp");
  if (t.ignoresInput() || !t.capture_) return QWidget::mouseReleaseEvent(e);
  QPointer<TileWindow> alive(this);
  const QPoint at = screenPoint(e), local = e->position().toPoint();
  const DocumentNo document = t.document_;
  // A drop onto another folder can move the document, and its tile goes.
  theApp().EndMovingOfSelectedFolderDocument(at.x(), at.y());
  if (const uint8_t level = theApp().settings().debugMode; level == 2 || level == 3)
    theApp().WriteLog("CFdrDocCtrl::OnLButtonUp()",
                      "EndMovingOfSelectedFolderDocument() exit.[Document No = " + std::to_string(document) + "]");
  if (!alive || !owned_ || t.window_ != this) return;
  DocumentInformation* r = t.LockDocumentInformation(false);
  if (tile::isClick(t.pressX_, t.pressY_, local.x(), local.y())) {
    if (!(e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
      theApp().AllUnselectionOfFolderDocument(int(t.document_));
    } else if (!t.selectedByPress_) {
      t.Unselect(true, true, true);
    }
    t.repaint();
  }
  t.ResetCaptureStatus();
  if (r) t.UnlockDocumentInformation(r, false);
}

void TileWindow::mouseDoubleClickEvent(QMouseEvent* e) {
  CFdrDocCtrl& t = owner_;
  if (e->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(e);
  t.trace("OnLButtonDblClk");
  if (t.ignoresInput()) return QWidget::mouseDoubleClickEvent(e);
  t.CloseDocument();
  DocumentInformation* r = t.LockDocumentInformation(false);
  if (!r) return;
  if (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
    t.UnlockDocumentInformation(r, false);
    return QWidget::mouseDoubleClickEvent(e);
  }
  const std::string name(r->name, strnlen(r->name, sizeof r->name));
  const int band = tile::nameBandTextHeight(name);
  const QPoint p = e->position().toPoint();
  const bool inBand = p.x() >= 1 && p.x() <= width() - 1 && p.y() >= 1 && p.y() <= band + 2;
  const bool attachOnly = r->type == 1 && r->pageCount == 0;
  if (inBand) {
    if (t.writable_) t.RenameDocument();
  } else if (!attachOnly) {
    plat::ui::CursorOverride wait(Qt::WaitCursor);
    t.DocumentOpenByViewer();
  } else {
    t.OpenAttachFileDialog();
  }
  t.UnlockDocumentInformation(r, false);
}

// --- creation and the window's life -------------------------------------------------

CFdrDocCtrl::~CFdrDocCtrl() {
  tile_places::forget(this);
  record_.forget();
  FreeThumbnailCache();
  if (auto* w = static_cast<TileWindow*>(window_); w && w->busy()) {
    w->releaseOwner();  // the tile goes inside the window's own event
    w->hide();
    w->deleteLater();
  } else {
    delete window_;  // the rename edit and the page-turn controls with it
  }
  delete renameEdit_;
}

bool CFdrDocCtrl::ignoresInput() { return openStatus || theApp().CheckDocumentHandlingInformation(folder_, 1) != 0; }

bool CFdrDocCtrl::makeWindow(const DocumentInformation& r) {
  if (window_) return true;
  if (!parentWindow) return false;
  auto* w = new TileWindow(*this, parentWindow);
  w->setObjectName(QString::number(kTileIdBase + int(document_)));
  const auto [x0, y0] = origin();
  w->setGeometry(r.left - x0, r.top - y0, int(r.width), int(r.height));
  w->hide();
  // A new child is already the last of its siblings, on top of them: a
  // raise here only made Qt walk the siblings' overlaps.
  window_ = w;
  const plat::message::HWND handle =
      plat::ui::attachWindowHandle(w, className_, [this](plat::message::HWND, uint32_t m, uint64_t, int64_t) {
        switch (m) {
          case UM_DOC_OPEN:
            trace("OnDocOpen");
            CloseDocument();
            DocumentOpenByViewer();
            break;
          case UM_PAGE_UP:
          case UM_PAGE_DOWN:
          case UM_PAGE_CHANGE:
            trace(m == UM_PAGE_UP ? "OnPageUp" : m == UM_PAGE_DOWN ? "OnPageDown" : "OnPageChange");
            if (openStatus) break;
            CloseDocument();
            if (m == UM_PAGE_UP) CurrentPageUp(true);
            else if (m == UM_PAGE_DOWN) CurrentPageDown(true);
            else SpecificationCurrentPage();
            break;
          default: break;
        }
        return int64_t(0);
      });
  if (handle == 0) {
    delete w;
    return false;
  }
  return true;
}

bool CFdrDocCtrl::CreateOutOfViewAtStoredPlace(QWidget* parent, int32_t x, int32_t y) {
  trace("Create");
  const int32_t beforeX = originX_, beforeY = originY_;
  originX_ = x;
  originY_ = y;
  if (createOutOfView(parent, false, true)) {
    createdLog();
    return true;
  }
  originX_ = beforeX;
  originY_ = beforeY;
  return false;
}

namespace {

// The tile width a record's texts and thumbnail give now; 0 when unknown.
int32_t widthNow(const DocumentInformation& r, const QWidget* parent) {
  int32_t w = 0, h = 0;
  return TileThumbnail::controlSizeOf(r, parent, w, h) ? w : 0;
}

}  // namespace

bool CFdrDocCtrl::createOutOfView(QWidget* parent, bool countSelection, bool storedPlaceOnly) {
  if (record_.count() != 0 || kind_ != DesktopFolder || theApp().settings().majorVer < 2 || theApp().GetViewMode() == 1)
    return false;
  DocumentInformation r{};
  tile_places::note(this);  // the snapshot is the record as last read
  if (storedPlaceOnly) {
    const DocumentInformation* kept = record_.readSnapshot();
    if (!kept || (kept->left == 0 && kept->top == 0) || kept->pageCount == 0) return false;
    r = *kept;
  } else if (!record_.readOnce(r)) {
    return false;
  }
  if (r.status != 1 || r.width == 0 || r.height == 0 ||
      tile::sizedForAWholeLongName(r.width, r.thumbnailWidth, r.pageCount, [&] { return widthNow(r, parent); }))
    return false;
  QWidget* const before = parentWindow;
  parentWindow = parent;
  placed_ = {r.left, r.top, r.left + int32_t(r.width), r.top + int32_t(r.height)};
  placedKnown_ = true;
  if (!windowless && IsInView()) {
    parentWindow = before;
    return false;
  }
  className_ = "PaperdeskDocCtrl";
  pagesCompared_ = true;
  if (countSelection && r.selectionNo != 0) countStoredSelection(r);
  return true;
}

void CFdrDocCtrl::countStoredSelection(const DocumentInformation& r) {
  theApp().AddSelectedDocument();
  theApp().SetCurrentSelection(2, folder_, document_);
  if (r.type == 1 && r.pageCount == 0) theApp().AddSelectedAttachOnlyDocument();
}

int CFdrDocCtrl::Create(QWidget* parent, bool countSelection) {
  trace("Create");
  // A tile out of view needs nothing of its record but one read.
  if (createOutOfView(parent, countSelection)) {
    createdLog();
    return 1;
  }
  DocumentInformation* r = LockDocumentInformation(true);
  if (!r) return 0;
  if (r->status == 0) {
    UnlockDocumentInformation(r, false);
    return 0;
  }
  parentWindow = parent;
  className_ = "PaperdeskDocCtrl";
  bool changed = false;
  int ok = !windowless && IsInView() ? makeWindow(*r) : 1;
  const bool attachOnly = r->type == 1 && r->pageCount == 0;
  if (ok) {
    if (theApp().settings().majorVer >= 2) {
      bool sized = true;
      if (r->width == 0 || r->height == 0 ||
          tile::sizedForAWholeLongName(r->width, r->thumbnailWidth, r->pageCount,
                                       [&] { return widthNow(*r, parentWindow); })) {
        sized = UpdateControlSize(r->width == 0 || r->height == 0, false) != 0;
        changed = true;
      }
      if (sized) {
        pagesCompared_ = true;
        if (window_) window_->resize(int(r->width), int(r->height));
        CreatePageControls();
        if (r->status != 1) r->status = 1;  // a mapped record's page written only for a change
      }
    } else if (r->width != 0 && r->height != 0) {
      UpdateControl(false, true, true);
    } else {
      pagesCompared_ = true;
      changed = true;
      UpdateControlSize(true, true);
      if (window_) window_->resize(int(r->width), int(r->height));
      CreatePageControls();
      r->status = 1;
      if (!UpdateThumbnailCache() && !attachOnly) r->status = 0;
    }
    if (countSelection && r->selectionNo != 0) countStoredSelection(*r);
  }
  UnlockDocumentInformation(r, changed);
  createdLog();
  return ok;
}

void CFdrDocCtrl::createdLog() const {
  if (const uint8_t level = theApp().settings().debugMode; level == 2 || level == 3)
    theApp().WriteLog("CFdrDocCtrl::Create() Exit", "Document No = " + std::to_string(document_));
}

int CFdrDocCtrl::DestroyWindow() {
  trace("DestroyWindow");
  ResetCaptureStatus();
  delete property_;
  FreeThumbnailCache();
  auto* w = static_cast<TileWindow*>(window_);
  window_ = nullptr;
  if (!w) return 1;
  pageControls_.RemovePageControls();
  // Inside one of its own events the window goes once the event is done.
  if (w->busy()) {
    w->releaseOwner();
    w->hide();
    w->deleteLater();
  } else {
    delete w;
  }
  return 1;
}

QWidget* CFdrDocCtrl::window() const { return window_; }

void CFdrDocCtrl::RaiseWindow() {
  if (!window_) return;
  window_->raise();
  if (QWidget* area = window_->parentWidget())
    for (QScrollBar* bar : area->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly)) bar->raise();
}

QWidget* CFdrDocCtrl::owner() const {
  QWidget* w = window_ ? window_ : parentWindow;
  return w ? w->window() : nullptr;
}

QWidget* CFdrDocCtrl::windowOnDemand() {
  if (window_ || !parentWindow) return window_;
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return nullptr;
  makeWindow(*r);
  UnlockDocumentInformation(r, false);
  return window_;
}

void CFdrDocCtrl::hideOrEndWindow() {
  if (!window_) return;
  const bool keep =
      window_->isAncestorOf(QApplication::focusWidget()) || window_->hasFocus() || renameEdit_ || property_;
  if (keep) window_->hide();
  else DestroyWindow();
}

void CFdrDocCtrl::releaseWindowOnDemand() {
  if (window_ && !IsInView()) hideOrEndWindow();
}

void CFdrDocCtrl::repaint() const {
  if (window_) window_->repaint();
}

// --- the end of an in-place rename --------------------------------------------------

void CFdrDocCtrl::endRename(bool renamed) {
  (void)renamed;
  if (QWidget* edit = renameEdit_) {
    renameEdit_ = nullptr;
    edit->hide();
    edit->deleteLater();
  }
  if (window_ && !IsInView() && !property_) DestroyWindow();
  if (window_) window_->unsetCursor();
  theApp().CreateAcceleratorTable();
  SetInputFocus();
  repaint();
}

int CFdrDocCtrl::OnCommand(uint32_t wParam, intptr_t) {
  const uint32_t id = wParam & 0xFFFF, code = wParam >> 16;
  if (id != uint32_t(kRenameEditId) || (code != CRenameEdit::kAccept && code != CRenameEdit::kCancel)) return 0;
  auto* edit = static_cast<CRenameEdit*>(renameEdit_);
  if (!edit) return 1;  // the edit already ended (its focus went with it)
  if (code == CRenameEdit::kAccept) {
    bool renamed = false;
    if (DocumentInformation* r = LockDocumentInformation(true)) {
      if (r->status != 0) {
        const std::string name = edit->text().left(256).toStdString();
        const std::string old(r->name, strnlen(r->name, sizeof r->name));
        if (name == old) {
          renamed = true;
        } else if (theApp().CheckFolderDocumentName(name, folder_, document_)) {
          // The undo record: folder, document and the old name.
          if (auto* p = static_cast<uint8_t*>(iiGlobalAlloc(8 + old.size() + 1))) {
            std::memcpy(p, &folder_, 4);
            std::memcpy(p + 4, &document_, 4);
            std::memcpy(p + 8, old.c_str(), old.size() + 1);
            renamed = true;
            if (SetDocumentName(name, false)) {
              theApp().CancelUndo();
              UndoInformation& u = theApp().undo();
              u.valid = true;
              u.kind = 1;
              u.operation = 0;  // rename
              u.data = p;
            } else {
              iiGlobalFree(p);
            }
          }
        }
        if (!renamed) {
          std::vector<std::string> texts;
          CPaperdeskView view;
          view.GetSpecifiedNameExistMessageTexts(texts);
          renameMessage_ = true;
          plat::ui::messageBox(window_, texts[0] + " " + old + texts[1], theApp().settings().caption,
                               plat::ui::mb::Ok | plat::ui::mb::IconError);
          renameMessage_ = false;
          if (renameEdit_) {
            edit->selectAll();
            edit->setFocus();
          }
        }
      }
      UnlockDocumentInformation(r, renamed);
    }
    if (renamed) endRename(true);
  } else if (!renameMessage_) {
    endRename(false);
  }
  if (kind_ == SharedFolder) DeleteDocumentOpenInformation();
  return 1;
}

}  // namespace paperdesk
