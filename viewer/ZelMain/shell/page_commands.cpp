// The arithmetic of the page commands and their default dialogs.
#include "page_commands.h"

#include "trash_box_dlg.h"

#include <algorithm>

namespace zelmain {

// Relies on ascending order: 3, 4, 6 gives 3 to 4, as 6 breaks the run.
PageRange DeleteRange(const std::vector<uint32_t>& selectedAscending, uint32_t shown) {
  if (selectedAscending.empty()) return {shown, shown};
  PageRange r{selectedAscending.front(), selectedAscending.front()};
  for (size_t i = 1; i < selectedAscending.size() && selectedAscending[i] == r.last + 1; ++i) r.last = selectedAscending[i];
  return r;
}

// With pages 3 to 5 deleted, page 7 becomes 4 and page 4 becomes 3. Deleting 8 to 10 of 10 while 9
// is shown gives 8, cut to the new count of 7.
uint32_t PageAfterDeletion(uint32_t shown, PageRange deleted, uint32_t newCount) {
  uint32_t page = shown;
  if (shown >= deleted.first && shown <= deleted.last) page = deleted.first;
  else if (shown > deleted.last) page = shown - (deleted.last - deleted.first + 1);
  return std::min(page, newCount);
}

// `width` and `height` are those after the turn: a 100 x 200 page turned right is 200 x 100, and a
// rectangle with left 10 and bottom 80 then starts at (120, 10).
POINT RotatedVisibleOrigin(int kind, int32_t width, int32_t height, const RECT& b) {
  switch (kind) {
    case 1: return POINT{width - b.bottom, b.left};
    case 2: return POINT{width - b.right, height - b.bottom};
    case 3: return POINT{b.top, height - b.right};
    default: return POINT{b.left, b.top};
  }
}

PageDialogHooks DefaultPageDialogs() {
  PageDialogHooks h;
  h.pageEdit = [](ZelPageEditInfo& info) { return ZelDLOpenPageEdit(&info); };
  h.pageMove = [](ZelSelectPageResult& result, const ZelSelectPageInfo& input) {
    return ZelDLOpenPageMove(&result, &input);
  };
  h.trashBox = [](ZelTrashInfo& info) {
    CZelTrashBoxDlg dialog;
    // The same record goes in before the dialog and is exchanged again after it, however the
    // dialog was closed.
    dialog.ExchangeTrashInfo(info, 1);
    dialog.DoModal();
    dialog.ExchangeTrashInfo(info, 0);
  };
  return h;
}

}  // namespace zelmain
