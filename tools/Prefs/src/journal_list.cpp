// The journal page's list (see journal_list.h).
#include <prefs/device_tables.h>
#include <prefs/journal_list.h>
#include <prefs/setting_cfg.h>

#include <QHeaderView>
#include <QPainter>

#include <algorithm>

namespace prefs {

namespace {

constexpr int kCellInset = 6;
constexpr int kMaxCellChars = 259;

// Any code other than 1 or 2 falls back to left, including the 0 that Alignment() returns for a
// column it has no entry for.
Qt::Alignment HorizontalAlignment(int code) {
  if (code == 1) return Qt::AlignRight;
  if (code == 2) return Qt::AlignHCenter;
  return Qt::AlignLeft;
}

}  // namespace

// The caller's measure function decides the font and the unit. With no records each column is
// sized by its title alone.
std::vector<int> JournalColumnWidths(const std::vector<JournalColumn>& columns, const CMfpJournalTable& records,
                                     const std::function<int(const std::string&)>& measure) {
  std::vector<int> widths;
  for (const JournalColumn& column : columns) {
    int widest = measure(column.title);
    for (int r = 0; r < records.GetCount(); ++r) widest = std::max(widest, measure(records.GetText(r, column.key)));
    // The 15 covers the inset that drawRow takes from both sides (2 * 6) and leaves 3 to spare: a
    // widest text of 40 gives a column of 55 and a cell of 43.
    widths.push_back(widest + 15);
  }
  return widths;
}

CJournalListCtrl::CJournalListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setItemsExpandable(false);
  setAllColumnsShowFocus(true);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  header()->setStretchLastSection(false);
}

void CJournalListCtrl::Fill(const std::vector<JournalColumn>& columns, const CMfpJournalTable& records) {
  clear();
  // Rebuilt in step with the columns, because drawRow looks alignments up by column index; entries
  // left from an earlier fill would shift them.
  alignments_.clear();
  QStringList titles;
  for (const JournalColumn& column : columns) {
    titles << QString::fromStdString(column.title);
    alignments_.push_back(column.alignment);
  }
  setColumnCount(static_cast<int>(columns.size()));
  setHeaderLabels(titles);
  // The titles are measured in the list's own font too, not the header's.
  const QFontMetrics metrics(font());
  const std::vector<int> widths = JournalColumnWidths(
      columns, records, [&](const std::string& text) { return metrics.horizontalAdvance(QString::fromStdString(text)); });
  for (size_t c = 0; c < widths.size(); ++c) {
    setColumnWidth(static_cast<int>(c), widths[c]);
    headerItem()->setTextAlignment(static_cast<int>(c), HorizontalAlignment(alignments_[c]) | Qt::AlignVCenter);
  }
  for (int r = 0; r < records.GetCount(); ++r) {
    auto* row = new QTreeWidgetItem(this);
    for (size_t c = 0; c < columns.size(); ++c)
      row->setText(static_cast<int>(c), QString::fromStdString(records.GetText(r, columns[c].key)));
  }
}

int CJournalListCtrl::Alignment(int column) const {
  return column >= 0 && column < static_cast<int>(alignments_.size()) ? alignments_[static_cast<size_t>(column)] : 0;
}

// Paints the whole row itself, so the cells follow the column alignments and carry grid lines.
// Fill stores no alignment on the row items; it reaches the cells only here.
void CJournalListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  painter->save();
  const QRect row = option.rect;
  const bool selected = selectionModel() && selectionModel()->isSelected(index);
  const QPalette& palette = option.palette;
  painter->fillRect(row, selected ? palette.highlight() : palette.base());
  painter->setPen(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
  const QTreeWidgetItem* item = itemFromIndex(index);
  for (int c = 0; c < columnCount(); ++c) {
    // The viewport position already includes horizontal scrolling, so text and grid lines move
    // with the header.
    const int left = columnViewportPosition(c), width = columnWidth(c);
    const QRect cell(left + kCellInset, row.top(), width - 2 * kCellInset, row.height());
    // The cut applies to the drawn text only; the item keeps its full text, and the column was
    // sized by it.
    const QString text = item ? item->text(c).left(kMaxCellChars) : QString();
    painter->setPen(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
    painter->drawText(cell, static_cast<int>(HorizontalAlignment(Alignment(c)) | Qt::AlignVCenter | Qt::TextSingleLine),
                      text);
    painter->setPen(QColor(128, 128, 128));
    // The line takes the column's last pixel, which lies inside the right inset and so stays clear
    // of the text.
    painter->drawLine(left + width - 1, row.top(), left + width - 1, row.bottom());
  }
  painter->setPen(Qt::black);
  painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
  // Comparing row numbers is enough because Fill adds top-level items only, so no two rows share a
  // number.
  if (currentIndex().row() == index.row() && hasFocus()) {
    QStyleOptionFocusRect focus;
    // One pixel less at the right and bottom keeps the focus frame off the black line just drawn.
    focus.rect = row.adjusted(0, 0, -1, -1);
    focus.palette = palette;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
  }
  painter->restore();
}

}  // namespace prefs
