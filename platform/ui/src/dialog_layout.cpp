// The layout of a form: dialog units from its font, grown until every
// text fits, and the items and the form placed in them.
#include <plat/ui/dialog_form.h>
#include <plat/ui/screen.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSizeGrip>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace plat::ui {

namespace {

// The most a form's units grow for its texts: beyond that a text is cut
// rather than the form made unusable.
constexpr double kMostGrowth = 4.0;

// The font size the templates' desktop gave its dialogs.
constexpr double kDesignPoints = 8.0;

QRect mapRect(const DlgRect& r, DialogUnits u) {
  const auto px = [](int dlu, double unit, int per) { return int(std::lround(dlu * unit / per)); };
  const int left = px(r.x, u.x, 4), top = px(r.y, u.y, 8);
  return QRect(left, top, px(r.x + r.cx, u.x, 4) - left, px(r.y + r.cy, u.y, 8) - top);
}

// The text as shown: a single "&" marks the mnemonic, "&&" shows one.
QString shownText(QString t, bool prefix) {
  if (!prefix) return t;
  QString out;
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (t[i] == QLatin1Char('&') && i + 1 < t.size()) ++i;
    out += t[i];
  }
  return out;
}

QSize linesExtent(const QFontMetrics& fm, const QString& text) {
  const QStringList lines = text.split(QLatin1Char('\n'));
  int width = 0;
  for (const QString& l : lines) width = std::max(width, fm.horizontalAdvance(l));
  return QSize(width, int(lines.size()) * fm.height());
}

bool isStatic(Ctl c) { return c == Ctl::LText || c == Ctl::CText || c == Ctl::RText; }

bool wraps(const DialogItem& line) { return isStatic(line.ctl) && (line.style & ss::NoWrap) != ss::NoWrap; }

// The pixels a control needs to show its text whole on its lines; an
// empty size for controls whose text is the user's.
QSize textNeed(const QWidget* w, const DialogItem& line) {
  const QFontMetrics fm = w->fontMetrics();
  const QStyle* style = w->style();
  const bool prefix = !(line.style & ss::NoPrefix);
  if (auto* l = qobject_cast<const QLabel*>(w); l && isStatic(line.ctl)) {
    return l->text().isEmpty() ? QSize() : linesExtent(fm, shownText(l->text(), prefix));
  }
  if (auto* g = qobject_cast<const QGroupBox*>(w)) {
    return g->title().isEmpty() ? QSize() : QSize(fm.horizontalAdvance(shownText(g->title(), true)) + 16, fm.height());
  }
  // A row of tabs: every tab whole, at the style's height; a tabbed pane
  // as wide as its row of tabs.
  if (auto* t = qobject_cast<const QTabBar*>(w)) return t->count() > 0 ? t->sizeHint() : QSize();
  if (auto* t = qobject_cast<const QTabWidget*>(w))
    return t->count() > 0 ? QSize(t->tabBar()->sizeHint().width() + 4, 1) : QSize();
  auto* b = qobject_cast<const QAbstractButton*>(w);
  if (!b || b->text().isEmpty()) return QSize();
  QSize text = linesExtent(fm, shownText(b->text(), true));
  if (auto* push = qobject_cast<const QPushButton*>(w)) {
    // A button with a menu draws its arrow beside the text.
    const int arrow = push->menu() ? style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, w) : 0;
    return text + QSize(8 + arrow, 2);
  }
  if (qobject_cast<const QCheckBox*>(w)) {
    return text + QSize(style->pixelMetric(QStyle::PM_IndicatorWidth) +
                            style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + 2,
                        0);
  }
  if (qobject_cast<const QRadioButton*>(w)) {
    return text + QSize(style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                            style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) + 2,
                        0);
  }
  return QSize();
}

// Whether a word-wrapping static's text fits `r` whole.
bool wrappedFits(const QLabel& l, const QRect& r) {
  const QRect need =
      l.fontMetrics().boundingRect(QRect(0, 0, r.width(), 1 << 20), Qt::TextWordWrap, shownText(l.text(), true));
  return need.width() <= r.width() && need.height() <= r.height();
}

}  // namespace

DialogUnits fontDialogUnits(const QFont& font) {
  const QFontMetrics fm(font);
  const int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return DialogUnits{std::max(1.0, letters / 52.0), double(std::max(1, fm.height()))};
}

QRect DialogForm::MapDialogRect(const DlgRect& r) const { return mapRect(r, units_); }

void DialogForm::applyTemplate(const DialogTemplate& t) {
  const DialogHeader& h = t.header;
  if (h.points > 0) {
    // The size was chosen on a desktop of 8-point dialogs: the form takes
    // the desktop's font in that measure, so that it follows a larger one.
    QFont f = QApplication::font();
    f.setPointSizeF(f.pointSizeF() * h.points / kDesignPoints);
    form_->setFont(f);
  }
  units_ = fontDialogUnits(form_->font());
  if (h.caption && *h.caption) form_->setWindowTitle(QString::fromUtf8(h.caption));
  resizable_ = h.style & ws::ThickFrame;
  if (h.cx > 0 && h.cy > 0) setDialogSize(h.cx, h.cy);
  addItems(t.items);
}

void DialogForm::placeItem(QWidget* control, const QRect& pixels) {
  if (!control) return;
  if (Item* i = itemOf(control)) i->placedByProgram = true;
  control->setGeometry(control->parentWidget() == form_ ? pixels.translated(shiftX_, 0) : pixels);
}

void DialogForm::place(Item& item) {
  QWidget* w = item.widget;
  if (!w || item.placedByProgram || (item.line.rect.cx == 0 && item.line.rect.cy == 0)) return;
  QRect r = MapDialogRect(item.line.rect);
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    // A combo box's height in the template is its drop-down's extent.
    const int edit = c->sizeHint().height();
    const int rows = (r.height() - edit) / std::max(1, c->fontMetrics().height() + 2);
    if (rows >= 2) c->setMaxVisibleItems(rows);
    r.setHeight(edit);
  }
  // An etched line needs three rows for its dark and light lines.
  if (item.line.ctl == Ctl::EtchedHorz) r.setHeight(std::max(r.height(), 3));
  if (w->parentWidget() == form_) r.translate(shiftX_, 0);
  w->setGeometry(r);
  item.given = r;
}

void DialogForm::placeAll() {
  for (Item& i : items_) place(i);
  // Up-down arrows after an item sit beside it, not over it,
  // whatever the rounding of their units.
  for (size_t n = 1; n < items_.size(); ++n) {
    Item& arrows = items_[n];
    const Item& buddy = items_[n - 1];
    if (arrows.line.ctl != Ctl::UpDown || !arrows.widget || arrows.placedByProgram || buddy.given.isNull() ||
        !arrows.given.intersects(buddy.given))
      continue;
    QRect r = arrows.given;
    r.moveLeft(buddy.given.right() + 1);
    arrows.widget->setGeometry(r);
    arrows.given = r;
  }
}

void DialogForm::sizeForm() {
  if (cx_ <= 0 || cy_ <= 0) return;
  // A form drawn smaller than its items (a size taken from a window with
  // another frame), or so small that an item meets its edge, grows to hold
  // them, with their own margin at the left and the top (at least
  // kGrownMargin) again at the right and the bottom.
  constexpr int kEdge = 2, kGrownMargin = 3;
  int right = cx_, bottom = cy_;
  int marginX = 7, marginY = 7;
  for (const Item& i : items_) {
    const DlgRect& r = i.line.rect;
    if (!i.widget || i.placedByProgram || r.cx <= 0 || r.cy <= 0 || (i.line.style & ws::Hidden)) continue;
    marginX = std::min(marginX, std::max(r.x, 0));
    marginY = std::min(marginY, std::max(r.y, 0));
  }
  // A form whose items start at its edge is drawn edge to edge: it grows
  // only for items past its edge.
  const int edgeX = marginX > 0 ? kEdge : 0, edgeY = marginY > 0 ? kEdge : 0;
  for (const Item& i : items_) {
    const DlgRect& r = i.line.rect;
    if (!i.widget || i.placedByProgram || r.cx <= 0 || r.cy <= 0 || (i.line.style & ws::Hidden)) continue;
    // A combo box's rectangle holds its drop-down: its own height counts.
    const int cy = qobject_cast<QComboBox*>(i.widget.data()) ? int(std::ceil(i.given.height() * 8.0 / units_.y)) : r.cy;
    if (r.x + r.cx > cx_ - edgeX) right = std::max(right, r.x + r.cx + std::max(marginX, edgeX ? kGrownMargin : 0));
    if (r.y + cy > cy_ - edgeY) bottom = std::max(bottom, r.y + cy + std::max(marginY, edgeY ? kGrownMargin : 0));
  }
  const QRect r = mapRect(DlgRect{0, 0, right, bottom}, units_);
  if (resizable_) form_->resize(r.size());
  else form_->setFixedSize(r.size());
  laidOutWidth_ = r.width();
  centreControls();
}

void DialogForm::centreControls(int widthBefore) {
  // A form the user may resize places its controls across its width itself.
  // A form without a template size was laid out across the width the
  // program gave it, before it first widened.
  if (form_->layout() || resizable_) return;
  if (cx_ <= 0 && laidOutWidth_ <= 0) laidOutWidth_ = std::max(0, widthBefore);
  if (laidOutWidth_ <= 0) return;
  const int shift = std::max(0, (form_->width() - laidOutWidth_) / 2);
  const int by = shift - shiftX_;
  shiftX_ = shift;
  centredFor_ = form_->width();
  for (QObject* o : form_->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    // A size grip stays in the corner its dialog keeps it in.
    if (!w || w->isWindow() || qobject_cast<QSizeGrip*>(w)) continue;
    if (auto* bar = qobject_cast<QMenuBar*>(w)) {
      bar->setGeometry(0, bar->y(), form_->width(), bar->height());
      continue;
    }
    if (by != 0) w->move(w->pos() + QPoint(by, 0));
  }
  if (by == 0) return;
  for (Item& i : items_)
    if (!i.given.isNull() && i.widget && i.widget->parentWidget() == form_) i.given.translate(by, 0);
}

void DialogForm::programSized() {
  if (cx_ > 0 || laidOutWidth_ <= 0 || form_->layout() || resizable_ || form_->width() == centredFor_) return;
  // Widened for its title (exactly as wide as that needs), the form keeps
  // the width it was laid out across; any other width is the program's.
  if (form_->width() == titleWholeWidth(*form_)) return;
  laidOutWidth_ = form_->width();
  centreControls();
}

DialogUnits DialogForm::fittedUnits() const {
  const DialogUnits base = fontDialogUnits(form_->font());
  DialogUnits u = base;
  std::vector<const Item*> wrapping;
  for (const Item& i : items_) {
    const DlgRect& r = i.line.rect;
    if (!i.widget || i.placedByProgram || r.cx <= 0 || r.cy <= 0) continue;
    // A static the program put on one line is measured as one.
    auto* label = qobject_cast<const QLabel*>(i.widget.data());
    if (wraps(i.line) && label && label->wordWrap()) {
      wrapping.push_back(&i);
      continue;
    }
    const QSize need = textNeed(i.widget, i.line);
    if (need.isEmpty()) continue;
    // A pixel more than the text: the item's edges round on their own.
    u.x = std::max(u.x, std::min(kMostGrowth * base.x, (need.width() + 1) * 4.0 / r.cx));
    u.y = std::max(u.y, std::min(kMostGrowth * base.y, need.height() * 8.0 / r.cy));
  }
  // A wrapping text widens the form no further than its screen: past that
  // its lines wrap, and the form grows in height for them, again no
  // further than the screen.  The form's reach is its items' as well: it
  // grows to hold the ones past its edges.
  double widest = kMostGrowth * base.x, tallest = kMostGrowth * base.y;
  const QScreen* screen = form_->screen() ? form_->screen() : QGuiApplication::primaryScreen();
  if (screen && cx_ > 0 && cy_ > 0) {
    int reachX = cx_, reachY = cy_;
    for (const Item& i : items_) {
      const DlgRect& r = i.line.rect;
      if (!i.widget || i.placedByProgram || r.cx <= 0 || r.cy <= 0 || (i.line.style & ws::Hidden)) continue;
      reachX = std::max(reachX, r.x + r.cx);
      reachY = std::max(reachY, r.y + r.cy);
    }
    const QRect room = screen->availableGeometry();
    widest = std::max(u.x, std::min(widest, room.width() * 0.9 * 4.0 / reachX));
    tallest = std::max(u.y, std::min(tallest, room.height() * 0.9 * 8.0 / reachY));
  }
  for (const Item* i : wrapping) {
    auto* l = static_cast<const QLabel*>(i->widget.data());
    if (l->text().isEmpty()) continue;
    // Its lines as drawn (a line's leading counts), so that only a text
    // too wide for its width widens the form.
    const int height = l->fontMetrics()
                           .boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::TextWordWrap, shownText(l->text(), true))
                           .height();
    u.y = std::max(u.y, std::min(tallest, (height + 0.5) * 8.0 / i->line.rect.cy));
    while (!wrappedFits(*l, mapRect(i->line.rect, u)) && u.x * 1.02 <= widest) u.x *= 1.02;
    while (!wrappedFits(*l, mapRect(i->line.rect, u)) && u.y * 1.02 <= tallest) u.y *= 1.02;
  }
  return u;
}

void DialogForm::noteProgramPlaces() {
  for (Item& i : items_) {
    if (i.widget && !i.placedByProgram && !i.given.isNull() && i.widget->geometry() != i.given)
      i.placedByProgram = true;
  }
}

void DialogForm::finishLayout() {
  noteProgramPlaces();
  units_ = fittedUnits();
  placeAll();
  sizeForm();
  // A menu bar of the form lies across its top, as high as its menus
  // need in the font in use, whatever place the program gave it.
  for (QMenuBar* bar : form_->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
    bar->setGeometry(
        0, 0, form_->width(),
        bar->heightForWidth(form_->width()) > 0 ? bar->heightForWidth(form_->width()) : bar->sizeHint().height());
}

}  // namespace plat::ui
