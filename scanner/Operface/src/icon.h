#pragma once
// The panel's icon (resource 101 of the panel library): a scanner drawn in
// sixteen colours.
#include <cstdint>

class QImage;

namespace operface {

QImage PanelIconImage();
// The icon's handle, made once (0 without a window system).
uint32_t PanelIcon();

}  // namespace operface
