#pragma once
// CDocFindDlg: the modeless Find sheet.  Three condition pages (Name,
// Date, Text) on the tabs, its own column of buttons beside them (Find,
// Abort, Exit, New conditions, Indication of Icon, Open...), the result
// list below and a status line.  Find starts the search thread, which
// asks every folder and document fact of the sheet's window; the sheet
// answers through the application facade.  A found document is shown in
// the main window or opened in the viewer.  Only one sheet exists; its
// parent (the main frame) deletes it when the sheet posts
// UM_FINDDLG_DESTROYED.
#include <paperdesk/types.h>
#include <plat/message.h>
#include <plat/ui/accelerators.h>
#include <plat/ui/dialog_form.h>
#include <plat/ui/property_sheet.h>

#include <QPointer>

#include <memory>
#include <string>
#include <thread>

#include "find_thread.h"
#include "window_layout.h"

class QLabel;
class QPainter;
class QPushButton;
class QTreeWidgetItem;

namespace paperdesk {

class CDateFindPg;
class CFindResultList;
class CNameFindPg;
class CTextFindPg;

// The places of the sheet's controls from the character cell, the tab
// control's place and the sizes its pages need (client pixels).
struct FindSheetLayout {
  QRect tabs;
  QRect buttons[6];  // Find, Abort, Exit, New conditions, Indication of Icon, Open
  QRect list, status;
  QSize client;
  int columns[3] = {};  // Name, Folder, Date
};
// `tabs` the tab control as it stands (its top-left kept), `frame` what
// the tab control adds around a page, `pages` the pages' sizes, `widest`
// the widest button text.
FindSheetLayout findSheetLayout(CharCell c, QRect tabs, QSize frame, const QSize (&pages)[3], int widest);

class CDocFindDlg : public plat::ui::PropertySheet, public plat::ui::DialogForm {
 public:
  enum {
    IdResultList = 10010, IdFind = 10040, IdAbort = 10041, IdExit = 10042, IdNewConditions = 10043,
    IdIconView = 10044, IdOpen = 10045, IdStatus = 10047,
    IdTabs = 0x3020,  // the tab control's bar
  };
  // Commands of accelerator table 170.
  enum { CmdEnter = 1, CmdEscape = 8 };
  static constexpr int kAcceleratorTable = 170;

  // Reads the texts; the window is made by CreateSheet.
  CDocFindDlg(const std::string& caption, QWidget* parent);
  ~CDocFindDlg() override;
  CDocFindDlg(const CDocFindDlg&) = delete;
  CDocFindDlg& operator=(const CDocFindDlg&) = delete;

  // Makes the pages and the window, lays them out and shows the sheet with
  // the Name page on top; false (nothing left made) without a parent or
  // when a page or the window cannot be made.
  virtual int CreateSheet();
  int Create() { return CreateSheet(); }
  // The sheet runs modeless only.
  int DoModal() { return -1; }

  // Find enabled (never during a search); the pages call it.
  int EnableFindButton(bool enable);
  const std::string& GetCaption() const { return caption_; }
  uint32_t majorVer() const;

  // --- the commands (the buttons, the accelerators, the list) ---------------------
  void OnFind();
  void OnAbort();
  // Exit, Esc and the close box: closes the sheet, or during a search
  // aborts it and closes once it has ended.
  void OnExit();
  void OnNewConditions();
  void OnIconView();
  void OnOpen();
  void OnFindFinished();

  // -1, 0 or 1 by the sort kind: 1/2 name, folder, date; 3/4 folder,
  // name, date; 12/13 date, name, folder; the odd kinds descending.
  static int CompareFoundDocuments(const FoundDocument* a, const FoundDocument* b, int kind);

  // --- state ---------------------------------------------------------------------
  bool windowMade() const { return made_; }
  bool searching() const { return info_.running.load() != 0; }
  bool closeRequested() const { return closeRequested_ != 0; }
  const FindThreadInfo& findThreadInfo() const { return info_; }
  FindThreadInfo& findThreadInfo() { return info_; }
  plat::message::HWND windowHandle() const { return hwnd_; }
  CNameFindPg* namePage() const { return name_; }
  CDateFindPg* datePage() const { return date_; }
  CTextFindPg* textPage() const { return text_; }
  CFindResultList* resultList() const { return list_; }
  int sortColumn() const { return sortColumn_; }
  bool sortAscending() const { return sortAscending_ != 0; }
  // The record behind a row of the list (none for a row without one).
  const FoundDocument* recordOfRow(int row) const;
  const FoundDocument* recordOf(const QTreeWidgetItem* item) const;
  // The row's date text: the update date by the two pictures, one blank
  // between them; empty when it cannot be formatted.
  std::string dateTextOf(const FoundDocument& f) const;
  const FindSheetLayout& layout() const { return layout_; }

 protected:
  // Starts FindThreadProc on the block; false when the thread cannot start.
  virtual bool startSearchThread();
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  bool OnCommand(int id, int code) override;

 private:
  struct Texts;
  class Accelerators;

  bool OnCreate();
  void placeControls();
  // The request protocol, on the user-interface thread.
  int64_t OnMessage(uint32_t message, uint64_t wParam);
  void answer(uint32_t message, FindRequest& r);
  void setSheetCursor(int idc);
  bool collectConditions();
  void clearResults();
  void fillResults();
  void onSelectionChanged();
  void onColumnClick(int column);
  void sortResults();
  // Row `row` of the list, drawn into the row's own picture.
  void drawRow(QPainter& p, const QRect& rect, int row, bool selected);
  void enableResultButtons(bool show, bool open);
  void setStatus(const std::string& text);
  // The window goes: every control and page destroyed, the results
  // freed, UM_FINDDLG_DESTROYED posted to the parent.
  void OnDestroy();
  void joinThread();
  // A box with the sheet's caption; the button chosen.
  int messageBox(const std::string& text, unsigned style);

  QPointer<QWidget> parent_;
  int32_t closeRequested_ = 0;
  FindThreadInfo info_;
  int sortColumn_ = 0;
  int32_t sortAscending_ = 1;
  int sortKind_ = 2;  // of CompareFoundDocuments
  int32_t resultSelected_ = 0;
  uint32_t selectedPosition_ = 0;
  plat::ui::AcceleratorTable accelerators_;
  int cursor_;  // an IDC_ number
  std::string caption_;
  std::unique_ptr<Texts> texts_;
  CFindResultList* list_ = nullptr;
  CNameFindPg* name_ = nullptr;
  CDateFindPg* date_ = nullptr;
  CTextFindPg* text_ = nullptr;
  QPushButton* buttons_[6] = {};
  QLabel* status_ = nullptr;
  CharCell cell_;
  FindSheetLayout layout_;
  bool made_ = false, destroyed_ = false;
  plat::message::HWND hwnd_ = 0;
  std::thread thread_;
  Accelerators* acceleratorFilter_ = nullptr;
};

}  // namespace paperdesk
