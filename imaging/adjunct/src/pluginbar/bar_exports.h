#pragma once
// The transmission check and the guarded setup dialog, as the exports and
// the tests call them.
#include <cstdint>

#include "pluginbar/bar_rect.h"
#include <adjunct/pluginbar/bar_state.h>

class QWidget;

namespace adjunct::pluginbar {

// 0 go on; 1 a check is due and no message was asked for; 255 no such
// sending place, or the user said No.
uint8_t executionCheck(uint32_t n, uint32_t documents, const uint32_t* pages, bool show);
// 1 when the setup dialog ran; 0 when another one is open or it failed.
int32_t openSetupDialog(HWND owner);

int32_t PluginWndDestroy();

// The widget of the bar's owner that the library's boxes are owned by.
QWidget* ownerWidget();

}  // namespace adjunct::pluginbar
