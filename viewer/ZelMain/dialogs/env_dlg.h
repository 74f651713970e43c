#pragma once
// The environment property dialog (template 2046): what the thumbnails
// draw, continuous scrolling, grey display of black-and-white pages,
// quality first, and the rulers' unit.
#include <zelmain/correction_dialogs.h>

#include "zel_dialog.h"

namespace zelmain {

class CZelEnvPropertyDlg : public CZelDialog {
 public:
  enum : int {
    IdThumbGroup = 2074, IdThumbImages = 2075, IdThumbAnnotations = 2076, IdPageGroup = 2078,
    IdContinuous = 2080, IdGrayScale = 2085, IdQuality = 2087, IdRulerGroup = 2082, IdUnitLabel = 2089,
    IdUnits = 2066
  };
  CZelEnvPropertyDlg();

  void ExchangeEnvInfo(ZelEnvInfo& record, int direction);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void LayOut();

  ZelEnvInfo info_{};
  bool open_ = false;
};

}  // namespace zelmain
