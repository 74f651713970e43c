#pragma once
// The address-book editor's tab pages: each a child dialog with a grid
// that shows one address table as rows, one column per item line of the
// page's section, and edits a cell in place through an edit box or a
// drop-down list laid over it.  The grid, not the address data, holds the
// user's edits from Fill to StoreBack.
//
// CDialNumberPage (the abbreviated and second one-touch lists) and
// CAddressPage (the address and directory lists) show one grid; the
// one-touch and group pages (<dialbook/member_page.h>) add a member grid.
#include <dialbook/book_cfg.h>
#include <dialbook/cell_rules.h>
#include <dialbook/grid_helper.h>
#include <dialbook/list_typing.h>
#include <plat/ui/dialog.h>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;

namespace plat::ui {
class Grid;
}

namespace dialbook {

class CAddrBookCfg;
class CAddrCommonCfg;
class CAddressData;

// What a page asks of the main dialog.
class IPageHost {
 public:
  virtual ~IPageHost() = default;
  virtual void UpdateRowButtons() = 0;
  virtual void FocusRowButtons() = 0;
  virtual bool IsTabChanging() const = 0;
  virtual void Exit() = 0;
};

struct PageContext {
  const CAddrBookCfg& book;
  const CAddrCommonCfg& common;
  CAddressData& data;
  IPageHost& host;
  std::string helpFile;  // the application's help file
};

// Control numbers of the page templates.
inline constexpr int kPageGrid = 1025, kMemberGrid = 1026, kPageHelpAnchor = 1020;
inline constexpr uint32_t kPageHelpTopic = 0x808203FC;

class CGridPage : public plat::ui::ChildDialog {
 public:
  CGridPage(const PageContext& context, int kind, QWidget* parent = nullptr);
  ~CGridPage() override;

  int Kind() const { return kind_; }
  const std::string& TableName() const { return table_; }
  plat::ui::Grid& Grid() const { return *grid_; }
  CGridHelper& Helper() { return helper_; }
  QLineEdit* EditBox() const { return edit_; }
  QComboBox* ListBox() const { return list_; }
  int EditId() const { return editId_; }
  int ListId() const { return listId_; }
  bool IsFilled() const { return filled_; }

  virtual void Fill();
  virtual int StoreBack();
  virtual int InsertLine();
  virtual int DeleteLine();
  void BeginEdit(bool open);
  virtual int Validate(int mode);
  // The help of control 1020: with the left button down (a click in help
  // mode) its topic as a pop-up, else (F1) the help of the control.
  void ContextHelp(bool leftButtonDown = false);
  // The Enter key: the page's default action.
  virtual void OnEnter();

 protected:
  // The grid an edit, key or click concerns, and the side of its item lines.
  struct GridSide {
    plat::ui::Grid* grid;
    CGridHelper* helper;
    Side side;
  };
  virtual GridSide activeSide() { return {grid_, &helper_, Side::Left}; }

  // What the kinds of page do differently.
  virtual int entryCount() const;
  int rowLimitCount() const;
  int rowLimit() const;
  // Enter adds no entry: the entries reached the page's row limit.
  virtual bool atRowLimit() const { return rowLimitCount() >= rowLimit(); }
  virtual bool autoEntryAllowed() const { return true; }
  virtual uint32_t newRowSelectionColor() const = 0;
  virtual void afterCellEdit(int /*row*/) {}
  virtual bool cellLocked(int /*row*/, int /*col*/) const { return false; }
  virtual void fillRow(int row);
  virtual void storeRow(int row);
  virtual void sortByColumn(int column);
  virtual void insertEntry(int entry);
  virtual void deleteEntry(int entry);
  virtual void reorderEntries(const std::vector<int>& order);
  // An edited text the column refuses (none by default; a TAB or line end always).
  virtual bool refusesText(const GridSide& at, int col, const std::string& text) const;
  virtual void afterEditorClosed(const GridSide& /*at*/, const std::string& /*before*/, const std::string& /*after*/) {}
  virtual void afterEditorSetUp(const GridSide& /*at*/, int /*editor*/) {}
  // Delete cleared the cell (row, col) of the grid.
  virtual void afterDelete(const GridSide& at, int row);

  void setUpGrid(plat::ui::Grid& grid);
  void fillGridShape(plat::ui::Grid& grid, CGridHelper& helper, Side side, int rows, std::vector<int>& widths,
                     int& headerHeight);
  // The last column sized again for the grid's present width.
  // Fits the last column to the grid again; the grid width (pixels) that
  // would show every column whole at its own width.
  int refitLastColumn(plat::ui::Grid& grid, CGridHelper& helper, Side side);
  // The first half of refitLastColumn: the last column back at its own
  // width, no title cut; the grid width (pixels) that shows every column
  // whole.  Its width does not depend on the grid's.
  int columnsHolding(plat::ui::Grid& grid, Side side);
  // Widens each column of a number list to show its widest number.
  void fitListColumns(plat::ui::Grid& grid, Side side);
  void wireGrid(plat::ui::Grid& grid, CGridHelper& helper, Side side);
  void onClick(const GridSide& at);
  void onDoubleClick(const GridSide& at);
  void onKeyDown(const GridSide& at, int& key);
  // Sets the selection colours after a Fill: the new-entry colour when its row is current.
  void setFillColors(CGridHelper& helper, uint32_t newRow);
  std::string itemLine(Side side, int col) const;
  bool editorOpen() const;
  void recordAutoEntry(int columns);
  bool autoEntryUntouched(int columns) const;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  virtual void layoutGrids();

  const PageContext context_;
  CCellEditRules rules_;
  const int kind_;
  std::string table_;
  plat::ui::Grid* grid_ = nullptr;
  CGridHelper helper_;
  QLineEdit* edit_ = nullptr;
  QComboBox* list_ = nullptr;
  CListTyping* listTyping_ = nullptr;  // owned by list_
  int editId_ = 0, listId_ = 0;
  bool firstFill_ = true, filled_ = false;
  bool autoEntry_ = false;
  std::vector<std::string> autoTexts_;
  int headerHeight_ = 0;
  std::vector<int> widths_;
  // The cell an open editor writes into.
  GridSide editAt_{nullptr, nullptr, Side::Left};
  int editRow_ = 0, editCol_ = 0;
  bool closing_ = false;

 private:
  void buildControls();
};

class CDialNumberPage : public CGridPage {
 public:
  CDialNumberPage(const PageContext& context, int kind, QWidget* parent = nullptr) : CGridPage(context, kind, parent) {}

 protected:
  uint32_t newRowSelectionColor() const override;
};

class CAddressPage : public CGridPage {
 public:
  CAddressPage(const PageContext& context, int kind, QWidget* parent = nullptr) : CGridPage(context, kind, parent) {}
  // Moves the row's non-empty address texts to the left of its address columns.
  void PackRow(int row);

 protected:
  uint32_t newRowSelectionColor() const override;
  bool autoEntryAllowed() const override;
  void afterCellEdit(int row) override { PackRow(row); }
};

}  // namespace dialbook
