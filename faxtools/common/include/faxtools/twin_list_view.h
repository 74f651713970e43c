#pragma once
// A report list (a QTreeWidget without a tree: rows, sub-items, several
// rows selected) that shows the shown half of a TwinRows model.  The model
// holds the rows and the selection; the view is filled from it after each
// change and gives the user's selection back to it.
#include <faxtools/twin_rows.h>

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QTreeWidget;

namespace dispatcher {

class TwinListView : public QObject {
 public:
  // Sets up `view` (multiple selection, no sorting of its own, the
  // headers) for `rows`; both must outlive the binding.
  TwinListView(QTreeWidget* view, TwinRows& rows, const std::vector<std::string>& headers);

  // Fills the view from the model: rows, texts and selection.
  void refresh();
  // The sort mark on a header (-1: none).
  void markSortColumn(int column, bool descending);
  QTreeWidget* view() const { return view_; }
  TwinRows& rows() const { return rows_; }

 private:
  void takeSelection();
  QTreeWidget* view_;
  TwinRows& rows_;
  bool filling_ = false;
};

}  // namespace dispatcher
