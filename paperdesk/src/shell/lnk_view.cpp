/*
 * Hosts a plug-in bar that the adjunct library draws under this widget's window handle, and relays
 * between that bar, the main frame and a document drag. create() attaches the handle, then stores
 * the bar's own handle in the selection's pluginWindow, which the resize, the drag methods and the
 * destructor test before they touch the bar. The bar's reports come in through notice(); the drag
 * methods work the other way and send the bar made-up mouse events.
 */
#include "lnk_view.h"

#include <paperdesk/app.h>
#include <plat/ui/window_handle.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "main_frame.h"

namespace paperdesk {

namespace {

namespace msg = plat::message;

// Handed to the library by pointer, so the order and the 32-bit width of the fields are part of
// its interface.
struct BarRect {
  int32_t left, top, right, bottom;
};
using CreateFn = uint32_t (*)(uint32_t parent, const BarRect* rect, uint32_t id, uint32_t base);
using DestroyFn = int32_t (*)();
using SizeFn = int32_t (*)(const BarRect* rect);

BarRect bandOf(const QWidget* w) {
  const Band b = pluginBand(w->height());
  return {0, b.top, w->width(), b.bottom};
}

// The main frame's window handle, for posting.
msg::HWND frameHandle() {
  // The frame registers itself only after its client area, and so this view, is created, and
  // withdraws before deleting them: the result is 0 at both ends.
  CMainFrame* f = CPaperdeskApp::current().mainFrame();
  return f ? plat::ui::handleOf(f) : 0;
}

// The widget that holds the mouse (a drag's capture), given it back after
// the bar took a press or release.
QPointer<QWidget> captureHolder() { return QWidget::mouseGrabber(); }
// The QPointer turns null if the holder was deleted while the bar handled the event.
void giveBack(const QPointer<QWidget>& w) {
  if (w) w->grabMouse();
}

// Uses the cursor's present position. The event is sent, not posted, so the bar's handler has run
// by the return and the local event may go.
void sendButton(QWidget* bar, QEvent::Type type) {
  const QPointF at = bar->mapFromGlobal(QCursor::pos());
  QMouseEvent e(type, at, QCursor::pos(), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &e);
}

}  // namespace

CPaperdeskLnkView::CPaperdeskLnkView(QWidget* parent) : QWidget(parent) {
  setObjectName("PluginBarView");
  setMinimumHeight(0);
}

CPaperdeskLnkView::~CPaperdeskLnkView() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (app.selection().pluginWindow && app.adjunct.module) {
    // The bar goes before the handle it was created under is detached.
    app.adjunct.entry<DestroyFn>(AdjunctEntry::PluginWndDestroy)();
    app.selection().pluginWindow = nullptr;
  }
  plat::ui::detachWindowHandle(this);
}

bool CPaperdeskLnkView::create() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  handle_ = plat::ui::attachWindowHandle(this, "Paperdesk Plug-in View",
                                         [this](msg::HWND h, uint32_t m, uint64_t w, int64_t l) -> int64_t {
                                           if (m >= kPluginBase && m <= kPluginBase + 7) return notice(m, w, l);
                                           if (m == 0x0204) {  // WM_RBUTTONDOWN, passed on by the bar
                                             CPaperdeskApp::current().WriteLog(
                                                 "CPaperdeskLnkView::OnRButtonDown()", "");
                                             return 0;
                                           }
                                           return msg::defWindowProc(h, m, w, l);
                                         });
  if (!handle_ || !app.adjunct.module) return false;
  // The height has to be set first, since bandOf() works the band out from it.
  resize(width(), kPluginRowHeight);
  const BarRect r = bandOf(this);
  const uint32_t bar = app.adjunct.entry<CreateFn>(AdjunctEntry::PluginWndCreate)(handle_, &r, kBarChildId,
                                                                                 kPluginBase);
  if (!bar) return false;
  // A 32-bit handle in a pointer field, never an address to follow; barWidget() turns it back.
  app.selection().pluginWindow = reinterpret_cast<void*>(uintptr_t(bar));
  app.UpdateDustBoxStatus();
  return true;
}

int64_t CPaperdeskLnkView::notice(uint32_t m, uint64_t w, int64_t l) {
  switch (m - kPluginBase) {
    case 0:
      // A release that ReleasePluginBarButton() made is a document dropped on the dust box, so it
      // deletes; a plain click is passed on unchanged.
      if (releasingOverBar_) msg::postMessage(frameHandle(), msg::WM_COMMAND, cmd::Delete, 0);
      else msg::postMessage(frameHandle(), m, w, l);
      break;
    case 1:
    case 2: msg::postMessage(frameHandle(), m, w, l); break;
    case 3: CPaperdeskApp::current().UpdateMenuStatus(); break;
    // 4 to 6 record button 1 to 3 as hit and 7 clears it, for GetPluginBarHitButton() to read;
    // nothing is posted.
    case 4: hitButton_ = 1; break;
    case 5: hitButton_ = 2; break;
    case 6: hitButton_ = 3; break;
    case 7: hitButton_ = 0; break;
  }
  return 0;
}

namespace {
QWidget* barWidget() {
  const void* h = CPaperdeskApp::current().selection().pluginWindow;
  return h ? plat::ui::widgetOf(msg::HWND(reinterpret_cast<uintptr_t>(h))) : nullptr;
}
}  // namespace

// Takes screen coordinates. The result 1 means that there is a bar, not that the pointer is over
// it.
int CPaperdeskLnkView::DragOverPluginBar(int x, int y) {
  QWidget* bar = barWidget();
  if (!bar) return 0;
  const QPoint p = mapFromGlobal(QPoint(x, y));
  const Band b = pluginBand(height());
  // The edges are outside: at a width of 800, x counts from 1 to 799. Each call inside sends
  // another press.
  if (p.x() > 0 && p.x() < width() && p.y() > b.top && p.y() < b.bottom) {
    const QPointer<QWidget> holder = captureHolder();
    sendButton(bar, QEvent::MouseButtonPress);
    giveBack(holder);
  } else {
    CPaperdeskApp::current().ResumeMovingOfSelectedFolderDocument();
  }
  return 1;
}

int CPaperdeskLnkView::ReleasePluginBarButton() {
  QWidget* bar = barWidget();
  if (!bar) return 0;
  // The drag still holds the button, so there is no release to pass on yet.
  if (QApplication::mouseButtons() & Qt::LeftButton) return 1;
  releasingOverBar_ = 1;
  const QPointer<QWidget> holder = captureHolder();
  sendButton(bar, QEvent::MouseButtonRelease);
  releasingOverBar_ = 0;
  giveBack(holder);
  return 1;
}

void CPaperdeskLnkView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().button());
}

void CPaperdeskLnkView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (app.selection().pluginWindow && app.adjunct.module) {
    const BarRect r = bandOf(this);
    app.adjunct.entry<SizeFn>(AdjunctEntry::PluginWndChgSize)(&r);
  }
}

void CPaperdeskLnkView::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) CPaperdeskApp::current().WriteLog("CPaperdeskLnkView::OnRButtonDown()", "");
  QWidget::mousePressEvent(e);
}

}  // namespace paperdesk
