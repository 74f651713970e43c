#pragma once
// The system print dialog over the spooler's printers: the printer and its
// properties (paper, orientation, colour), copies, collation and the range
// (all, pages from-to, or the selection, whose label the caller may set);
// in printer-setup mode only the printer and its properties.  Under a
// script (<plat/ui/script.h>) the answer comes from the script and no
// dialog is shown.
#include <plat/export.h>
#include <plat/spool_dc.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace plat::ui {

enum class PrintRange { All, Pages, Selection };

struct PrintDialogRequest {
  bool setupOnly = false;
  // The printer to start on ("" the default printer) and its settings
  // (the printer's current ones when the device name differs).
  std::string printer;
  std::optional<spool::DevSettings> settings;
  int copies = 1;
  bool collate = true;
  bool allowPages = false;
  bool allowSelection = false;
  PrintRange range = PrintRange::All;
  uint32_t fromPage = 1, toPage = 1, minPage = 1, maxPage = 1;
  // The selection button's label ("" keeps "Selection").
  std::string selectionLabel;
};

struct PLAT_EXPORT PrintChoice {
  std::string printer;
  spool::DevSettings settings;
  int copies = 1;
  bool collate = false;
  PrintRange range = PrintRange::All;
  uint32_t fromPage = 0, toPage = 0;
};

// The user's choice, or nothing when cancelled (or no printer exists).
PLAT_EXPORT std::optional<PrintChoice> printDialog(QWidget* parent, const PrintDialogRequest& request);
// The dialog printDialog runs, made and not yet shown.
PLAT_EXPORT std::unique_ptr<QDialog> makePrintDialog(QWidget* parent, const PrintDialogRequest& request);
// The default printer with its current settings, without a dialog
// (nothing when there is no default printer).
PLAT_EXPORT std::optional<PrintChoice> defaultPrintChoice();

}  // namespace plat::ui
