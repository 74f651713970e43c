// The layout of a built page: the value column right of the widest label,
// the shared radio columns, framed groups fitted around their members, and
// every item below one that grew moved down by its growth.
#include <prefs/setting_page.h>

#include <algorithm>

namespace prefs {

namespace {

bool isFrame(const CMfpItemSlot& s) { return s.GetControlType() == "GROUPBOX"; }
bool isText(const CMfpItemSlot& s) { return s.GetControlType() == "STATIC"; }

}  // namespace

void CSettingPage::shiftLater(size_t after, int dy) {
  for (size_t j = after + 1; j < items_.size(); ++j) items_[j]->ShiftY(dy);
}

void CSettingPage::Layout() {
  const size_t n = items_.size();
  // The top-level items: all but the members of frames.
  std::vector<size_t> top;
  for (size_t i = 0; i < n; ++i) {
    top.push_back(i);
    if (isFrame(*items_[i])) i += static_cast<size_t>(std::max(items_[i]->GetGroupItemCount(), 0));
  }

  // The value column of the top-level items (their radio groups record
  // their buttons' widths on the way).
  columns_.Reset();
  int widest = -1;
  for (size_t i : top) {
    ItemRect r;
    if (!isText(*items_[i]) && items_[i]->GetLabelRect(r)) widest = std::max(widest, r.right);
  }
  const int column = widest + 8;
  columns_.Fold(column, area_.right);
  for (size_t i : top) {
    if (isText(*items_[i]) || isFrame(*items_[i])) continue;
    if (const int grown = items_[i]->AlignInput(column, area_)) shiftLater(i, grown);
  }

  // Each frame with its members: their own value column, then the frame
  // around them and the items below it 8 pixels under it.
  ItemRect inner = area_;
  inner.right -= 24;
  for (size_t i = 0; i < n; ++i) {
    const int k = isFrame(*items_[i]) ? items_[i]->GetGroupItemCount() : 0;
    if (k <= 0) continue;
    const size_t last = i + static_cast<size_t>(k);
    if (last >= n) continue;  // fewer members than the frame counts: not fitted
    columns_.Reset();
    int labels = -1;
    for (size_t m = i + 1; m <= last; ++m) {
      ItemRect r;
      if (!isText(*items_[m]) && !isFrame(*items_[m]) && items_[m]->GetLabelRect(r)) labels = std::max(labels, r.right);
    }
    const int groupColumn = labels + 8;
    columns_.Fold(groupColumn, inner.right);
    for (size_t m = i + 1; m <= last; ++m)
      if (const int grown = items_[m]->AlignInput(groupColumn, inner)) shiftLater(m, grown);
    ItemRect members = kEmptyUnion;
    for (size_t m = i + 1; m <= last; ++m) {
      ItemRect r;
      items_[m]->GetBoundingRect(r);
      Unite(members, r);
    }
    if (members == kEmptyUnion) continue;
    ItemRect frame;
    items_[i]->GetBoundingRect(frame);
    // A caption wider than the members keeps the frame's width.
    const int right = frame.right > members.right + 8 ? frame.right : members.right;
    const ShiftPair indent = items_[i]->FitGroupBox(right, members.bottom);
    for (size_t m = i + 1; m <= last; ++m) items_[m]->ShiftX(indent.dx);
    items_[i]->GetBoundingRect(frame);
    for (size_t after = last + 1; after < n; ++after) {
      ItemRect r;
      items_[after]->GetBoundingRect(r);
      if (r == kEmptyUnion) continue;  // an empty slot has no top to move from
      const int dy = frame.bottom + 8 - r.top;
      if (dy) shiftLater(last, dy);
      break;
    }
  }
}

}  // namespace prefs
