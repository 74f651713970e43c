// The phone-book window's panes from the splitter and the client size.
#include <phonebook/panel_layout.h>

#include <cmath>

namespace phonebook {

PanelLayout sizeControls(double x, int width, int height, int statusHeight, int titlesHeight) {
  if (x < kLeastTree) x = kLeastTree;
  if (x > width - kLeastTree) x = width - kLeastTree;
  PanelLayout l;
  l.x = static_cast<int>(std::lround(x));
  const int listLeft = l.x + 40, listWidth = width - (l.x + 140);
  const int paneHeight = height - (titlesHeight + kButtonBarHeight) - statusHeight;
  l.tree = {0, titlesHeight, l.x, paneHeight};
  l.splitter = {l.x, titlesHeight, kSplitterWidth, paneHeight};
  l.list = {listLeft, titlesHeight, listWidth, paneHeight};
  l.treeTitle = {0, 12, l.x, titlesHeight - 30};
  l.listTitle = {listLeft + 20, 12, listWidth - 40, titlesHeight - 30};
  // The bar sits on the status bar (the design counts the window's border
  // and caption, 350 twips, which the client size leaves out).
  l.buttonBar = {0, height - kButtonBarHeight - statusHeight, width, kButtonBarHeight};
  return l;
}

}  // namespace phonebook
