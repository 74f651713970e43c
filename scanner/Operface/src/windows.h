#pragma once
// The front window's children and pop-ups that edit the settings: the
// parameter window "cSCNpara", the preview "cSCNpimg" and the four tone
// windows.  They work on the panel's E_ManInfo in place and ask for a
// preview or a scan through the front window's MIF_ messages.
#include "front.h"

#include <cstdint>
#include <string>

namespace operface {

inline constexpr int IDM_REFRESH = 0x600, IDM_SELCHANGE = 0x610, IDM_PREVIEWSHOW = 21, IDM_TDLCLOSE = 0x620;

// Parameter window controls.
namespace para {
inline constexpr int AutoExposure = 19, Scan = 20, Preview = 21, ZoomIn = 22, ZoomOut = 23, Exit = 31;
inline constexpr int ResetFirst = 32;      // 32, 33, 34
inline constexpr int SliderFirst = 6144;   // 6144, 6145, 6146
inline constexpr int BoxFirst = 4608;      // 4608, 4609, 4610
inline constexpr int ImageType = 5632, Resolution = 5633, Paper = 5634, Unit = 5635;
inline constexpr int Lock = 5888, Invert = 5889, Edge = 5890;
inline constexpr int SizeText = 5131, DataSize = 5132;
inline constexpr int WrapFirst = 6400, WrapLast = 6401;
}  // namespace para

// Preview controls.
namespace pimg {
inline constexpr int VScroll = 6144, HScroll = 6145;
inline constexpr int WrapFirst = 6400, WrapLast = 6401;
}

// The parameter window: described (its height, which the front window's
// size follows), then created in the front window.
// The parameter window's width in character widths: the configured one,
// or more where the button row or the output size line needs it at the
// font in use.
int ParameterWidthChars(const Units& u);
int DescribeParameterWindow(Front& f);
void CreateParameterWindow(Front& f);
// IDM_SELCHANGE: the working area changed.
void ParameterSelChange(Front& f);
// IDM_REFRESH: the controls reloaded from the settings.
void ParameterRefresh(Front& f);
// The paper chosen again (a double click on the preview): whole-paper area.
void ParameterChoosePaperAgain(Front& f);
// Menu command 0x5A0.
void ParameterReset(Front& f);
// The focus to the parameter window's last button (the zoom buttons' last
// enabled one, or Exit), or to its first control, the image type list.
void ParameterFocusEnd(Front& f, bool last);

// The preview window.
void CreatePreviewWindow(Front& f);
// IDM_PREVIEWSHOW: rebuilt from E_ManInfo.
void PreviewShow(Front& f);
// IDM_SELCHANGE: the rectangle follows the working area; with
// `paperChanged` the working area follows the rectangle as well.
void PreviewSelChange(Front& f, bool paperChanged);
void PreviewRepaint(Front& f);
// A drag in progress (a paper change is refused meanwhile).
bool PreviewDragging(const Front& f);
// Ends a drag as a button up at the pointer (the front window deactivated).
void PreviewEndDrag(Front& f);
// The focus to the preview's vertical or horizontal scroll bar; false when
// the bars are hidden (no scroll mode).
bool PreviewFocusBar(Front& f, bool vertical);

// The tone windows: opened by their menu command (a beep when open).
void OpenToneWindow(Front& f, uint16_t id);
// IDM_REFRESH to each open tone window.
void RefreshToneWindows(Front& f);
// Closes every open tone window: with Apply, or restoring their fields
// without a preview (IDM_TDLCLOSE); `only` limits it to the windows the
// current image type no longer supports.
void CloseToneWindows(Front& f, bool apply, bool unsupportedOnly = false);

// Asks the owner for a preview of `reason` (MMPR_): the request and the
// preview copy go into PrescanInfo first.
void RequestPreview(uint8_t reason);
// A value box's text: up to 7 characters, a sign or digit, then digits;
// the empty text too.
bool ValidNumberText(const std::string& text);
// The largest preview resolution ("ZoomInMax": 1 gives 25, 3 gives 100).
uint32_t MaxPreviewDpi();

}  // namespace operface
