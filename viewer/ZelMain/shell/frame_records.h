#pragma once
// The creation records of the frame's client window and of its children:
// the left window (thumbnails, bookmark tree and zoom scale on tabs), the
// page image window (the page view between its rulers) and the client
// window that holds them with the pan window and the plug-in bar.  They
// stay in the process, so they keep native members.
#include <zelcmn/win32.h>
#include <zelmain/page_scroll.h>
#include <zelmain/pan_ctrl.h>
#include <zelmain/ruler.h>
#include <zelmain/scale_ctrl.h>
#include <zelmain/thumb_ctrl.h>

#include <cstdint>
#include <string>

namespace zelmain {

// Dock styles of a side window; one that is hidden counts as floating.
namespace dock {
inline constexpr int32_t Floating = 1, Left = 4, Right = 5;
}

// The left window's pages.
namespace leftpage {
inline constexpr int32_t Thumbnails = 8, Bookmarks = 16;
}

namespace leftinfo {
inline constexpr uint32_t ThumbSettings = 0x02, TabFont = 0x40;
}

struct ZelLeftWndInfo {
  int32_t tabsShown = 1;
  ZelThumbInfo thumb{};  // with leftinfo::ThumbSettings
  LOGFONTA treeFont{};
  ZelScaleInfo scale{};
  std::string firstTab, secondTab;  // at most 127 characters each
  int32_t initialPage = leftpage::Thumbnails;
  LOGFONTA tabFont{};  // with leftinfo::TabFont
  uint32_t flags = 0;
};

namespace imageinfo {
inline constexpr uint32_t RulersShown = 0x01, PageSettings = 0x08;
}

struct ZelPageImageWndInfo {
  int32_t rulersShown = 1;  // with imageinfo::RulersShown
  ZelRulerInfo horizontal{};
  ZelRulerInfo vertical{};
  ZelPageScrollInfo page{};  // with imageinfo::PageSettings
  int32_t runMode = 4;
  uint32_t flags = 0;
};

struct ZelFrameWndInfo {
  int32_t leftStyle = dock::Left;
  int32_t panStyle = dock::Floating;
  RECT leftFloating{}, leftDocked{};
  RECT panFloating{}, panDocked{};
  int32_t pluginHeight = 60;
  ZelLeftWndInfo left;
  ZelPanInfo pan{};
  ZelPageImageWndInfo page;
  std::string leftCaption, panCaption;
  int32_t leftVisible = 1, panVisible = 0, pluginVisible = 1;
  int32_t editable = 1;  // pages may be deleted through the plug-in bar's dust box
};

}  // namespace zelmain
