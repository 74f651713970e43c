// The Find sheet's result list: the rows filled once after a search, their
// drawing, the selection that Indication of Icon and Open act on, and the
// sort by a column.
#include <paperdesk/app.h>
#include <plat/date_format.h>
#include <plat/text.h>
#include <plat/ui/metrics.h>

#include <QHeaderView>
#include <QPainter>

#include <ctime>

#include "doc_find_dlg.h"
#include "find_dates.h"
#include "find_result_list.h"
#include "find_sheet_texts.h"
#include "record_files.h"

namespace paperdesk {

namespace {

// Column 0 of each row keeps its record's index in info_.results under this role, which ties row
// and record together whatever the sort order.
constexpr int kRecordRole = Qt::UserRole;

// The system colour has red in its lowest byte and blue in its third, so 0x800000 becomes
// QColor(0, 0, 128), a dark blue.
QColor colour(int index) {
  const unsigned c = plat::ui::metrics::systemColour(index);
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

int sign(int v) { return (v > 0) - (v < 0); }

// A missing string compares equal to anything, which leaves the decision to the next key. The
// result is cut to -1, 0 or 1, so a descending sort can simply negate it.
int textKey(const std::string* a, const std::string* b) {
  return a && b ? sign(plat::text::compareInUserLocale(*a, *b)) : 0;
}

// The update dates as calendar times to the second (daylight saving as
// the system decides), equal times by their milliseconds.
int dateKey(const DocumentDate& a, const DocumentDate& b) {
  const auto seconds = [](const DocumentDate& d) {
    std::tm tm{};
    // tm counts years from 1900 and months from 0. mktime returns -1 for a time it cannot
    // represent, so two such dates tie here and only their milliseconds separate them.
    tm.tm_year = d.year - 1900;
    tm.tm_mon = d.month - 1;
    tm.tm_mday = d.day;
    tm.tm_hour = d.hour;
    tm.tm_min = d.minute;
    tm.tm_sec = d.second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
  };
  const std::time_t x = seconds(a), y = seconds(b);
  if (x != y) return x < y ? -1 : 1;
  return sign(int(a.millisecond) - int(b.millisecond));
}

// A row of the list, sorted by the sheet's comparison.
class ResultRow : public QTreeWidgetItem {
 public:
  // The kind is held by reference: rows made before a column click still compare by the sheet's
  // current sortKind_. The sheet must therefore outlive its rows.
  ResultRow(const CDocFindDlg& sheet, const int& kind) : sheet_(sheet), kind_(kind) {}
  bool operator<(const QTreeWidgetItem& other) const override {
    return CDocFindDlg::CompareFoundDocuments(sheet_.recordOf(this), sheet_.recordOf(&other), kind_) < 0;
  }

 private:
  const CDocFindDlg& sheet_;
  const int& kind_;
};

// The sort kinds of the three columns, ascending and descending.
constexpr int kSortKinds[3][2] = {{2, 1}, {4, 3}, {13, 12}};

}  // namespace

// Each kind names a leading key, and the other two break ties. Descending kinds negate the whole
// chain, tie-breakers included: two documents of the same name in folders A and B come A, B under
// kind 2 and B, A under kind 1. A missing record or an unlisted kind makes the pair equal.
int CDocFindDlg::CompareFoundDocuments(const FoundDocument* a, const FoundDocument* b, int kind) {
  if (!a || !b) return 0;
  const int name = textKey(a->name, b->name), folder = textKey(a->folderPath, b->folderPath);
  const int date = dateKey(a->updateDate, b->updateDate);
  const auto first = [](int x, int y, int z) { return x != 0 ? x : y != 0 ? y : z; };
  switch (kind) {
    case 1: return -first(name, folder, date);
    case 2: return first(name, folder, date);
    case 3: return -first(folder, name, date);
    case 4: return first(folder, name, date);
    case 12: return -first(date, name, folder);
    case 13: return first(date, name, folder);
    default: return 0;
  }
}

const FoundDocument* CDocFindDlg::recordOfRow(int row) const {
  return recordOf(list_ && row >= 0 ? list_->topLevelItem(row) : nullptr);
}

// The index stored in the item is checked against the current result count, so an item without
// one, or with one past the end, gives null instead of a stray record.
const FoundDocument* CDocFindDlg::recordOf(const QTreeWidgetItem* item) const {
  if (!item || !info_.results) return nullptr;
  const QVariant v = item->data(0, kRecordRole);
  if (!v.isValid() || v.toUInt() >= info_.numberOfResults) return nullptr;
  return &info_.results[v.toUInt()];
}

// Returns an empty text for a date that cannot be formatted, which leaves the date cell blank.
std::string CDocFindDlg::dateTextOf(const FoundDocument& f) const {
  const DocumentDate& d = f.updateDate;
  // Win32's formatting refuses dates before 1601 and dates the calendar lacks.
  if (d.year < 1601 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > find::daysInMonth(d.year, d.month) ||
      d.hour > 23 || d.minute > 59 || d.second > 59)
    return {};
  const plat::datetime::LocalTime t{d.year, d.month, d.day, d.hour, d.minute, d.second};
  // Date and time are cut to 127 bytes each, so with the space between them the text has at most
  // 255.
  return plat::datetime::formatDate(texts_->dateFormat, t).substr(0, 127) + " " +
         plat::datetime::formatTime(texts_->timeFormat, t).substr(0, 127);
}

void CDocFindDlg::enableResultButtons(bool show, bool open) {
  EnableDlgItem(IdIconView, show);
  EnableDlgItem(IdOpen, open);
}

// The rows go before the records they index, so a selection change raised while the list empties
// still finds the records in place.
void CDocFindDlg::clearResults() {
  if (list_) list_->clear();
  info_.freeResults();
  resultSelected_ = 0;
  if (made_) enableResultButtons(false, false);
}

// Runs once for each result set, after the search thread has given up the array. The strings made
// here belong to the records and are deleted by freeResults; a second run over the same records
// would lose the first strings.
void CDocFindDlg::fillResults() {
  CPaperdeskApp& a = tree::app();
  for (uint32_t i = 0; i < info_.numberOfResults; ++i) {
    FoundDocument& f = info_.results[i];
    f.name = new std::string;
    if (!a.GetFolderDocumentName(f.folder, f.document, f.name)) f.name->clear();
    f.folderPath = new std::string;
    a.GetFolderName(f.folder, f.folderPath, 1);
    a.GetFolderDocumentUpdateDate(f.folder, f.document, &f.updateDate);
    // The row gets sortKind_ itself, not its present value, so sortResults can change the order of
    // existing rows.
    auto* row = new ResultRow(*this, sortKind_);
    row->setText(0, QString::fromStdString(*f.name));
    row->setText(1, QString::fromStdString(*f.folderPath));
    row->setText(2, QString::fromStdString(dateTextOf(f)));
    row->setIcon(0, CFindResultList::documentIcon());
    row->setData(0, kRecordRole, i);
    list_->addTopLevelItem(row);
  }
}

void CDocFindDlg::onSelectionChanged() {
  const QList<QTreeWidgetItem*> selected = list_ ? list_->selectedItems() : QList<QTreeWidgetItem*>{};
  // The row number is only a way to the item; the record comes from the index stored in it, so
  // this holds after any sort.
  const FoundDocument* f = selected.isEmpty() ? nullptr : recordOfRow(list_->indexOfTopLevelItem(selected.first()));
  if (!f) {
    resultSelected_ = 0;
    enableResultButtons(false, false);
    return;
  }
  resultSelected_ = 1;
  selectedPosition_ = f->position;
  uint32_t type = 0;
  tree::app().GetFolderDocumentType(f->folder, f->document, &type);
  // A type 1 document without pages can be shown in its folder but not opened from here, so only
  // the icon button is enabled for it.
  const bool attachedOnly = type == 1 && tree::app().GetFolderDocumentNumberOfPages(f->folder, f->document) == 0;
  enableResultButtons(true, !attachedOnly);
}

// A second click on the same column turns the order round, and another column starts ascending:
// two clicks on a newly chosen column 2 give kind 13, then 12.
void CDocFindDlg::onColumnClick(int column) {
  if (column < 0 || column > 2) return;
  if (column == sortColumn_) {
    sortAscending_ = sortAscending_ ? 0 : 1;
  } else {
    sortColumn_ = column;
    sortAscending_ = 1;
  }
  sortResults();
}

void CDocFindDlg::sortResults() {
  // Has to be set before sortItems, because the rows read it while they are compared.
  sortKind_ = kSortKinds[sortColumn_][sortAscending_ ? 0 : 1];
  // Column and direction are fixed here since ResultRow's comparison ignores the column and the
  // kind already carries the direction.
  if (list_) list_->sortItems(0, Qt::AscendingOrder);
}

void CDocFindDlg::drawRow(QPainter& p, const QRect& rect, int row, bool selected) {
  const FoundDocument* f = recordOfRow(row);
  if (!f) return;
  p.fillRect(rect, colour(plat::ui::metrics::COLOR_WINDOW));
  // Subtracting the header's offset makes the cells follow horizontal scrolling: scrolled by 30,
  // the first column starts at -30. b is one past the last pixel row, as QRect::bottom() is the
  // last one inside.
  const int x = rect.left() - list_->header()->offset(), y = rect.top(), b = rect.bottom() + 1;
  const int w0 = list_->columnWidth(0), w1 = list_->columnWidth(1), w2 = list_->columnWidth(2);
  CPaperdeskApp& a = tree::app();
  uint32_t type = 0;
  a.GetFolderDocumentType(f->folder, f->document, &type);
  QIcon icon = CFindResultList::documentIcon();
  if (type == 1 && a.GetFolderDocumentNumberOfPages(f->folder, f->document) == 0) {
    icon = QIcon();
    a.GetFolderDocumentIconOfAttachOriginalData(f->folder, f->document, 0, 0, &icon, 0);
  }
  // Centres an 18-pixel place for the 16-pixel icon: a row 22 high puts it 2 below the top.
  icon.paint(&p, QRect(x + 2, y + (rect.height() - 18) / 2, 16, 16));

  const auto cell = [&](const std::string& text, int left, int right, const QColor& ink) {
    // A column narrower than its margins would give a negative width, so the size stops at 0.
    const QRect r(left, y + 2, std::max(0, right - left), std::max(0, b - 2 - (y + 2)));
    const QString shown = p.fontMetrics().elidedText(QString::fromStdString(text), Qt::ElideRight, r.width());
    p.setPen(ink);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs, shown);
  };
  const QColor text = colour(plat::ui::metrics::COLOR_WINDOWTEXT);
  const std::string name = f->name ? *f->name : std::string();
  if (selected) {
    const int nameWidth = p.fontMetrics().horizontalAdvance(QString::fromStdString(name));
    // The mark covers the name only, not the row. With x 0, w0 200 and a name 50 wide, right is
    // min(194, 74) = 74, so it fills pixels 20 to 73; a long name stops at 194, where its text is
    // elided.
    const int right = std::min(x + w0 - 6, x + 20 + nameWidth + 4);
    const QRect mark(QPoint(x + 20, y + 1), QPoint(right - 1, b - 2));
    p.fillRect(mark, colour(plat::ui::metrics::COLOR_HIGHLIGHT));
    p.setPen(QPen(colour(plat::ui::metrics::COLOR_HIGHLIGHTTEXT), 1, Qt::DotLine));
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so the
    // rectangle shrinks by one to keep the dots on the mark.
    p.drawRect(mark.adjusted(0, 0, -1, -1));
    cell(name, x + 22, x + w0 - 6, colour(plat::ui::metrics::COLOR_HIGHLIGHTTEXT));
  } else {
    cell(name, x + 22, x + w0 - 6, text);
  }
  // Six pixels stay free at both ends of the column: w0 200 and w1 150 give text from 206 to 344.
  cell(f->folderPath ? *f->folderPath : std::string(), x + w0 + 6, x + w0 - 6 + w1, text);
  cell(dateTextOf(*f), x + w0 + w1 + 6, x + w0 - 6 + w1 + w2, text);
}

void CDocFindDlg::OnIconView() {
  if (!list_ || info_.numberOfResults == 0 || !resultSelected_ || selectedPosition_ >= info_.numberOfResults) return;
  const FoundDocument& f = info_.results[selectedPosition_];
  tree::app().ShowFoundDocument(f.folder, f.document);
}

// Does not look at the document's type; onSelectionChanged keeps the button disabled for a type 1
// document without pages.
void CDocFindDlg::OnOpen() {
  if (!list_ || info_.numberOfResults == 0 || !resultSelected_ || selectedPosition_ >= info_.numberOfResults) return;
  const FoundDocument& f = info_.results[selectedPosition_];
  tree::app().OpenFoundDocument(f.folder, f.document);
}

}  // namespace paperdesk
