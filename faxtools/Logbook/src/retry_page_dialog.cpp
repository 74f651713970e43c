// The start-page dialog of a resend.
#include <logbook/retry_page_dialog.h>
#include <logbook/settings.h>

namespace logbook {

namespace pu = plat::ui;

// Asks at which page a resend begins: after the pages already sent, or again from the first. ask()
// runs the dialog modally, OnInitDialog sets the starting answer, OnOK replaces it, and ask()
// hands back what is left in choice_.
RetryPageDialog::RetryPageDialog(const Labels& labels, QWidget* parent)
    : Dialog({{"Retry", 176, 88, 0},
              {{pu::Ctl::GroupBox, IdFrame, "", {7, 4, 162, 54}},
               {pu::Ctl::AutoRadioButton, IdAfterSent, "", {15, 18, 148, 12}, pu::ws::Group | pu::ws::TabStop},
               {pu::Ctl::AutoRadioButton, IdFromFirst, "", {15, 36, 148, 12}},
               {pu::Ctl::DefPushButton, pu::IDOK, "", {36, 66, 50, 15}, pu::ws::Group | pu::ws::TabStop},
               {pu::Ctl::PushButton, pu::IDCANCEL, "", {92, 66, 50, 15}, pu::ws::TabStop}}},
             parent) {
  setWindowTitle(QString::fromStdString(labels.get("RetryStartPage")));
  SetDlgItemText(IdFrame, labels.get("RetryFrame0"));
  SetDlgItemText(IdFromFirst, labels.get("RetryOption0"));
  SetDlgItemText(IdAfterSent, labels.get("RetryOption1"));
  SetDlgItemText(pu::IDOK, labels.get("RetryCommand0"));
  SetDlgItemText(pu::IDCANCEL, labels.get("RetryCommand1"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
}

RetryPageDialog::Choice RetryPageDialog::ask() {
  DoModal();
  return choice_;
}

bool RetryPageDialog::OnInitDialog() {
  // Set before any button can be pressed, so closing without OnOK makes ask() return Cancelled,
  // and an earlier answer does not survive a second showing.
  choice_ = Cancelled;
  CheckRadioButton(IdFromFirst, IdAfterSent, IdAfterSent);
  return true;
}

void RetryPageDialog::OnOK() {
  // Stored before the dialog ends, because ask() reads choice_ as soon as DoModal returns.
  choice_ = IsDlgButtonChecked(IdFromFirst) == pu::BST_CHECKED ? FromFirstPage : AfterSentPages;
  EndDialog(pu::IDOK);
}

}  // namespace logbook
