#pragma once
// The frame's page commands: deleting pages into the trash box, restoring
// and emptying it, duplicating, moving and turning pages, burning the
// annotations into a page, and the page or the selected area to the
// clipboard; with the dialogs they run (tests answer them).
#include <zelcmn/win32.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace zelmain {

class CMainFrame;
struct PageDialogHooks;

class FramePages {
 public:
  explicit FramePages(CMainFrame& frame);
  ~FramePages();
  FramePages(const FramePages&) = delete;
  FramePages& operator=(const FramePages&) = delete;

  // The page commands and their update rules; the viewer's own dialogs.
  void Register();
  PageDialogHooks& Dialogs() const { return *dialogs_; }
  void SetPageDialogs(const PageDialogHooks& hooks);
  // The page numbers selected in the thumbnails, ascending.
  std::vector<uint32_t> SelectedPageNumbers() const;

  // 1 done or cancelled, 0 failed.
  int DeletePages(int dialog);
  int DuplicatePages(uint32_t position);
  bool MovePage(uint32_t target);
  int RotatePages(bool selectedPages, int kind);
  int PageToClipboard();
  int AreaToClipboard();
  int MergeAnnotation();
  void ShowTrashBox();
  bool EmptyTrashBox();

 private:
  // Keeps the page view's place over a turned page (kind 1 right, 2 half,
  // 3 left) given the visible rectangle before the turn.
  void KeepViewAfterRotation(uint32_t page, int kind, const RECT& before);
  int CopyToClipboard(const RECT* area);
  void AfterPageListChange(uint32_t show);
  void ShowDeleteError(int r);

  CMainFrame& frame_;
  std::unique_ptr<PageDialogHooks> dialogs_;
};

}  // namespace zelmain
