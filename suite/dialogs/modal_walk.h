#pragma once
// A modal dialog walked from inside its own loop: `open` runs it as its
// program does; once it is up, `walk` brings it into its states and checks
// each; then it is cancelled.
#include <QDialog>

#include <functional>

#include "catalog.h"

namespace suite {

using ModalWalk = std::function<void(QDialog& dialog, const Check& check)>;

void walkModal(const std::function<void()>& open, const Check& check, const ModalWalk& walk);

}  // namespace suite
