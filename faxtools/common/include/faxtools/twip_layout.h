#pragma once
// What the fax tools' window layouts share: a rectangle in twips and the
// splitter's drag bar kept off the window's edges.

namespace dispatcher {

struct TwipRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const TwipRect&) const = default;
};

// The drag bar's position: kept between 500 and the size - 500.
double barPosition(double wanted, int size);

}  // namespace dispatcher
