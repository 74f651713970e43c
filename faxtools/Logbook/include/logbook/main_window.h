#pragma once
// frmMain, the journal window: the title box, a column of five tool
// buttons, the three journal lists (one shown at a time), the count line,
// the close button, the journal, administrator and help menus, the right-
// click pop-up, the refresh timer, and its placement kept per user.  The
// row operations (resend, cancel, delete, the image viewer) act on the
// selected rows of the view shown.
#include <logbook/command_states.h>
#include <logbook/job_operations.h>
#include <logbook/journal_views.h>
#include <logbook/ledger_api.h>
#include <logbook/settings.h>
#include <logbook/window_layout.h>

#include <plat/ui/frame.h>

#include <QPointer>

#include <set>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace logbook {

class MainWindow : public plat::ui::Frame {
 public:
  // Commands: the journal menu's items (menu11), the tool buttons
  // (Command1), the administrator and help menus and the pop-up (menu44).
  enum : int {
    IdSendView = 1100,
    IdOwnView = 1101,
    IdReceiveView = 1102,
    IdRefresh = 1104,
    IdViewer = 1106,
    IdDelete = 1108,
    IdRetry = 1109,
    IdCancel = 1110,
    IdClose = 1112,
    IdToolSend = 1000,
    IdToolReceive = 1001,
    IdToolOwn = 1002,
    IdToolViewer = 1003,
    IdToolHelp = 1004,
    IdChangePassword = 1200,
    IdHelp = 1300,
    IdPopupViewer = 1400,
    IdPopupDelete = 1402,
    IdPopupRetry = 1403,
    IdPopupCancel = 1404,
  };
  // Control numbers: Text1, Label1, Command2 and ListView1(v) = kListId + v.
  enum : int { kTitleId = 101, kCountId = 102, kCloseId = 103, kListId = 201 };
  static constexpr const char* kProgramTitle = "Logbook";

  MainWindow(LogbookSettings& settings, const Labels& labels);
  ~MainWindow() override;

  // The Load handler: the placement, then InitWindow (the first refresh,
  // the start view, the timer).  False: the program ends, nothing shown.
  bool load();

  void showView(int view);
  // RefreshJournal, with a database error reported in a box.
  bool refreshJournal();
  // A command line handed over by a later start: "-r" refreshes.
  void handOver(const std::string& commandLine);
  void toggleRefreshTimer();

  // RetryJobs, CancelJob, DeleteJobs, OpenInViewer.
  void retryJobs();
  void cancelJob();
  void deleteJobs();
  void openInViewer();

  int currentView() const { return current_; }
  int journalKind() const { return journalKind_; }
  QTreeWidget* list(int view) const { return lists_[view]; }
  const JournalViews& views() const { return views_; }
  const RowCommands& commandStates() const { return states_.state(); }
  const QTimer& refreshTimer() const { return *timer_; }
  QString titleText() const;
  QString countText() const;
  // Twips of the screen's pixels.
  int toTwips(int pixels) const;
  int toPixels(int twips) const;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool initWindow();
  void setCaptions();
  void makeLists();
  void showStartView();
  // The list of a view made to show its rows; `keepPlace` (a refresh)
  // keeps the first row shown where the user scrolled.
  void fillList(int view, bool keepPlace = false);
  void fitResultColumn(int v, const std::set<std::string>& results);
  // The current row's result, whole, in the status bar.
  void showCurrentResult();
  void setHeaders(int view);
  void columnClicked(int view, int section);
  void afterRefresh();
  // The selected rows of the view shown, in list order.
  std::vector<size_t> selectedRows() const;
  void showResult(JobCall call, int32_t result);
  // Stops the refresh timer for an operation, and starts it again on every
  // way out when it ran.
  class TimerPause {
   public:
    explicit TimerPause(QTimer& timer);
    ~TimerPause();
    TimerPause(const TimerPause&) = delete;
    TimerPause& operator=(const TimerPause&) = delete;

   private:
    QTimer& timer_;
    bool wasActive_;
  };
  void showHelp();
  void openPopup(QPoint at);
  ListState listState(int view) const;
  void layoutControls();
  void savePlacement();
  void reportDatabaseError(const std::string& error, const char* key = "DatabaseError");
  // Names, once, each journal whose damaged rows the views left out.
  void reportDamage();
  void showDeletedTitle();

  LogbookSettings& settings_;
  const Labels& labels_;
  JournalViews views_;
  CommandStates states_;
  LedgerApi ledger_;
  int current_ = 0;
  int journalKind_ = 1;
  bool loading_ = true;
  // The start's damage notice waits for the window's first show.
  bool damageAtShow_ = false;
  double splitter_ = 720;  // the splitter mark's left edge, twips
  bool afterDoubleClick_ = false;
  bool commandsOff_[2] = {};  // the send view's and the own view's commands, by ShowStartView
  QTreeWidget* lists_[kViewCount] = {};
  int widestResult_[kViewCount] = {};  // the longest result text each list has shown, in pixels
  int fittedResult_[kViewCount] = {};  // the result column's width as last fitted to its texts
  QLineEdit* title_ = nullptr;
  QWidget* toolFrame_ = nullptr;
  QWidget* splitterMark_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* close_ = nullptr;
  QTimer* timer_ = nullptr;
};

}  // namespace logbook
