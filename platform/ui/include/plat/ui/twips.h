#pragma once
// Twips (1/1440 inch) as pixels of a widget's logical resolution, rounded to
// the nearest pixel, for forms whose controls are placed in twips.
#include <QRect>
#include <QWidget>

#include <cmath>

namespace plat::ui {

inline int twipsToPixelsX(const QWidget& w, double twips) {
  return static_cast<int>(std::lround(twips * w.logicalDpiX() / 1440.0));
}
inline int twipsToPixelsY(const QWidget& w, double twips) {
  return static_cast<int>(std::lround(twips * w.logicalDpiY() / 1440.0));
}
// A rectangle given by its left, top, width and height in twips.
inline QRect twipsToPixels(const QWidget& w, double left, double top, double width, double height) {
  return {twipsToPixelsX(w, left), twipsToPixelsY(w, top), twipsToPixelsX(w, width), twipsToPixelsY(w, height)};
}

}  // namespace plat::ui
