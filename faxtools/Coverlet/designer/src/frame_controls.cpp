// The sheet's frames as controls on the page picture.
#include "frame_controls.h"

#include <plat/ui/control_drag.h>
#include <plat/ui/cursors.h>
#include <plat/ui/dib_image.h>
#include <plat/imagekit.h>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextOption>
#include <QTimer>

#include <cmath>
#include <utility>

namespace coverlet::designer {

namespace {

QString qstr(const std::string& s) { return QString::fromStdString(s); }

// Kinds without a case of their own, the typable Text4 among them, get white. The constructor puts
// this colour in the palette's Base role, which fills the area behind the text.
QColor boxColour(Kind k) {
  switch (k) {
    case Kind::Text1: return QColor(0, 255, 0);
    case Kind::Text2: return QColor(255, 255, 0);
    case Kind::Text3: return QColor(255, 0, 0);
    case Kind::Text5: return QColor(255, 0, 255);
    case Kind::Text6: return QColor(255, 128, 0);
    default: return Qt::white;
  }
}

// The frame's text as the edit box holds it (lines end in LF) and back.
QString boxText(const std::string& s) { return qstr(s).replace("\r\n", "\n"); }
// The box separates lines with a bare LF, so no CR gets doubled here: "a\r\nb" becomes "a\nb" in
// the box and "a\r\nb" again in the item.
std::string itemText(const QString& s) { return QString(s).replace("\n", "\r\n").toStdString(); }

// Mouse positions of a frame's events, in twips.
struct Twips {
  float x, y;
};
// Pixels times twips per pixel: 10 pixels at 15 twips each give 150. FrameEvents takes twips and
// divides by the same ratio for its hit test, so both sides must use one twipsPerPixel.
Twips twips(QPointF at, float perPixel) { return {float(at.x()) * perPixel, float(at.y()) * perPixel}; }

class FrameBox : public QPlainTextEdit {
 public:
  FrameBox(ControlRef ref, SheetModel& m, FrameEvents& ev, std::function<void()> changed, QWidget* page)
      : QPlainTextEdit(page), ref_(ref), m_(m), ev_(ev), changed_(std::move(changed)) {
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setReadOnly(ref.kind != Kind::Text4);  // only free text takes typing
    // The comment and subject kinds exist once on the sheet and keep each line unwrapped. The
    // other text kinds wrap at the frame's width.
    if (isSingle(ref.kind)) setLineWrapMode(QPlainTextEdit::NoWrap);
    document()->setDocumentMargin(1);
    setMouseTracking(true);  // the border's pointer moves too (the viewport follows)
    QPalette p = palette();
    p.setColor(QPalette::Base, boxColour(ref.kind));
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
    setPalette(p);
    // Typing reaches the model here. The item is looked up afresh each time rather than held by
    // pointer, and a frame already gone from the model is skipped.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
      if (syncing_) return;
      if (Item* f = m_.find(ref_.kind, ref_.index)) f->text = itemText(toPlainText());
    });
  }
  // Brings the box in line with its item. FrameControls::sync calls it again and again, so text,
  // font and alignment are compared first. Setting equal text anew would throw away the caret's
  // place and the undo history while the user types.
  void show(const Item& f) {
    // setPlainText emits textChanged. Without this flag the handler would write the model's own
    // text straight back into the item.
    syncing_ = true;
    if (toPlainText() != boxText(f.text)) setPlainText(boxText(f.text));
    const QFont font = frameFont(f.font);
    if (this->font() != font) setFont(font);
    const Qt::Alignment align = f.alignment == kAlignCentre ? Qt::AlignHCenter
                                : f.alignment == kAlignRight ? Qt::AlignRight
                                                             : Qt::AlignLeft;
    // defaultTextOption returns a copy, so a changed alignment takes effect through
    // setDefaultTextOption below.
    QTextOption o = document()->defaultTextOption();
    if (o.alignment() != align) {
      o.setAlignment(align);
      document()->setDefaultTextOption(o);
    }
    syncing_ = false;
    // Code 0 means no special pointer: the viewport drops its own cursor and inherits its
    // parent's.
    if (f.mousePointer == 0) viewport()->unsetCursor();
    else viewport()->setCursor(plat::ui::mousePointerCursor(f.mousePointer));
  }

 protected:
  // A pop-up menu, or another window made active, takes the keyboard for
  // a while, not the focus of the window's controls.
  static bool windowsFocus(const QFocusEvent* e) {
    return e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason;
  }
  void focusInEvent(QFocusEvent* e) override {
    QPlainTextEdit::focusInEvent(e);
    if (windowsFocus(e)) return;
    // Set before the mouse case is split off, so a right press makes this the active control too,
    // although gotFocus is not sent for it.
    m_.activeControl = ref_;
    if (e->reason() == Qt::MouseFocusReason) {
      // GotFocus waits for the press that gave the focus: a right press
      // only makes the frame the active control.
      pressFocus_ = true;
      // Qt gives the focus before it delivers the press. If the press arrives, pointerPressed
      // takes the flag and this finds it false. If the focus came without a press reaching the
      // frame, the flag is still set and GotFocus is sent from here. Either way it is sent at most
      // once, and a box destroyed meanwhile cancels the timer.
      QTimer::singleShot(0, this, [this] {
        if (std::exchange(pressFocus_, false)) gotFocus();
      });
      return;
    }
    gotFocus();
  }
  void gotFocus() {
    ev_.gotFocus(ref_);
    changed_();
  }
  void focusOutEvent(QFocusEvent* e) override {
    QPlainTextEdit::focusOutEvent(e);
    if (windowsFocus(e)) return;
    ev_.lostFocus(ref_);
    changed_();
  }
  // The order matters: the base class inserts the character and textChanged stores it in the item,
  // so the model already holds the new text when changed_ runs.
  void keyPressEvent(QKeyEvent* e) override {
    ev_.key(ref_);  // KeyDown and KeyPress: every key marks the sheet changed
    QPlainTextEdit::keyPressEvent(e);
    changed_();
  }
  // The pointer's place from the frame's top left (the viewport lies
  // inside the border).
  Twips inFrame(const QMouseEvent* e) const { return twips(viewport()->mapToParent(e->position()), ev_.twipsPerPixel); }
  void mouseMoveEvent(QMouseEvent* e) override {
    pointerMoved(inFrame(e));
    QPlainTextEdit::mouseMoveEvent(e);
  }
  void mousePressEvent(QMouseEvent* e) override {
    // The base class sees the press when no drag began and the button is not the right one.
    // Otherwise it would start selecting text underneath a frame drag.
    if (!pointerPressed(e->button(), inFrame(e)) && e->button() != Qt::RightButton) QPlainTextEdit::mousePressEvent(e);
  }
  // The border around the viewport is part of the frame's sizing bands:
  // the pointer there is the frame's too, not the page's under it.
  bool event(QEvent* e) override {
    // Events over the viewport go to the handlers above, and those over the border arrive here.
    // Their position already counts from the frame's corner, so it is not mapped as in inFrame.
    // Returning true ends delivery.
    if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress) {
      const auto* m = static_cast<QMouseEvent*>(e);
      const Twips t = twips(m->position(), ev_.twipsPerPixel);
      if (e->type() == QEvent::MouseMove) pointerMoved(t);
      else pointerPressed(m->button(), t);
      return true;
    }
    if (e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseButtonDblClick) return true;
    return QPlainTextEdit::event(e);
  }
  void pointerMoved(Twips t) {
    ev_.mouseMove(ref_, t.x, t.y);
    changed_();
  }
  // Shared by border and viewport. It returns true when mouseDown started a drag, which tells
  // mousePressEvent to leave the text alone.
  bool pointerPressed(Qt::MouseButton b, Twips t) {
    // The flag is cleared for a right press as well, so the waiting timer then does nothing. For
    // other buttons GotFocus must precede mouseDown, because it sets the active frame kind and
    // moves the outline.
    if (std::exchange(pressFocus_, false) && b != Qt::RightButton) ev_.gotFocus(ref_);
    // Buttons other than left and right become 0, which FrameEvents::mouseDown neither drags with
    // nor opens the menu for.
    const int button = b == Qt::LeftButton ? FrameEvents::Left : b == Qt::RightButton ? FrameEvents::Right : 0;
    const bool dragging = ev_.mouseDown(ref_, button, t.x, t.y);
    changed_();
    return dragging;
  }
  void contextMenuEvent(QContextMenuEvent*) override {}  // the right button opens the "option" menu

 private:
  ControlRef ref_;
  SheetModel& m_;
  FrameEvents& ev_;
  std::function<void()> changed_;
  bool syncing_ = false;
  bool pressFocus_ = false;
};

// An image frame: its picture stretched to the frame, a single-line border.
class ImageBox : public QWidget {
 public:
  ImageBox(ControlRef ref, SheetModel& m, FrameEvents& ev, std::function<void()> changed,
           std::function<void()> pressed, QWidget* page)
      : QWidget(page), ref_(ref), m_(m), ev_(ev), changed_(std::move(changed)), pressed_(std::move(pressed)) {
    // Image frames leave the keyboard focus where it is, so no focus event reports a press on
    // them. The pressed_ callback does that job.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
  }
  void show(const Item& f) {
    // The picture is decoded and repainted when it differs from the one last shown. Other calls
    // from sync just set the cursor.
    if (shown_ != f.picture) {
      shown_ = f.picture;
      picture_ = pictureImage(shown_);
      update();
    }
    setCursor(plat::ui::mousePointerCursor(f.mousePointer));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (!picture_.isNull()) p.drawImage(rect(), picture_);
    p.setPen(Qt::black);
    // drawRect with a one-pixel pen covers one pixel more than the given width and height. A
    // widget 100 wide needs 99 here to keep its right line at pixel 99, inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const Twips t = twips(e->position(), ev_.twipsPerPixel);
    ev_.mouseMove(ref_, t.x, t.y);
    changed_();
  }
  void mousePressEvent(QMouseEvent* e) override {
    // Runs before mouseDown, so the owner's handling of the press is finished when the image
    // becomes the active frame kind.
    pressed_();
    const Twips t = twips(e->position(), ev_.twipsPerPixel);
    const int button = e->button() == Qt::LeftButton ? FrameEvents::Left : e->button() == Qt::RightButton ? FrameEvents::Right : 0;
    ev_.mouseDown(ref_, button, t.x, t.y);
    changed_();
  }

 private:
  ControlRef ref_;
  SheetModel& m_;
  FrameEvents& ev_;
  std::function<void()> changed_, pressed_;
  Picture shown_;
  QImage picture_;
};

}  // namespace

QImage pictureImage(const Picture& picture) {
  if (!picture) return QImage();
  return plat::ui::imageFromPackedDib(std::span<const uint8_t>(picture->data(), picture->size()));
}

QFont frameFont(const FrameFont& f) {
  QFont font(qstr(f.name));
  // Qt refuses a point size of zero or less. Small text at quarter zoom can also fall below 1, as
  // 3 points become 0.75. The font shown then stops at 1 while the model keeps the smaller value.
  font.setPointSizeF(std::max(1.0f, f.size));
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  font.setStrikeOut(f.strikeout);
  return font;
}

QPixmap sizingArrow(int code) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  // Codes outside 6 to 9, such as the 0 of a frame that is not being resized, give a null pixmap.
  // sync passes that on to clear the drag icon.
  if (code < 6 || code > 9) return QPixmap();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 2));
  // From one head to the other, by the direction the code names.
  const QLineF shaft = code == 6   ? QLineF(26, 6, 6, 26)
                       : code == 7 ? QLineF(16, 4, 16, 28)
                       : code == 8 ? QLineF(6, 6, 26, 26)
                                   : QLineF(4, 16, 28, 16);
  p.drawLine(shaft);
  // Each head is two 7-pixel strokes from the tip, turned 30 degrees to either side of the shaft.
  // For code 9 the left tip is (4, 16) and its strokes leave it at 30 and -30 degrees.
  for (const QPointF& tip : {shaft.p1(), shaft.p2()}) {
    const QPointF other = tip == shaft.p1() ? shaft.p2() : shaft.p1();
    QLineF back(tip, other);
    back.setLength(7);
    QLineF a = back, b = back;
    a.setAngle(back.angle() + 30);
    b.setAngle(back.angle() - 30);
    p.drawLine(a);
    p.drawLine(b);
  }
  return pm;
}

// No widgets are made here; the first sync does that. The model and the events are held by
// reference and must outlive this object.
FrameControls::FrameControls(SheetModel& model, FrameEvents& events, QWidget* page, std::function<void()> changed,
                             std::function<void()> pressOnImage)
    : m_(model), events_(events), page_(page), changed_(std::move(changed)), pressOnImage_(std::move(pressOnImage)) {}

// The page is the Qt parent and owns the new widget; the map just finds it by kind and index. An
// entry therefore has to leave the map when its widget is deleted.
QWidget* FrameControls::make(ControlRef c) {
  QWidget* w = c.kind == Kind::Image1
                   ? static_cast<QWidget*>(new ImageBox(c, m_, events_, changed_, pressOnImage_, page_))
                   : new FrameBox(c, m_, events_, changed_, page_);
  widgets_[{int(c.kind), c.index}] = w;
  return w;
}

// Safe to repeat after each event: a first pass drops widgets whose item is gone, a second creates
// or updates the rest, touching geometry, enabling and visibility where they differ.
void FrameControls::sync() {
  // Frames gone from the model go from the page, once the event that took
  // them off (a key or a press on the frame itself) is delivered.
  for (auto it = widgets_.begin(); it != widgets_.end();) {
    if (!m_.find(Kind(it->first.first), it->first.second)) {
      // The drag is ended while the widget still exists, so it does not go on with a deleted
      // control.
      if (plat::ui::draggedControl() == it->second) plat::ui::endControlDrag(it->second);
      it->second->hide();
      it->second->deleteLater();
      it = widgets_.erase(it);
    } else {
      ++it;
    }
  }
  for (const ControlRef& c : m_.order()) {
    const bool frame = isTextBox(c.kind) || c.kind == Kind::Image1;
    if (!frame || (c.index == 0 && !isSingle(c.kind))) continue;  // the templates stay hidden
    // Dereferenced without a check: order() must list items that find can return.
    const Item& f = *m_.find(c.kind, c.index);
    QWidget* w = widget(c);
    if (!w) {
      // A frame gets its widget when it is first visible. One hidden later keeps the widget, which
      // is hidden below.
      if (!f.visible) continue;
      w = make(c);
    }
    // The model keeps fractions and the widget gets the nearest pixel: a left of 10.5 is placed at
    // 11. Negative sizes become 0.
    const QRect r(int(std::lround(f.left)), int(std::lround(f.top)), std::max(0, int(std::lround(f.width))),
                  std::max(0, int(std::lround(f.height))));
    if (w->geometry() != r) w->setGeometry(r);
    if (auto* box = dynamic_cast<FrameBox*>(w)) box->show(f);
    else static_cast<ImageBox*>(w)->show(f);
    // FrameEvents turns the frames off when a drag starts and on again at the drop or the cancel.
    // This carries the flag to each widget.
    if (w->isEnabled() != m_.framesEnabled) w->setEnabled(m_.framesEnabled);
    // The property remembers the last code, so the arrow is drawn again on a change alone. A new
    // widget has no property, which reads as 0 and matches a frame without a drag icon.
    if (w->property("sizingArrow").toInt() != f.dragIcon) {
      w->setProperty("sizingArrow", f.dragIcon);
      plat::ui::setDragIcon(w, sizingArrow(f.dragIcon));
    }
    if (w->isVisible() != f.visible) w->setVisible(f.visible);
  }
}

QWidget* FrameControls::widget(ControlRef c) const {
  auto it = widgets_.find({int(c.kind), c.index});
  return it == widgets_.end() ? nullptr : it->second;
}

// In an edit box the viewport lies over the frame and receives the mouse, so it is returned
// instead. An image frame is its own target, and a frame without a widget gives null.
QWidget* FrameControls::pointerTarget(ControlRef c) const {
  QWidget* w = widget(c);
  if (auto* box = dynamic_cast<QPlainTextEdit*>(w)) return box->viewport();
  return w;
}

// Compares widget pointers, so an edit box is found by the box itself and not by the viewport that
// pointerTarget returns.
std::optional<ControlRef> FrameControls::refOf(const QWidget* w) const {
  for (const auto& [key, widget] : widgets_)
    if (widget == w) return ControlRef{Kind(key.first), key.second};
  return std::nullopt;
}

}  // namespace coverlet::designer
