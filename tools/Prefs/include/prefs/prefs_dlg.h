#pragma once
// The settings editor's main dialog: the tree of setting groups at the
// left, the page of the chosen entry in the page area at the right, and
// the command buttons: device read and send, settings files, help, exit,
// the online switch and the version window.
#include <prefs/device_tables.h>
#include <prefs/exchange_log.h>
#include <prefs/setting_page.h>
#include <prefs/setting_tree.h>
#include <toollib/tool_dialogs.h>

#include <plat/ui/dialog.h>

#include <QIcon>
#include <QPointer>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QRadioButton;
class QScrollBar;
class QTreeWidgetItem;

namespace prefs {

class CPrefsApp;

class CPrefsDlg : public plat::ui::Dialog {
 public:
  enum Id {
    kTreeId = 1000,
    kOnlineOfflineId = 1001,
    kReadFileId = 1003,
    kSaveFileId = 1004,
    kExitId = 1005,
    kGoUserId = 1006,
    kStatusId = 1008,
    kModelIconId = 1010,
    kPageAreaId = 1018,
    kReadMfpId = 1028,
    kSendMfpId = 1029,
    kModelNameId = 1037,
    kHelpId = 1038,
    kVersionId = 1002,
    kTargetId = 1056,
    kOnlineStateId = 1055
  };

  explicit CPrefsDlg(CPrefsApp& app, QWidget* parent = nullptr);
  ~CPrefsDlg() override;

  int FindPageId(const std::string& text) const;
  int ShowPage(int id);
  int LeavePage(int id);

  // Device exchange.
  void OnMfpRead();
  void OnMfpSend();
  int ReadObject();
  int SendObject();
  int ReadMissingObjects();
  void BeginBusy(const std::string& status);
  void EndBusy();
  void WriteExchangeRecord(ExchangeKind kind, const std::string& object, const std::vector<std::string>& lines,
                           std::time_t when);

  // Settings files.
  void OnFileRead();
  void OnFileSave();
  int ChooseSettingsFile(bool open, std::string& path);

  // Commands.
  void UpdateButtons();
  void ShowExitOrGoUser();
  void OnOnlineOffline();
  void ShowOnlineState();
  void OnVersion();
  void OnHelpButton();
  int StartAddressEditor();

  // The special pages: the device's journal in a list, the device lists to
  // print, the binary objects to save to a file, and a file to send as one.
  enum SpecialId {
    kPrintButtonId = 2000,
    kListTitleId = 2001,
    kListTopLineId = 2002,
    kListBottomLineId = 2003,
    kListScrollId = 2004,
    kListFirstRowId = 2005,
    kJournalListId = 2050,
    kReceiveButtonId = 2050,
    kReceiveTitleId = 2051,
    kReceiveTopLineId = 2052,
    kReceiveBottomLineId = 2053,
    kReceiveScrollId = 2054,
    kReceiveFirstRowId = 2055
  };
  static constexpr int kMaxRows = 14;
  int BuildJournalPage();
  void DestroyJournalPage();
  int BuildListPrintPage();
  void DestroyListPrintPage();
  void OnListPrint();
  int BuildBinaryReceivePage();
  void DestroyBinaryReceivePage();
  void OnBinaryReceive();
  void OnBinarySend();
  // Relabels the rows of the page whose scroll bar moved to `position`.
  void OnPageScroll(QScrollBar* bar, int position);
  // 1 with the chosen `path`, 0 when cancelled; `index` below 0 opens a
  // file to send, else saves binary object `index`.
  int ChooseBinaryFile(int index, std::string& path);
  // The transfer progress window around one binary transfer.
  void BeginProgress(const std::string& title);
  void EndProgress();
  void ProgressCallback(int done, int total);
  QWidget* ProgressWindow() const;

  // Service mode: the password dialog from a right double-click on the
  // model icon, and GO USER.
  void EnterServiceMode();
  void OnGoUser();

  const std::string& GroupName() const { return group_; }
  const std::string& ObjectName() const { return object_; }
  CSettingPage& Page() { return *page_; }
  const QIcon& BigIcon() const { return icon_; }

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LoadWindowIcons();
  void LoadModelIcon();
  void OnTreeSelectionChanged(QTreeWidgetItem* now);
  ItemRect PageArea() const;
  void FitToScreen();
  int TreeWidthNeeded() const;
  void RebuildPage();
  std::string Text(const char* section, const char* key) const;
  int Ask(const char* key);
  void Tell(const char* section, const char* key, unsigned style);
  // Says that a command the user gave went through: the [NormalMessage]
  // text of `key`, when the texts file has one.
  void Confirm(const char* key);
  void SwitchHelpFile();
  void DestroySpecialPages();
  // The checked row among the visible radio buttons, -1 for none.
  static int CheckedRow(const std::vector<QRadioButton*>& rows);

  CPrefsApp& app_;
  std::string group_, object_;
  std::unique_ptr<CSettingPage> page_;
  std::unique_ptr<CSettingTree> tree_;
  int selectionSource_ = -1;  // 1 a mouse click, 0 a key, -1 the tree lost the focus
  bool filling_ = false;
  QIcon icon_;
  toollib::CMfpFileChooser files_;

  // The special pages' controls (owned by the dialog's widget tree).
  std::vector<QPointer<QWidget>> listPage_, receivePage_;
  std::vector<QRadioButton*> listRows_, receiveRows_;
  std::vector<QLabel*> receiveSeconds_;
  QPointer<QScrollBar> listScroll_, receiveScroll_;
  QPointer<QWidget> journal_;
  CMfpBinObjectTable binObjects_;
  // The transfer progress window and the time its transfer started.
  std::unique_ptr<plat::ui::Dialog> progress_;
  std::time_t progressStart_ = 0;
};

}  // namespace prefs
