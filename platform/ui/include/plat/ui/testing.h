#pragma once
// Help for tests of windows and dialogs (which run on Qt's offscreen
// platform, with input from QTest).
#include <plat/export.h>

#include <QImage>

class QWidget;

namespace plat::ui {

// The widget and its children rendered into an image (at one pixel per
// unit, whatever the screen's scale).
PLAT_EXPORT QImage renderWidget(QWidget& widget);

}  // namespace plat::ui
