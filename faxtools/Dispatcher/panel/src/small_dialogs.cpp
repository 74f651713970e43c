// The version window, the recipient edit dialog and the printing notice.
#include <dispatcher/labels.h>
#include <dispatcher/messages.h>
#include <faxtools/entry_box.h>
#include <dispatcher/panel/small_dialogs.h>

#include <plat/ui/message_box.h>

#include <QApplication>
#include <QIcon>
#include <QStyle>

namespace dispatcher {

namespace pu = plat::ui;

namespace {

// Builds three small dialogs and takes their visible texts from the label table. Data flows
// through the recipient dialog: edit() copies the caller's record into values_, OnInitDialog fills
// the boxes from it, OnOK stores the boxes back, and edit() passes them on only after IDOK. The
// printing notice runs no modal loop, so its caller goes on working while it is up.
std::string joined(const Labels& labels, std::string_view a, std::string_view b) {
  return labels.get(a) + " " + labels.get(b);
}

}  // namespace

AboutDialog::AboutDialog(const Labels& labels, QWidget* parent)
    : AboutBox({{IdTitle, labels.get("FormCaption")},
                {IdVersion, joined(labels, "VerLabel0", "Version")},
                {IdLabel1, joined(labels, "VerLabel1", "VerLabel2")}},
               QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation), IdPicture, parent) {
  setCaption(joined(labels, "FormCaption", "VerCaption"));
  setOkText(labels.get("Command2"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

RecipientEditDialog::RecipientEditDialog(const Messages& messages, unsigned codePage, QWidget* parent)
    : Dialog({{"Update", 220, 84, 0},
              {{pu::Ctl::GroupBox, pu::IDC_STATIC, "", {6, 4, 208, 56}},
               {pu::Ctl::LText, IdLabelFax, "Fax", {12, 14, 60, 10}, pu::ss::NoPrefix},
               {pu::Ctl::LText, IdLabelName, "Name", {12, 28, 60, 10}, pu::ss::NoPrefix},
               {pu::Ctl::LText, IdLabelCompany, "Company", {12, 42, 60, 10}, pu::ss::NoPrefix},
               {pu::Ctl::DefPushButton, pu::IDOK, "OK", {108, 66, 50, 14}, pu::ws::TabStop},
               {pu::Ctl::PushButton, pu::IDCANCEL, "Cancel", {164, 66, 50, 14}, pu::ws::TabStop}}},
             parent),
      messages_(messages) {
  const Labels& labels = messages.labels();
  // Bytes, not characters, in the order of boxes_: fax number, name, company.
  static constexpr size_t kLimits[] = {36, 32, 64};
  for (int i = 0; i < 3; ++i) {
    // Rows are 14 units apart, so i = 2 puts the company box at y = 40, beside its label at 42.
    auto* box = addItem(pu::DialogItem{.ctl = pu::Ctl::Custom, .id = IdFax + i, .rect = {76, 12 + 14 * i, 132, 12},
                                       .style = pu::ws::TabStop},
                        new EntryBox(codePage));
    box->setBeepAtLimit(true);
    box->setByteLimit(kLimits[i]);
    // Enter moves to the next box and wraps: from the company box, (2 + 1) % 3 leads back to the
    // fax number.
    box->onEnter = [this, i] { GotoDlgCtrl(boxes_[(i + 1) % 3]); };
    boxes_[i] = box;
  }
  // The guard asks for loading_ at the time of each call, so it can tell the dialog's own setText
  // from typing.
  boxes_[0]->guardDialText(&lastDialText_, [this] { return loading_; });
  setWindowTitle(QString::fromStdString(labels.get("UpdateFromCaption")));
  SetDlgItemText(IdLabelFax, labels.get("DesignateLabel0"));
  SetDlgItemText(IdLabelName, labels.get("DesignateLabel1"));
  SetDlgItemText(IdLabelCompany, labels.get("DesignateLabel2"));
  SetDlgItemText(pu::IDOK, labels.get("Command2"));
  SetDlgItemText(pu::IDCANCEL, labels.get("Command3"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

bool RecipientEditDialog::edit(RecipientEdit& edit) {
  values_ = edit;
  // On cancel the caller's record keeps its old values, since only the copy was worked on.
  if (DoModal() != pu::IDOK) return false;
  edit = values_;
  return true;
}

bool RecipientEditDialog::OnInitDialog() {
  loading_ = true;
  boxes_[0]->setText(QString::fromStdString(values_.faxNumber));
  boxes_[1]->setText(QString::fromStdString(values_.name));
  boxes_[2]->setText(QString::fromStdString(values_.company));
  loading_ = false;
  GotoDlgCtrl(boxes_[0]);
  return false;
}

void RecipientEditDialog::OnOK() {
  // Only the fax number is required; name and company may be left empty.
  if (boxes_[0]->text().isEmpty()) {
    messages_.show({"Message2"}, "MessageCaption1", pu::mb::Ok | pu::mb::IconWarning);
    GotoDlgCtrl(boxes_[0]);
    return;  // stays open for the correction
  }
  values_ = {boxes_[0]->text().toStdString(), boxes_[1]->text().toStdString(), boxes_[2]->text().toStdString()};
  EndDialog(pu::IDOK);
}

PrintNotice::PrintNotice(const Labels& labels, QWidget* parent)
    : Dialog({{"Printing", 160, 36, 0}, {{pu::Ctl::CText, IdText, "Printing", {8, 12, 144, 12}, pu::ss::NoPrefix}}},
             parent) {
  setWindowTitle(QString::fromStdString(labels.get("MessageCaption21")));
  SetDlgItemText(IdText, labels.get("Message62"));
  // CustomizeWindowHint drops the default title buttons, so the notice offers no close button.
  // Changing window flags hides a visible window, which is why this comes before showNow().
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
}

void PrintNotice::showNow() {
  Create();
  show();
  // Paint at once and let pending events run; otherwise a caller that then blocks would leave the
  // notice blank.
  repaint();
  QApplication::processEvents();
}

}  // namespace dispatcher
