// The preview window's page arithmetic.
#include <dispatcher/preview_pages.h>

#include <algorithm>

namespace dispatcher {

ThumbnailGroup thumbnailGroup(int32_t group, int32_t pageCount) {
  ThumbnailGroup g;
  for (int32_t i = 1; i <= kThumbnailsPerGroup; ++i) {
    const int32_t p = pageOfThumbnail(group, i);
    g.page[static_cast<size_t>(i - 1)] = p >= 1 && p <= pageCount ? p : 0;
  }
  g.back = group != 1;
  const int32_t first = pageOfThumbnail(group, 1), last = pageOfThumbnail(group, kThumbnailsPerGroup);
  g.forward = first > pageCount || last < pageCount;
  return g;
}

int32_t lastGroup(int32_t pageCount) {
  if (pageCount <= 0) return 1;
  return pageCount / kThumbnailsPerGroup + (pageCount % kThumbnailsPerGroup != 0 ? 1 : 0);
}

PageButtons pageButtons(int32_t currentPage, int32_t pageCount) {
  if (pageCount <= 1) return {};
  return {currentPage > 1, currentPage < pageCount};
}

int32_t groupAfterDelete(int32_t group, int32_t pagesLeft) {
  if (group > 1 && pageOfThumbnail(group, 1) > pagesLeft) return group - 1;
  return std::max(group, int32_t{1});
}

}  // namespace dispatcher
