#pragma once
// A modal dialog walked from inside its own loop: `open` runs it as its
// program does; once it is up, `walk` brings it into its states and checks
// each; then it is cancelled.  And windows walked through their tabs.
#include <QDialog>

#include <functional>

#include "catalog.h"

namespace suite {

using ModalWalk = std::function<void(QDialog& dialog, const Check& check)>;

void walkModal(const std::function<void()>& open, const Check& check, const ModalWalk& walk);

// Each tab of the window's first row of tabs (a tabbed pane's or a bare
// row's) chosen in turn and the window checked, the state named by the
// tab's text; the window alone when it has no tabs.
void walkTabs(QWidget& window, const Check& check);

// A modal dialog walked through its tabs.
void walkModalTabs(const std::function<void()>& open, const Check& check);

}  // namespace suite
