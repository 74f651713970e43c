#pragma once
// Window moves gathered while the document area places its tiles and made
// in one batch afterwards, so that scrolling a folder of many tiles moves
// and repaints the windows once.
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

namespace paperdesk {

class TileMoves {
 public:
  void add(QWidget* w, const QRect& r) { moves_.emplace_back(w, r); }
  size_t size() const { return moves_.size(); }
  // Moves every window still alive to its rectangle.
  void apply() {
    for (auto& [w, r] : moves_)
      if (w) w->setGeometry(r);
    moves_.clear();
  }

  // The area's pane while the batch is gathered, taken once for all its
  // tiles' in-view tests; none: each tile asks for it.
  std::optional<QSize> pane;

 private:
  std::vector<std::pair<QPointer<QWidget>, QRect>> moves_;
};

}  // namespace paperdesk
