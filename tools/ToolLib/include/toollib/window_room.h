#pragma once
// The helpers that narrow and lower an editor's main window laid out in
// dialog units of a larger font into its room on the screen
// (plat::ui::screenRoom).
#include <plat/ui/dialog_form.h>

#include <vector>

namespace toollib {

// The most dialog units of `form`'s font that fit in `pixels` across
// (`across`) or down.
int MfpUnitsWithin(const plat::ui::DialogForm& form, int pixels, bool across);

// The least width the buttons `ids` of `form` need in one row, `gap`
// apart, each as wide as its text needs.
int MfpRowWidth(const plat::ui::DialogForm& form, const std::vector<int>& ids, int gap);

// Lays the buttons `ids` of `form` out in one row from `left` to `right`
// (pixels) at `top`, `height` high, `gap` apart: all equally wide when the
// widest text allows it, else each as wide as its text needs and the rest
// of the row shared out, so that no text is cut.  When the texts need more
// than the row, the gaps narrow down to kLeastButtonGap; false when the row
// still runs past `right` (the caller narrows the window less).
bool MfpSpreadButtons(plat::ui::DialogForm& form, const std::vector<int>& ids, int left, int right, int top, int height,
                      int gap);
inline constexpr int kLeastButtonGap = 2;

// The height a push button of `form` needs for its text.
int MfpButtonHeight(const plat::ui::DialogForm& form, int id);

// Moves the items `ids` of `form` by `dx` pixels across, their sizes kept.
void MfpShiftItems(plat::ui::DialogForm& form, const std::vector<int>& ids, int dx);

// Ends each text `texts` of `form` four dialog units before the nearest of
// `items` on its line that reaches past the text's left edge, when the
// text reached further; a text never gets a negative width.
void MfpEndTextsBefore(plat::ui::DialogForm& form, const std::vector<int>& texts, const std::vector<int>& items);

}  // namespace toollib
