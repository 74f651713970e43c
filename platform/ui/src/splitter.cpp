/*
 * A splitter whose handles can be locked or given a cursor of the program's choice. Both settings
 * are stored and applied at once to the handles there are, and createHandle applies them to later
 * ones, so panes and settings may come in either order.
 */
#include <plat/ui/splitter.h>

namespace plat::ui {

Splitter::Splitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
  setChildrenCollapsible(false);
}

void Splitter::setFixed(bool fixed) {
  fixed_ = fixed;
  for (int i = 0; i < count(); ++i) styleHandle(handle(i));
}

void Splitter::setBorderCursor(std::optional<QCursor> cursor) {
  cursor_ = std::move(cursor);
  for (int i = 0; i < count(); ++i) styleHandle(handle(i));
}

void Splitter::setPaneSizes(const std::vector<int>& pixels) { setSizes(QList<int>(pixels.begin(), pixels.end())); }

std::vector<int> Splitter::paneSizes() const {
  const QList<int> s = sizes();
  return {s.begin(), s.end()};
}

QSplitterHandle* Splitter::createHandle() {
  QSplitterHandle* h = QSplitter::createHandle();
  styleHandle(h);
  return h;
}

void Splitter::styleHandle(QSplitterHandle* h) const {
  if (!h) return;
  // A disabled handle takes no drag.
  h->setEnabled(!fixed_);
  // Fixed outranks a cursor that was set, which stays stored and returns with setFixed(false).
  if (fixed_) {
    h->setCursor(Qt::ArrowCursor);
  } else if (cursor_) {
    h->setCursor(*cursor_);
  } else {
    h->setCursor(orientation() == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
  }
}

}  // namespace plat::ui
