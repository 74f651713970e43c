#pragma once
// The arithmetic of the frame's page commands, as plain functions, and the
// dialogs they run, as hooks that tests can answer.
#include <zelcmn/win32.h>
#include <zelmain/page_dialogs.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace zelmain {

// The pages the delete dialog starts with: from the first selected page to
// the end of the run of consecutive numbers that starts there; the page
// shown alone without a selection.
struct PageRange {
  uint32_t first = 0, last = 0;
};
PageRange DeleteRange(const std::vector<uint32_t>& selectedAscending, uint32_t shown);
// The page to show after pages first to last went: the page shown before
// the range, `first` inside it, moved down by the range after it; at most
// the new page count.
uint32_t PageAfterDeletion(uint32_t shown, PageRange deleted, uint32_t newCount);
// The top-left corner of the visible rectangle after a turn (kind 1 right
// 90 degrees, 2 half a turn, 3 left 90 degrees) of a page now W x H.
POINT RotatedVisibleOrigin(int kind, int32_t width, int32_t height, const RECT& before);

// The dialogs of the page commands.  Each answers as its dialog entry does.
struct PageDialogHooks {
  std::function<int32_t(ZelPageEditInfo&)> pageEdit;
  std::function<int32_t(ZelSelectPageResult&, const ZelSelectPageInfo&)> pageMove;
  std::function<void(ZelTrashInfo&)> trashBox;
};
// The viewer's own page range, page number and trash box dialogs.
PageDialogHooks DefaultPageDialogs();

}  // namespace zelmain
