#pragma once
// The print dialog: the printer to print on, the copies and their
// collation, over the printers the caller offers.  A modal dialog with the
// Win32 print dialog's control numbers (printer 1139, copies 1154, collate
// 1041), driven by real input in tests.
#include <plat/export.h>
#include <plat/ui/modal_dialog.h>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QCheckBox;
class QSpinBox;

namespace plat::ui {

struct PrintSetup {
  std::string printer;
  int copies = 1;
  bool collate = false;
};

class PLAT_EXPORT PrintDialog : public ModalDialog {
 public:
  PrintDialog(QWidget* parent, std::vector<std::string> printers, PrintSetup initial);
  const PrintSetup& setup() const { return setup_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  std::vector<std::string> printers_;
  PrintSetup setup_;
  QComboBox* printer_;
  QSpinBox* copies_;
  QCheckBox* collate_;
};

// Runs the dialog: the setup chosen, nothing when cancelled.  With no
// printer at all a box says so and nothing is chosen.
PLAT_EXPORT std::optional<PrintSetup> choosePrinter(QWidget* parent, const std::vector<std::string>& printers,
                                                    const PrintSetup& initial);

}  // namespace plat::ui
