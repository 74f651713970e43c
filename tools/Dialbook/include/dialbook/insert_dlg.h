#pragma once
// The INSERT dialog of the one-touch page: asks whether a new entry is a
// one-touch dial or a group dial.  Texts from MFPADDCM.CFG [InsertDialog].
#include <plat/ui/dialog.h>

namespace dialbook {

class CAddrCommonCfg;

// Controls and answers of the dialog.
inline constexpr int kInsertExplanation = 1017, kInsertOnetouch = 1014, kInsertGroup = 1015, kInsertCancel = 1016;
enum InsertAnswer { INSERT_ONETOUCH = 0, INSERT_GROUP = 1, INSERT_CANCEL = 2 };

class CInsertDlg : public plat::ui::Dialog {
 public:
  explicit CInsertDlg(const CAddrCommonCfg& common, QWidget* parent = nullptr);
  // Runs the dialog: INSERT_ONETOUCH, INSERT_GROUP or INSERT_CANCEL.
  int Ask();

 protected:
  void OnOK() override {}  // Enter chooses nothing
  void OnCancel() override { answer(INSERT_CANCEL); }

 private:
  void answer(int a);
  int answer_ = INSERT_CANCEL;
};

}  // namespace dialbook
