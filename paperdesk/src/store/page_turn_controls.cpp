// The page-turn controls: painted child windows drawn through plat::gfx
// into an off-screen surface of the client size, of which only the part
// to repaint is copied to the screen.  Released they stand out, pressed
// they sink in; a press holds the mouse until the release, and leaving the
// control lets the press go, so a release outside sends nothing.
#include <paperdesk/page_turn_controls.h>
#include <plat/gfx.h>
#include <plat/ui/surface_view.h>
#include <plat/ui/window_handle.h>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <array>

namespace paperdesk {

namespace gfx = plat::gfx;

namespace {

gfx::Rgb rgbOf(const QColor& c) { return gfx::Rgb{uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())}; }

// The 3-D edge around `r`: raised (light top and left, dark bottom and
// right, in two rings) or sunken (the rings' colours turned round).
void drawEdge(gfx::DeviceContext& dc, const gfx::Rect& r, const QPalette& pal, bool sunken) {
  const gfx::Rgb light = rgbOf(pal.color(QPalette::Light)), midlight = rgbOf(pal.color(QPalette::Midlight)),
                 dark = rgbOf(pal.color(QPalette::Dark)), shadow = rgbOf(pal.color(QPalette::Shadow));
  const std::array<std::pair<gfx::Rgb, gfx::Rgb>, 2> rings =
      sunken ? std::array<std::pair<gfx::Rgb, gfx::Rgb>, 2>{{{dark, light}, {shadow, midlight}}}
             : std::array<std::pair<gfx::Rgb, gfx::Rgb>, 2>{{{midlight, shadow}, {light, dark}}};
  gfx::Rect e = r;
  for (const auto& [topLeft, bottomRight] : rings) {
    if (e.width() < 2 || e.height() < 2) break;
    dc.setPen(gfx::Pen{gfx::PenStyle::Solid, 1, topLeft});
    dc.moveTo(e.left, e.bottom - 1);
    dc.lineTo(e.left, e.top);
    dc.lineTo(e.right - 1, e.top);
    dc.setPen(gfx::Pen{gfx::PenStyle::Solid, 1, bottomRight});
    dc.moveTo(e.right - 1, e.top);
    dc.lineTo(e.right - 1, e.bottom - 1);
    dc.lineTo(e.left - 1, e.bottom - 1);
    e = {e.left + 1, e.top + 1, e.right - 1, e.bottom - 1};
  }
}

// The 16 x 16 picture of a triangle pointing left or right, drawn at (x, y).
void drawTriangle(gfx::DeviceContext& dc, int x, int y, bool left, gfx::Rgb face) {
  dc.fillRect({x, y, x + 16, y + 16}, gfx::Brush::solid(face));
  dc.setPen(gfx::Pen{gfx::PenStyle::Solid, 1, gfx::kBlack});
  dc.setBrush(gfx::Brush::solid(gfx::kBlack));
  const std::array<gfx::Point, 3> points =
      left ? std::array<gfx::Point, 3>{{{x + 10, y + 4}, {x + 10, y + 12}, {x + 6, y + 8}}}
           : std::array<gfx::Point, 3>{{{x + 6, y + 4}, {x + 6, y + 12}, {x + 10, y + 8}}};
  dc.polygon(points);
}

}  // namespace

class PageTurnWidget : public QWidget {
 public:
  PageTurnWidget(CPageTurnControl& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // painting covers the client area: no erasing
    setAttribute(Qt::WA_NoSystemBackground);
  }
  ~PageTurnWidget() override {
    if (owner_.window_ == this) owner_.window_ = nullptr;
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (width() < 1 || height() < 1) return;
    const QPalette& pal = palette();
    const gfx::Rgb face = rgbOf(pal.color(QPalette::Button));
    gfx::Surface surface = gfx::Surface::create(width(), height(), gfx::PixelFormat::Bgr24);
    if (!surface) return;
    gfx::DeviceContext dc(surface);
    const gfx::Rect client{0, 0, width(), height()};
    dc.fillRect(client, gfx::Brush::solid(face));
    const bool pressed = owner_.pressed_;
    if (const auto* number = dynamic_cast<const CPageNoCtrl*>(&owner_)) {
      dc.setFont(gfx::fonts::fromLogFont(gfx::fonts::defaultGuiFont()));
      dc.setTextColour(rgbOf(pal.color(QPalette::WindowText)));
      dc.setBackgroundColour(face);
      dc.setBackgroundMode(gfx::BackgroundMode::Opaque);
      gfx::Rect text = client;
      if (pressed) {
        text.left += 2;
        text.top += 2;
      }
      dc.drawText(number->text(), text, gfx::text::Center | gfx::text::VCenter | gfx::text::SingleLine |
                                            gfx::text::NoPrefix);
    } else {
      const int shift = pressed ? 1 : 0;
      drawTriangle(dc, (width() - 16) / 2 + shift, (height() - 16) / 2 + shift,
                   dynamic_cast<const CPageDownCtrl*>(&owner_) != nullptr, face);
    }
    drawEdge(dc, client, pal, pressed);
    const QRect clip = event->rect() & rect();
    if (clip.isEmpty()) return;
    QPainter painter(this);
    painter.drawImage(clip.topLeft(), plat::ui::memoryImage(surface), clip);
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && owner_.takesMouse() && !owner_.pressed_) {
      owner_.pressed_ = true;
      repaintNow();
    }
    // A control's button stays its own, as a child window's does: the tile
    // under it takes no press (it would grab the mouse for a drag and the
    // release would never come here).
    e->accept();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (owner_.takesMouse()) {
      const QPoint p = e->position().toPoint();
      // The right and bottom borders count as inside.
      const bool inside = p.x() >= 0 && p.y() >= 0 && p.x() <= width() && p.y() <= height();
      if (!inside && owner_.pressed_) {
        owner_.pressed_ = false;
        repaintNow();
      } else if (inside && (e->buttons() & Qt::LeftButton) && !owner_.pressed_) {
        owner_.pressed_ = true;
        repaintNow();
      }
    }
    e->accept();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && owner_.takesMouse() && owner_.pressed_) {
      owner_.pressed_ = false;
      repaintNow();
      if (const uint32_t m = owner_.message_; m != 0 && parentWidget()) {
        if (const plat::message::HWND parent = plat::ui::handleOf(parentWidget()))
          plat::message::sendMessage(parent, m, 0, 0);
      }
    }
    e->accept();
  }

 public:
  void repaintNow() { repaint(); }

 private:
  CPageTurnControl& owner_;
};

CPageTurnControl::~CPageTurnControl() { DestroyWindow(); }

int CPageTurnControl::Create(const QRect& rect, QWidget* parent, int id) {
  if (!parent) return 0;
  DestroyWindow();
  window_ = new PageTurnWidget(*this, parent);
  window_->setObjectName(QString::fromStdString(className_ + ":" + std::to_string(id)));
  window_->setGeometry(rect);
  window_->hide();
  return 1;
}

void CPageTurnControl::DestroyWindow() {
  PageTurnWidget* w = window_;
  window_ = nullptr;
  pressed_ = false;
  delete w;
}

QWidget* CPageTurnControl::window() const { return window_; }

void CPageTurnControl::repaintNow() const {
  if (window_) window_->repaintNow();
}

int CPageNoCtrl::SetNumberOfPages(uint32_t count) {
  if (count >= 0x80000000u) return 0;
  pages_ = count;
  if (current_ > pages_) current_ = pages_;
  repaintNow();
  return 1;
}

int CPageNoCtrl::SetCurrentPage(uint32_t page) {
  if (page == 0 || page > pages_) return 0;
  current_ = page;
  repaintNow();
  return 1;
}

}  // namespace paperdesk
