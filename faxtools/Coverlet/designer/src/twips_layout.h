#pragma once
// Places of the designer's dialogs, drawn in twips, as dialog units: at the
// 8-point dialog font a horizontal unit is 22.5 twips and a vertical one
// 24.375, so that the dialogs keep their drawn proportions and still grow
// with a longer translation.
#include <plat/ui/dialog_template.h>

namespace coverlet::designer {

constexpr int dluX(int twips) { return (twips * 2 + 22) / 45; }
constexpr int dluY(int twips) { return (twips * 8 + 97) / 195; }
constexpr plat::ui::DlgRect twipsRect(int left, int top, int width, int height) {
  return {dluX(left), dluY(top), dluX(width), dluY(height)};
}
// The client area of a fixed dialog window of this outer size.
constexpr int clientDluX(int windowTwips) { return dluX(windowTwips - 90); }
constexpr int clientDluY(int windowTwips) { return dluY(windowTwips - 405); }

}  // namespace coverlet::designer
