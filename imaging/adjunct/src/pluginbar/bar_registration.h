#pragma once
// The bar's entry in the registry's list of running bars, made once the
// window it sits in has been shown on screen: the entry is a registry write
// that waits for the disk, and the window need not wait for it.
#include <QWidget>

namespace adjunct::pluginbar {

// Registers the bar of `bar` (its window) as running in a turn of the event
// loop after the bar's top-level window was first exposed, or in the next
// turn when it already is.  Nothing is registered once the bar window is
// gone.
void registerWhenShown(QWidget* bar);

}  // namespace adjunct::pluginbar
