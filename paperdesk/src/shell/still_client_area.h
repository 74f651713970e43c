#pragma once
// The main window's client area placed by its layout without animation.
class QWidget;

namespace paperdesk {

// QMainWindow places its central widget through a geometry animation of no
// duration whenever the style offers widget animations, and each such
// animation is deleted only once the event loop runs again: a status bar
// change between two imports relays the window out, so that a run of
// imports without the loop gathered one more child object of `central`
// each time, and every tile window moved or raised in the area walked
// them all.  `central` is given a style of the application's kind that
// offers none, so that the layout sets its geometry itself (the same
// geometry: the window has no docks or movable bars to animate).
void placeWithoutAnimation(QWidget& central);

}  // namespace paperdesk
