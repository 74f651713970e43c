#pragma once
// The page number dialog (template 2101): one page number, typed in the
// numeric edit or stepped with the up-down arrows, from 1 to the image's
// page count (999 without an image).
#include <cstdint>

#include "zel_dialog.h"

struct ZelImgHandle;

namespace zelmain {

class CZelSelectPageDlg : public CZelDialog {
 public:
  enum : int { IdPage = 2102, IdLabel = 2103, IdSpin = 2104 };
  CZelSelectPageDlg(ZelImgHandle* image, int32_t page);

  int32_t Page() const { return page_; }
  uint32_t MaximumPage() const { return maximum_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void LayOut();

  ZelImgHandle* image_;
  int32_t page_;
  uint32_t maximum_ = 999;
};

}  // namespace zelmain
