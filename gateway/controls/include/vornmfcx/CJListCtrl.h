#pragma once
// The list controls of the gateway programs: a report-view list with
// Win32's rows, columns, item data, states, selection mark and check boxes
// (CCJListCtrl), its flat header with the sort arrow (CCJFlatHeaderCtrl),
// and a view that holds one and sorts it by header clicks (CCJListView).
//
// Rows are numbered from 0 in the order shown.  Each row keeps its item
// data, image, check and states through sorting and through insertions and
// deletions of other rows, so callers link rows to their own records by the
// item data.  The selection mark follows its row; when its row is deleted
// it passes to the row that takes its number.
#include <plat/export.h>

#include <QHeaderView>
#include <QPixmap>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// List-view styles (window style bits) and extended styles, Win32 values.
inline constexpr unsigned LVS_SINGLESEL = 0x0004;
inline constexpr unsigned LVS_SHOWSELALWAYS = 0x0008;
inline constexpr unsigned LVS_SORTASCENDING = 0x0010;
inline constexpr unsigned LVS_SORTDESCENDING = 0x0020;
inline constexpr unsigned LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr unsigned LVS_EX_GRIDLINES = 0x0001;
inline constexpr unsigned LVS_EX_CHECKBOXES = 0x0004;
inline constexpr unsigned LVS_EX_FULLROWSELECT = 0x0020;
// Item states and GetNextItem flags.
inline constexpr unsigned LVIS_FOCUSED = 0x0001;
inline constexpr unsigned LVIS_SELECTED = 0x0002;
inline constexpr unsigned LVNI_ALL = 0x0000;
inline constexpr unsigned LVNI_FOCUSED = 0x0001;
inline constexpr unsigned LVNI_SELECTED = 0x0002;
// Column formats.
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;

// A flat header that shows one sort arrow.
class PLAT_EXPORT CCJFlatHeaderCtrl : public QHeaderView {
 public:
  explicit CCJFlatHeaderCtrl(QWidget* parent = nullptr);
  // Shows the arrow on `column` (up for ascending); -1 removes it.
  void SetSortImage(int column, bool ascending);
  int GetSortColumn() const { return sortColumn_; }
  bool GetSortAscending() const { return ascending_; }

 private:
  int sortColumn_ = -1;
  bool ascending_ = true;
};

class PLAT_EXPORT CCJListCtrl : public QTreeWidget {
 public:
  explicit CCJListCtrl(QWidget* parent = nullptr);
  ~CCJListCtrl() override;

  // Window style: selection, sorting and header bits above.
  unsigned GetStyle() const { return style_; }
  void ModifyStyle(unsigned remove, unsigned add);
  unsigned GetExtendedStyle() const { return exStyle_; }
  void SetExtendedStyle(unsigned style);

  // Columns.  AddColumn appends one; widths are pixels.
  int AddColumn(const std::string& heading, int width, int format = LVCFMT_LEFT);
  int InsertColumn(int column, const std::string& heading, int format = LVCFMT_LEFT, int width = -1);
  int GetColumnCount() const;
  int GetColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);
  // The width of the area the rows are drawn in.
  int GetClientWidth() const;
  int GetClientHeight() const;
  // Puts the flat header in place of the plain one (columns kept).
  void SubclassHeader(bool flat = true);
  CCJFlatHeaderCtrl* GetFlatHeaderCtrl() const { return flatHeader_; }

  // Small images, one per index; rows show the image of their index.
  void SetImageList(std::vector<QPixmap> images);
  const std::vector<QPixmap>& GetImageList() const { return images_; }

  // Rows.  InsertItem returns the row the item went to (its sorted place in
  // a sorted list), -1 on failure.
  int InsertItem(int row, const std::string& text, int image = -1);
  int GetItemCount() const;
  bool DeleteItem(int row);
  void DeleteAllItems();
  bool SetItemText(int row, int column, const std::string& text);
  std::string GetItemText(int row, int column) const;
  bool SetItemData(int row, uintptr_t data);
  uintptr_t GetItemData(int row) const;
  int GetItemImage(int row) const;
  bool SetItemImage(int row, int image);
  // The row whose item data is `data`, -1 when none.
  int FindItemData(uintptr_t data) const;

  // States: LVIS_SELECTED and LVIS_FOCUSED.
  bool SetItemState(int row, unsigned state, unsigned mask);
  unsigned GetItemState(int row, unsigned mask) const;
  int GetSelectedCount() const;
  // The next row after `start` (-1: from the top) with all the flags' states.
  int GetNextItem(int start, unsigned flags) const;
  // The selected rows, top to bottom.
  std::vector<int> GetSelectedRows() const;
  // Clears the selection of every row.
  void ClearSelection();
  int GetSelectionMark() const;
  int SetSelectionMark(int row);
  // Makes the row the one selected, focused row and the selection mark.
  void SelectOnly(int row);

  // The first row from `start` + 1 (-1: from the top) whose text starts with
  // `text` (partial) or equals it, without regard to case; -1 when none.
  int FindItem(const std::string& text, bool partial, int start = -1) const;
  bool EnsureVisible(int row);
  // The row at a point of the row area, -1 beside the rows.
  int HitTest(const QPoint& viewportPos) const;
  QRect GetItemRect(int row) const;

  bool GetCheck(int row) const;
  bool SetCheck(int row, bool checked);

  // Sorts rows low..high (high -1: to the end) by one column's text,
  // without regard to case; rows of equal text keep their order.
  bool SortTextItems(int column, bool ascending, int low = 0, int high = -1);

  // While redraw is off, a sorted list appends rows and sorts them once
  // when redraw comes back on (large lists fill in one pass).
  void SetRedraw(bool redraw);

  // Notifications, as the list sends them to its owner.
  std::function<void(int row)> onClick;        // row -1: beside the rows
  std::function<void(int row)> onDoubleClick;  // left button
  std::function<void(int row, const QPoint& global)> onRightClick;  // on the release
  // A key pressed in the list, with its virtual-key code; true when the
  // owner took it (the list then does nothing more with it).
  std::function<bool(int vk, Qt::KeyboardModifiers mods)> onKeyDown;
  std::function<void()> onKillFocus;
  std::function<void(int column)> onColumnClick;
  std::function<void(int row, bool checked)> onCheckChanged;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  QTreeWidgetItem* rowItem(int row) const;
  int rowOf(const QTreeWidgetItem* item) const;
  int sortedPlace(const QString& text) const;
  void applyImage(QTreeWidgetItem* item, int image) const;
  void applyStyles();
  void connectHeader();

  unsigned style_ = 0;
  unsigned exStyle_ = 0;
  std::vector<QPixmap> images_;
  CCJFlatHeaderCtrl* flatHeader_ = nullptr;
  QTreeWidgetItem* mark_ = nullptr;
  bool redraw_ = true;
  bool sortPending_ = false;
  bool fillingChecks_ = false;
};

// A view whose client area is one report list; header clicks sort it.
class PLAT_EXPORT CCJListView : public QWidget {
 public:
  explicit CCJListView(QWidget* parent = nullptr);
  CCJListCtrl& GetListCtrl() const { return *list_; }
  void SubclassHeader(bool flat = true);
  CCJFlatHeaderCtrl* GetFlatHeaderCtrl() const { return list_->GetFlatHeaderCtrl(); }

  // Sorts the rows by a column's text; views may sort otherwise.  True
  // when sorted.
  virtual bool SortList(int column, bool ascending);
  // The header's click: the same column again toggles the order, another
  // column sorts ascending; the arrow follows.
  virtual void OnColumnClick(int column);
  int GetSortColumn() const { return sortColumn_; }
  bool GetSortAscending() const { return ascending_; }

 private:
  CCJListCtrl* list_;
  int sortColumn_ = -1;
  bool ascending_ = true;
};
