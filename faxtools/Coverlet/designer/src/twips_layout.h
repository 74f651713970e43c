#pragma once
// Places of the designer's dialogs, drawn in twips, as dialog units
// (<plat/ui/twips.h>), so that the dialogs keep their drawn proportions
// and still grow with a longer translation.
#include <plat/ui/twips.h>

namespace coverlet::designer {

constexpr int dluX(int twips) { return plat::ui::twipsToDluX(twips); }
constexpr int dluY(int twips) { return plat::ui::twipsToDluY(twips); }
constexpr plat::ui::DlgRect twipsRect(int left, int top, int width, int height) {
  return plat::ui::twipsDlgRect(left, top, width, height);
}
// The client area of a fixed dialog window of this outer size.
constexpr int clientDluX(int windowTwips) { return dluX(windowTwips - 90); }
constexpr int clientDluY(int windowTwips) { return dluY(windowTwips - 405); }

}  // namespace coverlet::designer
