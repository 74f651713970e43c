#pragma once
// The journal page's list: one row per journal record and one column per
// [Journal] column of the model, each as wide as its widest text plus 15
// pixels, its cells aligned by the column's code (1 right, 2 centred, else
// left).  The rows are drawn by the list itself: the selection colours, a
// grey line at each column's right edge and a black one below the row.
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

namespace prefs {

class CMfpJournalTable;
struct JournalColumn;

// The column widths: the widest of the title and of every record's text,
// as `measure` gives them in pixels, plus 15.
std::vector<int> JournalColumnWidths(const std::vector<JournalColumn>& columns, const CMfpJournalTable& records,
                                     const std::function<int(const std::string&)>& measure);

class CJournalListCtrl : public QTreeWidget {
 public:
  explicit CJournalListCtrl(QWidget* parent);
  // Fills the list: titles, alignments and widths, then the records' texts.
  void Fill(const std::vector<JournalColumn>& columns, const CMfpJournalTable& records);
  int Alignment(int column) const;

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  std::vector<int> alignments_;
};

}  // namespace prefs
