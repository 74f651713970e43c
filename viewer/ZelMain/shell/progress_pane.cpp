// The progress bar of the first status pane.
#include "progress_pane.h"

#include <QPainter>

namespace zelmain {

int ProgressFill(int width, uint32_t done, uint32_t total) {
  // The first check prevents a division by zero, the second keeps the fill inside the pane. With a
  // width of 200, 3 of 4 gives 150, 7 of 4 gives 200 and 0 of 0 gives 0.
  if (total == 0) total = 1;
  if (done > total) done = total;
  return int(double(width) / double(total) * double(done));
}

CZelProgressPane::CZelProgressPane(QWidget* statusBar) : QWidget(statusBar) {
  // Mouse events pass through to the status bar beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void CZelProgressPane::Show(const QRect& pane, const QString& text, uint32_t done, uint32_t total) {
  setGeometry(pane);
  text_ = text;
  filled_ = ProgressFill(pane.width(), done, total);
  show();
  raise();
  // Paints at once instead of queueing an update, so the bar moves even while a long job keeps the
  // event loop from running.
  repaint();
}

void CZelProgressPane::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(parentWidget() ? parentWidget()->font() : font());
  const QRect whole = rect();
  const int top = 1, bottom = whole.height() - 1;
  // QRect's corner points are inclusive: with filled_ at 50 the done part covers columns 1 to 49
  // and the rest starts at 50.
  const QRect done(QPoint(1, top), QPoint(std::max(1, filled_) - 1, bottom - 1));
  const QRect rest(QPoint(std::max(1, filled_), top), QPoint(whole.width() - 2, bottom - 1));
  const QPalette& pal = palette();
  if (filled_ > 1) p.fillRect(done, pal.color(QPalette::Highlight));
  p.fillRect(rest, pal.color(QPalette::Button));
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  p.save();
  // The same text is drawn twice under complementary clips, so a letter across the boundary
  // changes colour exactly there.
  p.setClipRect(QRect(0, 0, filled_, whole.height()));
  p.setPen(pal.color(QPalette::HighlightedText));
  p.drawText(whole, flags, text_);
  p.restore();
  p.setClipRect(QRect(filled_, 0, whole.width() - filled_, whole.height()));
  p.setPen(pal.color(QPalette::ButtonText));
  p.drawText(whole, flags, text_);
}

}  // namespace zelmain
