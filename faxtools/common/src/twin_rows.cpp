// The one row model of twin lists and the memory of sorted columns.
#include <faxtools/twin_rows.h>

#include <algorithm>

namespace dispatcher {

namespace {

// shown and hidden return references, so their empty answer must be an object that outlives the
// call.
const std::string kNoText;

// Letter case ignored for ASCII letters; other bytes compare as they are,
// which keeps UTF-8 texts in the order of their characters.
int compareText(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    const int d = fold(static_cast<unsigned char>(a[i])) - fold(static_cast<unsigned char>(b[i]));
    if (d != 0) return d;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

const std::string& TwinRows::shown(size_t row, size_t column) const {
  return row < rows_.size() && column < rows_[row].shown.size() ? rows_[row].shown[column] : kNoText;
}

const std::string& TwinRows::hidden(size_t row, size_t column) const {
  return row < rows_.size() && column < rows_[row].hidden.size() ? rows_[row].hidden[column] : kNoText;
}

// The column is tested against hiddenColumns_ and not against the row's own vector; this relies on
// append and replace having brought each row to that length.
void TwinRows::setHidden(size_t row, size_t column, std::string text) {
  if (row < rows_.size() && column < hiddenColumns_) rows_[row].hidden[column] = std::move(text);
}

// Missing columns become empty texts and surplus ones are dropped: with three shown columns, two
// texts gain an empty third and five lose the last two.
void TwinRows::fit(std::vector<std::string>& shown, std::vector<std::string>& hidden) const {
  shown.resize(shownColumns_);
  hidden.resize(hiddenColumns_);
}

void TwinRows::append(std::vector<std::string> shown, std::vector<std::string> hidden) {
  fit(shown, hidden);
  rows_.push_back({std::move(shown), std::move(hidden), false});
}

// The row keeps its selected flag, so an edit in place does not lose the user's selection.
void TwinRows::replace(size_t row, std::vector<std::string> shown, std::vector<std::string> hidden) {
  if (row >= rows_.size()) return;
  fit(shown, hidden);
  rows_[row].shown = std::move(shown);
  rows_[row].hidden = std::move(hidden);
}

void TwinRows::removeAt(size_t row) {
  if (row < rows_.size()) rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
}

size_t TwinRows::removeSelected() {
  const size_t before = rows_.size();
  std::erase_if(rows_, [](const TwinRow& r) { return r.selected; });
  return before - rows_.size();
}

std::vector<size_t> TwinRows::selectedRows() const {
  std::vector<size_t> out;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].selected) out.push_back(i);
  return out;
}

// With nothing selected the result is the number of rows, which is no valid index; callers compare
// it with size().
size_t TwinRows::firstSelected() const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].selected) return i;
  return rows_.size();
}

// A row past the end matches nothing and so clears the selection.
void TwinRows::selectOnly(size_t row) {
  for (size_t i = 0; i < rows_.size(); ++i) rows_[i].selected = i == row;
}

void TwinRows::clearSelection() {
  for (TwinRow& r : rows_) r.selected = false;
}

// Whole rows move, so hidden texts and selection stay with their shown texts. Descending order
// turns the comparison round instead of reversing the result, which lets rows with equal texts
// keep their earlier order in both directions.
void TwinRows::sortByShownColumn(size_t column, bool descending) {
  std::stable_sort(rows_.begin(), rows_.end(), [&](const TwinRow& a, const TwinRow& b) {
    const std::string& x = column < a.shown.size() ? a.shown[column] : kNoText;
    const std::string& y = column < b.shown.size() ? b.shown[column] : kNoText;
    const int d = compareText(x, y);
    return descending ? d > 0 : d < 0;
  });
}

// Forgets the earlier orders and last columns. Each column gets two flags, one for each list of a
// pair, where 0 is ascending.
void SortMemory::resize(int groups, int columns) {
  groups_.assign(static_cast<size_t>(std::max(groups, 0)), Group{});
  for (Group& g : groups_) g.descending.assign(static_cast<size_t>(std::max(columns, 0)) + 1, {0, 0});
}

// The order turns over only when the column is also the last one clicked; coming from another
// column, its remembered order is used again. Groups and columns beyond the present size are added
// on demand, and negative ones give ascending without being remembered.
bool SortMemory::click(int group, int column, int list) {
  if (group < 0 || column < 0) return false;
  list = list == 1 ? 1 : 0;
  if (static_cast<size_t>(group) >= groups_.size()) groups_.resize(static_cast<size_t>(group) + 1);
  Group& g = groups_[static_cast<size_t>(group)];
  if (static_cast<size_t>(column) >= g.descending.size()) g.descending.resize(static_cast<size_t>(column) + 1, {0, 0});
  uint8_t& order = g.descending[static_cast<size_t>(column)][static_cast<size_t>(list)];
  if (column == g.lastColumn) order = order ? 0 : 1;
  if (list == 1) g.lastColumn = column;
  return order != 0;
}

// List 0 has to go first because the call for list 1 stores lastColumn; the other way round, list
// 0 would turn over on a first click. Coming to a fresh column 2, both flags stay 0 and the result
// is ascending. A second click turns both to 1, descending, and a third brings them back to 0.
bool SortMemory::clickPair(int group, int column) {
  const bool descending = click(group, column, 0);
  click(group, column, 1);
  return descending;
}

bool sortTwinRowsByColumn(TwinRows& rows, SortMemory& memory, int group, int column) {
  const bool descending = memory.clickPair(group, column);
  rows.sortByShownColumn(static_cast<size_t>(std::max(column, 0)), descending);
  return descending;
}

}  // namespace dispatcher
