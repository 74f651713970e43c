// Select Source: the user's choice among the sources, in a list dialog.
#include <plat/ui/list_dialog.h>
#include <plat/ui/script.h>
#include <plat/ui/window_handle.h>

#include <QApplication>

#include <cstring>

#include "manager.h"

namespace plat::twain {

std::optional<size_t> chooseSource(const std::vector<SourceEntry>& sources, size_t selected, uint32_t ownerWindow) {
  // Without a Qt application no dialog can be shown; only a script answers.
  if (!QApplication::instance() && !ui::script::active()) return std::nullopt;
  ui::ListDialog d;
  d.caption = "Select Source";
  d.prompt = "Sources:";
  for (const SourceEntry& s : sources) {
    d.items.emplace_back(s.identity.ProductName, strnlen(s.identity.ProductName, sizeof(TW_STR32)));
  }
  d.selected = selected;
  return ui::chooseFromList(ui::widgetOf(ownerWindow), d);
}

}  // namespace plat::twain
