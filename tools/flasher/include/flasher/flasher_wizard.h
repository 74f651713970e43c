#pragma once
// The firmware download wizard: Welcome, Printer (passed over), File,
// Information and Result, and the small queue window that shows the
// printer's jobs in place of the desktop's Printers folder.
#include <plat/ui/dialog.h>

#include <QWizard>
#include <QWizardPage>

#include <set>
#include <string>

#include <flasher/firmware_stream.h>
#include <flasher/wizard_logic.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTextEdit;
class QTimer;

namespace flasher {

// The jobs waiting in one printer's queue, refreshed while it is open, and
// the jobs that left it since the window opened with how they ended: a job
// the device never took shows its error, not just an empty queue.
class QueueWindow : public plat::ui::Dialog {
 public:
  QueueWindow(const std::string& printer, QWidget* parent);
  void refresh();
  // Cancels the selected job when it still waits or prints (Delete, or the
  // row's menu).
  void cancelSelected();
  const std::string& printer() const { return printer_; }
  QListWidget* jobList() const { return list_; }

 private:
  std::string printer_;
  QListWidget* list_;
  QTimer* timer_;
  std::set<uint32_t> endedBefore_;  // jobs that had ended when the window opened
};

class FlasherWizard;

class WelcomePage : public QWizardPage {
 public:
  explicit WelcomePage(FlasherWizard* sheet);
  void initializePage() override;
  bool validatePage() override;
  int nextId() const override;

 private:
  FlasherWizard* sheet_;
  QTextEdit* caution_;
  QTextEdit* instruction_;
  QTextEdit* notice_;
};

// Never shown: the wizard passes over it once the printer is found.
class PrinterPage : public QWizardPage {
 public:
  explicit PrinterPage(FlasherWizard* sheet);
  // The page's activation: true when the configured printer exists; else
  // message 120 and the wizard closes.
  bool passOver();

 private:
  FlasherWizard* sheet_;
};

class FilePage : public QWizardPage {
 public:
  explicit FilePage(FlasherWizard* sheet);
  void initializePage() override;
  bool validatePage() override;
  void browse();
  QLineEdit* pathEdit() const { return path_; }
  QComboBox* destinationList() const { return destinations_; }
  QLabel* destinationLabel() const { return label_; }

 private:
  FlasherWizard* sheet_;
  QLineEdit* path_;
  QLabel* label_;
  QComboBox* destinations_;
  QTextEdit* instruction_;
};

class InfoPage : public QWizardPage {
 public:
  explicit InfoPage(FlasherWizard* sheet);
  void initializePage() override;
  bool validatePage() override;
  QPlainTextEdit* summary() const { return summary_; }
  const std::string& model() const { return model_; }
  const std::string& version() const { return version_; }

 private:
  FlasherWizard* sheet_;
  QPlainTextEdit* summary_;
  QTextEdit* instruction_;
  std::string model_;
  std::string version_;
};

class ResultPage : public QWizardPage {
 public:
  explicit ResultPage(FlasherWizard* sheet);
  void initializePage() override;
  bool isComplete() const override { return true; }
  QPlainTextEdit* result() const { return result_; }
  int transferResult() const { return transferResult_; }

 private:
  FlasherWizard* sheet_;
  QPlainTextEdit* result_;
  QTextEdit* instruction_;
  TransferState transfer_;
  int transferResult_ = 0;
};

class FlasherWizard : public QWizard {
 public:
  enum PageId { kWelcome = 0, kPrinter, kFile, kInfo, kResult };
  explicit FlasherWizard(QWidget* parent = nullptr);

  // The wizard's state.
  std::string printerName;
  std::string firmwarePath;
  std::string destination;
  int deviceSelectable = 0;

  // A warning box with the pages' caption.
  void warn(const std::string& text);
  // Closes the wizard once the current event is handled.
  void closeSoon();
  // Opens (or raises) the printer's queue window.
  void openQueueWindow();
  QueueWindow* queueWindow() const { return queue_; }

  WelcomePage* welcome;
  PrinterPage* printerPage;
  FilePage* file;
  InfoPage* info;
  ResultPage* resultPage;

 private:
  QueueWindow* queue_ = nullptr;
};

// An instruction field: read-only rich text on the menu colour with the key
// word in bold.
QTextEdit* instructionField(QWidget* parent, const std::string& text, const std::string& keyWord);

}  // namespace flasher
