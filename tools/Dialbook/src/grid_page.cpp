/*
 * Shows one table of the address book as an editable grid and carries the edits back to the data.
 * Fill copies entries into cells and StoreBack copies the cells back, while inserting, deleting
 * and sorting change grid and data together, so that grid row r stays entry r - 1. Row 0 holds the
 * titles, column 0 the row numbers, and the last row is a blank one for a new entry, which is why
 * loops over entries stop before rows() - 1. One hidden line edit and one hidden drop-down list
 * serve all cells: BeginEdit lays one of them over the current cell and later takes its text into
 * the grid. Fill, StoreBack and Validate therefore close the editor first.
 */
#include <dialbook/address_data.h>
#include <dialbook/book_cfg.h>
#include <dialbook/common_cfg.h>
#include <dialbook/grid_page.h>
#include <plat/text.h>
#include <plat/ui/column_titles.h>
#include <plat/ui/cursors.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/grid.h>
#include <toollib/mfp_instance.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace dialbook {

namespace {

struct Ids {
  int edit, list;
};

// Address and directory pages use another pair of control ids than the remaining kinds.
// buildControls binds the lost-focus commands to the ids returned here.
Ids editorIds(int kind) {
  if (kind == PAGE_ADDRESS || kind == PAGE_DIRECTORY) return {1010, 1013};
  return {1011, 1012};
}

}  // namespace

// helper_ is built on *grid_, so grid_ has to stay declared before helper_ in the class.
// buildControls runs before a derived page exists; such a page adds its own controls in its own
// constructor.
CGridPage::CGridPage(const PageContext& context, int kind, QWidget* parent)
    : ChildDialog(parent),
      context_(context),
      rules_(context.book, context.data, context.common),
      kind_(kind),
      table_(context.book.TableOf(kind).objectName),
      grid_(new plat::ui::Grid),
      helper_(*grid_) {
  buildControls();
}

CGridPage::~CGridPage() = default;

void CGridPage::buildControls() {
  using plat::ui::Ctl;
  const Ids ids = editorIds(kind_);
  editId_ = ids.edit;
  listId_ = ids.list;
  addItem({.ctl = Ctl::Custom, .id = kPageGrid}, grid_);
  edit_ = addItem<QLineEdit>({.ctl = Ctl::EditText, .id = editId_, .style = plat::ui::ws::Hidden});
  list_ = addItem<QComboBox>({.ctl = Ctl::ComboBox, .id = listId_, .style = plat::ui::ws::Hidden | plat::ui::cbs::DropDownList});
  addItem({.ctl = Ctl::LText, .id = kPageHelpAnchor, .style = plat::ui::ws::Hidden});
  // An explicit hide() keeps the editors hidden when the page itself is shown later. editorOpen
  // and BeginEdit take their visibility as the sign that an edit is under way.
  for (QWidget* w : {static_cast<QWidget*>(edit_), static_cast<QWidget*>(list_)}) w->hide();
  listTyping_ = new CListTyping(list_);
  onCommand(editId_, plat::ui::en::KillFocus, [this] { BeginEdit(false); });
  // Opening the drop-down can take the focus from the list itself. Closing the editor at that
  // moment would remove the list before a choice is made, so a visible popup keeps it open.
  onCommand(listId_, plat::ui::cbn::KillFocus, [this] {
    if (!list_->view()->isVisible()) BeginEdit(false);
  });
  setUpGrid(*grid_);
  wireGrid(*grid_, helper_, Side::Left);
}

// An empty setting or "off", in any letter case, gives mode 2; any other text gives mode 3, which
// lets the grid scroll sideways.
void CGridPage::setUpGrid(plat::ui::Grid& grid) {
  grid.setFont(font());
  const std::string& scroll = context_.book.TableOf(kind_).horizontalScroll;
  grid.setScrollBars(!scroll.empty() && !plat::text::iequals(scroll, "off") ? 3 : 2);
}

// The handlers keep bare pointers to the grid and a reference to the helper, so both must outlive
// the events. A derived page may replace single handlers, but only after this call, which would
// otherwise overwrite them.
void CGridPage::wireGrid(plat::ui::Grid& grid, CGridHelper& helper, Side side) {
  const GridSide at{&grid, &helper, side};
  auto& ev = grid.events();
  ev.click = [this, at] { onClick(at); };
  ev.doubleClick = [this, at] { onDoubleClick(at); };
  ev.keyDown = [this, at](int& key, int) { onKeyDown(at, key); };
  ev.mouseDown = [&helper](int, int, int, int) { helper.UpdateSelectionColors(MouseStep::Down); };
  ev.mouseUp = [&helper](int, int, int, int) { helper.UpdateSelectionColors(MouseStep::Up); };
  ev.mouseMove = [&helper](int buttons, int, int, int) {
    if (buttons & 1) helper.UpdateSelectionColors(MouseStep::Move);
  };
  // The editor is placed once, where the cell was when it opened, and does not move with the grid.
  // Scrolling closes it, which also takes over its text.
  ev.scrolled = [this] { BeginEdit(false); };
}

void CGridPage::resizeEvent(QResizeEvent* e) {
  ChildDialog::resizeEvent(e);
  layoutGrids();
}

// Until Fill has run there are no columns to fit, so just the grid's place is set.
void CGridPage::layoutGrids() {
  placeItem(grid_, rect().adjusted(8, 8, -8, -8));
  if (filled_) refitLastColumn(*grid_, helper_, Side::Left);
}

// Returns the width the grid needs for its columns, or 0 without a data column. That width is
// taken before FitLastColumn changes the last column; taken afterwards it would reflect the space
// available instead of the need.
int CGridPage::refitLastColumn(plat::ui::Grid& grid, CGridHelper& helper, Side side) {
  if (grid.cols() < 2) return 0;
  const int holding = columnsHolding(grid, side);
  helper.FitLastColumn();
  return holding;
}

// Sets the last column back to its configured width, lets titles and list numbers widen the
// columns again, and works out the needed width from where the last column starts and how wide it
// is. An earlier fit of the last column thus has no influence on the result.
int CGridPage::columnsHolding(plat::ui::Grid& grid, Side side) {
  const int last = grid.cols() - 1;
  if (last < 1) return 0;
  // The last column fills what the grid shows: fitted to the grid's width
  // before the page was laid out, it could reach past the view and take
  // its texts out of sight.
  grid.setColWidth(last, context_.book.GetColumnWidth(kind_, last - 1, side));
  plat::ui::fitColumnTitles(*grid.horizontalHeader());
  fitListColumns(grid, side);
  return GridWidthHolding(grid.colPos(last), grid.colWidth(last), grid.logicalDpiX());
}

// Columns of the definition count from 0 and grid column 0 holds row numbers, so grid column 1 is
// the definition's column 0.
std::string CGridPage::itemLine(Side side, int col) const {
  std::string line;
  context_.book.GetColumnLine(kind_, col - 1, line, side);
  return line;
}

// The directory table holds single entries and groups, and this page shows the single ones.
// Negative counts are taken as 0.
int CGridPage::entryCount() const {
  if (kind_ == PAGE_DIRECTORY) return std::max(0, context_.data.GetClassCount(table_, CLASS_SINGLE));
  return std::max(0, context_.data.GetEntryCount(table_));
}

// The row limit applies to the whole directory table, so groups count here although the page does
// not show them: 40 single entries and 5 groups give 45, while entryCount gives 40.
int CGridPage::rowLimitCount() const {
  if (kind_ == PAGE_DIRECTORY)
    return std::max(0, context_.data.GetClassCount(table_, CLASS_SINGLE)) +
           std::max(0, context_.data.GetClassCount(table_, CLASS_GROUP));
  return entryCount();
}

// Kinds without a case of their own, the directory among them, share the limit of the address
// page.
int CGridPage::rowLimit() const {
  const CAddrBookCfg& b = context_.book;
  switch (kind_) {
    case PAGE_ABBRNO: return b.MaxRowAbbrno;
    case PAGE_ONETOUCH2: return b.MaxRowOnetouch2;
    case PAGE_ONETOUCH: return b.MaxRowOnetouchLeft;
    default: return b.MaxRowAddress;
  }
}

// For the directory the index counts within the single entries, so row 3 is the third single entry
// wherever groups lie in the table.
void CGridPage::fillRow(int row) {
  const int m = grid_->cols() - 1;
  for (int j = 1; j <= m; ++j) {
    std::string value;
    if (kind_ == PAGE_DIRECTORY) context_.book.GetCellValueOfClass(context_.data, kind_, row - 1, j - 1, value, CLASS_SINGLE);
    else context_.book.GetCellValue(context_.data, kind_, row - 1, j - 1, value);
    grid_->setText(row, j, value);
  }
}

// Writes each column of the row, changed or not, with the same index shift and class as fillRow;
// the two must stay in step or texts would land in other entries.
void CGridPage::storeRow(int row) {
  for (int j = 1; j < grid_->cols(); ++j) {
    const std::string& text = grid_->text(row, j);
    if (kind_ == PAGE_DIRECTORY) context_.book.SetCellValueOfClass(context_.data, kind_, row - 1, j - 1, text, CLASS_SINGLE);
    else context_.book.SetCellValue(context_.data, kind_, row - 1, j - 1, text);
  }
}

// Gives the grid its size, titles, widths and alignments for `rows` entries and leaves the data
// cells empty for the caller. The first fill takes the widths from the definition and the font;
// later fills keep the widths the columns have, including those changed by hand.
void CGridPage::fillGridShape(plat::ui::Grid& grid, CGridHelper& helper, Side side, int rows, std::vector<int>& widths,
                              int& headerHeight) {
  const int m = side == Side::Left ? context_.book.GetLeftColumnCount(kind_) : context_.book.GetRightColumnCount(kind_);
  // The widths must be read before the columns are dropped below.
  if (!firstFill_) {
    widths.clear();
    for (int c = 0; c < grid.cols(); ++c) widths.push_back(grid.colWidth(c));
  }
  helper.ResetSort();
  helper.SetSelectedRow(0);
  // Going down to nothing first discards the old cells, so no text of an earlier fill stays
  // behind.
  grid.setRows(0);
  grid.setCols(0);
  // One row for the titles and one blank row at the end: 5 entries give 7 rows, the entries in
  // rows 1 to 5 and the blank one in row 6.
  grid.setRows(rows + 2);
  grid.setCols(m + 1);
  for (int j = 1; j <= m; ++j) {
    std::string title;
    context_.book.GetColumnTitle(kind_, j - 1, title, side);
    grid.setText(0, j, title);
  }
  if (firstFill_) {
    grid.setColWidth(0, 500);
    for (int j = 1; j <= m; ++j) grid.setColWidth(j, context_.book.GetColumnWidth(kind_, j - 1, side));
    plat::ui::fitColumnTitles(*grid.horizontalHeader());  // no title cut in the font in use
    fitListColumns(grid, side);
    helper.FitLastColumn();
  } else {
    // If the number of columns has changed, just the columns present both before and after get
    // their old width back.
    for (int c = 0; c < std::min<int>(grid.cols(), static_cast<int>(widths.size())); ++c) grid.setColWidth(c, widths[c]);
  }
  // The plain title height is kept from the first fill, so the enlargement starts from the same
  // base each time: a height of 300 gives 540 on every fill. FitRowHeight is given this base as
  // well.
  if (firstFill_ || headerHeight <= 0) headerHeight = grid.rowHeight(0);
  grid.setRowHeight(0, headerHeight * 18 / 10);
  for (int c = 0; c <= m; ++c) grid.setHeaderAlignment(c, plat::ui::grid_align::General);
  grid.setColAlignment(0, plat::ui::grid_align::Right);
  for (int j = 1; j <= m; ++j) grid.setColAlignment(j, context_.book.GetColumnAlign(kind_, j - 1, side));
}

void CGridPage::fitListColumns(plat::ui::Grid& grid, Side side) {
  // A width in characters counts the definition's font: a column of list
  // numbers grows until its widest number shows whole in the font in use.
  QComboBox choices;
  const QFontMetrics metrics(grid.font());
  const int margin = 2 * metrics.horizontalAdvance(QLatin1Char('0'));
  for (int j = 1; j < grid.cols(); ++j) {
    if (rules_.SetUpEditor(edit_, &choices, itemLine(side, j), {}) != EDITOR_LIST) continue;
    int widest = 0;
    for (int i = 0; i < choices.count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(choices.itemText(i)));
    // Grid widths are in twips, 1440 to the inch: 30 pixels of text and a margin of 14 at 96 dpi
    // make 44 * 1440 / 96 = 660. Columns grow but do not shrink here, and a list without texts
    // leaves its column alone.
    const int twips = (widest + margin) * 1440 / std::max(1, grid.logicalDpiX());
    if (widest > 0 && grid.colWidth(j) < twips) grid.setColWidth(j, twips);
  }
}

// Keeps the texts of row 1 right after an empty page was given its first entry, so that
// autoEntryUntouched can later tell whether the user typed anything.
void CGridPage::recordAutoEntry(int columns) {
  autoEntry_ = true;
  autoTexts_.clear();
  for (int j = 1; j <= columns; ++j) autoTexts_.push_back(grid_->text(1, j));
}

bool CGridPage::autoEntryUntouched(int columns) const {
  // Three rows are the titles, the automatic entry and the blank row; any other number means that
  // lines were added or removed since.
  if (!autoEntry_ || grid_->rows() != 3 || grid_->cols() != columns + 1) return false;
  for (int j = 1; j <= columns; ++j)
    if (grid_->text(1, j) != autoTexts_[j - 1]) return false;
  return true;
}

// On the blank last row the selection's text and background get the same colour, so it shows as a
// plain bar. On other rows it takes the window's normal colours and does not stand out.
void CGridPage::setFillColors(CGridHelper& helper, uint32_t newRow) {
  plat::ui::Grid& g = helper.grid();
  if (g.row() == g.rows() - 1) {
    g.setSelectionBackColor(newRow);
    g.setSelectionForeColor(newRow);
  } else {
    g.setSelectionBackColor(plat::ui::syscolor::Window);
    g.setSelectionForeColor(plat::ui::syscolor::WindowText);
  }
}

void CGridPage::Fill() {
  plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
  // Closing the editor writes to a cell of the grid as it is now, so it has to come before the
  // rebuild.
  BeginEdit(false);
  autoEntry_ = false;
  const int n = entryCount();
  fillGridShape(*grid_, helper_, Side::Left, n, widths_, headerHeight_);
  for (int r = 1; r <= n; ++r) {
    grid_->setText(r, 0, std::to_string(r));
    fillRow(r);
  }
  helper_.SetRowData();
  // Cell (1, 1) exists even without entries, since row 1 is then the blank row.
  grid_->setCurrent(1, 1);
  helper_.PaintNewRow();
  helper_.SetSelectedRow(0);
  context_.host.UpdateRowButtons();
  // An empty page gets one entry to type into. Its texts are recorded so that StoreBack can treat
  // it as not there if nobody fills it in.
  if (n == 0 && autoEntryAllowed() && InsertLine() >= 0) recordAutoEntry(grid_->cols() - 1);
  setFillColors(helper_, newRowSelectionColor());
  firstFill_ = false;
  grid_->setFocus();
  grid_->setCurrent(1, 1);
  // Set last: layoutGrids and Validate leave the grid's contents alone until this is true.
  filled_ = true;
}

int CGridPage::StoreBack() {
  BeginEdit(false);
  const int m = grid_->cols() - 1;
  if (autoEntryUntouched(m)) {
    // Neither the untouched automatic entry nor its removal counts as a change, so the modified
    // flag is put back to what it was. The entry is taken out just when the user changes tabs;
    // otherwise it stays on the page.
    const int modified = context_.data.IsModified();
    if (context_.host.IsTabChanging()) {
      // DeleteLine works on the selected row, so row 1 must be selected before the call.
      helper_.SetSelectedRow(1);
      DeleteLine();
      grid_->setCurrent(1, 0);
      autoEntry_ = false;
    }
    if (modified) context_.data.SetModified();
    else context_.data.ClearModified();
    return 1;
  }
  for (int r = 1; r < grid_->rows() - 1; ++r) storeRow(r);
  // The sums are worked out from the stored entries, so this follows the loop.
  context_.data.UpdateSums(table_);
  return 1;
}

void CGridPage::insertEntry(int entry) {
  if (kind_ == PAGE_DIRECTORY) context_.data.InsertEntryOfClass(table_, entry, CLASS_SINGLE);
  else context_.data.InsertEntry(table_, entry);
}

void CGridPage::deleteEntry(int entry) {
  if (kind_ == PAGE_DIRECTORY) context_.data.DeleteEntryOfClass(table_, entry, CLASS_SINGLE);
  else context_.data.DeleteEntry(table_, entry);
}

void CGridPage::reorderEntries(const std::vector<int>& order) {
  if (kind_ == PAGE_DIRECTORY) context_.data.ReorderClass(table_, order, CLASS_SINGLE);
  else context_.data.Reorder(table_, order);
}

// Inserts above the selected row, or at the end if none is selected, and returns the new entry's
// index or -1. With 5 entries and no selection p is 6: the new line becomes row 6, entry 5, and
// the blank row moves down to 7. Marking the data as modified is left to the caller, as OnEnter
// does.
int CGridPage::InsertLine() {
  if (grid_->rows() <= 1) return -1;
  const int p = helper_.SelectedRow() > 0 ? helper_.SelectedRow() : grid_->rows() - 1;
  grid_->addRow("", p);
  insertEntry(p - 1);
  helper_.NumberRows();
  // Read back from the data, so the row shows whatever the new entry starts with; the entry must
  // therefore be inserted first.
  fillRow(p);
  helper_.SetRowData();
  return p - 1;
}

// Needs a selected entry row and returns the index the entry had. The titles and the blank last
// row cannot be deleted, and a selected row of 0 means that none is selected.
int CGridPage::DeleteLine() {
  const int r = helper_.SelectedRow();
  if (r < 1 || r >= grid_->rows() - 1) return -1;
  grid_->removeRow(r);
  deleteEntry(r - 1);
  helper_.NumberRows();
  helper_.SetRowData();
  return r - 1;
}

bool CGridPage::editorOpen() const { return edit_->isVisible() || list_->isVisible(); }

// A refused text is dropped when the editor closes, and the cell keeps the text it had.
bool CGridPage::refusesText(const GridSide&, int, const std::string& text) const { return !IsAddressValue(text); }

// With `open` set, lays the fitting editor over the current cell of the active grid; otherwise
// takes the open editor's text into its cell and hides it. Both calls do nothing when there is
// nothing to open or close.
void CGridPage::BeginEdit(bool open) {
  GridSide at = activeSide();
  plat::ui::Grid& g = *at.grid;
  if (!open) {
    // Hiding an editor that has the focus makes it lose the focus, and that command calls this
    // method again. closing_ stops the nested call, which would otherwise run the closing twice.
    if (closing_ || !editorOpen() || !editAt_.grid) return;
    closing_ = true;
    const bool hadFocus = edit_->hasFocus() || list_->hasFocus();
    // The text goes to the cell recorded at opening, because the current cell or the active grid
    // may have changed since.
    plat::ui::Grid& target = *editAt_.grid;
    const std::string before = target.text(editRow_, editCol_);
    for (QWidget* w : {static_cast<QWidget*>(edit_), static_cast<QWidget*>(list_)}) {
      if (!w->isVisible()) continue;
      const std::string text = (w == edit_ ? edit_->text() : list_->currentText()).toStdString();
      if (!refusesText(editAt_, editCol_, text)) target.setText(editRow_, editCol_, text);
      w->hide();
    }
    // The grid gets the focus back if an editor held it. If the user has already gone to another
    // control, the focus stays there.
    if (hadFocus) target.setFocus();
    afterEditorClosed(editAt_, before, target.text(editRow_, editCol_));
    if (editAt_.grid == grid_) afterCellEdit(editRow_);
    closing_ = false;
    return;
  }
  const int row = g.row(), col = g.col();
  if (row < 1 || col < 1 || row >= g.rows() - 1 || (at.grid == grid_ && cellLocked(row, col))) return;
  const std::string current = g.text(row, col);
  // Collects the other texts of the column for SetUpEditor. Rows with the same text as this cell
  // are left out too: with 1, 2, 2, 3 and the cursor on a 2, the result is 1 and 3.
  std::vector<std::string> inUse;
  for (int r = 1; r < g.rows() - 1; ++r)
    if (g.text(r, col) != current) inUse.push_back(g.text(r, col));
  const std::string line = itemLine(at.side, col);
  const int editor = rules_.SetUpEditor(edit_, list_, line, inUse);
  if (editor == EDITOR_NONE) return;
  // Runs while the editor is still hidden, so a derived page can narrow what it accepts or offers
  // before the user sees it.
  afterEditorSetUp(at, editor);
  editAt_ = at;
  editRow_ = row;
  editCol_ = col;
  if (editor == EDITOR_EDIT && !edit_->isVisible()) {
    const EditorRect r = at.helper->CellRect(false);
    placeItem(edit_, QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)));
    edit_->setText(QString::fromStdString(current));
    edit_->show();
    edit_->raise();
    edit_->setFocus();
    edit_->selectAll();
  } else if (editor == EDITOR_LIST && !list_->isVisible()) {
    // A Qt drop-down list opens its list below itself: it covers the cell only.
    const EditorRect r = at.helper->CellRect(false);
    placeItem(list_, QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)));
    // A text that is not among the choices falls back to the first one, and an empty list to no
    // selection. This happens before the list is shown, so handlers that test its visibility
    // ignore it.
    const int i = list_->findText(QString::fromStdString(current), Qt::MatchExactly);
    list_->setCurrentIndex(i >= 0 ? i : (list_->count() > 0 ? 0 : -1));
    list_->show();
    list_->raise();
    list_->setFocus();
    // Forgets the keys typed in a cell edited earlier.
    listTyping_->Start("");
  }
}

// Returns 1 if all cells pass, or 0 after making the first failing cell current. Locked cells are
// skipped, as the user could not correct them.
int CGridPage::Validate(int mode) {
  if (!filled_) return 1;
  BeginEdit(false);
  for (int r = 1; r < grid_->rows() - 1; ++r) {
    for (int j = 1; j < grid_->cols(); ++j) {
      if (cellLocked(r, j)) continue;
      if (rules_.CheckCell(grid_->text(r, j), itemLine(Side::Left, j), mode != 0, true, this)) continue;
      grid_->setFocus();
      if (!grid_->rowIsVisible(r) || !grid_->colIsVisible(j)) grid_->showCell(r, j);
      grid_->setCurrent(r, j);
      // The row selection is dropped along with the move, and the host's row buttons are brought
      // in line with that.
      helper_.SetSelectedRow(0);
      context_.host.UpdateRowButtons();
      return 0;
    }
  }
  return 1;
}

void CGridPage::ContextHelp(bool leftButtonDown) {
  static const toollib::MfpHelpEntry table[] = {{kPageHelpAnchor, kPageHelpTopic}, {0, 0}};
  toollib::CMfpHelp::OnHelp(this, context_.helpFile, kPageHelpAnchor, leftButtonDown, !leftButtonDown, table);
}

void CGridPage::OnEnter() {
  // While an editor is open, Enter just closes it; the cursor moves on with the next Enter.
  if (editorOpen()) {
    BeginEdit(false);
    return;
  }
  if (!helper_.MoveToNextCell()) return;
  if (atRowLimit()) return;
  if (InsertLine() < 0) return;
  context_.data.SetModified();
  context_.host.UpdateRowButtons();
  // With no row selected the new line goes in above the blank row. From the last of 5 entries that
  // is the row below the cursor, row 6.
  const int next = grid_->row() + 1;
  grid_->setCurrent(next, 1);
  if (!helper_.CurrentCellInView()) grid_->showCell(next, 1);
}

// Keys that the focused control leaves unhandled, such as Enter in an open editor, come up to the
// page through Qt.
void CGridPage::keyPressEvent(QKeyEvent* e) {
  const int key = plat::ui::virtualKey(*e);
  if (key == plat::ui::vk::Return) {
    OnEnter();
  } else if (key == plat::ui::vk::Escape) {
    context_.host.Exit();
  } else {
    ChildDialog::keyPressEvent(e);
    return;
  }
  e->accept();
}

// `key` belongs to the grid: setting it to 0 marks the key as used up, and keys left alone keep
// their usual effect in the grid.
void CGridPage::onKeyDown(const GridSide& at, int& key) {
  plat::ui::Grid& g = *at.grid;
  const int row = g.row(), col = g.col();
  // The blank last row has no number in column 0, so it does not count as a data cell.
  const bool dataCell = row != 0 && col != 0 && !g.text(row, 0).empty();
  switch (key) {
    case plat::ui::vk::Return: OnEnter(); key = 0; return;
    case plat::ui::vk::Escape: context_.host.Exit(); key = 0; return;
    case plat::ui::vk::Delete:
      // Clears the cell without opening an editor. The key is used up even where nothing may be
      // cleared.
      if (row != 0 && col != 0 && row < g.rows() - 1 && !(at.grid == grid_ && cellLocked(row, col)) &&
          CCellEditRules::IsEditable(itemLine(at.side, col))) {
        g.setText(row, col, "");
        afterDelete(at, row);
      }
      key = 0;
      return;
    case plat::ui::vk::F2:
      if (dataCell) BeginEdit(true);
      key = 0;
      return;
    default: break;
  }
  // A key that yields text opens the editor, and that text replaces the cell's content. BeginEdit
  // may open neither editor, hence the two visibility tests after it.
  std::string typed;
  if (!context_.common.TranslateKey(static_cast<short>(key), typed)) return;
  key = 0;
  // A control character (Backspace's) starts editing with an empty box.
  if (typed.size() == 1 && static_cast<unsigned char>(typed[0]) < 0x20) typed.clear();
  if (!dataCell || (at.grid == grid_ && cellLocked(row, col))) return;
  BeginEdit(true);
  if (edit_->isVisible()) {
    edit_->setText(QString::fromStdString(typed));
    // Puts the caret behind the typed text without selecting it, so the next key adds to it.
    edit_->end(false);
  } else if (list_->isVisible()) {
    // The key that opened the list is the first of the number typed.
    listTyping_->Start(typed);
  }
}

void CGridPage::afterDelete(const GridSide& at, int row) {
  if (at.grid == grid_) afterCellEdit(row);
}

void CGridPage::sortByColumn(int column) {
  if (grid_->rows() - 2 < 2) return;
  std::vector<std::string> types;
  context_.book.GetSortTypes(kind_, types);
  helper_.Sort(column, types);
  helper_.SetSelectionColors(SELCOLOR_PLAIN);
  std::vector<int> order;
  // Each row carries along the number it got from SetRowData before the sort. Read from top to
  // bottom, these numbers tell the data how to follow the grid.
  for (int r = 1; r < grid_->rows() - 1; ++r) order.push_back(static_cast<int>(grid_->rowData(r)));
  reorderEntries(order);
  // Numbers the rows anew; otherwise the next sort would refer to an order the data no longer has.
  helper_.SetRowData();
}

// A click on a title sorts by that column, and a click on a row number marks the whole row. When
// the mouse is over no column, the current one is used.
void CGridPage::onClick(const GridSide& at) {
  plat::ui::Grid& g = *at.grid;
  const int c = g.mouseCol() < 0 ? g.col() : g.mouseCol();
  if (c == 0 && g.mouseRow() > 0) g.setCurrent(g.row(), 1);
  at.helper->SelectByRowNumber();
  if (g.mouseRow() == 0 && c > 0) sortByColumn(c);
  else if (c == 0 && g.mouseRow() > 0) g.setSelectionEnd(g.row(), g.cols() - 1);
  context_.host.UpdateRowButtons();
  context_.host.FocusRowButtons();
}

// On a data cell this opens the editor. On column 0, the title row included, it fits the row's
// height instead, and a result of 0 or less leaves the height as it is.
void CGridPage::onDoubleClick(const GridSide& at) {
  plat::ui::Grid& g = *at.grid;
  const int r = g.mouseRow(), c = g.mouseCol();
  if (r > 0 && c > 0 && !g.text(r, 0).empty()) {
    BeginEdit(true);
  } else if (c == 0 && r >= 0) {
    BeginEdit(false);
    const int height = at.helper->FitRowHeight(r, headerHeight_);
    if (height > 0) g.setRowHeight(r, height);
  }
}

uint32_t CDialNumberPage::newRowSelectionColor() const { return plat::ui::syscolor::ActiveBorder; }

uint32_t CAddressPage::newRowSelectionColor() const { return plat::ui::syscolor::ButtonFace; }

// Fill asks this when the page shows no entry, so for addresses a positive limit is enough. The
// directory may still be full of groups, which the page does not show.
bool CAddressPage::autoEntryAllowed() const {
  if (kind_ == PAGE_DIRECTORY) return rowLimitCount() < context_.book.MaxRowAddress;
  return context_.book.MaxRowAddress > 0;
}

// Moves the texts of the arrange items to the front, in order and without gaps: "", 12, "", 34
// becomes 12, 34, "", "". Columns of other items keep their texts.
void CAddressPage::PackRow(int row) {
  std::vector<int> packed;
  std::vector<std::string> texts;
  for (int j = 1; j < grid_->cols(); ++j) {
    std::string table, item;
    context_.book.GetColumnItem(kind_, j - 1, table, item);
    if (!context_.book.IsArrangeItem(table, item)) continue;
    packed.push_back(j);
    if (!grid_->text(row, j).empty()) texts.push_back(grid_->text(row, j));
  }
  for (size_t i = 0; i < packed.size(); ++i) grid_->setText(row, packed[i], i < texts.size() ? texts[i] : std::string());
}

}  // namespace dialbook
