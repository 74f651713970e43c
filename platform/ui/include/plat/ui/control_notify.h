#pragma once
// The WM_NOTIFY notices of the standard controls a dialog form makes
// (<plat/ui/dialog_form.h>: list views and tree views on QTreeWidget, tab
// controls on QTabBar, up-down controls on QScrollBar), with their Win32
// codes: selection and check changes, column clicks, label edits, items
// expanding, tabs chosen, up-down steps.  A handler returns true to refuse
// where Win32 lets it (a label edit about to begin or its new text, an
// item expanding or collapsing, an up-down step); otherwise the result is
// not looked at.
#include <plat/export.h>

#include <functional>
#include <string>

class QTreeWidgetItem;
class QWidget;

namespace plat::ui {

namespace nm {
inline constexpr int DblClk = -3;
}
namespace lvn {
inline constexpr int ItemChanged = -101;     // the current or a checked item changed
inline constexpr int BeginLabelEdit = -105;  // refusable
inline constexpr int EndLabelEdit = -106;    // refusing keeps the old text
inline constexpr int ColumnClick = -108;
}  // namespace lvn
namespace tvn {
inline constexpr int SelChanged = -402;
inline constexpr int ItemExpanding = -405;  // refusable
}  // namespace tvn
namespace tcn {
inline constexpr int SelChange = -551;
}
namespace udn {
inline constexpr int DeltaPos = -722;  // refusable
}

struct Notification {
  int id = 0;     // the control's number
  int code = 0;
  int item = -1;  // a list view's row, a tab's index; -1 for none
  QTreeWidgetItem* treeItem = nullptr;  // a tree view's item
  int column = -1;      // ColumnClick
  bool expand = false;  // ItemExpanding: expanding (else collapsing)
  int delta = 0;        // DeltaPos: +1 up, -1 down
  std::string text = {};  // EndLabelEdit: the new text
  bool checked = false; // ItemChanged from a check box: its new state
};

// Marks a QTreeWidget as a tree view (a form's Ctl::TreeView); unmarked,
// it is a list view.
inline constexpr const char* kTreeViewProperty = "plat.ui.treeView";

// Calls `handler` for `code` from `control` (one handler a code; a later
// one replaces it).  Nothing happens for a control that cannot send it.
PLAT_EXPORT void onNotify(QWidget* control, int code, std::function<bool(const Notification&)> handler);

}  // namespace plat::ui
