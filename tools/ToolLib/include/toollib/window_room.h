#pragma once
// The room the editors' main windows keep to, and the helpers that narrow
// and lower a window laid out in dialog units of a larger font into it.
#include <plat/ui/dialog_form.h>

#include <QSize>

#include <vector>

namespace toollib {

// The window's inside on the screen, never larger than on the smallest
// screen the suite runs on (800 x 600), less the title bar and the frame.
QSize MfpWindowRoom();

// The most dialog units of `form`'s font that fit in `pixels` across
// (`across`) or down.
int MfpUnitsWithin(const plat::ui::DialogForm& form, int pixels, bool across);

// Lays the buttons `ids` of `form` out in one row from `left` to `right`
// (pixels) at `top`, `height` high, `gap` apart: all equally wide when the
// widest text allows it, else each as wide as its text needs and the rest
// of the row shared out, so that no text is cut.
void MfpSpreadButtons(plat::ui::DialogForm& form, const std::vector<int>& ids, int left, int right, int top, int height,
                      int gap);

// The height a push button of `form` needs for its text.
int MfpButtonHeight(const plat::ui::DialogForm& form, int id);

// Moves the items `ids` of `form` by `dx` pixels across, their sizes kept.
void MfpShiftItems(plat::ui::DialogForm& form, const std::vector<int>& ids, int dx);

}  // namespace toollib
