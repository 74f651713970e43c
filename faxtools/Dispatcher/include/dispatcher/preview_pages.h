#pragma once
// The page arithmetic of the preview window: its thumbnail groups of three
// pages, the buttons that turn pages and groups, and where the view goes
// after a page is deleted.  Pages count from 1; page 0 is none.
#include <array>
#include <cstdint>

namespace dispatcher {

inline constexpr int32_t kThumbnailsPerGroup = 3;

// What the three page thumbnails of a group show.
struct ThumbnailGroup {
  std::array<int32_t, kThumbnailsPerGroup> page{};  // 0: hidden
  bool back = false;     // Command4(0) previous and Command4(2) first group
  bool forward = false;  // Command4(1) next and Command4(3) last group
};

// Group g shows pages 3g-2 to 3g of `pageCount`.  The forward buttons are
// on while pages follow the group, and also for a group that starts past
// the last page (so that a view left there can be moved on).
ThumbnailGroup thumbnailGroup(int32_t group, int32_t pageCount);
// The group that holds the last page (1 for an empty document).
int32_t lastGroup(int32_t pageCount);
// The page of thumbnail `index` (1 to 3) of a group.
inline int32_t pageOfThumbnail(int32_t group, int32_t index) { return kThumbnailsPerGroup * group + index - kThumbnailsPerGroup; }

// Command2(0) previous page and Command2(1) next page.
struct PageButtons {
  bool previous = false, next = false;
};
PageButtons pageButtons(int32_t currentPage, int32_t pageCount);

// The group shown after one page was deleted from the group shown: the
// same one, or the one before when the group now starts past the last page.
int32_t groupAfterDelete(int32_t group, int32_t pagesLeft);

}  // namespace dispatcher
