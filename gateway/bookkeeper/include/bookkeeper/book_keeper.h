#pragma once
// The address-book manager's window: the main frame with its menus,
// toolbar and status bar, the list view of the open book, and the CSV
// transfer dialog.
#include <plat/file_identity.h>
#include <plat/ui/dialog.h>
#include <vornaddrbook/VornAddr.h>
#include <vornmfcx/CJListCtrl.h>

#include <plat/ui/frame.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace bookkeeper {

inline constexpr const char* kAppTitle = "Telvora Address Book Manager";
inline constexpr const char* kVersion = "2.1.29";

// Command numbers.
enum Command : int {
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_CLOSE = 57602,
  ID_FILE_SAVE = 57603,
  ID_FILE_PRINT_SETUP = 57606,
  ID_FILE_PRINT = 57607,
  ID_APP_ABOUT = 57664,
  ID_EXPORT_CSV = 32774,
  ID_IMPORT_CSV = 32772,
  ID_EDIT_ENTRY = 32777,
  ID_ADD_FAX = 32779,
  ID_ADD_LIST = 32780,
  ID_DELETE_ENTRY = 32791,
  ID_POPUP_DELETE = 32776,
  ID_HELP_CONTENTS = 32795,
};

// The CSV export and import dialog (dialog 180).
class CCsvTransferDlg : public plat::ui::Dialog {
 public:
  CCsvTransferDlg(QWidget* parent, const std::string& title, const std::string& openBook = {});
  bool importing() const { return importing_; }
  const std::string& csvPath() const { return csv_; }
  const std::string& newBookPath() const { return newBook_; }

  void OnBrowseCsv();
  void OnBrowseBook();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void updateOk();

  bool importing_ = false;
  std::string openBook_;
  std::string csv_;
  std::string newBook_;
};

class CMainFrame;

// The list of the open book's entries.
class CBookKeeperView : public CCJListView {
 public:
  explicit CBookKeeperView(CMainFrame& frame);
  ~CBookKeeperView() override;

  // The first update: header, images, styles, columns.
  void OnInitialUpdate();

  void OnNew();
  void OnOpen();
  // IDOK, or IDCANCEL when the user kept the book open.
  int OnClose();
  void OnSave();
  void OnEditEntry();
  void OnAddFax();
  void OnAddList();
  void OnDelete();
  void OnPrint();
  void OnExport();
  void OnImport();
  void OnColumnClick(int column) override;

  // What the window offers now.
  bool bookOpen() const { return !path_.empty(); }
  bool readOnly() const { return readOnly_; }
  bool modified() const { return modified_; }
  const std::string& bookPath() const { return path_; }
  // The entries in book order.
  std::vector<const CVornAddr*> entries() const;

  // The right click's pop-up menu (resource 132), built for the state now.
  std::unique_ptr<QMenu> buildPopup();

 private:
  enum class Conversion { Converted, NotOld, Cancelled };

  int askSave();
  // Before New and Open: asks about a modified book, saves it on Yes and
  // empties the window; false when the book stays (Cancel, or not saved).
  bool putAwayChanges();
  void clearBook();
  bool loadBook(const std::string& path);
  // A row for the entry at the list's end (or its sorted place), its texts
  // set; addRow also makes it the only selected row.
  int appendRow(CVornAddr* entry);
  void addRow(CVornAddr* entry);
  void setRowTexts(int row, const CVornAddr& entry);
  void rebuildImage();
  void resetSort();
  void setTitle();
  void OnViewEntry();
  CVornAddr* entryOfRow(int row) const;
  Conversion convertOldBook(const std::string& path);
  void runCommand(int command);

  // Before a save: true unless another program changed the book since this
  // window read or wrote it and the user keeps that book.
  bool mayReplaceBook();

  CMainFrame& frame_;
  std::vector<std::unique_ptr<CVornAddr>> entries_;
  CVornAddrArray image_;
  std::string path_;
  // The book file as this window read or wrote it, to tell a change by
  // another program.
  std::optional<plat::file::Identity> stamp_;
  bool readOnly_ = false;
  bool modified_ = false;
  int sortColumn_ = 0;
  std::array<bool, 5> ascending_{true, true, true, true, true};
};

// The main window: menu items and toolbar buttons reach `run` through the
// frame's command map; `updateCommands` greys them.
class CMainFrame : public plat::ui::Frame {
 public:
  CMainFrame();
  ~CMainFrame() override;

  CBookKeeperView& view() const { return *view_; }
  // The action of a command (menu and toolbar share it).
  QAction* action(int command) const;
  // Re-evaluates the enable rules of every command.
  void updateCommands();
  void setBookTitle(const std::string& path);
  void run(int command);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  QAction* addCommand(QMenu* menu, int command, const char* text, const QKeySequence& key = {});

  CBookKeeperView* view_ = nullptr;
  std::map<int, QAction*> actions_;
  QMenu* exportMenu_ = nullptr;
  QMenu* addMenu_ = nullptr;
};

}  // namespace bookkeeper
