#include "records.h"

#include <plat/gfx/dc.h>
#include <plat/ui/form_window.h>
#include <plat/ui/message_box.h>
#include <plat/ui/screen.h>
#include <plat/ui/window_handle.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace operface {

namespace {

using plat::ui::Ctl;
using plat::ui::DialogItem;

// The control kind of a record; Custom for a class code the panel skips.
Ctl kindOf(const PanelControlRecord& c) {
  const uint32_t s = c.style;
  switch (c.classCode / 16) {
    case 1: return Ctl::EditText;
    case 2: return (s & 0xF) == style::SS_CENTER ? Ctl::CText : (s & 0xF) == style::SS_RIGHT ? Ctl::RText : Ctl::LText;
    case 3:
      switch (s & 0xF) {
        case style::BS_DEFPUSHBUTTON: return Ctl::DefPushButton;
        case style::BS_CHECKBOX: return Ctl::CheckBox;
        case style::BS_AUTOCHECKBOX: return Ctl::AutoCheckBox;
        case style::BS_RADIOBUTTON: return Ctl::RadioButton;
        case style::BS_AUTORADIOBUTTON: return Ctl::AutoRadioButton;
        case style::BS_GROUPBOX: return Ctl::GroupBox;
        default: return Ctl::PushButton;
      }
    case 4: return Ctl::ListBox;
    case 5: return Ctl::ComboBox;
    default: return Ctl::Custom;
  }
}

// The dialog form's style bits of a record's style.
uint32_t formStyle(const PanelControlRecord& c, Ctl kind) {
  uint32_t out = c.style & (style::TabStop | style::Group | style::Disabled);
  if (kind == Ctl::LText || kind == Ctl::CText || kind == Ctl::RText) out |= plat::ui::ss::NoWrap;
  if (kind == Ctl::EditText && (c.style & style::ES_NUMBER)) out |= plat::ui::es::Number;
  if (kind == Ctl::ComboBox) out |= plat::ui::cbs::DropDownList;
  return out;
}

// A static or a push button whose record is narrower than its text
// (the texts of the configuration, measured on the font in use) grows to
// it: a button and a left-aligned static to the right, a right-aligned one
// to the left, a centred one to both sides.
void grownToText(const QWidget* w, Ctl kind, QRect& place) {
  const bool text = kind == Ctl::LText || kind == Ctl::CText || kind == Ctl::RText;
  if (!text && kind != Ctl::PushButton && kind != Ctl::DefPushButton) return;
  const QString shown = text ? static_cast<const QLabel*>(w)->text()
                             : static_cast<const QAbstractButton*>(w)->text().remove(QLatin1Char('&'));
  if (shown.isEmpty()) return;
  const int need = w->fontMetrics().horizontalAdvance(shown) + (text ? 0 : 8);
  const int more = need - place.width();
  if (more <= 0) return;
  if (kind == Ctl::RText) place.setLeft(place.left() - more);
  else if (kind == Ctl::CText) place.adjust(-more / 2, 0, more - more / 2, 0);
  else place.setWidth(need);
}

// A value box is four characters less two wide, and a sign with three
// digits may need more than that less the edit's frame and the 2 px it
// keeps clear inside on each side. Such a box lets its text run over that
// margin and the inside of the frame, as far as it needs; the glyphs' side
// bearings keep the text clear of the frame's line. Other edits, and boxes
// with room, keep the margin the edit itself keeps.
void valueBoxMargins(QLineEdit& edit, bool valueBox, int width) {
  edit.setTextMargins(0, 0, 0, 0);
  if (!valueBox) return;
  const int side = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit) + 2;
  // The edit scrolls a text unless it and the cursor's pixel fit.
  const int need = edit.fontMetrics().horizontalAdvance(QStringLiteral("-888")) + 1;
  const int lack = std::clamp(need - (width - 2 * side), 0, 2 * side);
  edit.setTextMargins(-(lack - lack / 2), 0, -(lack / 2), 0);
}

}  // namespace

Units MeasureUnits() {
  const QFontMetrics m(QApplication::font());
  int mean = m.horizontalAdvance(QLatin1Char('A'));
  for (char c = 'A'; c <= 'Z'; ++c) mean = (mean + m.horizontalAdvance(QLatin1Char(c))) / 2;
  Units u;
  u.cw = std::max(1, std::min(m.averageCharWidth(), mean));
  // A text line with the frame of the edit it sits in, and rows that
  // hold a combo box of that height with a pixel between them.
  u.ch = m.ascent() + m.descent() + 2;
  u.rh = std::max(m.ascent() + 2 * m.descent() + m.leading(), u.ch + 4);
  return u;
}

int TextWidth(const std::string& text) {
  return QFontMetrics(QApplication::font()).horizontalAdvance(QString::fromStdString(text));
}

int PaintedTextWidth(const std::string& text) {
  plat::gfx::Surface scratch = plat::gfx::Surface::create(1, 1, plat::gfx::PixelFormat::Bgr24);
  if (!scratch) return TextWidth(text);
  plat::gfx::DeviceContext dc(scratch);
  return dc.textExtent(text).width;
}

void RecordError(const char* text) { plat::ui::messageBox(nullptr, text, "ウィンドウ情報エラー", plat::ui::mb::Ok); }

WindowRecords::WindowRecords() {
  const uint16_t ids[9] = {kParameterId, kPreviewId, kGammaId,    kColorId,  kHighlightId,
                           kDropOutId,   0,          kProgressId, kVersionId};
  for (size_t i = 0; i < records_.size(); ++i) records_[i].id = ids[i];
}

PanelWindowRecord* WindowRecords::find(uint16_t id) {
  for (PanelWindowRecord& r : records_)
    if (id != 0 && r.id == id) return &r;
  RecordError(kNoRecordForId);
  return nullptr;
}

plat::ui::FormWindow* WindowRecords::window(uint16_t id) {
  for (PanelWindowRecord& r : records_)
    if (id != 0 && r.id == id) return r.window;
  return nullptr;
}

plat::ui::FormWindow* WindowRecords::create(uint16_t id, plat::ui::FormWindow* front) {
  PanelWindowRecord* r = find(id);
  if (!r || r->className.empty()) return nullptr;
  if (r->window) return r->window;
  auto* w = new plat::ui::FormWindow(front);
  // A window the front window owns (progress, tone, version) is its
  // dialog: the window manager keeps it above the front window, also when
  // the front window is activated again (a file dialog closing over it),
  // so that the progress window and its Cancel never hide behind the
  // disabled panel.
  if (front) w->setWindowFlags((w->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->setWindowTitle(QString::fromStdString(r->caption));
  w->setObjectName(QString::fromStdString(r->className));
  w->setClientSize(r->width, r->height);
  if ((r->style & style::Caption) == style::Caption) plat::ui::keepTitleWhole(*w);
  const QPoint origin = front && (r->style & style::Popup) ? front->pos() : QPoint();
  w->move(origin + QPoint(r->x, r->y));
  r->window = w;
  return w;
}

void WindowRecords::destroy(uint16_t id) {
  for (PanelWindowRecord& r : records_) {
    if (id == 0 || r.id != id || !r.window) continue;
    plat::ui::FormWindow* w = r.window;
    r.window = nullptr;
    w->hide();
    plat::ui::detachWindowHandle(w);
    w->deleteLater();
  }
}

void WindowRecords::destroyAll() {
  for (PanelWindowRecord& r : records_) {
    delete r.window;
    r.window = nullptr;
  }
}

void WindowRecords::createControls(uint16_t id) {
  PanelWindowRecord* r = find(id);
  if (!r || !r->window) return;
  for (const PanelControlRecord& c : r->controls) {
    if (c.id == 0) continue;
    if (c.classCode / 16 == cls::Scrollbar / 16) {
      // Sliders: a line step of 1, the arrow keys as the arrows.
      auto* bar = new QScrollBar(c.style & style::SBS_VERT ? Qt::Vertical : Qt::Horizontal);
      bar->setSingleStep(1);
      bar->setInvertedControls(false);
      bar->setFocusPolicy(Qt::StrongFocus);
      r->window->addPlacedItem(c.id, bar, QRect(c.x, c.y, c.width, c.height));
      continue;
    }
    const Ctl kind = kindOf(c);
    if (kind == Ctl::Custom) continue;
    DialogItem item{.ctl = kind, .id = c.id, .text = c.text.c_str(), .style = formStyle(c, kind)};
    QWidget* w = r->window->addItem(item);
    if (!w) continue;
    QRect place(c.x, c.y, c.width, c.height);
    if (c.classCode == cls::Static) place.adjust(0, 2, 0, 4);
    grownToText(w, kind, place);
    // A combo box's record holds its drop-down: the box itself keeps to
    // its row, clear of the one below.
    if (kind == Ctl::ComboBox) place.setHeight(std::min(place.height(), MeasureUnits().rh - 1));
    if (auto* label = qobject_cast<QLabel*>(w); label && (c.style & style::SS_CENTERIMAGE))
      label->setAlignment((label->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    // A static fills its place with the window's colour, as the panel's
    // design takes it: a title over a frame the window paints breaks the
    // frame's line.
    if (c.classCode == cls::Static) w->setAutoFillBackground(true);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) valueBoxMargins(*edit, c.classCode == cls::SunkenEdit, place.width());
    r->window->placeItem(w, place);
  }
}

void LineFrame(plat::gfx::DeviceContext& dc, int x1, int y1, int x2, int y2, int style) {
  using plat::gfx::Pen;
  using plat::gfx::Rgb;
  const auto line = [&dc](int ax, int ay, int bx, int by) {
    dc.moveTo(ax, ay);
    dc.lineTo(bx, by);
  };
  if (style == 0) {
    line(x1, y1, x2, y1);
    line(x2, y1, x2, y2);
    line(x2, y2, x1, y2);
    line(x1, y2, x1, y1);
    return;
  }
  const Rgb black{0, 0, 0}, white{255, 255, 255};
  const Pen old = dc.pen();
  // A groove: the top and left sides and an outer bottom and right line
  // dark, then the bottom and right sides and an outer top and left line
  // light; a ridge swaps the colours.
  dc.setPen(Pen{plat::gfx::PenStyle::Solid, 1, style == 1 ? black : white});
  line(x1, y2, x1, y1);
  line(x1, y1, x2, y1);
  line(x1 - 1, y2 + 1, x2 + 1, y2 + 1);
  line(x2 + 1, y2 + 1, x2 + 1, y1 - 1);
  dc.setPen(Pen{plat::gfx::PenStyle::Solid, 1, style == 1 ? white : black});
  line(x1, y2, x2, y2);
  line(x2, y2, x2, y1);
  line(x1 - 1, y1 - 1, x2 + 1, y1 - 1);
  line(x1 - 1, y1 - 1, x1 - 1, y2 + 1);
  dc.setPen(old);
}

void WindowRecords::paintFrames(uint16_t id, plat::gfx::DeviceContext& dc) {
  PanelWindowRecord* r = find(id);
  if (!r) return;
  using plat::gfx::Pen;
  const Pen old = dc.pen();
  for (const PanelControlRecord& c : r->controls) {
    const int frame = c.classCode & 0xF;
    if (c.id == 0 || (frame != 1 && frame != 2)) continue;
    const plat::gfx::Rgb first = frame == 1 ? plat::gfx::Rgb{255, 255, 255} : plat::gfx::Rgb{0, 0, 0};
    const plat::gfx::Rgb second = frame == 1 ? plat::gfx::Rgb{0, 0, 0} : plat::gfx::Rgb{255, 255, 255};
    const int x1 = c.x - 1, y1 = c.y - 1, x2 = c.x + c.width, y2 = c.y + c.height;
    dc.setPen(Pen{plat::gfx::PenStyle::Solid, 1, first});
    dc.moveTo(x1, y2);
    dc.lineTo(x1, y1);
    dc.lineTo(x2, y1);
    dc.setPen(Pen{plat::gfx::PenStyle::Solid, 1, second});
    dc.lineTo(x2, y2);
    dc.lineTo(x1, y2);
  }
  dc.setPen(old);
}

}  // namespace operface
