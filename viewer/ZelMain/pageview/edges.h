#pragma once
// DrawEdge of the page view's windows: the etched, raised and sunken
// edges of the classic scheme along chosen sides of a rectangle.
#include <plat/gfx/dc.h>
#include <zelcmn/win32.h>

#include <cstdint>

namespace zelmain {

namespace edge {
inline constexpr uint32_t RaisedOuter = 0x1, SunkenOuter = 0x2, RaisedInner = 0x4, SunkenInner = 0x8;
inline constexpr uint32_t Raised = RaisedOuter | RaisedInner;
inline constexpr uint32_t Sunken = SunkenOuter | SunkenInner;
inline constexpr uint32_t Etched = SunkenOuter | RaisedInner;
inline constexpr uint32_t Left = 0x1, Top = 0x2, Right = 0x4, Bottom = 0x8;
inline constexpr uint32_t All = Left | Top | Right | Bottom;
}  // namespace edge

void drawEdge(plat::gfx::DeviceContext& dc, const RECT& r, uint32_t kind, uint32_t sides);

// The caption strip of a docked side window of `width` x `height`: an
// etched edge around it, two raised grip bars and a close button (16 from
// the right, 3 down, 12 square), pushed in while pressed.
// (x, y): the window's point at the surface's top left, for a surface that
// holds only a part of the window.
void drawDockedCaption(plat::gfx::DeviceContext& dc, int32_t width, int32_t height, bool closePushed, int32_t x = 0,
                       int32_t y = 0);

}  // namespace zelmain
