// The system print dialog on Qt widgets, over the spooler's printers.
#include <plat/ui/message_box.h>
#include <plat/ui/modal_run.h>
#include <plat/ui/print_dialog.h>
#include <plat/ui/screen.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "script_internal.h"
#include "spool_calls.h"

namespace plat::ui {

namespace {

bool printOffscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

// The printer properties: paper, orientation and colour.
class PrinterProperties : public QDialog {
 public:
  PrinterProperties(QWidget* parent, const std::string& printer, spool::DevSettings& settings)
      : QDialog(parent), settings_(settings) {
    setWindowTitle(QString::fromStdString(printer) + " Properties");
    keepTitleWhole(*this);
    auto* form = new QFormLayout(this);
    paper_ = new QComboBox(this);
    paper_->setObjectName("paper");
    std::vector<uint16_t> ids;
    std::vector<spool::PaperSize> sizes;
    spooler::devicePapers(printer, ids, sizes);
    for (uint16_t id : ids) {
      const spool::Paper* p = spooler::paperById(id);
      paper_->addItem(QString::fromUtf8(p ? p->name : "?"), int(id));
      if (id == settings.paperId) paper_->setCurrentIndex(paper_->count() - 1);
    }
    form->addRow("&Paper:", paper_);
    landscape_ = new QCheckBox("&Landscape", this);
    landscape_->setObjectName("landscape");
    landscape_->setChecked(settings.orientation == spool::kLandscape);
    form->addRow(landscape_);
    mono_ = new QCheckBox("&Monochrome", this);
    mono_->setObjectName("monochrome");
    mono_->setChecked(settings.color == spool::kMonochrome);
    form->addRow(mono_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::accepted, this, [this] {
      settings_.paperId = uint16_t(paper_->currentData().toInt());
      if (const spool::Paper* p = spooler::paperById(settings_.paperId)) {
        settings_.paperWidth = p->width;
        settings_.paperLength = p->length;
      }
      settings_.orientation = landscape_->isChecked() ? spool::kLandscape : spool::kPortrait;
      settings_.color = mono_->isChecked() ? spool::kMonochrome : spool::kColour;
    });
  }

 private:
  spool::DevSettings& settings_;
  QComboBox* paper_;
  QCheckBox* landscape_;
  QCheckBox* mono_;
};

class PrintDialog : public QDialog {
 public:
  PrintDialog(QWidget* parent, const PrintDialogRequest& r) : QDialog(parent), request_(r) {
    setWindowTitle(r.setupOnly ? "Print Setup" : "Print");
    setObjectName("PrintDialog");
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    printers_ = new QComboBox(this);
    printers_->setObjectName("printer");
    for (const std::string& n : spooler::printerNames()) printers_->addItem(QString::fromStdString(n));
    std::string start = r.printer;
    if (start.empty()) spooler::getDefaultPrinter(start);
    if (int i = printers_->findText(QString::fromStdString(start)); i >= 0) printers_->setCurrentIndex(i);
    auto* name = new QLabel("&Name:", this);
    name->setBuddy(printers_);
    row->addWidget(name);
    row->addWidget(printers_, 1);
    auto* properties = new QPushButton("&Properties...", this);
    properties->setObjectName("properties");
    row->addWidget(properties);
    top->addLayout(row);
    choice_.printer = printers_->currentText().toStdString();
    loadSettings(r.settings && r.settings->deviceName == choice_.printer ? r.settings : std::nullopt);
    connect(printers_, &QComboBox::currentTextChanged, this, [this](const QString& name) {
      choice_.printer = name.toStdString();
      loadSettings(std::nullopt);
    });
    connect(properties, &QPushButton::clicked, this, [this] {
      spool::DevSettings s = choice_.settings;
      PrinterProperties dlg(this, choice_.printer, s);
      if (runModal(dlg) == QDialog::Accepted) choice_.settings = s;
    });
    if (!r.setupOnly) {
      auto* range = new QGroupBox("Print range", this);
      auto* rl = new QVBoxLayout(range);
      all_ = new QRadioButton("&All", range);
      pages_ = new QRadioButton("Pa&ges", range);
      selection_ = new QRadioButton(
          r.selectionLabel.empty() ? QString("&Selection") : QString::fromStdString(r.selectionLabel), range);
      selection_->setObjectName("selection");
      from_ = new QSpinBox(range);
      from_->setObjectName("from");
      to_ = new QSpinBox(range);
      to_->setObjectName("to");
      for (QSpinBox* s : {from_, to_}) s->setRange(int(r.minPage), int(std::max(r.minPage, r.maxPage)));
      from_->setValue(int(r.fromPage));
      to_->setValue(int(r.toPage));
      auto* pageRow = new QHBoxLayout;
      pageRow->addWidget(pages_);
      pageRow->addWidget(new QLabel("from:", range));
      pageRow->addWidget(from_);
      pageRow->addWidget(new QLabel("to:", range));
      pageRow->addWidget(to_);
      rl->addWidget(all_);
      rl->addLayout(pageRow);
      rl->addWidget(selection_);
      pages_->setEnabled(r.allowPages);
      from_->setEnabled(r.allowPages);
      to_->setEnabled(r.allowPages);
      selection_->setEnabled(r.allowSelection);
      (r.range == PrintRange::Pages && r.allowPages           ? pages_
       : r.range == PrintRange::Selection && r.allowSelection ? selection_
                                                              : all_)
          ->setChecked(true);
      top->addWidget(range);
      auto* copiesRow = new QHBoxLayout;
      copies_ = new QSpinBox(this);
      copies_->setObjectName("copies");
      copies_->setRange(1, 9999);
      copies_->setValue(std::max(1, r.copies));
      collate_ = new QCheckBox("C&ollate", this);
      collate_->setObjectName("collate");
      collate_->setChecked(r.collate);
      auto* copiesLabel = new QLabel("Number of &copies:", this);
      copiesLabel->setBuddy(copies_);
      copiesRow->addWidget(copiesLabel);
      copiesRow->addWidget(copies_);
      copiesRow->addWidget(collate_);
      top->addLayout(copiesRow);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    top->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  }

  PrintChoice choice() const {
    PrintChoice c = choice_;
    if (request_.setupOnly) return c;
    c.copies = copies_->value();
    c.collate = collate_->isChecked();
    c.range = pages_->isChecked()       ? PrintRange::Pages
              : selection_->isChecked() ? PrintRange::Selection
                                        : PrintRange::All;
    c.fromPage = uint32_t(from_->value());
    c.toPage = uint32_t(to_->value());
    return c;
  }

 private:
  void loadSettings(const std::optional<spool::DevSettings>& given) {
    if (given) choice_.settings = *given;
    else spooler::documentProperties(choice_.printer, choice_.settings);
  }

  PrintDialogRequest request_;
  PrintChoice choice_;
  QComboBox* printers_ = nullptr;
  QRadioButton* all_ = nullptr;
  QRadioButton* pages_ = nullptr;
  QRadioButton* selection_ = nullptr;
  QSpinBox* from_ = nullptr;
  QSpinBox* to_ = nullptr;
  QSpinBox* copies_ = nullptr;
  QCheckBox* collate_ = nullptr;
};

}  // namespace

std::optional<PrintChoice> defaultPrintChoice() {
  PrintChoice c;
  if (spooler::getDefaultPrinter(c.printer) != spool::error::Ok) return std::nullopt;
  if (spooler::documentProperties(c.printer, c.settings) != spool::error::Ok) return std::nullopt;
  return c;
}

std::unique_ptr<QDialog> makePrintDialog(QWidget* parent, const PrintDialogRequest& request) {
  return std::make_unique<PrintDialog>(parent, request);
}

namespace {

std::string noPrinterText() {
  if (spooler::printSystemRuns())
    return "No printer is set up. Add a printer in the system's printer settings, then try again.";
  const std::string library = spooler::printLibraryMissing();
  if (!library.empty())
    return "No printer can be reached: the print service's library " + library +
           " is not installed. Install it, then try again.";
  return "No printer can be reached: the print service (CUPS) does not answer. Start it, then try again.";
}

}  // namespace

std::optional<PrintChoice> printDialog(QWidget* parent, const PrintDialogRequest& request) {
  const char* caption = request.setupOnly ? "Print Setup" : "Print";
  auto decision = script::detail::ask(script::Kind::Print, caption, request.selectionLabel, 0, printOffscreen());
  if (!decision.showForReal) return decision.print;
  // No printer to choose: the user is told so, rather than offered an
  // empty list whose OK then fails; a print service that does not answer
  // is named, since adding a printer needs it running, and so is its
  // library when it is not installed.
  if (spooler::printerNames().empty()) {
    script::detail::answered("");
    messageBox(parent, noPrinterText(), caption, mb::Ok | mb::IconInformation);
    return std::nullopt;
  }
  PrintDialog dlg(parent, request);
  std::optional<PrintChoice> result;
  if (runModal(dlg) == QDialog::Accepted) result = dlg.choice();
  script::detail::answered(result ? result->printer : "");
  return result;
}

}  // namespace plat::ui
