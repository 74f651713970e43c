#pragma once
// A modal dialog that lets the user choose one item of a list.  Under a
// script (<plat/ui/script.h>, Script::listItem) the answer comes from the
// script and no dialog is shown.
#include <plat/export.h>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace plat::ui {

struct ListDialog {
  std::string caption;
  std::string prompt;              // the text above the list
  std::vector<std::string> items;  // UTF-8, shown in this order
  size_t selected = 0;             // the item selected when the dialog opens
};

// The index of the chosen item, or nothing when the user cancelled (or the
// list is empty).
PLAT_EXPORT std::optional<size_t> chooseFromList(QWidget* parent, const ListDialog& d);

}  // namespace plat::ui
