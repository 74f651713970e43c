#pragma once
// The editors' designs are in twips; their forms place items in dialog
// units of the form's font (about 22 twips across and 26 down at the
// usual font), from which the form grows to fit its texts.
#include <plat/ui/dialog_template.h>

namespace phonebook {

inline plat::ui::DlgRect twipUnits(int left, int top, int width, int height) {
  return {left / 22, top / 26, width / 22, height / 26};
}

}  // namespace phonebook
