#include <flasher/flasher_wizard.h>

#include <plat/file.h>
#include <plat/path.h>
#include <plat/spool.h>
#include <plat/spool_raw.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "spool_firmware_printer.h"

namespace flasher {
namespace {

constexpr const char* kProgramVersion = "1.00";

QLabel* staticText(QWidget* parent, const char* text) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setWordWrap(true);
  return l;
}

QPlainTextEdit* readOnlyEdit(QWidget* parent, int id) {
  auto* e = new QPlainTextEdit(parent);
  e->setReadOnly(true);
  e->setObjectName(QString::number(id));
  return e;
}

// Edit fields show CR LF line ends as single breaks.
QString editText(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace("\r\n", "\n");
  return s;
}

}  // namespace

QTextEdit* instructionField(QWidget* parent, const std::string& text, const std::string& keyWord) {
  auto* t = new QTextEdit(parent);
  t->setReadOnly(true);
  t->setFrameStyle(QFrame::NoFrame);
  t->setHtml(QString::fromStdString(boldKeyWord(text, keyWord)));
  QPalette p = t->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Window));
  t->setPalette(p);
  t->setTextInteractionFlags(Qt::NoTextInteraction);
  t->setMaximumHeight(t->fontMetrics().height() * 2);
  return t;
}

// ---- the queue window

namespace {

// The queue's jobs under a title line that names what each row shows.
const plat::ui::DialogTemplate& queueTemplate() {
  using namespace plat::ui;
  static const DialogTemplate t{{"", 195, 91},
                                {{Ctl::LText, 101, "Document  -  Status  -  Owner", {4, 2, 187, 8}},
                                 {Ctl::ListBox, 100, "", {0, 12, 195, 79}}}};
  return t;
}

// Printed, deleted or aborted: the job has left the queue (a stopped job,
// paused with an error, still waits in it).
constexpr int kJobIdRole = Qt::UserRole;
constexpr int kEndedRole = Qt::UserRole + 1;

bool hasEnded(uint32_t status) {
  using namespace plat::spool;
  return (status & (kJobPrinted | kJobDeleted)) != 0 || (status & (kJobError | kJobPaused)) == kJobError;
}

}  // namespace

QueueWindow::QueueWindow(const std::string& printer, QWidget* parent)
    : Dialog(queueTemplate(), parent),
      printer_(printer),
      list_(GetDlgItem<QListWidget>(100)),
      timer_(new QTimer(this)) {
  setWindowTitle(QString::fromStdString(printer));
  // A row wraps to the window's width, so that an error is read whole.
  list_->setWordWrap(true);
  list_->setResizeMode(QListView::Adjust);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  plat::spool::Handle h = nullptr;
  if (plat::spool::openPrinter(printer_, h) == plat::spool::error::Ok) {
    std::vector<plat::spool::JobInfo> jobs;
    plat::spool::enumJobs(h, jobs);
    plat::spool::closePrinter(h);
    for (const auto& j : jobs) {
      if (hasEnded(j.status)) endedBefore_.insert(j.jobId);
    }
  }
  // A waiting job can be cancelled here, as the box about a previous
  // update asks.
  auto* cancel = new QAction("&Cancel", list_);
  cancel->setShortcut(QKeySequence::Delete);
  cancel->setShortcutContext(Qt::WidgetShortcut);
  list_->addAction(cancel);
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(cancel, &QAction::triggered, this, [this] { cancelSelected(); });
  connect(timer_, &QTimer::timeout, this, [this] { refresh(); });
  timer_->start(1000);
  refresh();
}

void QueueWindow::cancelSelected() {
  const QListWidgetItem* item = list_->currentItem();
  if (!item || item->data(kEndedRole).toBool()) return;
  plat::spool::Handle h = nullptr;
  if (plat::spool::openPrinter(printer_, h) != plat::spool::error::Ok) return;
  plat::spool::setJob(h, item->data(kJobIdRole).toUInt(), plat::spool::kJobControlCancel);
  plat::spool::closePrinter(h);
  refresh();
}

void QueueWindow::refresh() {
  plat::spool::Handle h = nullptr;
  if (plat::spool::openPrinter(printer_, h) != plat::spool::error::Ok) return;
  std::vector<plat::spool::JobInfo> jobs;
  plat::spool::enumJobs(h, jobs);
  std::erase_if(jobs, [this](const plat::spool::JobInfo& j) { return endedBefore_.count(j.jobId) != 0; });
  std::sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) { return a.jobId < b.jobId; });
  // A stopped printer (a job it could not send stopped it) keeps its jobs
  // waiting; the print system's word says why, as it says what went wrong
  // with a job in error.
  plat::spool::PrinterInfo info;
  const bool stopped = plat::spool::getPrinter(h, 2, info) == plat::spool::error::Ok &&
                       (info.status & plat::spool::kPrinterPaused) != 0;
  for (auto& j : jobs) {
    if ((j.status & plat::spool::kJobError) || (stopped && !hasEnded(j.status))) plat::spool::getJob(h, j.jobId, j);
  }
  plat::spool::closePrinter(h);
  const uint32_t selected = list_->currentItem() ? list_->currentItem()->data(kJobIdRole).toUInt() : 0;
  list_->clear();
  for (const auto& j : jobs) {
    auto* item = new QListWidgetItem(
        QString::fromStdString(j.document + "  -  " + jobStateText(j.status, j.statusText, stopped) + "  -  " +
                               j.userName));
    item->setData(kJobIdRole, j.jobId);
    item->setData(kEndedRole, hasEnded(j.status));
    list_->addItem(item);
    if (j.jobId == selected) list_->setCurrentItem(item);
  }
}

// ---- Welcome

WelcomePage::WelcomePage(FlasherWizard* sheet) : sheet_(sheet) {
  setTitle(kPageCaption);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(staticText(this,
                               "This Wizard guides you through the process on programming the machine firmware.\n\n"
                               "Before you begin, \n  1.  Close all the applications that are currently running."));
  layout->addWidget(staticText(this,
                               "  2.  Make sure that the machine is connected to the PC with\n       a Parallel "
                               "Printer Cable and is ready to accept the firmware\n       code by executing the "
                               "Firmware Programing Mode."));
  caution_ = instructionField(this, "CAUTION", "CAUTION");
  caution_->setObjectName("1022");
  layout->addWidget(caution_);
  layout->addWidget(staticText(
      this,
      "If you are not experiencing a problem with your machine, it is not recommended to update the firmware. "
      "Follow each step carefully. If you make a mistake or interrupt the process during the programming phase, "
      "your machine may not boot up again."));
  instruction_ = instructionField(this, "Click Next to begin.", "Next");
  instruction_->setObjectName("1020");
  layout->addWidget(instruction_);
  notice_ = instructionField(this, std::string("Norvalent Firmware Download Program  Version ") + kProgramVersion, "");
  notice_->setObjectName("1023");
  QFont small = notice_->font();
  small.setPointSizeF(std::max(1.0, small.pointSizeF() - 1.0));
  notice_->setFont(small);
  notice_->setAlignment(Qt::AlignRight);
  layout->addWidget(notice_);
  setCommitPage(true);  // no way back to it
}

void WelcomePage::initializePage() {}

bool WelcomePage::validatePage() {
  const WelcomeOutcome outcome = welcomeNext();
  if (outcome.message) sheet_->warn(outcome.message);
  if (outcome.step == WelcomeStep::Stay) return false;
  if (outcome.step == WelcomeStep::CloseWizard) {
    sheet_->closeSoon();
    return false;
  }
  return sheet_->printerPage->passOver();
}

int WelcomePage::nextId() const { return FlasherWizard::kFile; }

// ---- Printer

PrinterPage::PrinterPage(FlasherWizard* sheet) : sheet_(sheet) { setTitle(kPageCaption); }

bool PrinterPage::passOver() {
  sheet_->printerName = readSettings().printerName;
  if (printerExists(sheet_->printerName)) return true;
  sheet_->warn(driverMissingText(sheet_->printerName, !plat::spool::printSystemRuns()));
  sheet_->closeSoon();
  return false;
}

// ---- File

FilePage::FilePage(FlasherWizard* sheet) : sheet_(sheet) {
  setTitle(kPageCaption);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      staticText(this, "Specify the binary firmware code file (*.bin) to be used.\n\n\nOpen firmware code file:"));
  auto* row = new QHBoxLayout;
  path_ = new QLineEdit(this);
  path_->setObjectName("1004");
  auto* browseButton = new QPushButton("B&rowse...", this);
  browseButton->setObjectName("1005");
  row->addWidget(path_);
  row->addWidget(browseButton);
  layout->addLayout(row);
  label_ = staticText(this, "Device to be programmed:");
  label_->setObjectName("1009");
  destinations_ = new QComboBox(this);
  destinations_->setObjectName("1008");
  layout->addWidget(label_);
  layout->addWidget(destinations_);
  instruction_ = instructionField(this, "Click Next when you are done.", "Next");
  instruction_->setObjectName("1018");
  layout->addWidget(instruction_);
  connect(browseButton, &QPushButton::clicked, this, [this] { browse(); });
}

void FilePage::initializePage() {
  sheet_->deviceSelectable = readSettings().deviceSelectable;
  label_->setVisible(sheet_->deviceSelectable != 0);
  destinations_->setVisible(sheet_->deviceSelectable != 0);
  destinations_->clear();
  for (const char* d : kDestinations) destinations_->addItem(d);
  destinations_->setCurrentIndex(destinationIndex(sheet_->destination));
}

void FilePage::browse() {
  plat::ui::FileDialog d;
  d.filter = "Firmware Code Files (*.bin)|*.bin|All Files (*.*)|*.*|";
  d.fileName = sheet_->firmwarePath.empty() ? "*.bin" : sheet_->firmwarePath;
  d.folder = initialFolder(readSettings().initialDir);
  const std::optional<std::string> chosen = plat::ui::openFileName(this, d);
  if (!chosen) return;
  path_->setText(QString::fromStdString(*chosen));
  sheet_->firmwarePath = *chosen;
  writeInitialDir(*chosen);
}

bool FilePage::validatePage() {
  const std::string path = path_->text().toStdString();
  sheet_->destination = destinations_->currentText().toStdString();
  plat::file::File f;
  const std::string local = plat::path::isWindowsPath(path) ? plat::path::fromWindows(path) : path;
  if (path.empty() || f.openRead(local) != plat::file::Status::Ok) return false;
  sheet_->firmwarePath = path;
  return true;
}

// ---- Information

InfoPage::InfoPage(FlasherWizard* sheet) : sheet_(sheet) {
  setTitle(kPageCaption);
  auto* layout = new QVBoxLayout(this);
  summary_ = readOnlyEdit(this, 1006);
  layout->addWidget(summary_);
  layout->addWidget(staticText(this,
                               "Verify that the information you have entered is correct, and as shown below and that "
                               "the machine is ready to accept the firmware code.\n\nClick Next, when you are ready to "
                               "begin programming."));
  instruction_ = instructionField(this, "Click Next, when you are ready to begin programming.", "Next");
  instruction_->setObjectName("1017");
  layout->addWidget(instruction_);
  setCommitPage(true);  // the result page offers Finish only
}

void InfoPage::initializePage() {
  readFirmwareInfo(sheet_->firmwarePath, model_, version_);
  summary_->setPlainText(editText(
      summaryText(sheet_->firmwarePath, model_, version_, sheet_->deviceSelectable, sheet_->destination)));
}

bool InfoPage::validatePage() {
  if (!printerHasJobs(sheet_->printerName)) return true;
  sheet_->openQueueWindow();
  sheet_->warn(kMsgJobWaiting);
  return false;
}

// ---- Result

ResultPage::ResultPage(FlasherWizard* sheet) : sheet_(sheet) {
  setTitle(kPageCaption);
  setFinalPage(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(staticText(this, "Result:"));
  result_ = readOnlyEdit(this, 1007);
  layout->addWidget(result_);
  instruction_ = instructionField(this, "Click Finish when you are done.", "Finish");
  instruction_->setObjectName("1016");
  layout->addWidget(instruction_);
}

void ResultPage::initializePage() {
  sheet_->openQueueWindow();
  SpoolFirmwarePrinter io([](const std::string& text, const std::string& caption) {
    plat::ui::messageBox(nullptr, text, caption, plat::ui::mb::Ok);
  });
  transferResult_ =
      transferFirmware({sheet_->printerName, sheet_->firmwarePath, sheet_->destination}, transfer_, io);
  result_->setPlainText(editText(resultText(transferResult_, sheet_->printerName)));
  if (sheet_->queueWindow()) sheet_->queueWindow()->refresh();
}

// ---- the sheet

FlasherWizard::FlasherWizard(QWidget* parent) : QWizard(parent) {
  setWindowTitle(kSheetCaption);
  setWizardStyle(QWizard::ClassicStyle);
  setOptions(QWizard::NoBackButtonOnStartPage | QWizard::NoBackButtonOnLastPage | QWizard::NoCancelButtonOnLastPage);
  setButtonText(QWizard::CommitButton, buttonText(QWizard::NextButton));
  welcome = new WelcomePage(this);
  printerPage = new PrinterPage(this);
  file = new FilePage(this);
  info = new InfoPage(this);
  resultPage = new ResultPage(this);
  // Every page of one size, the widest page's width and the height the
  // tallest needs for its wrapped texts at that width in the font in use
  // (the wizard sizes itself by its pages' hints, which leave the lines of
  // wrapped texts out, and keeps its first size from page to page).
  QWizardPage* const pages[] = {welcome, printerPage, file, info, resultPage};
  int width = 0, height = 0;
  for (const QWizardPage* p : pages) width = std::max(width, p->sizeHint().width());
  for (const QWizardPage* p : pages)
    if (p->layout()) height = std::max(height, p->layout()->totalHeightForWidth(width));
  for (QWizardPage* p : pages) p->setMinimumSize(width, height);
  setPage(kWelcome, welcome);
  setPage(kPrinter, printerPage);
  setPage(kFile, file);
  setPage(kInfo, info);
  setPage(kResult, resultPage);
  setStartId(kWelcome);
}

void FlasherWizard::warn(const std::string& text) {
  plat::ui::messageBox(this, text, kPageCaption, plat::ui::mb::Ok | plat::ui::mb::IconWarning);
}

void FlasherWizard::closeSoon() {
  QTimer::singleShot(0, this, [this] { reject(); });
}

void FlasherWizard::openQueueWindow() {
  const bool first = !queue_;
  if (first) queue_ = new QueueWindow(printerName, this);
  queue_->show();
  if (first) {
    // Beside the wizard, so that it hides none of the page's texts: on its
    // right, else on its left, else as near as the screen lets it be.  Its
    // size is known once it is shown.
    const QRect wizard = frameGeometry();
    const int width = queue_->frameGeometry().width();
    QPoint at = wizard.topRight() + QPoint(8, 0);
    if (const QScreen* s = screen()) {
      const QRect room = s->availableGeometry();
      if (at.x() + width - 1 > room.right() && wizard.left() - 8 - width >= room.left())
        at.setX(wizard.left() - 8 - width);
      at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - width)));
    }
    queue_->move(at);
  }
  queue_->raise();
}

}  // namespace flasher
