// Measuring cfg texts for the dialog layouts.
#include "text_fit.h"

#include <plat/ui/metrics.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

#include "gui_font.h"

namespace zelmain {

namespace text_fit {

namespace sm = plat::ui::metrics;

QString ownText(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  return w->windowTitle();
}

Extent measure(const QFont& font, const QString& text) {
  const QFontMetrics fm(font);
  return Extent{fm.horizontalAdvance(text), fm.height()};
}

}  // namespace text_fit

Extent GetTextExtent(QWidget* control, const char* text) {
  if (!control) return {};
  const QFont font = DefaultGuiFont();
  control->setFont(font);
  // A static measured on its own line keeps to it.
  if (auto* label = qobject_cast<QLabel*>(control); label && !text && !label->text().contains(QLatin1Char('\n')))
    label->setWordWrap(false);
  // Measured on the control as it will draw itself.
  const QString shown = text ? QString::fromUtf8(text) : text_fit::ownText(control).left(255);
  const QFontMetrics fm = control->fontMetrics();
  return Extent{fm.horizontalAdvance(shown), fm.height()};
}

Extent GetComboExtent(QComboBox* combo, int mode) {
  if (!combo) return {};
  const QFont font = DefaultGuiFont();
  combo->setFont(font);
  int widest = 0, tallest = 0;
  for (int i = 0; i < combo->count(); ++i) {
    const Extent e = text_fit::measure(font, combo->itemText(i));
    widest = std::max(widest, e.cx);
    tallest = std::max(tallest, e.cy);
  }
  const int row = tallest + 4;
  const int width = widest + text_fit::sm::systemMetric(text_fit::sm::SM_CXVSCROLL) + 20;
  if (mode == -1) return {width, row};
  return {width, row * std::min(combo->count() + 1, 5) + 8};
}

void SetComboItemHeight(QComboBox* combo, int height) {
  if (!combo) return;
  for (int i = 0; i < combo->count(); ++i) combo->setItemData(i, QSize(0, height), Qt::SizeHintRole);
  combo->setMinimumHeight(0);
  combo->resize(combo->width(), std::max(height, 1));
}

void FitComboItemHeights(QComboBox* combo) { SetComboItemHeight(combo, GetComboExtent(combo, -1).cy); }

Extent CheckExtent(QWidget* control) {
  namespace sm = text_fit::sm;
  const Extent t = GetTextExtent(control);
  return {t.cx + sm::systemMetric(sm::SM_CXSIZE), std::max(t.cy, sm::systemMetric(sm::SM_CYSMSIZE) + 4)};
}

Extent ButtonExtent(QWidget* control, const char* measure) {
  const Extent t = GetTextExtent(control);
  Extent e{t.cx + 8, t.cy + 8};
  if (measure) e.cx = std::max(e.cx, GetTextExtent(control, measure).cx);
  return e;
}

}  // namespace zelmain
