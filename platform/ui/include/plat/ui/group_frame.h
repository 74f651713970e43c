#pragma once
// Group boxes as dialog templates and forms place them: the frame runs
// through the middle of the title's line and what the box holds starts
// below the title, whatever the desktop's style draws (some draw the
// frame a whole line and more below the top, onto the template's first
// row of controls).
#include <plat/export.h>

class QGroupBox;

namespace plat::ui {

// Draws `box` so (the dialog form does it for every group box of a
// template); a box that can be checked keeps the desktop's look.
PLAT_EXPORT void frameThroughTitle(QGroupBox* box);

}  // namespace plat::ui
