#include <errno.h>
#include <plat/ui/message_box.h>
#include <plat/ui/print_dialog.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

namespace plat::ui {

PrintDialog::PrintDialog(QWidget* parent, std::vector<std::string> printers, PrintSetup initial)
    : ModalDialog(parent), printers_(std::move(printers)), setup_(std::move(initial)) {
  setWindowTitle("Print");
  setFixedSize(400, 150);
  QLabel* name = addLabel(0, "&Name:", QRect(10, 14, 60, 16));
  printer_ = place(new QComboBox, 1139, QRect(75, 10, 315, 24));
  name->setBuddy(printer_);
  QLabel* copies = addLabel(0, "Number of &copies:", QRect(10, 50, 130, 16));
  copies_ = place(new QSpinBox, 1154, QRect(145, 46, 70, 24));
  copies_->setRange(1, 9999);
  copies->setBuddy(copies_);
  collate_ = place(new QCheckBox("C&ollate"), 1041, QRect(235, 48, 150, 20));
  addButton(IDOK, "OK", QRect(210, 112, 85, 26));
  addButton(IDCANCEL, "Cancel", QRect(305, 112, 85, 26));
}

bool PrintDialog::OnInitDialog() {
  for (const std::string& p : printers_) printer_->addItem(QString::fromStdString(p));
  auto it = std::find(printers_.begin(), printers_.end(), setup_.printer);
  printer_->setCurrentIndex(it == printers_.end() ? 0 : int(it - printers_.begin()));
  copies_->setValue(std::max(setup_.copies, 1));
  collate_->setChecked(setup_.collate);
  return true;
}

void PrintDialog::OnOK() {
  setup_.printer = printer_->currentText().toStdString();
  setup_.copies = copies_->value();
  setup_.collate = collate_->isChecked();
  EndDialog(IDOK);
}

std::optional<PrintSetup> choosePrinter(QWidget* parent, const std::vector<std::string>& printers,
                                        const PrintSetup& initial) {
  if (printers.empty()) {
    messageBox(parent, "No printers are installed. To install a printer, add one to the spooler first.",
               program_invocation_short_name, mb::Ok | mb::IconWarning);
    return std::nullopt;
  }
  PrintDialog d(parent, printers, initial);
  if (d.DoModal() != IDOK) return std::nullopt;
  return d.setup();
}

}  // namespace plat::ui
