// The template group box: a proxy of the application's style that puts a
// group box's frame at the middle of its title's line (a box without a
// title too, as the templates' own system drew it), the title in a gap
// of the frame a little in from its left end, and the box's inside from
// the title's bottom (or from just below the frame of a box without a
// title) to just inside the frame.  A check box or option button of the
// dialog that lies across the top of a box without a title stands for its
// title, and the frame leaves a gap for it too.
#include <plat/ui/group_frame.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPainter>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>

namespace plat::ui {

namespace {

// The title's start from the frame's left end, and its gap on each side.
constexpr int kTitleIndent = 6;
constexpr int kTitleGap = 2;

class TemplateGroupStyle : public QProxyStyle {
 public:
  explicit TemplateGroupStyle(QStyle* base) : QProxyStyle(base) {}

  QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* option, SubControl sc,
                       const QWidget* widget) const override {
    const auto* g = framed(cc, option);
    if (!g) return QProxyStyle::subControlRect(cc, option, sc, widget);
    const QRect r = g->rect;
    const int line = g->fontMetrics.height();
    const int frameTop = std::max(0, line / 2 - 1);
    // The inside starts below the title, or below the frame's top line.
    const int top = g->text.isEmpty() ? frameTop + 1 : line;
    switch (sc) {
      case SC_GroupBoxLabel: {
        if (g->text.isEmpty()) return QRect(r.left() + kTitleIndent, r.top(), 0, line);
        const int text = g->fontMetrics.size(Qt::TextShowMnemonic, g->text).width() + 2 * kTitleGap;
        return QRect(r.left() + kTitleIndent, r.top(), std::min(text, std::max(0, r.width() - 2 * kTitleIndent)), line);
      }
      case SC_GroupBoxFrame: return r.adjusted(0, frameTop, 0, 0);
      case SC_GroupBoxContents: return QRect(r.left() + 1, r.top() + top, r.width() - 2, r.height() - top - 1);
      default: return QProxyStyle::subControlRect(cc, option, sc, widget);
    }
  }

  void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override {
    const auto* g = framed(cc, option);
    if (!g) return QProxyStyle::drawComplexControl(cc, option, painter, widget);
    const QRect label = subControlRect(cc, option, SC_GroupBoxLabel, widget);
    const QRect frame = subControlRect(cc, option, SC_GroupBoxFrame, widget);
    painter->save();
    if (g->subControls & SC_GroupBoxFrame) {
      // The frame in the outline's colour of the window, broken for the title.
      QRegion open = QRegion(g->rect).subtracted(label);
      if (g->text.isEmpty()) open = open.subtracted(titleButtons(widget, frame.top()));
      painter->setClipRegion(open);
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setPen(g->palette.color(QPalette::Window).darker(140));
      painter->setBrush(Qt::NoBrush);
      painter->drawRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
      painter->setClipping(false);
    }
    if ((g->subControls & SC_GroupBoxLabel) && !g->text.isEmpty()) {
      QPalette palette = g->palette;
      if (g->textColor.isValid()) palette.setColor(QPalette::WindowText, g->textColor);
      int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
      if (!proxy()->styleHint(SH_UnderlineShortcut, option, widget)) flags |= Qt::TextHideMnemonic;
      proxy()->drawItemText(painter, label, flags, palette, g->state & State_Enabled, g->text, QPalette::WindowText);
    }
    painter->restore();
  }

 private:
  // The option of a group box without a check box of its own, else null.
  static const QStyleOptionGroupBox* framed(ComplexControl cc, const QStyleOptionComplex* option) {
    if (cc != CC_GroupBox) return nullptr;
    const auto* g = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (!g || (g->subControls & SC_GroupBoxCheckBox)) return nullptr;
    return g;
  }

  // The check boxes and option buttons beside the box that lie across its
  // frame's top line, in the box's coordinates, with a gap's room.
  static QRegion titleButtons(const QWidget* box, int line) {
    QRegion out;
    if (!box || !box->parentWidget()) return out;
    for (const QObject* o : box->parentWidget()->children()) {
      const auto* b = qobject_cast<const QAbstractButton*>(o);
      if (!b || !b->isVisible() || !(qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b))) continue;
      QRect r = b->geometry().translated(-box->pos());
      if (r.top() > line || r.bottom() < line || r.left() < 0 || r.left() >= box->width()) continue;
      // The mark and the text, not the rest of a wide button's row.
      r.setWidth(std::min(r.width(), b->sizeHint().width()));
      out += r.adjusted(-kTitleGap, 0, kTitleGap, 0);
    }
    return out;
  }
};

// One proxy for the life of the program (the boxes may outlive any
// owner), over a style of the application's kind.
QStyle* templateGroupStyle() {
  static QStyle* const style = new TemplateGroupStyle(QStyleFactory::create(QApplication::style()->name()));
  return style;
}

}  // namespace

void frameThroughTitle(QGroupBox* box) {
  if (box && !box->isCheckable()) box->setStyle(templateGroupStyle());
}

}  // namespace plat::ui
