// The row operations of the journal window: resend, cancel, delete and the
// image viewer.  Every change of a journal row is one call into the journal
// library; the refresh timer stands still while an operation walks the rows.
#include <logbook/job_operations.h>
#include <logbook/journal_text.h>
#include <logbook/main_window.h>
#include <logbook/retry_page_dialog.h>

#include <plat/path.h>
#include <plat/process.h>
#include <plat/text.h>
#include <plat/ui/message_box.h>
#include <plat/ui/pump_messages.h>

#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <set>

namespace logbook {

namespace mb = plat::ui::mb;

namespace {

// The cells of a send row that the operations read.
constexpr size_t kStatusCell = 0, kPagesCell = 3, kSentPagesCell = 4;

// The texts and the window of the delete running now.
const Labels* confirmLabels = nullptr;
QWidget* confirmOwner = nullptr;

// Every ".rqt" of a job file name, in any letter case, as ".tif".
std::string pageImageOf(std::string file) {
  for (size_t at = 0; at + 4 <= file.size(); ++at)
    if (plat::text::iequals(std::string_view(file).substr(at, 4), ".rqt")) file.replace(at, 4, ".tif");
  return file;
}

bool isNumber(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 10;
}

int32_t recordId(const JournalRow& row) { return isNumber(row.recId) ? int32_t(std::stol(row.recId)) : 0; }

// Whether the file the port controller sends a job's pages from, the job
// file the row names in the send folder, is there and holds something.
bool pagesPresent(const std::string& folder, const std::string& jobFile) {
  if (!plat::path::isPlainFileName(jobFile)) return false;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(plat::path::join(folder, jobFile), ec);
  return !ec && size > 0;
}

}  // namespace

std::optional<ResultMessage> resultMessage(JobCall call, int32_t result) {
  if (result == 1) return std::nullopt;
  switch (call) {
    case JobCall::Retry:
      if (result == -1) return ResultMessage{"Message21", "Message22", mb::IconInformation};
      return ResultMessage{"Message25", "Message22", mb::IconWarning};
    case JobCall::Cancel: return ResultMessage{"Message26", "Message24", mb::IconWarning};
    case JobCall::Delete:
      if (result == 2) return ResultMessage{"Message27", "Message5", mb::IconWarning};
      return ResultMessage{"Message6", "Message5", mb::IconError, true};
  }
  return std::nullopt;
}

void setDeleteConfirmTexts(const Labels* labels, QWidget* owner) {
  confirmLabels = labels;
  confirmOwner = owner;
}

int32_t confirmUnfinishedDelete() {
  if (confirmLabels == nullptr) return 2;
  const Labels& l = *confirmLabels;
  if (plat::ui::messageBox(confirmOwner, l.get("Message2"), l.get("Message5"), mb::OkCancel | mb::IconQuestion) ==
      plat::ui::id::Ok)
    return 1;
  plat::ui::messageBox(confirmOwner, l.get("Message4"), l.get("Message5"), mb::IconWarning);
  return 2;
}

MainWindow::TimerPause::TimerPause(QTimer& timer) : timer_(timer), wasActive_(timer.isActive()) { timer_.stop(); }
MainWindow::TimerPause::~TimerPause() {
  if (wasActive_) timer_.start();
}

std::vector<size_t> MainWindow::selectedRows() const {
  const QTreeWidget* list = lists_[current_];
  std::vector<size_t> selected;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->isSelected()) selected.push_back(size_t(i));
  return selected;
}

void MainWindow::showResult(JobCall call, int32_t result) {
  const std::optional<ResultMessage> m = resultMessage(call, result);
  if (!m) return;
  std::string text = labels_.get(m->key);
  if (m->withCode) text += std::to_string(result);
  plat::ui::messageBox(this, text, labels_.get(m->caption), m->icon);
}

void MainWindow::retryJobs() {
  const TimerPause pause(*timer_);
  const std::string finished = statusText(labels_, 16);
  bool resent = false;
  // A job whose pages are gone from the send folder is not queued: it
  // could only fail again.  Such jobs are told once, with their count, as
  // a cleaned folder leaves many of them.
  size_t gone = 0;
  const auto tellGone = [&] {
    if (gone > 0)
      plat::ui::messageBox(this, labels_.get("Message28") + " " + std::to_string(gone), labels_.get("Message22"),
                           mb::IconWarning);
  };
  for (size_t i : selectedRows()) {
    const JournalRow& row = views_.rows(current_)[i];
    if (row.cells.size() <= kSentPagesCell || (row.cells[kStatusCell] != finished && !row.failed)) {
      plat::ui::messageBox(this, labels_.get("Message21"), labels_.get("Message22"), mb::IconInformation);
      continue;
    }
    if (!pagesPresent(settings_.outDataFolder, row.jobFile)) {
      ++gone;
      continue;
    }
    const std::string& pages = row.cells[kPagesCell];
    const std::string& sent = row.cells[kSentPagesCell];
    int32_t resume = 0;
    if (pages != sent && sent != "0") {
      // The job stopped part-way: ask where to resend from.
      const RetryPageDialog::Choice choice = RetryPageDialog(labels_, this).ask();
      if (choice == RetryPageDialog::Cancelled) return tellGone();
      if (choice == RetryPageDialog::AfterSentPages && isNumber(sent)) resume = int32_t(std::stol(sent));
    }
    // The journal may be another program's for a while: under the wait cursor.
    const int32_t result =
        plat::ui::underWaitCursor([&] { return ledger_.retry(settings_.outDataFolder, recordId(row), resume); });
    if (result == 1) resent = true;
    showResult(JobCall::Retry, result);
  }
  tellGone();
  if (resent) refreshJournal();
}

void MainWindow::cancelJob() {
  const TimerPause pause(*timer_);
  const std::vector<size_t> selected = selectedRows();
  if (selected.empty()) return;
  const JournalRow& row = views_.rows(current_)[selected.front()];
  // A job being sent, or waiting for its next try, can be cancelled.
  if (row.cells.empty() || (row.cells[kStatusCell] != statusText(labels_, 2) && !row.waitingRetry)) {
    plat::ui::messageBox(this, labels_.get("Message23"), labels_.get("Message24"), mb::IconInformation);
    return;
  }
  const int32_t result =
      plat::ui::underWaitCursor([&] { return ledger_.cancel(settings_.outDataFolder, recordId(row)); });
  if (result == 1) refreshJournal();
  else showResult(JobCall::Cancel, result);
}

void MainWindow::deleteJobs() {
  const TimerPause pause(*timer_);
  if (plat::ui::messageBox(this, labels_.get("Message1"), labels_.get("Message5"), mb::OkCancel | mb::IconWarning) !=
      plat::ui::id::Ok)
    return;
  // The journal kind of the request is not read by the journal library,
  // which takes the record id and the confirmation procedure.
  ledger::DeleteRequest request{0, &confirmUnfinishedDelete};
  setDeleteConfirmTexts(&labels_, this);
  const std::vector<size_t> selected = selectedRows();
  std::vector<int32_t> ids;
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) ids.push_back(recordId(views_.rows(current_)[*it]));
  {
    // Thousands of rows take a while: the wait cursor shows meanwhile.
    // Every row is tried; each kind of failure is told once, as a full disk
    // or a read-only journal fails every row alike (the rows not deleted
    // stay in the list).
    const plat::ui::WaitCursor wait;
    std::set<int32_t> told;
    const auto tell = [&](int32_t result) {
      if (result == 1 || !told.insert(result).second) return;
      showResult(JobCall::Delete, result);
    };
    if (current_ == kReceiveView) {
      for (int32_t id : ids) {
        request.RecId = id;
        tell(ledger_.deleteReceive(settings_.inDataFolder, request));
      }
    } else {
      // A year of history is tens of thousands of rows: the journal library
      // deletes them in a few visits, each row still with its own question,
      // files and result.
      for (int32_t result : ledger_.deleteSendRows(settings_.outDataFolder, ids, request.Confirm)) tell(result);
    }
  }
  setDeleteConfirmTexts(nullptr);
  lists_[current_]->clearSelection();
  refreshJournal();
}

void MainWindow::openInViewer() {
  const TimerPause pause(*timer_);
  const std::vector<size_t> selected = selectedRows();
  if (selected.empty()) return;
  const std::string viewer = settings_.readViewerSetting("Viewer");
  const std::string program = plat::path::fromWindows(viewer);
  if (viewer.empty() || viewer == kRegLoss || viewer == kIniLoss || !plat::path::exists(program)) {
    plat::ui::messageBox(this, labels_.get("Message15"), "ERROR", mb::IconWarning);
    return;
  }
  const JournalRow& row = views_.rows(current_)[selected.back()];
  // Other computers write the journal: a job file that is no plain name
  // (a folder in it, "." or "..") would open a file outside the journal's
  // folder, and is not started.
  const bool plain = plat::path::isPlainFileName(row.jobFile);
  const std::string image =
      current_ == kReceiveView
          ? plat::path::join(plat::path::folderOf(settings_.recvLogPath), row.jobFile)
          : plat::path::join(plat::path::folderOf(settings_.sendLogPath), pageImageOf(row.jobFile));
  plat::process::Process p;
  if (!plain || plat::process::Process::start({program, image}, {}, p) != plat::ipc::Result::Ok)
    plat::ui::messageBox(this, "Starting Program Failed!", "Error", mb::IconError);
}

}  // namespace logbook
