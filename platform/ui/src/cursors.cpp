#include <plat/ui/cursors.h>

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>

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
    default: return Qt::ArrowCursor;
  }
}

QCursor pictureCursor(const std::vector<std::string_view>& rows, QPoint hotSpot) {
  if (rows.empty() || rows[0].empty()) return Qt::ArrowCursor;
  const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
  // Qt's pair: bitmap 1 and mask 1 black, 0 and 1 white, 1 and 0 inverted, 0 and 0 clear.
  QImage bits(w, h, QImage::Format_MonoLSB), mask(w, h, QImage::Format_MonoLSB);
  const QList<QRgb> table{qRgb(255, 255, 255), qRgb(0, 0, 0)};  // index 1 is a bitmap's 1
  bits.setColorTable(table);
  mask.setColorTable(table);
  bits.fill(0);
  mask.fill(0);
  for (int y = 0; y < h; ++y) {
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

CursorOverride::CursorOverride(const QCursor& cursor) { QGuiApplication::setOverrideCursor(cursor); }
CursorOverride::~CursorOverride() { QGuiApplication::restoreOverrideCursor(); }

Qt::CursorShape currentOverrideShape() {
  const QCursor* c = QGuiApplication::overrideCursor();
  return c ? c->shape() : Qt::ArrowCursor;
}

}  // namespace plat::ui
