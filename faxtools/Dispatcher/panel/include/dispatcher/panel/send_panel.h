#pragma once
// frmSendPanel, the fax sender's main window: the tool buttons down the
// left edge, the menus, the direct entry and the phone book on two tabs,
// the recipient list with its add and remove buttons and count, the
// subject, comment and cover-sheet list, and the status bar.  Loading it
// runs the panel's start-up (send options, lists, texts, the cover sheet,
// the port controller); closing it writes the send options and deletes
// the work files.
//
// Controls are numbered (their object names), so that tests and scripts
// reach them as a user would; arrays take consecutive numbers from their
// index 0.
#include <dispatcher/cover_prep.h>
#include <dispatcher/mail_recipients.h>
#include <dispatcher/panel_layout.h>
#include <dispatcher/phone_book.h>
#include <faxtools/dial_string.h>
#include <faxtools/form_helpers.h>
#include <dispatcher/program_start.h>
#include <dispatcher/recipient_list.h>
#include <dispatcher/send_options.h>
#include <dispatcher/tiff_lock.h>
#include <faxtools/twin_rows.h>

#include <plat/ui/frame.h>

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QPoint;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace dispatcher {

class Startup;
class EntryBox;
class TwinListView;
class EntryView;
class OptionPanel;
class PreviewWindow;
class DocumentPrinter;
class PrintNotice;

namespace panel {
// Controls.
inline constexpr int kCommand1 = 1100;  // tool buttons 0 to 8 (their commands too)
inline constexpr int kCommand2 = 1200;  // 0 add, 1 remove
inline constexpr int kText1 = 1300;     // 0 fax number, 1 recipient, 2 company
inline constexpr int kText2 = 1400, kText3 = 1401, kCombo1 = 1402;
inline constexpr int kListView1 = 1501, kListView2 = 1502, kListView3 = 1503;
inline constexpr int kTreeView1 = 1510, kTabStrip1 = 1520;
inline constexpr int kImgSplitter = 1530, kImgSplitter2 = 1531, kLabel8 = 1532;
inline constexpr int kLabel1 = 1601, kLabel2 = 1602, kLabel3 = 1610, kLabel4 = 1620, kLabel5 = 1630, kLabel6 = 1640;
// Menu commands: menuNN(i) is the array's base + i.
inline constexpr int kMenu11 = 2110, kMenu22 = 2220, kMenu222 = 2230, kMenu33 = 2330, kMenu333 = 2340,
                     kMenu44 = 2440, kMenu55 = 2550, kMenu66 = 2660;
inline constexpr int kStatusPane = 2900;
}  // namespace panel

class SendPanel : public plat::ui::Frame, public CoverPanel, private RecipientPrompts {
 public:
  // The Load handler: runs the panel's start-up on the settings the
  // program's start-up left.
  explicit SendPanel(Startup& startup);
  ~SendPanel() override;

  // --- state the rest of the fax sender shares -------------------------------
  SendOptions& options() { return options_; }
  RecipientList& recipients() { return recipients_; }
  TwinRows& phonebook() { return phonebook_; }
  CoverSheetWork& coverSheet() { return *cover_; }
  const std::string& chosenCoverSheet() const;
  bool loadingPanel() const { return loadingPanel_; }
  bool coverSyncBusy() const { return coverSyncBusy_; }
  int currentTab() const { return currentTab_; }
  bool documentReady = false;   // the preview has taken the printed pages
  bool documentPresent = false; // a document is to be sent
  int32_t documentPageCount = 0;
  int32_t currentPage = 0;      // the preview's page, from 1; 0 none
  std::string documentTitle;    // the document's file title, for the job rows
  std::string documentFolder;
  PortControllerStart portController() const { return portController_; }

  // --- procedures the other parts of the panel call ---------------------------
  void clearText1();
  void updateMoveButtons();
  void clearPhonebookSelection();
  void clearRecipientSelection();
  void clearMailListSelection();
  void addDirectEntry();
  void addPhonebookSelection();
  void removeSelectedRecipients();
  void editRecipient();
  void sortRecipients(int column);
  void afterListArrowKey(int keyCode);
  void checkRecipientsAgainstPhoneBook();
  // The views show the models again (after a change from outside).
  void refreshLists();
  void setCount();

  // --- the phone book --------------------------------------------------------
  int32_t currentFolderId() const { return currentFolderId_; }
  // The folder id of each tree node, in the order the nodes were added.
  const std::vector<FolderNode>& folderNodes() const { return nodes_; }
  QTreeWidgetItem* folderItem(size_t node) const { return node < nodeItems_.size() ? nodeItems_[node] : nullptr; }
  // The refresh (F5 imports the device's address list first).
  void refreshPhoneBook();
  // The lists read from the fax database (the cover sheets, the phone
  // book) read again when another program has changed it since they were
  // filled; the panel runs it when it comes forward and when the phone
  // book's tab is shown.
  void followDatabase();
  // A left click on a node of the folder tree.
  void nodeClicked(QTreeWidgetItem* node);
  // menu66: every member of the right-clicked group.
  void addGroupMembers();
  // --- the layout (twips) -----------------------------------------------------
  static constexpr std::string_view kProgramTitle = "Dispatcher";
  int splitterX() const { return splitterX_; }
  int splitterY() const { return splitterY_; }
  int treeWidth() const { return treeX_; }
  // ArrangePanes and SizeControls2 on the window as it is.
  void arrangePanes(double x, double y);
  void sizeControls2(double x);
  // Twips of the screen's logical resolution.
  int toPixels(double twips) const;
  double toTwips(int pixels) const;

  // ImportMapiRecipients into the address-book list (which no tab shows).
  MailImport importMailRecipients();
  TwinRows& mailList() { return mailList_; }

  // frmPersonal while it is open.
  EntryView* entryView() const { return entryView_.get(); }

  // --- the cover-sheet choice --------------------------------------------------
  // SetSelectPsfNameSendPanel: the chosen sheet selected in Combo1 (entry 0
  // for none; a name not in the list leaves the selection), which runs the
  // choice handling.
  void selectChosenCoverSheet();
  // The choice handling shared with the preview window's list: this list
  // and the option panel brought in line, the work copy written with the
  // fonts (a sheet that cannot be copied falls back to no cover sheet),
  // the comment checked (unless `checkComment` is false), the fonts read
  // back from the work copy; CoverSyncBusy set meanwhile.  With `showPage`
  // (the preview's) the sheet is drawn with sample fields into
  // "Preview.tif" and `showPage` told whether a sheet is shown.  Without a
  // preview window the send panel runs it itself.
  void applyCoverChoice(bool checkComment = true, const std::function<void(bool sheet)>& showPage = {});
  // SetFontData: the boxes and font items by the frames of the sheet chosen
  // at `listIndex` of a view's list (0: none), the fonts read from it.
  void setFontData(int listIndex, const std::string& sheetName);
  // The other views of the choice; unset while they are not open.
  std::function<void()> selectInPreview;       // SetSelectPsfNamePreview
  std::function<void()> showCoverSheetOption;  // ShowCoverSheetOption
  bool textBoxUsable(int which) const;          // 0 subject, 1 comment

  // --- the send options window -------------------------------------------------
  // frmOptionPanel, loaded (not shown) on first use; gone once it closes.
  OptionPanel& optionPanel();
  bool optionPanelLoaded() const;
  // Shows it modeless, centred on the panel.
  void showOptionPanel();
  // After its OK or Apply: the boxes and font items by the chosen sheet's
  // frames, the cover-sheet list with the chosen sheet selected, and the
  // paper-size and resolution texts.
  void takeAppliedOptions();

  // --- the preview and the document TIFF ---------------------------------------
  // frmPreview, loaded (not shown) on first use; gone once it closes.
  PreviewWindow& previewWindow();
  bool previewLoaded() const;
  // The preview tool button: the free space checked, the chosen sheet
  // taken from the list, the window shown.
  void showPreview();
  // EnablePreviewTimer: 1 stops, 0 starts the preview's timer while it is loaded.
  void enablePreviewTimer(int value);
  // The TIFF lock of "OBJECT NAME".
  TiffLock tiffLock() const;
  // GetTiffPageCount: documentPageCount from the document TIFF (0 when missing).
  void countDocumentPages();
  // The document's pages gone once they are queued for every recipient, so
  // that the next fax (a document chosen or printed to the fax printer)
  // starts empty: the document TIFF deleted (the caller holds the TIFF
  // lock), its title forgotten, the preview shown without pages.
  void forgetSentDocument();
  // frmPrintMessage, made on first use.
  PrintNotice& printNotice();
  void hidePrintNotice();

  // --- the document choice ----------------------------------------------------
  // ChooseDocument: the open dialog, then the file printed into the
  // document TIFF (or opened for the user to print); the preview's timer
  // takes the pages.
  void chooseDocument();
  // The printer the choice asks (the desktop's unless a test gives another).
  void setDocumentPrinter(std::unique_ptr<DocumentPrinter> printer);

  // --- the send command -------------------------------------------------------
  // SendFax: a row of the send queue per recipient with its job TIFF and
  // device job file (one set for a broadcast), each released once whole.
  void sendFax();
  // DeleteCoverWorkFiles, DeleteDocumentWorkFiles.
  void deleteCoverWorkFiles();
  void deleteDocumentWorkFiles();
  // The pause between the queue's retries (tests record it); none: a sleep.
  std::function<void(int ms)> retryPause;

  // --- CoverPanel ------------------------------------------------------------
  std::string subjectText() const override;
  std::string commentText() const override;
  void showFont(int which, const TextFont& font) override;
  void disableTextBoxes() override;

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // RecipientPrompts
  void listFull() override;
  void numberMissing() override;
  void numberInvalid() override;
  void duplicate(const std::string& faxNumber, const std::string& name, const std::string& company) override;
  bool editRecipient(RecipientEdit& edit) override;
  bool askChanged(const std::string& name) override;
  bool askDeleted(const std::string& name) override;
  void phoneBookUnreadable() override;
  void databaseMissing() override;

  void buildWindow();
  void buildMenus();
  void buildToolBar();
  void startUp();
  void setupListColumns();
  void fillPhoneBookList();
  void loadCaptions();
  void connectCoverControls();
  void coverChosen();
  void setTextBoxUsable(int which, bool usable);
  void chooseTextFont(int which);
  void commentChanged();
  void activated();
  void endLoading();
  void refillCoverSheetList();
  // The fax database's files as last read: a change from outside shows.
  struct DatabaseStamp {
    DocumentStamp main, log;
    bool operator==(const DatabaseStamp& o) const {
      return main.exists == o.main.exists && main.length == o.main.length && main.time == o.main.time &&
             log.exists == o.log.exists && log.length == o.log.length && log.time == o.log.time;
    }
  };
  DatabaseStamp databaseStamp() const;
  void toolButton(int index);
  void showHelp();
  void tabChanged(int index);
  void loadFolderTree();
  void showFolder(int32_t folderId, bool groupFailureSilent);
  void markOpen(QTreeWidgetItem* node);
  int nodeNumber(const QTreeWidgetItem* node) const;
  void treeRightPress(int y);
  void treeRightRelease(const QPoint& global);
  void bookRightRelease(const QPoint& at, const QPoint& global);
  void bookMouseMove(const QPoint& at);
  bool bookEvent(QObject* watched, QEvent* e);
  bool splitterEvent(QObject* watched, QEvent* e);
  void place(QWidget* w, const TwipRect& r, const QWidget* origin = nullptr);
  QPoint clientOrigin() const;
  void restorePlacement();
  void savePlacement();
  void storeWindowPlacement();
  void focusMoved(QWidget* now);
  bool closing();
  void deleteExitWorkFiles();
  bool drawCoverSheet(size_t row);
  bool convertCoverSheet(int32_t code);
  void waitForDocument();

  Startup& startup_;
  SendOptions options_;
  std::unique_ptr<CoverSheetWork> cover_;
  RecipientList recipients_{*this};
  TwinRows phonebook_ = makePhonebookRows();
  TwinRows mailList_{3, 3};
  SortMemory sortMemory_;
  DialInputGuard lastDialText_;
  bool loadingPanel_ = true;
  bool coverSyncBusy_ = false;
  bool fontItemOn_[2] = {};          // menu333(0) and (1)
  std::string lastCommentText_;      // the last comment accepted
  int commentCaret_ = 0;
  int currentTab_ = 1;
  PortControllerStart portController_ = PortControllerStart::NotOwner;
  std::vector<FolderNode> nodes_;
  std::vector<QTreeWidgetItem*> nodeItems_;
  int32_t currentFolderId_ = 0, clickedFolderId_ = 0;
  std::string lastNodeText_;
  std::vector<int> expandedNodes_;
  DatabaseStamp readStamp_;  // of the last fill of the lists
  bool refreshOnNodeClick_ = true, importOnRefresh_ = false;
  bool groupHasMembers_ = false;  // menu66 enabled
  QTreeWidgetItem* rightPressed_ = nullptr;
  QPoint rightClick_;
  int64_t personalEntryId_ = 0;
  std::unique_ptr<EntryView> entryView_;
  QPointer<OptionPanel> optionPanel_;
  QPointer<PreviewWindow> preview_;
  std::unique_ptr<PrintNotice> printNotice_;
  std::unique_ptr<DocumentPrinter> printer_;
  int splitterX_ = 5400, splitterY_ = 2910, treeX_ = 2040;
  int lastWidth_ = 9600, lastHeight_ = 6825;
  int dragging_ = -1;  // the splitter dragged: 0 vertical, 1 horizontal, 2 the tree's; -1 none
  bool dragMoved_ = false;

  QTabBar* tabs_ = nullptr;
  QWidget* bookFrame_ = nullptr;
  QGroupBox* recipientFrame_ = nullptr;
  QGroupBox* lowerFrame_ = nullptr;
  QFrame* imgSplitter_ = nullptr;
  QFrame* imgSplitter2_ = nullptr;
  QFrame* label7_ = nullptr;
  QFrame* label8_ = nullptr;
  QFrame* dragBars_[3] = {};  // picSplitter, picSplitter2, picSplitter3
  QStackedWidget* frames_ = nullptr;  // Frame4(2) direct entry, Frame4(0) phone book
  EntryBox* text1_[3] = {};
  QLabel* label3_[3] = {};
  QTreeWidget* tree_ = nullptr;
  QTreeWidget* listView1_ = nullptr;
  QTreeWidget* listView2_ = nullptr;
  QTreeWidget* listView3_ = nullptr;
  TwinListView* recipientView_ = nullptr;
  TwinListView* phonebookView_ = nullptr;
  TwinListView* mailView_ = nullptr;
  QPushButton* command2_[2] = {};
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QLabel* label4_[2] = {};
  QLabel* label5_[2] = {};
  QLabel* label6_ = nullptr;
  QLineEdit* text2_ = nullptr;
  QPlainTextEdit* text3_ = nullptr;
  QComboBox* combo1_ = nullptr;
  QTimer* timer2_ = nullptr;
};

}  // namespace dispatcher
