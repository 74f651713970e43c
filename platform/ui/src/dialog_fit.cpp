// The fit of a shown dialog: every control's text whole in its control and
// clear of the next control on its line, every menu in its bar, no control
// outside the dialog, cut by its parent, over another or on a group box's
// title or frame, no button on the dialog's edge, the dialog on a small
// screen with its title whole in its title bar.
#include <plat/ui/column_titles.h>
#include <plat/ui/screen.h>
#include <plat/ui/testing.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTreeView>

#include <algorithm>

namespace plat::ui {

namespace {

// Room a window manager's title bar takes above the client area where the
// platform draws none (the offscreen platform of tests).
constexpr int kTitleBar = 30;

QString shown(const QString& text, bool mnemonics) {
  if (!mnemonics) return text;
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

QSize linesExtent(const QFontMetrics& fm, const QString& text) {
  int width = 0;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (const QString& l : lines) width = std::max(width, fm.horizontalAdvance(l));
  return QSize(width, int(lines.size()) * fm.height());
}

QString describe(const QWidget* w) {
  QString text;
  if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
  else if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
  else if (auto* g = qobject_cast<const QGroupBox*>(w)) text = g->title();
  QString name = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) name += QLatin1Char('#') + w->objectName();
  if (!text.isEmpty()) name += QStringLiteral(" \"") + text.left(40) + QLatin1Char('"');
  return name;
}

QString rectText(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Why the control's own text does not fit it; "" when it does.
QString textFault(const QWidget* w) {
  const QFontMetrics fm = w->fontMetrics();
  const QSize have = w->size();
  QSize need;
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    if (l->text().isEmpty() || !l->pixmap().isNull()) return {};
    const QRect box = l->contentsRect().marginsRemoved(QMargins(l->margin(), l->margin(), l->margin(), l->margin()));
    QString text = l->text();
    if (Qt::mightBeRichText(text) && l->textFormat() != Qt::PlainText) {
      QTextDocument doc;
      doc.setDefaultFont(l->font());
      doc.setDocumentMargin(0);
      doc.setHtml(text);
      if (!l->wordWrap()) {
        need = doc.size().toSize();
      } else {
        doc.setTextWidth(box.width());
        need = QSize(box.width(), int(doc.size().height()));
      }
      if (need.width() > box.width() + 1 || need.height() > box.height() + 1)
        return QStringLiteral("text needs %1x%2, has %3x%4")
            .arg(need.width()).arg(need.height()).arg(box.width()).arg(box.height());
      return {};
    }
    if (!l->buddy() && l->textFormat() != Qt::RichText) {
      for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] == QLatin1Char('&')) {
          ++i;
          continue;
        }
        if (text[i + 1].isLetterOrNumber()) return QStringLiteral("shows its mnemonic's \"&\" (no control to go to)");
      }
    }
    text = shown(text, l->buddy() != nullptr);
    if (l->wordWrap()) {
      const QRect r = fm.boundingRect(QRect(0, 0, box.width(), 1 << 20), Qt::TextWordWrap, text);
      need = r.size();
    } else {
      need = linesExtent(fm, text);
    }
    if (need.width() > box.width() || need.height() > box.height())
      return QStringLiteral("text needs %1x%2, has %3x%4")
          .arg(need.width()).arg(need.height()).arg(box.width()).arg(box.height());
    return {};
  }
  if (auto* g = qobject_cast<const QGroupBox*>(w)) {
    if (g->title().isEmpty()) return {};
    need = QSize(fm.horizontalAdvance(shown(g->title(), true)) + 12, fm.height());
  } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
    if (b->text().isEmpty()) return {};
    need = linesExtent(fm, shown(b->text(), true));
    const QStyle* s = w->style();
    if (auto* push = qobject_cast<const QPushButton*>(w)) {
      need += QSize(6, 2);
      if (push->menu()) need.rwidth() += s->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, w);
    }
    else if (qobject_cast<const QCheckBox*>(w))
      need.rwidth() += s->pixelMetric(QStyle::PM_IndicatorWidth) + s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    else if (qobject_cast<const QRadioButton*>(w))
      need.rwidth() += s->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                       s->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    else if (!b->icon().isNull() && b->text().isEmpty())
      return {};
  } else if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
             qobject_cast<const QAbstractSpinBox*>(w)) {
    // A line of the user's text: whole in height.
    if (have.height() < fm.height() + 2) return QStringLiteral("%1 px high for a %2 px line").arg(have.height()).arg(fm.height());
    return {};
  } else if (auto* v = qobject_cast<const QAbstractItemView*>(w)) {
    // Its column titles whole in their columns.
    const auto* table = qobject_cast<const QTableView*>(v);
    const auto* tree = qobject_cast<const QTreeView*>(v);
    const QHeaderView* header = table ? table->horizontalHeader() : tree ? tree->header() : nullptr;
    if (!header || header->isHidden() || !v->model()) return {};
    // A row of column titles with no title in it shows an empty bar.
    bool titled = false;
    for (int i = 0; i < header->count(); ++i)
      titled = titled || (!header->isSectionHidden(i) && !v->model()->headerData(i, Qt::Horizontal).toString().isEmpty());
    if (header->count() > 0 && !titled) return QStringLiteral("shows a row of column titles with no title");
    for (int i = 0; i < header->count(); ++i) {
      if (header->isSectionHidden(i) || header->sectionSize(i) == 0) continue;
      const QString title = v->model()->headerData(i, Qt::Horizontal).toString();
      if (const int need = columnTitleWidth(*header, i); need > header->sectionSize(i))
        return QStringLiteral("column \"%1\" needs %2 px, has %3").arg(title).arg(need).arg(header->sectionSize(i));
    }
    return {};
  } else if (auto* bar = qobject_cast<const QMenuBar*>(w)) {
    // Every menu's title in the bar, none behind its extension button.
    for (QAction* a : bar->actions()) {
      if (!a->isVisible() || a->isSeparator()) continue;
      const QRect r = bar->actionGeometry(a);
      if (r.isEmpty() || !bar->rect().contains(r))
        return QStringLiteral("menu \"%1\" is hidden (the bar is %2x%3)").arg(shown(a->text(), true)).arg(have.width()).arg(have.height());
    }
    return {};
  } else if (auto* t = qobject_cast<const QTabBar*>(w)) {
    for (int i = 0; i < t->count(); ++i) {
      const QRect r = t->tabRect(i);
      if (r.right() >= t->width() || r.bottom() >= t->height())
        return QStringLiteral("tab \"%1\" lies outside its bar").arg(t->tabText(i));
      if (fm.horizontalAdvance(shown(t->tabText(i), true)) > r.width())
        return QStringLiteral("tab \"%1\" is cut").arg(t->tabText(i));
    }
    return {};
  } else {
    return {};
  }
  if (need.width() > have.width() || need.height() > have.height())
    return QStringLiteral("text needs %1x%2, has %3x%4")
        .arg(need.width()).arg(need.height()).arg(have.width()).arg(have.height());
  return {};
}

// Controls the dialog is made of, whole: their insides (a combo box's
// edit, a scroll area's bars) are not looked into; containers are kept
// and looked into.
struct Control {
  QWidget* widget;
  QRect rect;      // in the dialog's coordinates
  bool encloses;   // a group box or frame that other controls sit inside
};

// A control of its own kind, whose insides are its own.
bool isControl(const QWidget* w) {
  for (const char* kind : {"QAbstractButton", "QLabel", "QLineEdit", "QComboBox", "QAbstractSpinBox",
                           "QAbstractScrollArea", "QAbstractSlider", "QTabBar", "QProgressBar", "QMenuBar",
                           "QToolBar", "QStatusBar", "QSizeGrip", "QRubberBand"})
    if (w->inherits(kind)) return true;
  return false;
}

bool holdsWidgets(const QWidget* w) {
  for (const QObject* o : w->children())
    if (o->isWidgetType() && !static_cast<const QWidget*>(o)->isWindow()) return true;
  return false;
}

// Group boxes, tabbed and stacked panes, and any other widget that is no
// control and holds controls (a plain frame, a wizard's page, a program's
// own panel): their controls are looked at too.
bool isContainer(const QWidget* w) {
  if (qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTabWidget*>(w) || qobject_cast<const QStackedWidget*>(w))
    return true;
  return !isControl(w) && holdsWidgets(w);
}

bool isFrameOnly(const QWidget* w) {
  const QByteArray cls = w->metaObject()->className();
  return cls == "QFrame" || cls == "QWidget";
}

// A bare widget that paints nothing (a drag handle, a frame that only
// holds controls) covers nothing.
bool drawsNothing(const QWidget* w) {
  return QByteArray(w->metaObject()->className()) == "QWidget" && !w->autoFillBackground() &&
         w->styleSheet().isEmpty();
}

void collect(QWidget* dialog, QWidget* parent, std::vector<Control>& out) {
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    // A size grip lies in the window's corner over what is there.
    if (!w || w->isWindow() || !w->isVisibleTo(dialog) || w->size().isEmpty() || qobject_cast<QSizeGrip*>(w)) continue;
    if (drawsNothing(w)) {
      collect(dialog, w, out);  // its controls are looked at all the same
      continue;
    }
    const QRect r(w->mapTo(dialog, QPoint(0, 0)), w->size());
    if (isContainer(w)) {
      out.push_back({w, r, true});
      if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        out.push_back({tabs->tabBar(), QRect(tabs->tabBar()->mapTo(dialog, QPoint(0, 0)), tabs->tabBar()->size()), false});
        if (QWidget* page = tabs->currentWidget()) collect(dialog, page, out);
      } else {
        collect(dialog, w, out);
      }
      continue;
    }
    out.push_back({w, r, isFrameOnly(w)});
  }
}

bool inside(const QWidget* w, const QWidget* ancestor) {
  for (const QWidget* p = w; p; p = p->parentWidget())
    if (p == ancestor) return true;
  return false;
}

// The widget between the control and the dialog that shows only part of
// it, null when the control shows whole.
const QWidget* clippingParent(const QWidget* w, const QWidget* dialog) {
  QRect r(QPoint(0, 0), w->size());
  for (const QWidget* p = w; p && p != dialog; p = p->parentWidget()) {
    r.translate(p->pos());
    const QWidget* parent = p->parentWidget();
    if (parent && parent != dialog && !QRect(QPoint(0, 0), parent->size()).contains(r)) return parent;
  }
  return nullptr;
}

// The part of a group box inside its frame and below its title, where
// the style leaves room for the controls it holds, in the dialog's
// coordinates.
QRect groupInside(const QGroupBox* g, const QWidget* dialog) {
  const QRect inner = g->contentsRect();
  return QRect(g->mapTo(dialog, inner.topLeft()), inner.size());
}

// Less room than this between a text and the next control on its line
// reads as the text touching it.
constexpr int kTextGap = 2;

// Where a label's, check box's or option button's text is drawn, in the
// dialog's coordinates; empty for other controls, word-wrapping and rich
// texts (which fill their width) and texts that are empty.
QRect drawnText(const QWidget* w, const QWidget* dialog) {
  QRect r;
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    if (l->text().isEmpty() || l->wordWrap() || !l->pixmap().isNull() ||
        (l->textFormat() != Qt::PlainText && Qt::mightBeRichText(l->text())))
      return {};
    const int m = l->margin();
    const QRect box = l->contentsRect().marginsRemoved(QMargins(m, m, m, m));
    const QString text = shown(l->text(), l->buddy() != nullptr);
    r = w->style()->itemTextRect(l->fontMetrics(), box, int(l->alignment()), l->isEnabled(), text);
    // Blanks before or after a line of text are room, not text.
    if (!text.contains(QLatin1Char('\n'))) {
      qsizetype first = 0, last = 0;
      while (first < text.size() && text[first].isSpace()) ++first;
      while (last < text.size() - first && text[text.size() - 1 - last].isSpace()) ++last;
      r.setLeft(r.left() + l->fontMetrics().horizontalAdvance(text.left(first)));
      r.setRight(r.right() - l->fontMetrics().horizontalAdvance(text.right(last)));
    }
  } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
    auto* b = static_cast<const QAbstractButton*>(w);
    if (b->text().isEmpty()) return {};
    QStyleOptionButton option;
    option.initFrom(b);
    const bool check = qobject_cast<const QCheckBox*>(w) != nullptr;
    const QRect box = w->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                                                 &option, w);
    const QSize text = linesExtent(b->fontMetrics(), shown(b->text(), true));
    const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    r = QRect(box.left(), box.top() + (box.height() - text.height()) / 2, icon + text.width(), text.height());
  } else {
    return {};
  }
  return r.translated(w->mapTo(dialog, QPoint(0, 0)));
}

// The first control whose left edge (a label's: its text's) the text of `c`
// ends too close to, on the text's line.
const Control* touchedOnTheRight(const Control& c, const QRect& text, const std::vector<Control>& controls,
                                 const QWidget* dialog) {
  for (const Control& n : controls) {
    if (&n == &c || inside(n.widget, c.widget) || inside(c.widget, n.widget) || (n.encloses && n.rect.contains(c.rect)))
      continue;
    QRect edge = n.rect;
    if (qobject_cast<const QLabel*>(n.widget)) {
      const QRect t = drawnText(n.widget, dialog);
      if (t.isEmpty()) continue;
      edge = t;
    }
    const int overlap = std::min(edge.bottom(), text.bottom()) - std::max(edge.top(), text.top());
    if (overlap < text.height() / 2 || edge.left() <= text.left()) continue;
    if (edge.left() - text.right() - 1 < kTextGap) return &n;
  }
  return nullptr;
}

// A dialog as wide as its title needs whose controls keep to the width
// they were laid out for, an empty strip beside them on the right; "" when
// they are spread across it.
QString titleWidthStrip(const QWidget& dialog, int windowWidth, const std::vector<Control>& controls) {
  if (!dialog.isWindow() || (dialog.windowFlags() & Qt::FramelessWindowHint)) return {};
  // The frame's borders beside the client area.
  constexpr int kBorders = 8;
  const int need = titleBarWidth(dialog.windowTitle().toStdString());
  if (need == 0 || windowWidth > need + kBorders) return {};
  int left = dialog.width(), right = 0;
  for (const Control& c : controls) {
    if (qobject_cast<const QMenuBar*>(c.widget) || c.widget->inherits("QStatusBar")) continue;
    left = std::min(left, c.rect.left());
    right = std::max(right, c.rect.right() + 1);
  }
  if (right <= left) return {};
  const int strip = dialog.width() - right;
  if (strip - left <= 2 * dialog.fontMetrics().height()) return {};
  return QStringLiteral(
             "the dialog is as wide as its title, its controls keep to %1 px of its %2: an empty strip of "
             "%3 px on the right")
      .arg(right - left)
      .arg(dialog.width())
      .arg(strip);
}

}  // namespace

std::vector<std::string> dialogFitFaults(QWidget& dialog) {
  std::vector<std::string> faults;
  const auto fault = [&](const QString& s) { faults.push_back(s.toStdString()); };
  dialog.ensurePolished();
  const QSize window = dialog.frameGeometry().size() == dialog.size() ? dialog.size() + QSize(0, kTitleBar)
                                                                      : dialog.frameGeometry().size();
  if (window.width() > 1024 || window.height() > 768)
    fault(QStringLiteral("the dialog is %1x%2 with its frame, more than 1024x768").arg(window.width()).arg(window.height()));
  // Its title whole in a title bar: a window manager cuts a longer one
  // ("G...").  A window without a frame shows no title.
  if (dialog.isWindow() && !(dialog.windowFlags() & Qt::FramelessWindowHint))
    if (const int need = titleBarWidth(dialog.windowTitle().toStdString()); need > window.width())
      fault(QStringLiteral("the title \"%1\" needs %2 px in a title bar, the dialog is %3 wide")
                .arg(dialog.windowTitle())
                .arg(need)
                .arg(window.width()));

  std::vector<Control> controls;
  collect(&dialog, &dialog, controls);
  const QRect area = dialog.rect();
  if (const QString strip = titleWidthStrip(dialog, window.width(), controls); !strip.isEmpty()) fault(strip);
  for (const Control& c : controls) {
    if (!area.contains(c.rect)) {
      fault(describe(c.widget) + QStringLiteral(" at ") + rectText(c.rect) + QStringLiteral(" lies outside the dialog's ") + rectText(area));
    } else if (const QWidget* cut = clippingParent(c.widget, &dialog)) {
      fault(describe(c.widget) + QStringLiteral(" at ") + rectText(c.rect) + QStringLiteral(" is cut by its parent ") +
            describe(cut) + QStringLiteral(" at ") + rectText(QRect(cut->mapTo(&dialog, QPoint(0, 0)), cut->size())));
    }
    if (const QString t = textFault(c.widget); !t.isEmpty()) fault(describe(c.widget) + QStringLiteral(": ") + t);
    // A button's frame on the window's edge: the window is too small for it.
    if (qobject_cast<const QPushButton*>(c.widget) && area.contains(c.rect) &&
        !area.adjusted(kTextGap, kTextGap, -kTextGap, -kTextGap).contains(c.rect))
      fault(describe(c.widget) + QStringLiteral(" at ") + rectText(c.rect) + QStringLiteral(" touches the edge of the dialog's ") +
            rectText(area));
  }
  // What a group box holds (its own controls, and the ones of the dialog
  // drawn inside it) lies below its title and inside its frame.
  for (const Control& box : controls) {
    const auto* g = qobject_cast<const QGroupBox*>(box.widget);
    if (!g) continue;
    const QRect room = groupInside(g, &dialog);
    for (const Control& c : controls) {
      const bool held = c.widget->parentWidget() == g ||
                        (!inside(c.widget, g) && !inside(g, c.widget) && box.rect.contains(c.rect));
      // A check box or option button across the top of a box without a
      // title stands for its title.
      const bool title = g->title().isEmpty() && (qobject_cast<QCheckBox*>(c.widget) || qobject_cast<QRadioButton*>(c.widget)) &&
                         c.rect.top() < room.top() && c.rect.bottom() >= room.top();
      if (held && !title && !room.contains(c.rect))
        fault(describe(c.widget) + QStringLiteral(" at ") + rectText(c.rect) + QStringLiteral(" lies on the title or frame of ") +
              describe(g) + QStringLiteral(" (its inside is ") + rectText(room) + QLatin1Char(')'));
    }
  }
  // A text with no room before the control after it on its line.
  for (const Control& c : controls) {
    const QRect text = drawnText(c.widget, &dialog);
    if (text.isEmpty()) continue;
    if (const Control* n = touchedOnTheRight(c, text, controls, &dialog))
      fault(describe(c.widget) + QStringLiteral(": its text ends at x %1, touching ").arg(text.right()) +
            describe(n->widget) + QStringLiteral(" at ") + rectText(n->rect));
  }
  for (size_t i = 0; i < controls.size(); ++i) {
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const Control& a = controls[i];
      const Control& b = controls[j];
      if (!a.rect.intersects(b.rect)) continue;
      if (inside(a.widget, b.widget) || inside(b.widget, a.widget)) continue;
      // A group box or frame may hold others whole.
      if ((a.encloses && a.rect.contains(b.rect)) || (b.encloses && b.rect.contains(a.rect))) continue;
      if (qobject_cast<QTabBar*>(a.widget) || qobject_cast<QTabBar*>(b.widget)) {
        const QWidget* bar = qobject_cast<QTabBar*>(a.widget) ? a.widget : b.widget;
        const QWidget* other = bar == a.widget ? b.widget : a.widget;
        if (inside(bar, other)) continue;
      }
      fault(describe(a.widget) + QStringLiteral(" at ") + rectText(a.rect) + QStringLiteral(" and ") + describe(b.widget) +
            QStringLiteral(" at ") + rectText(b.rect) + QStringLiteral(" overlap"));
    }
  }
  return faults;
}

}  // namespace plat::ui
