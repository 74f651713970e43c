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
//
// The panel's state and the code that changes it live in its parts (the
// lists, the phone book, the cover-sheet choice, the held document, the
// layout, the send command); the window keeps its controls, menus and
// start-up, and hands the procedures others call on to the part.
#include <dispatcher/panel/cover_choice.h>
#include <dispatcher/panel/held_document.h>
#include <dispatcher/panel/pane_arranger.h>
#include <dispatcher/panel/phone_book_tree.h>
#include <dispatcher/panel/recipient_lists.h>
#include <dispatcher/panel/send_command.h>
#include <dispatcher/panel/send_panel_controls.h>
#include <dispatcher/program_start.h>
#include <dispatcher/send_options.h>
#include <dispatcher/tiff_lock.h>

#include <plat/ui/frame.h>

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dispatcher {

class Startup;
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

class SendPanel : public plat::ui::Frame {
 public:
  // The Load handler: runs the panel's start-up on the settings the
  // program's start-up left.
  explicit SendPanel(Startup& startup);
  ~SendPanel() override;

  // --- the parts of the panel ---------------------------------------------------
  SendPanelControls& controls() { return controls_; }
  PhoneBookTree& book() { return book_; }
  CoverChoice& cover() { return cover_; }
  HeldDocument& document() { return document_; }
  SendCommand& sendCommand() { return send_; }

  // --- state the rest of the fax sender shares -------------------------------
  SendOptions& options() { return options_; }
  RecipientList& recipients() { return lists_.recipients(); }
  TwinRows& phonebook() { return lists_.phonebook(); }
  CoverSheetWork& coverSheet() { return cover_.work(); }
  const std::string& chosenCoverSheet() const;
  bool loadingPanel() const { return loadingPanel_; }
  bool coverSyncBusy() const { return cover_.syncBusy(); }
  int currentTab() const { return currentTab_; }
  PortControllerStart portController() const { return portController_; }

  // --- procedures the other parts of the panel call ---------------------------
  void clearText1() { lists_.clearText1(); }
  void updateMoveButtons() { lists_.updateMoveButtons(); }
  void clearPhonebookSelection() { lists_.clearPhonebookSelection(); }
  void clearRecipientSelection() { lists_.clearRecipientSelection(); }
  void clearMailListSelection() { lists_.clearMailListSelection(); }
  void addDirectEntry() { lists_.addDirectEntry(); }
  void addPhonebookSelection() { lists_.addPhonebookSelection(); }
  void checkRecipientsAgainstPhoneBook() { lists_.checkRecipientsAgainstPhoneBook(); }
  // The views show the models again (after a change from outside).
  void refreshLists() { lists_.refreshLists(); }
  void setCount() { lists_.setCount(); }

  // --- the phone book --------------------------------------------------------
  int32_t currentFolderId() const { return book_.currentFolderId(); }
  // frmPersonal while it is open.
  EntryView* entryView() const { return book_.entryView(); }

  // --- the layout (twips) -----------------------------------------------------
  static constexpr std::string_view kProgramTitle = "Dispatcher";
  int splitterX() const { return layout_.splitterX(); }
  int splitterY() const { return layout_.splitterY(); }
  int treeWidth() const { return layout_.treeWidth(); }
  double toTwips(int pixels) const { return layout_.toTwips(pixels); }

  // --- the cover-sheet choice --------------------------------------------------
  // SetSelectPsfNameSendPanel: the chosen sheet selected in Combo1 (entry 0
  // for none; a name not in the list leaves the selection), which runs the
  // choice handling.
  void selectChosenCoverSheet() { cover_.selectChosenCoverSheet(); }
  // The choice handling shared with the preview window's list: this list
  // and the option panel brought in line, the work copy written with the
  // fonts (a sheet that cannot be copied falls back to no cover sheet),
  // the comment checked (unless `checkComment` is false), the fonts read
  // back from the work copy; CoverSyncBusy set meanwhile.  With `showPage`
  // (the preview's) the sheet is drawn with sample fields into
  // "Preview.tif" and `showPage` told whether a sheet is shown.  Without a
  // preview window the send panel runs it itself.
  void applyCoverChoice(bool checkComment = true, const std::function<void(bool sheet)>& showPage = {}) {
    cover_.applyCoverChoice(checkComment, showPage);
  }
  // SetFontData: the boxes and font items by the frames of the sheet chosen
  // at `listIndex` of a view's list (0: none), the fonts read from it.
  void setFontData(int listIndex, const std::string& sheetName) { cover_.setFontData(listIndex, sheetName); }
  bool textBoxUsable(int which) const { return cover_.textBoxUsable(which); }  // 0 subject, 1 comment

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
  PreviewWindow& previewWindow() { return document_.previewWindow(); }
  bool previewLoaded() const { return document_.previewLoaded(); }
  // EnablePreviewTimer: 1 stops, 0 starts the preview's timer while it is loaded.
  void enablePreviewTimer(int value) { document_.enablePreviewTimer(value); }
  // The TIFF lock of "OBJECT NAME".
  TiffLock tiffLock() const { return document_.tiffLock(); }
  // GetTiffPageCount: the page count from the document TIFF (0 when missing).
  void countDocumentPages() { document_.countDocumentPages(); }
  // frmPrintMessage, made on first use.
  PrintNotice& printNotice() { return document_.printNotice(); }
  void hidePrintNotice() { document_.hidePrintNotice(); }
  // The printer the document choice asks (the desktop's unless a test gives another).
  void setDocumentPrinter(std::unique_ptr<DocumentPrinter> printer);

  // --- the send command -------------------------------------------------------
  void sendFax() { send_.sendFax(); }

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void buildWindow();
  void connectControls();
  void buildMenus();
  void buildToolBar();
  void startUp();
  void loadCaptions();
  void activated();
  void endLoading();
  void toolButton(int index);
  void showHelp();
  void tabChanged(int index);
  bool closing();
  void deleteExitWorkFiles(bool withDocument);

  Startup& startup_;
  SendOptions options_;
  SendPanelControls controls_;
  RecipientLists lists_;
  PhoneBookTree book_;
  CoverChoice cover_;
  HeldDocument document_;
  PaneArranger layout_;
  SendCommand send_;
  bool loadingPanel_ = true;
  int currentTab_ = 1;
  PortControllerStart portController_ = PortControllerStart::NotOwner;
  QPointer<OptionPanel> optionPanel_;
};

}  // namespace dispatcher
