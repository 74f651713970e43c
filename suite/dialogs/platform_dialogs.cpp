// The dialogs of the platform layer every program shares.
#include <plat/ui/print_dialog.h>

#include <QDialog>

#include "catalog.h"

namespace {

using suite::Listed;

const Listed kPrint{"Platform/Print", [] {
  plat::ui::PrintDialogRequest r;
  r.allowPages = r.allowSelection = true;
  r.maxPage = r.toPage = 12;
  return std::unique_ptr<QWidget>(plat::ui::makePrintDialog(nullptr, r).release());
}};

const Listed kPrintSetup{"Platform/Print setup", [] {
  plat::ui::PrintDialogRequest r;
  r.setupOnly = true;
  return std::unique_ptr<QWidget>(plat::ui::makePrintDialog(nullptr, r).release());
}};

}  // namespace
