#pragma once
// Twips (1/1440 inch) as pixels of a widget's logical resolution, rounded to
// the nearest pixel, for forms whose controls are placed in twips; and the
// places of dialogs drawn in twips as dialog units, so that they follow the
// font in use and grow with their texts (<plat/ui/dialog_form.h>).
#include <plat/ui/dialog_form.h>
#include <plat/ui/dialog_template.h>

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

// At the 8-point dialog font the drawings were made for, a horizontal
// dialog unit is 22.5 twips and a vertical one 24.375.
inline constexpr double kTwipsPerDluX = 22.5, kTwipsPerDluY = 24.375;

// A form drawn in twips at that font, placed in the dialog units of the
// font in use: it grows with a larger desktop font as dialogs do.  Each
// edge rounds on its own, so that neighbours stay neighbours.
struct FontTwips {
  explicit FontTwips(const QFont& font) {
    const DialogUnits u = fontDialogUnits(font);
    perTwipX = u.x / 4 / kTwipsPerDluX;
    perTwipY = u.y / 8 / kTwipsPerDluY;
  }
  // The same for a form `width` twips wide that keeps within `room` pixels
  // (its screen, less the frame's borders): past it, its places narrow
  // rather than the form going off the screen.
  FontTwips(const QFont& font, double width, int room) : FontTwips(font) {
    if (width > 0 && room > 0 && width * perTwipX > room) perTwipX = room / width;
  }
  int x(double twips) const { return static_cast<int>(std::lround(twips * perTwipX)); }
  int y(double twips) const { return static_cast<int>(std::lround(twips * perTwipY)); }
  QRect rect(double left, double top, double width, double height) const {
    return QRect(QPoint(x(left), y(top)), QPoint(x(left + width) - 1, y(top + height) - 1));
  }
  double perTwipX = 0, perTwipY = 0;
};

constexpr int twipsToDluX(int twips) { return (twips * 2 + 22) / 45; }
constexpr int twipsToDluY(int twips) { return (twips * 8 + 97) / 195; }
constexpr DlgRect twipsDlgRect(int left, int top, int width, int height) {
  return {twipsToDluX(left), twipsToDluY(top), twipsToDluX(width), twipsToDluY(height)};
}

}  // namespace plat::ui
