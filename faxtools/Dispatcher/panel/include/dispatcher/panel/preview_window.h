#pragma once
// frmPreview, the preview window (modeless, one per send panel): the
// chosen cover sheet drawn with sample fields and the list to choose it
// on the first tab, the document TIFF a page at a time on the second,
// three page thumbnails beside the cover sheet's on the third, and the
// deletion of one or all pages.  Its one-second timer watches the document
// TIFF and brings the window forward on the thumbnails when pages have
// been added from outside (a printed document, a second start of the fax
// sender with a document).  Every read and change of the document TIFF
// runs under the TIFF lock.
//
// Controls are numbered (their object names) as in the send panel; arrays
// take consecutive numbers from their index 0.
#include <plat/ui/dialog.h>

#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTabBar;
class QTimer;

namespace dispatcher {

class PageView;
class SendPanel;
class Startup;

namespace preview {
inline constexpr int kTabStrip1 = 4000, kCombo1 = 4001, kLabel1 = 4002, kLabel2 = 4003, kLabel3 = 4004,
                     kStatusBar1 = 4005;
inline constexpr int kLead1 = 4010;     // 0 the cover sheet's thumbnail, 1 to 3 the pages'
inline constexpr int kLead2 = 4020;     // the page
inline constexpr int kLead3 = 4021;     // the cover sheet
inline constexpr int kCommand2 = 4030;  // 0 previous page, 1 next page
inline constexpr int kCommand3 = 4040;  // 0 the display mode, 1 close
inline constexpr int kCommand4 = 4050;  // 0 previous, 1 next, 2 first, 3 last group
inline constexpr int kMenu11 = 4060;    // 0 delete all pages, 1 delete the page
inline constexpr int kTimerMs = 1000;
}  // namespace preview

class PreviewWindow : public plat::ui::Dialog {
 public:
  // Load: the captions, the cover-sheet list with the chosen sheet, the
  // first thumbnail group, the current page, the timer started, the
  // placement of the per-user store.  Nothing is shown yet.
  PreviewWindow(Startup& startup, SendPanel& sendPanel);
  ~PreviewWindow() override;

  // SetPreviewFile: the current page (1 when none was) in the page view,
  // and the counter.
  void setPreviewFile();
  // PageSendCommand: the page buttons by the current page.
  void pageSendCommand();
  // SetThumbnailView: group `group` in the thumbnails and its buttons.
  void setThumbnailView(int32_t group);
  // SetSelectPsfNamePreview: the chosen sheet selected in the list (entry
  // 0 for none; a name not listed changes nothing); the selection runs
  // the list's choice handling, as a user's click would.
  void selectChosenCoverSheet();
  // ShowCoverSheet: the other views follow the choice, the work copy is
  // written and the sheet drawn; ShowCoverPage: the drawn sheet (mode 1)
  // or none (0) in the cover views.
  void showCoverSheet();
  void showCoverPage(int mode);
  // The thumbnail pop-up's entries (the page one for thumbnail `index`, 1 to 3).
  void deleteAllPages();
  void deleteOnePage(int index);
  // OpenThumbnail: 0 the cover sheet's (tab 1), 1 to 3 a page's (tab 2).
  void openThumbnail(int index);
  // Command3(0): both page views fitted or unscaled.
  void toggleDisplayMode();
  // Command4(i) and Command2(i).
  void moveGroup(int button);
  void turnPage(int step);
  void showTab(int index);  // 0 to 2

  // EnablePreviewTimer's two halves; the timer runs from the load on.
  void enableTimer(bool on);
  bool timerEnabled() const { return timerEnabled_; }
  int32_t group() const { return group_; }
  int shownTab() const;
  PageView& coverView() const { return *lead3_; }
  PageView& pageView() const { return *lead2_; }
  PageView& thumbnail(int index) const { return *lead1_[index]; }  // 0 the cover sheet's

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void buildWindow();
  void loadCaptions();
  void fillCoverSheetList();
  void coverChosen();
  void activated();
  void tick();
  void thumbnailPressed(int index, Qt::MouseButton button, const QPoint& global);
  void restorePlacement();
  void savePlacement();
  void rememberDocument();

  Startup& startup_;
  SendPanel& sendPanel_;
  bool loading_ = true;
  bool activating_ = false;
  bool coverChange_ = false;
  bool activationSeen_ = false;
  bool timerEnabled_ = true;
  int32_t group_ = 1;

  QTabBar* tabs_ = nullptr;
  QStackedWidget* frames_ = nullptr;
  QLabel* label1_ = nullptr;  // Label1(0), the cover-sheet mode
  QLabel* label2_ = nullptr;  // the page counter
  QComboBox* combo1_ = nullptr;
  PageView* lead3_ = nullptr;
  PageView* lead2_ = nullptr;
  PageView* lead1_[4] = {};
  QPushButton* command2_[2] = {};
  QPushButton* command3_[2] = {};
  QPushButton* command4_[4] = {};
  QStatusBar* status_ = nullptr;
  QTimer* timer1_ = nullptr;
};

}  // namespace dispatcher
