#pragma once
// The address-book editor's main dialog: a tab control with one page per
// address table the model defines, the model's name and icon, the
// device's online state and the command buttons: device read and send,
// address files, line insert and delete, help, exit, the online switch
// and the version window.  Each command moves one device text object
// between the device, the address data and a file.
#include <dialbook/grid_page.h>
#include <toollib/exchange_log.h>
#include <toollib/tool_dialogs.h>

#include <plat/ui/dialog.h>

#include <QIcon>

#include <array>
#include <string>
#include <vector>

class QFrame;
class QTabBar;

namespace dialbook {

class CDialbookApp;

// The pages by their ids, and the tab order.
enum PageId {
  PAGEID_ADDRESS = 0,
  PAGEID_ABBRNO = 1,
  PAGEID_ONETOUCH = 2,
  PAGEID_ONETOUCH2 = 3,
  PAGEID_DIRECTORY = 4,
  PAGEID_GROUP = 5
};
inline constexpr int kPageCount = 6;

// The height the tab control's display area needs for the grids: ShowRow
// rows (10 when 0 or missing) and the header at `dpiY`, plus ShowRowPlus.
int GridAreaHeight(int dpiY, int showRow, int showRowPlus);

class CDialbookDlg : public plat::ui::Dialog, public IPageHost {
 public:
  enum Id {
    kTabId = 1000,
    kReadMfpId = 1001,
    kSendMfpId = 1002,
    kReadFileId = 1003,
    kSaveFileId = 1004,
    kExitId = 1005,
    kInsertId = 1006,
    kDeleteId = 1007,
    kStatusId = 1008,
    kOnlineOfflineId = 1009,
    kModelIconId = 1010,
    kVersionId = 1011,
    kHelpId = 1019,
    kModelNameId = 1037,
    kOnlineStateId = 1055,
    kHiddenId = 1056
  };
  // The dialog's code when its first read found the object unknown.
  static constexpr int kFirstReadFailed = 0x100;

  explicit CDialbookDlg(CDialbookApp& app, QWidget* parent = nullptr);
  ~CDialbookDlg() override;

  // IPageHost
  void UpdateRowButtons() override;
  void FocusRowButtons() override;
  bool IsTabChanging() const override { return tabChanging_; }
  void Exit() override { OnCancel(); }

  // Commands.
  void OnMfpRead();
  void OnMfpSend();
  void OnFileRead();
  void OnFileSave();
  void OnLineInsert();
  void OnLineDelete();
  void OnOnlineOffline();
  void OnVersion();
  void OnHelpButton();
  // A help request for help id `data`: the page templates' ids go to the
  // page made from that template; with the left button down every other
  // id goes to the address page; the rest to the help viewer.
  void WinHelp(uint32_t data, uint32_t command, bool leftButtonDown);

  int CurrentPageId() const;
  CGridPage* Page(int id) const { return pages_[id]; }
  const std::string& ObjectOf(int id) const;
  int DeviceState() const { return deviceState_; }
  const QIcon& BigIcon() const { return icon_; }
  // The tab control's display area (the pages' place).
  QRect DisplayArea() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void fitToScreenWidth();
  void fitToGrids();
  void createPages();
  void onTabChange(int tab);
  void showPage(int id);
  void endEditing(int id);
  // Negative: stop (also at an end no one answers); otherwise go on.
  int modifiedCheck(int id);
  bool validatePage(int id);
  // MFP READ of the page's object without its question: 1 read, 0
  // failed, -1 the device does not know it.
  int readPage(int id);
  int readObject(const std::string& object);
  // MFP SEND of the page's object without its question: 1 sent (or offline).
  int sendPage(int id);
  void classify(int id);
  void beginBusy(const char* status);
  void endBusy();
  void showOnlineState();
  int ask(const char* key, unsigned buttons);
  void tell(const char* key);
  std::string text(const char* section, const char* key) const;
  int tabOfPage(int id) const;
  void selectTabQuietly(int tab);
  // The help id of the current page's template when `w` is on that page.
  uint32_t pageHelpIdAt(const QWidget* w) const;

  CDialbookApp& app_;
  std::array<CGridPage*, kPageCount> pages_{};
  std::array<int, kPageCount> pageOfTab_;  // tab index -> page id, -1 unused
  int currentTab_ = -1;
  bool tabChanging_ = false;
  bool filling_ = false;
  int deviceState_ = 0;
  int fittedHeight_ = 0;
  QRect area_;
  QFrame* frame_ = nullptr;
  QIcon icon_;
  toollib::CMfpFileChooser files_;
};

}  // namespace dialbook
