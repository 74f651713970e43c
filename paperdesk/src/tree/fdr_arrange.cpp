// Arranging the folders by name or date (each parent's folders among
// themselves, every folder keeping its sub-tree behind it) and rebuilding
// the tree, which reads the shared folders again while keeping their
// numbers and expanded states.
#include <paperdesk/app.h>
#include <plat/text.h>

#include <algorithm>

#include "fdr_texts.h"
#include "fdr_undo.h"
#include "fdr_view.h"
#include "folder_widget.h"

namespace paperdesk {

using tree::FolderRecord;
using tree::RecordFile;

namespace {

// The modes kept in sortMode_. They are not the type numbers ArrangeFolder takes, where 1 means by
// name and 4 by date.
enum SortMode { NameUp = 1, NameDown = 2, DateUp = 12, DateDown = 13 };

// Reduces a 64-bit difference before it becomes an int: a difference of 4294967296 would be cut to
// 0, while this gives 1.
int sign(int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// One entry to sort: its record and its record file's creation second.
struct SortKey {
  // Points into the folder list, so a key holds only until the list's entries are moved.
  const RecordFile* file;
  int64_t created;
};

// Level comes before name or date and is not reversed by the descending modes, so a shallower
// folder always precedes a deeper one. Zero means that no order is set between the two.
int compareKeys(const SortKey& a, const SortKey& b, int mode) {
  if (a.file == b.file) return 0;
  if (!a.file->isOpen() || !b.file->isOpen()) return 0;
  const FolderRecord ra = a.file->record(), rb = b.file->record();
  if (ra.number() == rb.number()) return 0;
  if (ra.level() != rb.level()) return ra.level() < rb.level() ? -1 : 1;
  switch (mode) {
    case NameUp: return plat::text::compareInUserLocale(ra.name(), rb.name());
    case NameDown: return -plat::text::compareInUserLocale(ra.name(), rb.name());
    case DateUp: return sign(a.created - b.created);
    case DateDown: return -sign(a.created - b.created);
    default: return 0;
  }
}

}  // namespace

// Compares two folders by number, each looked up in its own list; a number found in neither place
// gives 0. Creation times are read from disk only for the date modes, and an unreadable one counts
// as 0, so it comes first in ascending order.
int CPaperdeskFdrView::FolderTreeItemCompare(FolderNo a, FolderNo b, int mode) {
  if (CPaperdeskApp::current().settings().debugMode == 2)
    CPaperdeskApp::current().WriteLog("CPaperdeskFdrView::FolderTreeItemCompare()", "");
  if (a == b) return 0;
  const List& la = listOf(a);
  const List& lb = listOf(b);
  const size_t ia = FolderLists::indexIn(la, a), ib = FolderLists::indexIn(lb, b);
  if (ia == la.size() || ib == lb.size()) return 0;
  plat::file::Times ta, tb;
  const bool dates = mode == DateUp || mode == DateDown;
  const int64_t ca =
      dates && plat::file::times(lists_->recordPath(a), ta) == plat::file::Status::Ok ? ta.created().tv_sec : 0;
  const int64_t cb =
      dates && plat::file::times(lists_->recordPath(b), tb) == plat::file::Status::Ok ? tb.created().tv_sec : 0;
  return compareKeys({&la[ia], ca}, {&lb[ib], cb}, mode);
}

int CPaperdeskFdrView::ArrangeFolder(int type) {
  trace("ArrangeFolder");
  // Tested before the mode is switched, so a call with nothing to sort does not flip the direction
  // for the next one.
  if (lists_->desktop().empty() && lists_->shared().empty()) return 0;
  // Repeating a command reverses it, and changing to the other starts ascending: from DateDown,
  // type 1 gives NameUp, and type 1 again gives NameDown.
  if (type == 1) sortMode_ = sortMode_ == NameUp ? NameDown : NameUp;
  else if (type == 4) sortMode_ = sortMode_ == DateUp ? DateDown : DateUp;
  else return 0;
  const int mode = sortMode_;
  for (List* list : {&lists_->desktop(), &lists_->shared()}) {
    // Keys are made once per entry, so the file times are not read again for each comparison.
    std::vector<SortKey> keys(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
      plat::file::Times t;
      const RecordFile& r = (*list)[i];
      const bool dated = (mode == DateUp || mode == DateDown) && r.isOpen() &&
                         plat::file::times(lists_->recordPath(r.record().number()), t) == plat::file::Status::Ok;
      keys[i] = {&r, dated ? int64_t(t.created().tv_sec) : 0};
    }
    // Each run of siblings sorted by their first entries, each sub-tree
    // behind its folder and sorted the same way within.
    std::vector<size_t> order;
    order.reserve(list->size());
    // Takes itself as a parameter because a lambda cannot call itself by name. For A, a1, a2, B at
    // positions 0 to 3, the groups are 0-3 and 3-4; if B sorts first, the order becomes 3, 0, then
    // a1 and a2 as sorted between themselves.
    const auto sortRange = [&](auto& self, size_t from, size_t to) -> void {
      std::vector<std::pair<size_t, size_t>> groups;
      for (size_t i = from; i < to;) {
        const size_t end = std::min(FolderLists::subtreeEnd(*list, i), to);
        groups.emplace_back(i, end);
        i = end;
      }
      // Only the heads are compared, and equal ones keep their present order.
      std::stable_sort(groups.begin(), groups.end(),
                       [&](const auto& a, const auto& b) { return compareKeys(keys[a.first], keys[b.first], mode) < 0; });
      for (const auto& [head, end] : groups) {
        order.push_back(head);
        self(self, head + 1, end);
      }
    };
    sortRange(sortRange, 0, list->size());
    List sorted;
    sorted.reserve(list->size());
    // Each position occurs once in order, so each entry is moved once. The keys point into the old
    // list and must not be used from here on.
    for (size_t i : order) sorted.push_back(std::move((*list)[i]));
    *list = std::move(sorted);
  }
  undo_->desktopListChanged();
  return RebuildFolderTree(kDesktopRoot);
}

// Returns 0 if a root that should be there is missing, otherwise 1. `select` names the folder to
// make current.
int CPaperdeskFdrView::RebuildFolderTree(FolderNo select) {
  trace("RebuildFolderTree");
  int result = 1;
  std::vector<ShareFolderSnapshot> snapshot;
  if (sharedOn_) {
    // The snapshot has to be taken before the list is closed, since it is what the list is then
    // built from again.
    snapshot = shares_->SaveShareFolderTreeState();
    if (lists_->CloseShareFolderList()) {
      shares_->BuildShareFolderList(snapshot);
      lists_->loadSharedList(false);
    }
  }
  // Stays set while items are cleared and inserted. The old item pointers end with clear(), so
  // both roots are assigned anew below.
  items_->rebuilding() = true;
  items_->clear();
  QTreeWidgetItem* selected = nullptr;
  items_->desktopRoot() =
      items_->insertItem(nullptr, texts_->desktopName, kDesktopRoot, tree::ImageComputer, tree::ImageComputer);
  items_->insertList(lists_->desktop(), items_->desktopRoot(), lists_->desktopExpanded(), select, &selected);
  if (sharedOn_) {
    items_->sharedRoot() = items_->insertItem(nullptr, texts_->shareTopName, kSharedRoot, tree::ImageLinkedComputers,
                                              tree::ImageLinkedComputers);
    // Expanded states are restored only if the count still matches: with five folders saved and
    // four read back, the snapshot is left unused.
    const bool same = snapshot.size() == lists_->shared().size();
    items_->insertList(lists_->shared(), items_->sharedRoot(), lists_->sharedExpanded(), select, &selected);
    if (same) {
      // The flag is lowered just for the restoring and raised again, because the rebuild is not
      // over yet.
      items_->rebuilding() = false;
      shares_->RestoreShareFolderTreeState(snapshot);
      items_->rebuilding() = true;
    }
  }
  items_->rebuilding() = false;
  // If the wanted folder was not met, an existing current item is kept; failing that, a root is
  // chosen, the shared one only if it was asked for and sharing is on.
  if (selected) items_->widget()->setCurrentItem(selected);
  else if (!items_->widget()->currentItem())
    items_->widget()->setCurrentItem(sharedOn_ && select == kSharedRoot ? items_->sharedRoot() : items_->desktopRoot());
  if (!items_->desktopRoot() || (sharedOn_ && !items_->sharedRoot())) result = 0;
  return result;
}

}  // namespace paperdesk
