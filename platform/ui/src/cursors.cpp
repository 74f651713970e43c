/*
 * Turns cursor numbers and character pictures into Qt cursors, holds an override cursor for an
 * object's lifetime, and tracks where the pointer may go. The tracking rests on one shared record:
 * confining to a widget and setting a rectangle both replace it, and the query reads it. Confining
 * a widget also grabs the pointer through X, while a plain rectangle is recorded without a grab.
 */
#include <plat/ui/cursors.h>

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <optional>

#include "x11_connection.h"

namespace plat::ui {

QCursor systemCursor(int idcNumber) {
  switch (idcNumber) {
    case idc::IBeam: return Qt::IBeamCursor;
    case idc::Wait: return Qt::WaitCursor;
    case idc::Cross: return Qt::CrossCursor;
    case idc::UpArrow: return Qt::UpArrowCursor;
    case idc::SizeNWSE: return Qt::SizeFDiagCursor;
    case idc::SizeNESW: return Qt::SizeBDiagCursor;
    case idc::SizeWE: return Qt::SizeHorCursor;
    case idc::SizeNS: return Qt::SizeVerCursor;
    case idc::SizeAll: return Qt::SizeAllCursor;
    case idc::No: return Qt::ForbiddenCursor;
    case idc::Hand: return Qt::PointingHandCursor;
    case idc::AppStarting: return Qt::BusyCursor;
    case idc::Help: return Qt::WhatsThisCursor;
    // The plain arrow has no case above, so it lands here together with unknown numbers.
    default: return Qt::ArrowCursor;
  }
}

// The first row sets the width. A 2x2 picture with hot spot (5, -1) gets it clamped to (1, 0).
QCursor pictureCursor(const std::vector<std::string_view>& rows, QPoint hotSpot) {
  if (rows.empty() || rows[0].empty()) return Qt::ArrowCursor;
  const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
  // Qt's pair: bitmap 1 and mask 1 black, 0 and 1 white, 1 and 0 inverted, 0 and 0 clear.
  QImage bits(w, h, QImage::Format_MonoLSB), mask(w, h, QImage::Format_MonoLSB);
  const QList<QRgb> table{qRgb(255, 255, 255), qRgb(0, 0, 0)};  // index 1 is a bitmap's 1
  bits.setColorTable(table);
  mask.setColorTable(table);
  // A new QImage holds uninitialised pixels; zeroing both leaves any unlisted character clear.
  bits.fill(0);
  mask.fill(0);
  for (int y = 0; y < h; ++y) {
    // Checked before the row is read, since a shorter one would be indexed past its end.
    if (static_cast<int>(rows[y].size()) != w) return Qt::ArrowCursor;
    for (int x = 0; x < w; ++x) {
      switch (rows[y][x]) {
        case '#': bits.setPixel(x, y, 1), mask.setPixel(x, y, 1); break;
        case 'o': mask.setPixel(x, y, 1); break;
        case '~': bits.setPixel(x, y, 1); break;
        default: break;
      }
    }
  }
  return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), std::clamp(hotSpot.x(), 0, w - 1),
                 std::clamp(hotSpot.y(), 0, h - 1));
}

// Qt stacks override cursors and restoring pops the top one, so nested objects must end in reverse
// order.
CursorOverride::CursorOverride(const QCursor& cursor) { QGuiApplication::setOverrideCursor(cursor); }
CursorOverride::~CursorOverride() { QGuiApplication::restoreOverrideCursor(); }

Qt::CursorShape currentOverrideShape() {
  const QCursor* c = QGuiApplication::overrideCursor();
  return c ? c->shape() : Qt::ArrowCursor;
}

QCursor mousePointerCursor(int code) {
  switch (code) {
    case 5: return systemCursor(idc::SizeAll);
    case 6: return systemCursor(idc::SizeNESW);
    case 7: return systemCursor(idc::SizeNS);
    case 8: return systemCursor(idc::SizeNWSE);
    case 9: return systemCursor(idc::SizeWE);
    default: return systemCursor(idc::Arrow);
  }
}

namespace {

// The clip in force; none while the pointer is free.  A confinement
// belongs to its widget (X releases the grab when the window goes).
struct Clip {
  std::optional<QRect> rect;
  bool confined = false;
  QPointer<QWidget> widget;
};
Clip clip;

// The bounding box of the screens: 1920x1080 beside 1280x1024 gives 3200x1080, including the
// corner no screen shows.
QRect desktop() {
  QRect r;
  for (const QScreen* s : QGuiApplication::screens()) r |= s->geometry();
  return r;
}

}  // namespace

QRect pointerClip() {
  // A plain rectangle has no widget either, so the flag tells it from a confinement whose widget
  // has died.
  if (clip.confined && !clip.widget) clip = {};
  return clip.rect ? *clip.rect : desktop();
}

void confinePointer(QWidget* w) {
  if (!w) return;
  // Recorded before the checks below, so the query reports this rectangle even when no grab is
  // made.
  clip = {QRect(w->mapToGlobal(QPoint(0, 0)), w->size()), true, w};
  xcb_connection_t* c = x11Connection();
  if (!c || !w->isVisible()) return;
  // The widget gets a native window of its own, to which the grab holds
  // the pointer; its events still reach the program as they would.
  const auto window = static_cast<xcb_window_t>(w->winId());
  const uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                          XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                          XCB_EVENT_MASK_LEAVE_WINDOW;
  auto cookie = xcb_grab_pointer(c, 1, window, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, window, XCB_NONE,
                                 XCB_CURRENT_TIME);
  // Waiting for the reply also sends the request; the reply is the caller's to free.
  free(xcb_grab_pointer_reply(c, cookie, nullptr));
}

void setPointerClip(const QRect& screenRect) {
  // Read before the record is overwritten, or the grab would never be released.
  const bool wasConfined = clip.confined && clip.widget;
  if (screenRect.isNull() || screenRect.contains(desktop())) {
    clip = {};
  } else {
    clip = {screenRect, false, nullptr};
  }
  if (!wasConfined) return;
  if (xcb_connection_t* c = x11Connection()) {
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    // An ungrab has no reply to wait for, so it could sit in the output buffer without this.
    xcb_flush(c);
  }
}

}  // namespace plat::ui
