#pragma once
// The page list window: the pages of one image as thumbnail cells, in a
// grid that scrolls vertically or, in trash-box mode, the pages of the
// image's trash box in one row that scrolls horizontally; a click or an
// arrow key makes a page current and tells the parent (message 11824).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <zelcmn/win32.h>

namespace zelimagelist {
inline constexpr uint32_t ImageList = 0x0001;
inline constexpr uint32_t Item = 0x0002;
inline constexpr uint32_t CurrentPage = 0x0004;         // set: scrolled into view
inline constexpr uint32_t CurrentPageInPlace = 0x0400;  // set only
inline constexpr uint32_t ThumbSize = 0x0010;
inline constexpr uint32_t ShowThumbnails = 0x0040;
inline constexpr uint32_t Selection = 0x0080;
inline constexpr uint32_t FirstVisible = 0x0100;
inline constexpr uint32_t Font = 0x1000;
inline constexpr uint32_t TrashBox = 0x2000;  // set only
// wParam 0, lParam the new current page.
inline constexpr uint32_t SelChange = 11824;
}  // namespace zelimagelist

// 100 bytes, 32-bit little-endian fields; the lists are record handles
// (zelmain/record_handles.h) of index lists: of image handles, and of page
// numbers for the selection.
static_assert(std::endian::native == std::endian::little, "the record's fields are little-endian");
#pragma pack(push, 1)
struct ZelImageListInfo {
  uint32_t imageList;      // 0
  int32_t item;            // 4
  int32_t currentPage;     // 8
  int32_t thumbWidth;      // 12
  int32_t thumbHeight;     // 16
  int32_t showThumbnails;  // 20
  uint32_t selection;      // 24
  int32_t firstVisible;    // 28
  LOGFONTA font;           // 32
  int32_t trashBox;        // 92
  uint32_t mask;           // 96
};
#pragma pack(pop)
static_assert(sizeof(ZelImageListInfo) == 100 && offsetof(ZelImageListInfo, font) == 32 &&
                  offsetof(ZelImageListInfo, trashBox) == 92 && offsetof(ZelImageListInfo, mask) == 96,
              "ZelImageListInfo layout");
