// Printing from the frame: the print command over the whole document, a
// page range, the selected thumbnails, the selected area or the one page,
// the print set-up, and the plug-in bar's print of the pages dragged onto
// it.  The jobs run in the common sub-routine library; a running job is
// asked about before another starts.
#include <plat/ui/cursors.h>
#include <plat/ui/message_box.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/document.h>
#include <zelcmn/page_edit.h>
#include <zelcmn/print_plugin.h>
#include <zelmain/app.h>
#include <zelmain/page_scroll.h>

#include "cfg_texts.h"
#include "class_cursor.h"
#include "main_frame.h"
#include "undo_lists.h"

namespace zelmain {

namespace {

// The print dialog's kinds.
enum PrintKind : int32_t { kRange = 1, kSingle = 2, kSelectedPages = 3, kArea = 4 };
// Found in `from` after the print dialog when the selection itself, an area or the selected
// thumbnails, is to be printed instead of a page range.
constexpr uint32_t kSelectionChosen = 0xFFFFFFFFu;

}  // namespace

void CMainFrame::RegisterPrintCommands() {
  onCommand(32867, [this] {
    StopAutoPaging();
    // One job at a time: a job still running is aborted only after a Yes, and any other answer
    // leaves it running and ends the command.
    if (ZelILGetPrintStatus() != 0) {
      if (texts_.ShowNoticeBox("PrintCancel", plat::ui::mb::YesNo | plat::ui::mb::IconWarning) != plat::ui::id::Yes)
        return;
      ZelILAbortPrint();
    }
    const uint32_t count = PageCount();
    const bool area = AreaSelected();
    int32_t kind = kRange;
    // The order sets the precedence. In a ten-page document with three thumbnails selected, a
    // selected area still gives kArea; without the area it is kSelectedPages. A single selected
    // thumbnail does not count as a selection, so that case gives kRange.
    if (area) kind = kArea;
    else if (ZelThumbCtrlGetSelectedPageCount(Thumbnails()) > 1) kind = kSelectedPages;
    else if (count < 2) kind = kSingle;
    uint32_t from = 1, to = count;
    // Any result but 0 ends the command without an error box; an earlier job has already been
    // aborted by then.
    if (ZelILOpenPrintDlg(plat::ui::handleOf(this), kind, count, &from, &to) != 0) return;
    // Pages keep their own size in the viewing modes, else the paper they match.
    const int32_t paper = m_nRunMode == kRunDefault || m_nRunMode == kRunReadOnly ? 0 : 1;
    const char* job = appName_.c_str();
    int32_t r = 0;
    {
      // The block limits the life of the wait cursor, which is gone before the progress is cleared
      // and before an error box can open.
      CZelWaitCursor wait(this, plat::ui::systemCursor(plat::ui::idc::Wait));
      if (kind == kArea && from == kSelectionChosen) {
        RECT pixels{};
        SelectedArea(pixels);
        r = ZelILPrintSelectArea(Document(), int32_t(CurrentPage()), &pixels, AnnotationTarget() != 0 ? 1 : 0, job,
                                 ProgressCallback);
        // Done whatever r is, so the selection does not outlive a failed job either.
        ZelImgReleaseClippingArea(PageView());
      } else if (kind == kArea) {
        // An area is selected but was not the dialog's choice: the current page is printed whole,
        // as a range of one page.
        r = ZelILPrintImage(Document(), job, CurrentPage(), CurrentPage(), paper, ProgressCallback);
      } else if (kind == kSingle) {
        r = ZelILPrintImage(Document(), job, 1, 1, paper, ProgressCallback);
      } else if (kind == kRange) {
        // A first page of 0 is taken as the whole document; the comma puts both assignments under
        // the if.
        if (from == 0) from = 1, to = count;
        r = ZelILPrintImage(Document(), job, from, to, paper, ProgressCallback);
      } else if (from == kSelectionChosen) {
        // The local object holds the list until the print call has returned.
        SelectedPages selected(Thumbnails());
        r = ZelILPrintPageList(selected.list, job, paper, ProgressCallback);
      } else {
        // Thumbnails are selected but were not chosen in the dialog: pages 1 to count are printed,
        // whatever `from` and `to` hold.
        r = ZelILPrintImage(Document(), job, 1, count, paper, ProgressCallback);
      }
    }
    // Cleared before the result is looked at, so a failed job leaves no bar behind.
    ShowProgress(0, 0);
    if (r != 0) return void(ErrorBox("Print"));
    RefreshStatus();
  });
  onCommand(32868, [this] {
    StopAutoPaging();
    if (ZelILOpenPrintSetDlg(plat::ui::handleOf(this)) != 0) return void(ErrorBox("PrintSet"));
    RefreshStatus();
  });
  for (const int id : {32867, 32868})
    onUpdate(id, [this](plat::ui::CommandUi& ui) { SetCommandState(ui, PageShown() && !PluginRunning(), false, false); });
}

// Returns 1 when the pages were printed and also when the user declined at the question or the
// dialog; 0 means a failed job or no document.
int CMainFrame::PrintPages(ZelIdxInfo* pages) {
  if (ZelILGetPrintStatus() != 0) {
    if (texts_.ShowNoticeBox("PrintCancel", plat::ui::mb::YesNo | plat::ui::mb::IconWarning) != plat::ui::id::Yes)
      return 1;
    ZelILAbortPrint();
  }
  const int32_t paper = m_nRunMode == kRunDefault || m_nRunMode == kRunReadOnly ? 0 : 1;
  uint32_t n = 0;
  // A null list, one whose count cannot be read and an empty one all fall through to printing the
  // open document, which shows no dialog.
  if (pages && ZelILGetPageImgIdxItemCount(pages, &n) == 0 && n > 0) {
    uint32_t from = 1, to = n;
    if (ZelILOpenPrintDlg(plat::ui::handleOf(this), kSelectedPages, n, &from, &to) != 0) return 1;
    CZelWaitCursor wait(this, plat::ui::systemCursor(plat::ui::idc::Wait));
    const int32_t r = ZelILPrintPageList(pages, appName_.c_str(), paper, ProgressCallback);
    ShowProgress(0, 0);
    return r == 0 ? 1 : 0;
  }
  if (!Document()) return 0;
  CZelWaitCursor wait(this, plat::ui::systemCursor(plat::ui::idc::Wait));
  const int32_t r = ZelILPrintImage(Document(), appName_.c_str(), 0, 0, paper, ProgressCallback);
  ShowProgress(0, 0);
  return r == 0 ? 1 : 0;
}

}  // namespace zelmain
