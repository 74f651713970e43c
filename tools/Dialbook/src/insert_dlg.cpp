/*
 * Asks whether a new line is to be a one-touch entry or a group. The constructor takes the texts
 * from the [InsertDialog] settings, each button records its answer and ends the dialog, and Ask
 * returns the recorded answer.
 */
#include <dialbook/common_cfg.h>
#include <dialbook/insert_dlg.h>
#include <plat/ui/dialog_template.h>

namespace dialbook {

CInsertDlg::CInsertDlg(const CAddrCommonCfg& common, QWidget* parent)
    : Dialog(plat::ui::DialogTemplate{{"", 186, 62},
                                      {{plat::ui::Ctl::LText, kInsertExplanation, "", {7, 7, 172, 20}},
                                       {plat::ui::Ctl::PushButton, kInsertOnetouch, "", {7, 38, 54, 14}},
                                       {plat::ui::Ctl::PushButton, kInsertGroup, "", {66, 38, 54, 14}},
                                       {plat::ui::Ctl::PushButton, kInsertCancel, "", {125, 38, 54, 14}}}},
             parent) {
  const auto text = [&](const char* key) { return common.Get("[InsertDialog]", key); };
  setWindowTitle(QString::fromStdString(text("Title")));
  SetDlgItemText(kInsertExplanation, text("Explanation"));
  SetDlgItemText(kInsertOnetouch, text("OnetouchButton"));
  SetDlgItemText(kInsertGroup, text("GroupButton"));
  SetDlgItemText(kInsertCancel, text("CancelButton"));
  onClicked(kInsertOnetouch, [this] { answer(INSERT_ONETOUCH); });
  onClicked(kInsertGroup, [this] { answer(INSERT_GROUP); });
  onClicked(kInsertCancel, [this] { answer(INSERT_CANCEL); });
}

// The dialog's end code is never 0 (that reads as a cancelled dialog), so
// the answer is kept apart from it.
void CInsertDlg::answer(int a) {
  answer_ = a;
  EndDialog(plat::ui::IDOK);
}

int CInsertDlg::Ask() {
  // Set before each run, so that a dialog closed without a button counts as cancelled and an
  // earlier answer is not returned again.
  answer_ = INSERT_CANCEL;
  DoModal();
  return answer_;
}

}  // namespace dialbook
