// The dialog entries: each builds its dialog without a parent window, hands
// it the caller's record, runs it modally and gives the outcome back in the
// entry's own result convention.
#include <plat/export.h>
#include <zelmain/page_dialogs.h>

#include "page_edit_dlg.h"
#include "select_page_dlg.h"

NV_ENTRY int32_t ZelDLOpenPageEdit(ZelPageEditInfo* info) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    if (!info) return 0;
    zelmain::CZelPageEditDlg d(*info);
    if (d.DoModal() == plat::ui::IDOK) *info = d.Info();
    info->result = d.GetResult() == plat::ui::IDOK ? 1 : 0;
    return 0;
  });
}

NV_ENTRY int32_t ZelDLOpenPageMove(ZelSelectPageResult* result, const ZelSelectPageInfo* input) {
  return plat::guardedEntry<int32_t>(1, [&]() -> int32_t {
    if (!result || !input) return 1;
    result->page = input->page;
    zelmain::CZelSelectPageDlg d(input->image, input->page);
    if (d.DoModal() != plat::ui::IDOK) return 1;
    result->page = d.Page();
    return 0;
  });
}

// The same function under its second name.
extern "C" PLAT_EXPORT int32_t ZelDLOpenPageSwitch(ZelSelectPageResult* result, const ZelSelectPageInfo* input)
    __attribute__((alias("ZelDLOpenPageMove")));
