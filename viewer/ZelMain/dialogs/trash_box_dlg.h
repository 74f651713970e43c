#pragma once
// The trash box dialog (template 142): the pages in an image's trash box
// as a row of thumbnails; the user picks a page to restore, empties the
// trash box or cancels.  The dialog does neither itself: its record says
// what the user chose, and the frame's command acts on it.
#include <zelmain/page_dialogs.h>

#include "zel_dialog.h"

namespace zelmain {

class CZelTrashListStatic;

class CZelTrashBoxDlg : public CZelDialog {
 public:
  enum : int { IdList = 1002, IdEmpty = 1003, IdRestore = 1004 };
  CZelTrashBoxDlg();

  // Direction 1: the record in (shown at once while the dialog is open); 0:
  // the current page and the result out.
  void ExchangeTrashInfo(ZelTrashInfo& record, int direction);
  CZelTrashListStatic* List() const;
  int32_t ListWidth() const { return listWidth_; }

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void done(int r) override;

 private:
  void ShowTrash();
  void Restore();
  void EmptyTrash();
  void LayOut();

  ZelTrashInfo info_{};
  ZelImgHandle* image_ = nullptr;
  int32_t page_ = 0, thumbSize_ = 75, result_ = 0, listWidth_ = 0;
  bool open_ = false;
};

}  // namespace zelmain
