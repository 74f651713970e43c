/*
 * Shows entries in a left grid and the members of the current entry in a right one. When the
 * cursor reaches another entry, followEntryGrid stores the right grid under shown_, the index of
 * the entry it belongs to, and loads the new entry's members; shown_ is -1 when the right grid
 * belongs to no entry. memberActive_ decides which grid editing, inserting and deleting act on,
 * and filling_ keeps the cursor handlers quiet while code rebuilds or moves rows. Where onetouch()
 * holds, the members are joined with commas in one value; otherwise each member has a slot of its
 * own in a directory group.
 */
#include <dialbook/address_data.h>
#include <dialbook/book_cfg.h>
#include <dialbook/common_cfg.h>
#include <dialbook/insert_dlg.h>
#include <dialbook/member_page.h>
#include <plat/ui/application.h>
#include <plat/ui/column_titles.h>
#include <plat/ui/cursors.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/grid.h>
#include <toollib/cfg_text.h>
#include <toollib/tool_dialogs.h>

#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>

#include <algorithm>

#include "decimal.h"

namespace dialbook {

namespace {

// A member of a one-touch group dial is stored in a text of members joined
// by ",", read back with quotes stripped: it may hold neither.
bool fitsMemberList(std::string_view text) { return text.find_first_of(",\"") == std::string_view::npos; }

// Narrows the columns of `grid`, the rightmost first, each down to the
// width its title and its texts need, by up to `pixels` in all; the width
// still lacking.
int narrowColumns(plat::ui::Grid& grid, int pixels) {
  QHeaderView& header = *grid.horizontalHeader();
  for (int s = header.count() - 1; s >= 0 && pixels > 0; --s) {
    if (header.isSectionHidden(s)) continue;
    int need = plat::ui::columnTitleWidth(header, s);
    // The header has no section for the row numbers, so section s stands for grid column s + 1.
    for (int r = 1; r < grid.rows(); ++r)
      need = std::max(need, plat::ui::columnTitleWidth(header, QString::fromStdString(grid.text(r, s + 1))));
    // With 20 pixels lacking, a column of 100 that needs 88 gives 12, and the next one to its left
    // is asked for the remaining 8.
    const int give = std::min(pixels, header.sectionSize(s) - need);
    if (give <= 0) continue;
    header.resizeSection(s, header.sectionSize(s) - give);
    pixels -= give;
  }
  return pixels;
}

}  // namespace

CMemberPage::CMemberPage(const PageContext& context, int kind, QWidget* parent)
    : CGridPage(context, kind, parent), member_(new plat::ui::Grid), memberHelper_(*member_) {
  addItem({.ctl = plat::ui::Ctl::Custom, .id = kMemberGrid}, member_);
  setUpGrid(*member_);
  wireGrid(*member_, memberHelper_, Side::Right);
  // These handlers replace the click handlers set by wireGrid, so they must be assigned after it.
  // The base constructor has already wired the left grid.
  grid_->events().click = [this] { onEntryClick(); };
  member_->events().click = [this] { onMemberClick(); };
  grid_->events().currentCellChanged = [this] { followEntryGrid(); };
  member_->events().currentCellChanged = [this] {
    if (!filling_) setFillColors(memberHelper_, plat::ui::syscolor::ButtonFace);
  };
  grid_->installEventFilter(this);
  member_->installEventFilter(this);
  // Shows the related values of a number as soon as it is chosen, before the editor closes.
  // BeginEdit fills and presets the list while it is hidden, and the visibility test ignores those
  // changes.
  relatedFill_ = QObject::connect(list_, &QComboBox::currentIndexChanged, list_, [this] {
    if (list_->isVisible() && editAt_.grid == member_ && onetouch()) showRelated(editRow_);
  });
}

// The handler uses members of this class, which are gone before the base class lets go of its
// controls. Cutting the connection first keeps a late signal from reaching them.
CMemberPage::~CMemberPage() { QObject::disconnect(relatedFill_); }

void CMemberPage::layoutGrids() {
  const QRect area = rect().adjusted(8, 8, -8, -8);
  const int percent = LeadingDecimal(context_.book.TableOf(kind_).leftPercentage);
  // A percentage outside 1 to 99 counts as 50. With a width of 800 and 40 percent, left is 320:
  // the left grid gets 316, the gap 8 and the right grid 476.
  int left = area.width() * (percent >= 1 && percent <= 99 ? percent : 50) / 100;
  const auto place = [&] {
    placeItem(grid_, QRect(area.left(), area.top(), left - 4, area.height()));
    placeItem(member_, QRect(area.left() + left + 4, area.top(), area.width() - left - 4, area.height()));
  };
  place();
  if (!filled_) return;
  // A right grid too narrow for its columns (a larger font in a narrow
  // window) takes the width it lacks from the left grid, as far as the
  // left one still shows its own columns whole.  What the grids need does
  // not depend on their widths: each is worked out, and its last column
  // fitted, once.
  const int leftNeeds = columnsHolding(*grid_, Side::Left), rightNeeds = columnsHolding(*member_, Side::Right);
  int lacks = rightNeeds - member_->width();
  if (const int spare = grid_->width() - leftNeeds; lacks > 0 && spare > 0) {
    // If the right grid lacks 30 pixels and the left one has 20 to spare, the split moves by 20
    // and the columns of the right grid have to give up the other 10.
    left -= std::min(lacks, spare);
    place();
    lacks = rightNeeds - member_->width();
  }
  // What it still lacks its columns give up, down to their titles and
  // texts, so that the last column's title is not cut at the grid's edge;
  // past that the grid scrolls sideways.
  if (lacks > 0) {
    const int last = member_->cols() - 1;
    const int whole = GridWidthShowing(member_->colPos(last), member_->colWidth(last), member_->logicalDpiX());
    if (narrowColumns(*member_, whole - member_->width()) > 0) member_->setScrollBars(3);
  }
  // The last columns are fitted at the end, because they fill whatever width the split and the
  // narrowing have left.
  helper_.FitLastColumn();
  memberHelper_.FitLastColumn();
}

// BeginEdit of the base class asks this for the grid to edit, which is how one pair of editors
// serves both grids.
CGridPage::GridSide CMemberPage::activeSide() {
  if (memberActive_) return {member_, &memberHelper_, Side::Right};
  return {grid_, &helper_, Side::Left};
}

void CMemberPage::setActive(bool member) { memberActive_ = member; }

bool CMemberPage::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusIn && (watched == grid_ || watched == member_)) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
    // Just the Tab key switches the active grid here. Mouse clicks do it in their own handlers,
    // and a focus set by code, as after an edit, must not change it.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
      setActive(watched == member_);
      setFillColors(memberActive_ ? memberHelper_ : helper_, newRowSelectionColor());
    }
  }
  return CGridPage::eventFilter(watched, e);
}

int CMemberPage::entryCount() const {
  if (onetouch()) return std::max(0, context_.data.GetEntryCount(table_));
  return std::max(0, context_.data.GetClassCount(table_, CLASS_GROUP));
}

// A directory group has two limits to keep: the one for the whole table, single entries included,
// and the one for groups. With a table limit of 100, 95 single entries and 5 groups leave no room,
// even if more groups were allowed.
bool CMemberPage::atRowLimit() const {
  const CAddrBookCfg& b = context_.book;
  if (onetouch()) return entryCount() >= b.MaxRowOnetouchLeft;
  const std::string& directory = b.DirectoryTable.objectName;
  const int inDirectory = std::max(0, context_.data.GetClassCount(directory, CLASS_SINGLE)) +
                          std::max(0, context_.data.GetClassCount(directory, CLASS_GROUP));
  return inDirectory >= b.MaxRowAddress || entryCount() >= b.MaxRowAddressGroup;
}

uint32_t CMemberPage::newRowSelectionColor() const { return plat::ui::syscolor::ActiveBorder; }

bool CMemberPage::cellLocked(int row, int col) const {
  return onetouch() && context_.book.IsNoEditCell(context_.data, row - 1, col - 1);
}

// The marker that InsertLine writes into the entry tells a group dial from a plain one-touch
// entry. Directory groups give false here.
bool CMemberPage::isGroupDial(int entry) const {
  std::string v;
  return onetouch() && context_.data.GetValue(table_, entry, context_.book.InsertItem, v) &&
         v == context_.book.GroupMarker;
}

// Each right variable of the table is one slot, so this is also the largest number of members a
// directory group can hold.
int CMemberPage::slotCount() const { return static_cast<int>(context_.book.TableOf(kind_).rightVariables.size()); }

// The grid column that shows the number of members, moved by one for the row numbers. Callers
// write a count just for a result above 0.
int CMemberPage::countColumn() const {
  const CAddrBookCfg& b = context_.book;
  if (onetouch()) return b.FindLeftRow(kind_, b.EntryNumberTable, b.EntryNumberItem) + 1;
  return b.FindLeftRow(kind_, table_, b.TableOf(kind_).rightVariableSum) + 1;
}

void CMemberPage::fillRow(int row) {
  const int m = grid_->cols() - 1;
  for (int j = 1; j <= m; ++j) {
    std::string value;
    if (onetouch()) {
      context_.book.GetCellValue(context_.data, kind_, row - 1, j - 1, value);
      std::string text;
      // Codes that stand for a kind of entry are shown as words, and other values stay as they
      // are. storeRow turns the words back into codes before writing.
      if (context_.book.CodeToGroupString(kind_, j - 1, value, text) > 0) value = text;
    } else {
      context_.book.GetCellValueOfClass(context_.data, kind_, row - 1, j - 1, value, CLASS_GROUP);
    }
    grid_->setText(row, j, value);
  }
}

void CMemberPage::storeRow(int row) {
  for (int j = 1; j < grid_->cols(); ++j) {
    std::string text = grid_->text(row, j);
    if (onetouch()) {
      std::string code;
      if (context_.book.GroupStringToCode(kind_, j - 1, text, code) > 0) text = code;
      context_.book.SetCellValue(context_.data, kind_, row - 1, j - 1, text);
    } else {
      context_.book.SetCellValueOfClass(context_.data, kind_, row - 1, j - 1, text, CLASS_GROUP);
    }
  }
}

void CMemberPage::insertEntry(int entry) {
  if (onetouch()) context_.data.InsertEntry(table_, entry);
  else context_.data.InsertEntryOfClass(table_, entry, CLASS_GROUP);
}

void CMemberPage::deleteEntry(int entry) {
  if (onetouch()) context_.data.DeleteEntry(table_, entry);
  else context_.data.DeleteEntryOfClass(table_, entry, CLASS_GROUP);
}

void CMemberPage::reorderEntries(const std::vector<int>& order) {
  if (onetouch()) context_.data.Reorder(table_, order);
  else context_.data.ReorderClass(table_, order, CLASS_GROUP);
}

// Returns the member texts and sets `rows` to the number of lines to show, which for one-touch
// entries can differ from the number of texts. A negative entry gives neither.
std::vector<std::string> CMemberPage::membersOf(int entry, int& rows) const {
  std::vector<std::string> members;
  rows = 0;
  if (entry < 0) return members;
  if (onetouch()) {
    std::string count, list, table, item;
    if (isGroupDial(entry)) {
      context_.data.GetValue(table_, entry, context_.book.EntryNumberItem, count);
      // A count from outside is held to the member grid's limit.
      rows = std::clamp(LeadingDecimal(count), 0, std::max(1, context_.book.MaxRowOnetouchRight));
    } else {
      rows = 1;
    }
    // All members of a one-touch entry lie in the item of the first right column; the texts of the
    // other columns come from showRelated.
    context_.book.GetColumnItem(kind_, 0, table, item, Side::Right);
    context_.data.GetValue(table_, entry, item, list);
    toollib::MfpSplitComma(list, members, true);
    return members;
  }
  // Empty slots are skipped, so slots holding 11, "", 13 give two lines without a gap. A group
  // without members still gets one empty line to type into.
  for (int i = 0; i < slotCount(); ++i) {
    std::string v;
    context_.book.GetCellValueOfClass(context_.data, kind_, entry, i, v, CLASS_GROUP, Side::Right, 0);
    if (!v.empty()) members.push_back(v);
  }
  if (members.empty()) members.emplace_back();
  rows = static_cast<int>(members.size());
  return members;
}

void CMemberPage::showRelated(int row) {
  std::vector<std::string> related;
  // While the list is open over this row, the cell still holds the old text, so the choice is
  // taken from the list.
  const std::string member = list_->isVisible() && editAt_.grid == member_ && editRow_ == row
                                 ? list_->currentText().toStdString()
                                 : member_->text(row, 1);
  context_.book.GetRelatedValues(context_.data, member, related);
  // Columns beyond the values found are emptied, so none keeps what belonged to the previous
  // member.
  for (int c = 2; c < member_->cols(); ++c)
    member_->setText(row, c, c - 2 < static_cast<int>(related.size()) ? related[c - 2] : std::string());
}

// Loads the members of `entry` into the right grid and makes it the shown entry; -1 leaves just
// the titles and the blank row. What the grid held is lost, so callers that want to keep it run
// StoreMembers first.
void CMemberPage::ShowMembers(int entry, bool keepRows) {
  // Callers such as Fill have filling_ set already, so the earlier value is put back at the end
  // instead of false.
  const bool was = filling_;
  filling_ = true;
  shown_ = entry;
  const int before = member_->rows();
  int rows = 0;
  const std::vector<std::string> members = membersOf(entry, rows);
  int total = rows + 2;
  if (!onetouch() && keepRows && before > total) total = before;
  // Dropping to the title row first discards the previous entry's texts.
  member_->setRows(1);
  member_->setRows(total);
  for (int r = 1; r < total - 1; ++r) {
    member_->setText(r, 0, std::to_string(r));
    if (r - 1 < static_cast<int>(members.size()) && r <= rows) {
      member_->setText(r, 1, members[r - 1]);
      if (onetouch()) showRelated(r);
    }
  }
  // A directory group also gets its member count refreshed, both in the data and in the left grid.
  // Empty texts do not count, so a group with just its one empty line shows 0.
  if (!onetouch() && entry >= 0) {
    int filled = 0;
    for (const std::string& m : members) filled += m.empty() ? 0 : 1;
    const std::string sum = context_.book.TableOf(kind_).rightVariableSum;
    context_.data.SetValueOfClass(table_, entry, sum, std::to_string(filled), 1, CLASS_GROUP);
    if (const int c = countColumn(); c > 0 && entry + 1 < grid_->rows() - 1)
      grid_->setText(entry + 1, c, std::to_string(filled));
  }
  member_->setCurrent(1, 1);
  memberHelper_.PaintNewRow();
  memberHelper_.ResetSort();
  memberHelper_.SetRowData();
  setFillColors(memberHelper_, newRowSelectionColor());
  filling_ = was;
}

// Writes the right grid to entry shown_, not to the entry under the cursor. It therefore has to
// run before shown_ changes or the entries are reordered.
void CMemberPage::StoreMembers() {
  if (shown_ < 0) return;
  if (!onetouch()) {
    int slot = 0;
    for (int r = 1; r < member_->rows() - 1 && slot < slotCount(); ++r) {
      if (member_->text(r, 1).empty()) continue;
      context_.book.SetGroupCellValueOfClass(context_.data, kind_, shown_, slot++, 0, member_->text(r, 1), CLASS_GROUP,
                                             1);
    }
    for (; slot < slotCount(); ++slot)
      context_.book.SetGroupCellValueOfClass(context_.data, kind_, shown_, slot, 0, "", CLASS_GROUP, 1);
    return;
  }
  for (int c = 1; c < member_->cols(); ++c) {
    std::string table, item, joined;
    context_.book.GetColumnItem(kind_, c - 1, table, item, Side::Right);
    // Columns taken from another table show related values and are not stored with the entry.
    if (table != table_) continue;
    for (int r = 1; r < member_->rows() - 1; ++r) {
      // The comma is added for empty members too, so 11, "", 13 becomes "11,,13" and each member
      // keeps its line.
      if (r > 1) joined += ',';
      joined += member_->text(r, c);
    }
    context_.data.SetValue(table_, shown_, item, joined, 1);
  }
}

// For a group dial the stored count changes by `delta`, and 0 just shows it again. For a directory
// group `delta` is not used: the filled lines are counted afresh and written to the left grid.
void CMemberPage::AdjustMemberCount(int delta) {
  if (shown_ < 0) return;
  const int column = countColumn();
  if (onetouch()) {
    if (!isGroupDial(shown_)) return;
    std::string count;
    context_.data.GetValue(table_, shown_, context_.book.EntryNumberItem, count);
    const std::string value = std::to_string(LeadingDecimal(count) + delta);
    context_.data.SetValue(context_.book.EntryNumberTable, shown_, context_.book.EntryNumberItem, value, 1);
    if (column > 0 && shown_ + 1 < grid_->rows() - 1) grid_->setText(shown_ + 1, column, value);
    return;
  }
  int filled = 0;
  for (int r = 1; r < member_->rows() - 1; ++r) filled += member_->text(r, 1).empty() ? 0 : 1;
  if (column > 0 && shown_ + 1 < grid_->rows() - 1) grid_->setText(shown_ + 1, column, std::to_string(filled));
}

void CMemberPage::Fill() {
  plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
  BeginEdit(false);
  // Held until the end, so that cursor moves on the half-built grids do not store or load members.
  filling_ = true;
  memberChanged_ = false;
  autoEntry_ = false;
  setActive(false);
  // The right grid no longer belongs to an entry, and StoreMembers does nothing while this is -1.
  shown_ = -1;
  const int n = entryCount();
  fillGridShape(*grid_, helper_, Side::Left, n, widths_, headerHeight_);
  for (int r = 1; r <= n; ++r) {
    grid_->setText(r, 0, std::to_string(r));
    fillRow(r);
  }
  helper_.SetRowData();
  helper_.SetSelectedRow(0);
  fillGridShape(*member_, memberHelper_, Side::Right, 0, memberWidths_, memberHeaderHeight_);
  context_.host.UpdateRowButtons();
  grid_->setCurrent(1, 1);
  if (n == 0 && !atRowLimit()) {
    // The automatic first entry is not the user's change, so the modified flag is put back after
    // it.
    const int modified = context_.data.IsModified();
    if (InsertLine() >= 0) {
      AdjustMemberCount(0);
      recordAutoEntry(grid_->cols() - 1);
    }
    if (modified) context_.data.SetModified();
    else context_.data.ClearModified();
  }
  helper_.PaintNewRow();
  memberHelper_.PaintNewRow();
  setFillColors(helper_, newRowSelectionColor());
  setFillColors(memberHelper_, newRowSelectionColor());
  // Cleared after both grids have been shaped, since each takes its first widths by it.
  firstFill_ = false;
  // More than two rows means that there is at least one entry, whose members can be shown.
  if (grid_->rows() > 2) {
    ShowMembers(0, false);
    AdjustMemberCount(0);
  }
  grid_->setFocus();
  grid_->setCurrent(1, 1);
  filling_ = false;
  filled_ = true;
  // The split between the grids follows their columns once they are known.
  layoutGrids();
}

int CMemberPage::StoreBack() {
  BeginEdit(false);
  // autoEntryUntouched compares the left grid alone, so memberChanged_ has to report typing in the
  // right one.
  if (!memberChanged_ && autoEntryUntouched(grid_->cols() - 1)) {
    // The base method may call DeleteLine, which is the one of this class and acts on the active
    // grid. The left grid must be active for the entry to go and not a member.
    setActive(false);
    return CGridPage::StoreBack();
  }
  StoreMembers();
  for (int r = 1; r < grid_->rows() - 1; ++r) storeRow(r);
  context_.data.UpdateSums(table_);
  return 1;
}

// Brings the right grid in line with the left cursor. Staying on the same entry reloads nothing,
// and the title row or the blank row counts as no entry.
void CMemberPage::followEntryGrid() {
  if (filling_ || helper_.IsSorting()) return;
  const int row = grid_->row();
  const int entry = row >= 1 && row < grid_->rows() - 1 ? row - 1 : -1;
  if (entry != shown_) {
    member_->setCurrent(1, 1);
    // The old entry's members must be stored before ShowMembers replaces both them and shown_.
    StoreMembers();
    ShowMembers(entry, false);
  }
  if (row == grid_->rows() - 1) helper_.SetSelectionColors(SELCOLOR_BUTTONFACE);
  else helper_.SetSelectionColors(SELCOLOR_PLAIN);
}

void CMemberPage::onEntryClick() {
  BeginEdit(false);
  setActive(false);
  // Saves the members while shown_ still fits the order of the entries; the sort below may change
  // that order.
  StoreMembers();
  const int c = grid_->mouseCol() < 0 ? grid_->col() : grid_->mouseCol();
  helper_.SelectByRowNumber();
  if (grid_->mouseRow() == 0 && c > 0) {
    // shown_ is an index, which after the sort would point to another entry. Setting it to -1
    // keeps followEntryGrid from storing members under the wrong one, and makes it load those of
    // the row now under the cursor.
    ShowMembers(-1, false);
    sortByColumn(c);
  } else if (c == 0 && grid_->mouseRow() > 0) {
    grid_->setSelectionEnd(grid_->row(), grid_->cols() - 1);
  }
  followEntryGrid();
  if (!grid_->hasFocus()) grid_->setFocus();
  context_.host.UpdateRowButtons();
  context_.host.FocusRowButtons();
}

void CMemberPage::onMemberClick() {
  BeginEdit(false);
  setActive(true);
  const int c = member_->mouseCol() < 0 ? member_->col() : member_->mouseCol();
  memberHelper_.SelectByRowNumber();
  if (member_->mouseRow() == 0 && c > 0 && member_->rows() - 2 >= 2) {
    // Sorting members changes just the right grid, so the new order is stored straight after it.
    // The flag is read after this first store and put back after the second, so the new order
    // alone does not mark the data as modified.
    StoreMembers();
    const int modified = context_.data.IsModified();
    std::vector<std::string> types;
    context_.book.GetSortTypes(kind_, types, Side::Right);
    memberHelper_.Sort(c, types);
    memberHelper_.SetRowData();
    StoreMembers();
    if (modified) context_.data.SetModified();
    else context_.data.ClearModified();
  } else if (c == 0 && member_->mouseRow() > 0) {
    member_->setSelectionEnd(member_->row(), member_->cols() - 1);
  }
  if (!member_->hasFocus()) member_->setFocus();
  context_.host.UpdateRowButtons();
  context_.host.FocusRowButtons();
}

// Adds a member line or an entry, depending on the active grid, and returns its index, or -1 if
// nothing was added.
int CMemberPage::InsertLine() {
  if (memberActive_) {
    if (member_->rows() <= 1 || shown_ < 0) return -1;
    const int p = memberHelper_.SelectedRow() > 0 ? memberHelper_.SelectedRow() : member_->rows() - 1;
    // The new member line exists in the grid alone until StoreMembers runs; just the count is
    // brought up to date here.
    member_->addRow("", p);
    memberHelper_.NumberRows();
    AdjustMemberCount(+1);
    memberHelper_.SetRowData();
    return p - 1;
  }
  if (grid_->rows() <= 1) return -1;
  // Directory pages do not ask, as they have one kind of entry to add. One-touch pages replace
  // this with the user's answer, and a cancelled dialog leaves grid and data untouched.
  int answer = INSERT_ONETOUCH;
  if (onetouch()) {
    // At a forced end no one would answer the dialog.
    if (plat::ui::Application::endForced()) return -1;
    CInsertDlg ask(context_.common, this);
    answer = ask.Ask();
    if (answer != INSERT_ONETOUCH && answer != INSERT_GROUP) return -1;
  }
  const bool selected = helper_.SelectedRow() > 0;
  const int p = selected ? helper_.SelectedRow() : grid_->rows() - 1;
  const bool was = filling_;
  // Until the entry is in the data too, rows and entries do not match, and following the cursor
  // would store members under a wrong index.
  filling_ = true;
  grid_->addRow("", p);
  if (!selected) grid_->setCurrent(p, 1);
  insertEntry(p - 1);
  helper_.NumberRows();
  if (onetouch()) {
    const CAddrBookCfg& b = context_.book;
    // The marker must be in the data before fillRow shows it and before ShowMembers asks whether
    // this is a group dial.
    context_.data.SetValue(b.InsertTable, p - 1, b.InsertItem,
                           answer == INSERT_GROUP ? b.GroupMarker : b.OnetouchMarker, 1);
    // A new group dial starts with a count of 1, so its right grid opens with one empty member
    // line.
    if (answer == INSERT_GROUP) context_.data.SetValue(b.EntryNumberTable, p - 1, b.EntryNumberItem, "1", 1);
  }
  fillRow(p);
  helper_.SetRowData();
  filling_ = was;
  ShowMembers(p - 1, false);
  AdjustMemberCount(0);
  return p - 1;
}

int CMemberPage::DeleteLine() {
  if (memberActive_) {
    const int r = memberHelper_.SelectedRow();
    if (r < 1 || r >= member_->rows() - 1) return -1;
    member_->removeRow(r);
    // A directory group's slot is emptied at once. For a one-touch entry the shorter list is
    // written by the next StoreMembers.
    if (!onetouch() && r - 1 < slotCount())
      context_.book.SetGroupCellValueOfClass(context_.data, kind_, shown_, r - 1, 0, "", CLASS_GROUP, 1);
    memberHelper_.NumberRows();
    AdjustMemberCount(-1);
    memberHelper_.SetRowData();
    return r - 1;
  }
  const int r = helper_.SelectedRow();
  if (r < 1 || r >= grid_->rows() - 1) return -1;
  filling_ = true;
  grid_->removeRow(r);
  deleteEntry(r - 1);
  helper_.NumberRows();
  helper_.SetRowData();
  filling_ = false;
  const int row = grid_->row();
  // The cursor may now stand on another entry or on the blank row, so the right grid is loaded
  // anew. Nothing is stored before that, because shown_ may still be the index of the deleted
  // entry, which now belongs to its successor.
  ShowMembers(row >= 1 && row < grid_->rows() - 1 ? row - 1 : -1, false);
  return r - 1;
}

// A plain one-touch entry holds a single number, so no member line can be added to it. Group dials
// have their own limit, and directory groups end with their slots.
bool CMemberPage::memberRowLimit() const {
  const int rows = member_->rows() - 2;
  if (onetouch()) return !isGroupDial(shown_) || rows >= context_.book.MaxRowOnetouchRight;
  return rows >= slotCount();
}

void CMemberPage::OnEnter() {
  if (editorOpen()) {
    BeginEdit(false);
    if (memberActive_) member_->setFocus();
    return;
  }
  // The grid with the focus becomes the active one. If neither has it, the earlier choice stands.
  if (member_->hasFocus()) setActive(true);
  else if (grid_->hasFocus()) setActive(false);
  if (!memberActive_) {
    // The order of the tests matters: the cursor moves in any case, and InsertLine, which may open
    // a dialog, is reached just when there is room for another entry.
    if (!helper_.MoveToNextCell() || atRowLimit() || InsertLine() < 0) return;
    context_.data.SetModified();
    context_.host.UpdateRowButtons();
    grid_->showCell(grid_->row() + 1, 1);
    return;
  }
  if (!memberHelper_.MoveToNextCell() || shown_ < 0 || memberRowLimit() || InsertLine() < 0) return;
  context_.data.SetModified();
  context_.host.UpdateRowButtons();
  member_->setCurrent(member_->row() + 1, 1);
  if (!memberHelper_.CurrentCellInView()) member_->showCell(member_->row(), 1);
}

// Adds to the base rule that a one-touch member must fit into the comma-joined text. Other cells
// follow the base rule alone.
bool CMemberPage::refusesText(const GridSide& at, int col, const std::string& text) const {
  return CGridPage::refusesText(at, col, text) || (onetouch() && at.grid == member_ && !fitsMemberList(text));
}

void CMemberPage::afterEditorSetUp(const GridSide& at, int editor) {
  if (!onetouch() || at.grid != member_) return;
  if (editor == EDITOR_EDIT) {
    // Keeps the length limit of the validator that SetUpEditor installed and sets a new pattern:
    // digits if there was a pattern before, otherwise anything but commas and quotes.
    const auto* set = dynamic_cast<const toollib::CCodePageValidator*>(edit_->validator());
    const bool digits = set && !set->Pattern().isEmpty();
    toollib::MfpCodePageCheck(edit_, set ? set->Limit() : 0,
                              digits ? QStringLiteral("[0-9]*") : QStringLiteral("[^,\"]*"));
  } else {
    // Runs from the end, because removing an item shifts the ones behind it.
    for (int i = list_->count() - 1; i >= 0; --i)
      if (!fitsMemberList(list_->itemText(i).toStdString())) list_->removeItem(i);
  }
}

// Typing can turn an empty line into a filled one or the reverse, so a directory group is counted
// again. The count of a group dial goes by lines, not texts, and is not affected.
void CMemberPage::afterEditorClosed(const GridSide& at, const std::string& before, const std::string& after) {
  if (at.grid != member_) return;
  if (before != after) memberChanged_ = true;
  if (!onetouch()) AdjustMemberCount(0);
}

void CMemberPage::afterDelete(const GridSide& at, int row) {
  if (at.grid != member_) return;
  // The related values belonged to the number just deleted, so they go with it.
  for (int c = 2; c < member_->cols(); ++c) member_->setText(row, c, "");
  AdjustMemberCount(0);
}

int CMemberPage::Validate(int mode) {
  if (!filled_) return 1;
  BeginEdit(false);
  // ValidateMembers reads the members from the data, not from the grid, so the shown ones must be
  // stored before any check.
  StoreMembers();
  for (int r = 1; r < grid_->rows() - 1; ++r) {
    for (int j = 1; j < grid_->cols(); ++j) {
      if (cellLocked(r, j)) continue;
      if (rules_.CheckCell(grid_->text(r, j), itemLine(Side::Left, j), mode != 0, true, this)) continue;
      setActive(false);
      grid_->setFocus();
      if (!grid_->rowIsVisible(r) || !grid_->colIsVisible(j)) grid_->showCell(r, j);
      grid_->setCurrent(r, j);
      helper_.SetSelectedRow(0);
      context_.host.UpdateRowButtons();
      return 0;
    }
    // Members are checked straight after their entry's own cells, so the first failure reported is
    // the topmost one.
    if (!ValidateMembers(r - 1, mode)) return 0;
  }
  return 1;
}

// Checks the members of one entry and, at the first bad one, shows that entry and puts the cursor
// on the member.
int CMemberPage::ValidateMembers(int entry, int mode) {
  int rows = 0;
  std::vector<std::string> members = membersOf(entry, rows);
  if (!onetouch()) {
    members.erase(std::remove(members.begin(), members.end(), std::string()), members.end());
    rows = slotCount();
  }
  // Fills up with empty texts so that each index below `rows` exists. With 10 slots and two
  // members, the other eight are checked as empty.
  members.resize(std::max<size_t>(members.size(), static_cast<size_t>(rows)));
  const std::string line = itemLine(Side::Right, 1);
  for (int i = 0; i < rows; ++i) {
    // Each line of a one-touch entry must be filled in. A directory group needs its first member,
    // and the others may be empty.
    const bool required = onetouch() || i == 0;
    if (rules_.CheckCell(members[i], line, mode != 0, required, this)) continue;
    setActive(true);
    // The cursor is moved without followEntryGrid, which would store and reload members on its
    // own; ShowMembers below loads them with the lines kept.
    filling_ = true;
    grid_->setCurrent(entry + 1, 1);
    grid_->setSelectionEnd(entry + 1, grid_->cols() - 1);
    filling_ = false;
    helper_.SetSelectionColors(SELCOLOR_HIGHLIGHT);
    grid_->showCell(entry + 1, 1);
    ShowMembers(entry, true);
    member_->setFocus();
    // The blank last row is left out of reach, so the cursor lands on a member line even if the
    // grid shows fewer lines than were checked.
    const int row = std::min(i + 1, member_->rows() - 2);
    member_->setCurrent(row, 1);
    member_->showCell(row, 1);
    context_.host.UpdateRowButtons();
    return 0;
  }
  return 1;
}

}  // namespace dialbook
