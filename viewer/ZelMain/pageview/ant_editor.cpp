// The annotation editor: binding a page, groups, selection, hit tests,
// tracking and drawing.
#include "ant_editor.h"

#include <plat/gfx/dc.h>
#include <plat/message.h>
#include <plat/ui/cursors.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/annotation_records.h>
#include <zelcmn/page_bitmap.h>
#include <zelcmn/page_correction.h>
#include <zelcmn/page_edit.h>
#include <zelmain/messages.h>

#include <QWidget>
#include <algorithm>
#include <cstring>

#include <unordered_map>
#include <vector>

#include "ant_text_edit.h"
#include "companion_library.h"
#include "geometry.h"
#include "page_display.h"
#include "page_library.h"
#include "shown_records.h"

namespace zelmain {

// The host and the display are plain pointers that the editor does not free. Either may be null:
// the methods here test them before use and fall back to an empty rectangle, a null window or no
// drag feedback.
CZelAntEditor::CZelAntEditor(CZelEditorHost* host, CZelPageDisplay* display, int32_t appMode)
    : host_(host), display_(display), appMode_(appMode) {
  // Group 0 is the page, 1 the header and 2 the footer. With backgroundDraw 0, Draw passes 1 as
  // the last argument to the header's and footer's layers while they are not the edited group.
  groups_[1].backgroundDraw = groups_[2].backgroundDraw = 0;
}

CZelAntEditor::~CZelAntEditor() {
  ReleaseClipboards();
  CZelAntEditor::ClearAll();
  DropUndo();
  FreeStampBitmap();
}

// Order 1 lists page, footer, header in whatever edit mode, order 2 the edited group alone, order
// 3 the edited group first and then the others; mode 3 with order 3 gives footer, header, page.
// The result is the number of entries filled. For orders 2 and 3 it is 0 outside modes 1 to 3, and
// out is then left unset, so callers must test it before reading g[0].
int CZelAntEditor::GetGroups(ZelAntEditGroup* out[3], int order) {
  ZelAntEditGroup *page = &groups_[0], *header = &groups_[1], *footer = &groups_[2];
  auto fill = [&](std::initializer_list<ZelAntEditGroup*> gs) {
    int n = 0;
    for (ZelAntEditGroup* g : gs) out[n++] = g;
    return n;
  };
  if (order == 1) return fill({page, footer, header});
  if (editMode_ < 1 || editMode_ > 3) return 0;
  if (order == 2) return fill({editMode_ == 1 ? page : editMode_ == 2 ? header : footer});
  if (order == 3) {
    if (editMode_ == 1) return fill({page, header, footer});
    if (editMode_ == 2) return fill({header, footer, page});
    return fill({footer, header, page});
  }
  return 0;
}

// Null both when no group is being edited (mode 0) and when the edited group has no layer, as with
// an image that has no header record.
CZelAntLayer* CZelAntEditor::EditedLayer() {
  ZelAntEditGroup* g[3];
  return GetGroups(g, 2) ? g[0]->layer.get() : nullptr;
}

QWidget* CZelAntEditor::Window() const { return host_ ? host_->Widget() : nullptr; }

plat::message::HWND CZelAntEditor::ParentHandle() const {
  const QWidget* w = Window();
  return w ? plat::ui::handleOf(w->parentWidget()) : 0;
}

RECT CZelAntEditor::PageRect() const { return display_ ? normalised(display_->PageRect()) : RECT{}; }

PageGeometry CZelAntEditor::GetPageImageInfo() const {
  PageGeometry g;
  int32_t type = 0, w = 0, h = 0, xr = 0, yr = 0;
  uint32_t bytes = 0;
  if (!image_ || pageLibrary().pageInfo(image_, pageNo_, highRes_, &type, &w, &h, &xr, &yr, &bytes, nullptr))
    return g;
  uint32_t x = uint32_t(xr), y = uint32_t(yr), uw = uint32_t(w), uh = uint32_t(h);
  // Pixels that are not square are evened out by stretching the side with the lower resolution;
  // xres and yres still report the original values. With x 200, y 100 and height 1000 this gives
  // (20000 + 5) / 10 = 2000. The factor ten and the added five round to the nearest pixel, and the
  // zero tests keep the division defined.
  if (x > y && y) uh = (uh * x * 10 / y + 5) / 10;
  if (x < y && x) uw = (uw * y * 10 / x + 5) / 10;
  g.xres = x, g.yres = y, g.width = int32_t(uw), g.height = int32_t(uh);
  return g;
}

// ---- binding a page

int CZelAntEditor::SetImageInfo(ZelImgHandle* image, int32_t page, void* stamp, int32_t zoom, int32_t highRes) {
  // Stored before any check, so the new stamp is kept even when the binding below fails.
  stampHandle_ = stamp;
  ZelPageImg* pi = nullptr;
  ZelAntInfo *pageInfo = nullptr, *header = nullptr, *footer = nullptr;
  // Through the page view's tables: a stand-in library without
  // annotations binds nothing.
  const ThumbnailLibrary& lib = thumbnailLibrary();
  // The function pointers are tested before the calls, and a non-zero result from a call counts as
  // failure. The bound fields keep their old values then, but ClearAll has dropped the page layer,
  // so a later call for the same page binds again.
  if (!image || !lib.antInfo || !lib.cmnAntInfo || pageLibrary().getPage(image, page, &pi, nullptr) ||
      lib.antInfo(image, page, &pageInfo) || lib.cmnAntInfo(image, &header, &footer)) {
    ClearAll();
    return 0;
  }
  // The record pointers are compared as well as image and page number: a layer is built on one
  // record, so a record replaced under the same page must lead to new layers.
  const bool same = image == image_ && page == pageNo_ && pi == pageImg_ && pageInfo == pageInfo_ &&
                    header == headerInfo_ && footer == footerInfo_;
  if (!same || zoom != zoom_) {
    if (host_) host_->ResetDragState();
  }
  zoom_ = zoom, highRes_ = highRes;
  // Zoom and resolution are taken over before this return, so a change of zoom alone keeps the
  // layers, the selection and the trackers.
  if (same && groups_[0].layer) return 1;
  image_ = image, pageNo_ = page, pageImg_ = pi, pageInfo_ = pageInfo, headerInfo_ = header, footerInfo_ = footer;
  // Must come before the new layers are made, because selection, trackers and area sets refer to
  // the old ones.
  ClearAll();
  groups_[0].layer = std::make_unique<CZelAntLayer>(this, pageInfo, LayerKind::Page);
  if (header) groups_[1].layer = std::make_unique<CZelAntLayer>(this, header, LayerKind::Header);
  if (footer) groups_[2].layer = std::make_unique<CZelAntLayer>(this, footer, LayerKind::Footer);
  ApplyAreaSets();
  return 1;
}

// The area set is borrowed from the layer and depends on the edit mode, so this has to run again
// after either changes.
void CZelAntEditor::ApplyAreaSets() {
  for (ZelAntEditGroup& g : groups_) g.areaSet = g.layer ? g.layer->GetAreaSet(editMode_) : nullptr;
}

void CZelAntEditor::SetEditMode(int32_t mode) {
  if (mode == editMode_) return;
  // Runs while editMode_ still has the old value: UnselectAll finds the item with an open text
  // edit through the edited group, and the new mode would look in another group.
  UnselectAll();
  editMode_ = mode;
  ApplyAreaSets();
}

// Borrowed pointers go first, then trackers and selection, and the layers they refer to last. The
// undo data and the bound image fields are left alone; UnloadImage drops those too.
int CZelAntEditor::ClearAll() {
  for (ZelAntEditGroup& g : groups_) g.areaSet = nullptr;
  tracker_.reset();
  trackedArea_ = nullptr;
  for (ZelAntEditGroup& g : groups_) {
    g.trackers.clear();
    g.selection.reset();
    g.layer.reset();
  }
  return 1;
}

void CZelAntEditor::UnloadImage() {
  ClearAll();
  DropUndo();
  image_ = nullptr, pageImg_ = nullptr, pageInfo_ = headerInfo_ = footerInfo_ = nullptr, pageNo_ = 0;
}

int CZelAntEditor::UpdateAreaRects() {
  for (ZelAntEditGroup& g : groups_)
    if (g.layer) g.layer->UpdateAreaRect();
  return 1;
}

// ---- selection

void CZelAntEditor::BuildTrackerSets(ZelAntEditGroup& g) {
  if (!g.selection) return;
  // Positions count from 1. Walking down and pushing to the front leaves the sets in selection
  // order: for three items 3, 2, 1 are pushed and the list reads 1, 2, 3. An item without a
  // tracker set is skipped, so there may be fewer sets than selected items.
  for (int32_t pos = g.selection->GetCount(); pos >= 1; --pos)
    if (auto set = CZelTrackerSet::ForItem(g.selection->GetRefAt(pos))) g.trackers.push_front(std::move(set));
}

void CZelAntEditor::UnselectAll() {
  // An open text edit is dealt with first, since its item can be found only while the selection
  // still exists.
  if (auto first = FirstSelected()) {
    CZelAntLayer* l = first->GetLayer();
    if (l && l->TextEditOpen()) l->EditItemText(*first, 1);
  }
  for (ZelAntEditGroup& g : groups_) {
    g.trackers.clear();
    g.selection.reset();
  }
}

// In mode 0 nothing is touched and the result is 1. Otherwise the old selection is dropped before
// the test, so a miss returns 0 with nothing selected.
int CZelAntEditor::SelectAtPos(int32_t x, int32_t y) {
  if (editMode_ == 0) return 1;
  UnselectAll();
  ZelAntEditGroup* g[3];
  if (!GetGroups(g, 2) || !g[0]->layer) return 0;
  g[0]->selection = g[0]->layer->GetItemsAtPos(x, y);
  if (!g[0]->selection) return 0;
  BuildTrackerSets(*g[0]);
  return 1;
}

int CZelAntEditor::SelectInRect(const RECT& r) {
  if (editMode_ == 0) return 1;
  UnselectAll();
  ZelAntEditGroup* g[3];
  if (!GetGroups(g, 2) || !g[0]->layer) return 0;
  // The rectangle may be given with its corners in any order; it is normalised here.
  g[0]->selection = g[0]->layer->GetItemsInRect(normalised(r));
  if (!g[0]->selection) return 0;
  BuildTrackerSets(*g[0]);
  return 1;
}

int CZelAntEditor::SelectAll() {
  // Unlike the point and rectangle selections, mode 0 reports 0 here.
  if (editMode_ == 0) return 0;
  UnselectAll();
  ZelAntEditGroup* g[3];
  if (!GetGroups(g, 2) || !g[0]->layer) return 0;
  g[0]->selection = g[0]->layer->SelectAllItems();
  if (!g[0]->selection) return 0;
  BuildTrackerSets(*g[0]);
  return 1;
}

int32_t CZelAntEditor::GetSelectCount() {
  ZelAntEditGroup* g[3];
  const int n = GetGroups(g, 2);
  int32_t count = 0;
  for (int k = 0; k < n; ++k)
    if (g[k]->selection) count += g[k]->selection->GetCount();
  return count;
}

std::unique_ptr<CZelAntItemRef> CZelAntEditor::FirstSelected() {
  ZelAntEditGroup* g[3];
  const int n = GetGroups(g, 2);
  for (int k = 0; k < n; ++k)
    if (g[k]->selection && g[k]->selection->GetCount() > 0) return g[k]->selection->GetRefAt(1);
  return nullptr;
}

// Gives kNoKind for no selection, for more than one item and for an item whose kind cannot be
// read.
int32_t CZelAntEditor::GetSelectedItemKind() {
  if (GetSelectCount() != 1) return kNoKind;
  auto first = FirstSelected();
  int32_t kind = 0;
  return first && first->GetKind(kind) ? kind : kNoKind;
}

int CZelAntEditor::IsSelectedItemText() {
  if (GetSelectCount() != 1) return 0;
  auto first = FirstSelected();
  return first && first->HasTextPart() ? 1 : 0;
}

// ---- hit tests

CZelTrackerSet* CZelAntEditor::GetHitTrackerSet(int32_t x, int32_t y, int32_t& code) {
  code = 0;
  ZelAntEditGroup* g[3];
  const int n = GetGroups(g, 3);
  CZelAntLayer* edited = EditedLayer();
  for (int k = 0; k < n; ++k) {
    std::vector<CZelTrackerSet*> sets;
    for (auto& s : g[k]->trackers) sets.push_back(s.get());
    // Area sets take part only in header and footer editing, and come after the group's own
    // trackers, so a selected item's handle wins over the area's at the same point.
    if ((editMode_ == 2 || editMode_ == 3) && g[k]->areaSet) sets.push_back(g[k]->areaSet);
    for (CZelTrackerSet* s : sets) {
      const int32_t c = s->HitTest(x, y);
      if (!c) continue;
      // Another item lying above the set's item at the point voids the hit.
      if (edited && s->Ref() && edited->HitOrder(x, y, *s->Ref()) == 1) return nullptr;
      code = c;
      return s;
    }
  }
  // An item hit without a tracker set gives a null result with a non-zero code. GetCursorAtPos
  // uses this to show the move cursor over items not yet selected, while BeginTrack needs a set
  // and refuses.
  if (edited && edited->ItemAtPos(x, y)) code = kHitBody;
  return nullptr;
}

int CZelAntEditor::HitSelected(int32_t x, int32_t y) {
  int32_t code;
  return GetHitTrackerSet(x, y, code) ? 1 : 0;
}

int CZelAntEditor::IsItemAtPos(int32_t x, int32_t y) {
  if (HitSelected(x, y)) return 1;
  CZelAntLayer* l = EditedLayer();
  return l && l->ItemAtPos(x, y) ? 1 : 0;
}

int32_t CZelAntEditor::GetKindAtPos(int32_t x, int32_t y) {
  CZelAntLayer* l = EditedLayer();
  void* item = l ? l->ItemAtPos(x, y) : nullptr;
  if (!item) return -1;
  int32_t kind = 0;
  auto ref = l->RefOf(item);
  return ref && ref->GetKind(kind) ? kind : -1;
}

int CZelAntEditor::IsTextItemAtPos(int32_t x, int32_t y) {
  CZelAntLayer* l = EditedLayer();
  void* item = l ? l->ItemAtPos(x, y) : nullptr;
  auto ref = item ? l->RefOf(item) : nullptr;
  return ref && ref->HasTextPart() ? 1 : 0;
}

int CZelAntEditor::ExecActiveAtPos(int32_t x, int32_t y) {
  CZelAntLayer* l = EditedLayer();
  void* item = l ? l->ItemAtPos(x, y) : nullptr;
  // The layer kind is tested before the cast below, which holds only for annotation items.
  if (!item || l->Kind() == LayerKind::Bookmark) return 0;
  const QWidget* w = Window();
  return ZelILExecAntItem(static_cast<ZelAntItem*>(item), w ? plat::ui::handleOf(w) : 0) == 0 ? 1 : 0;
}

int CZelAntEditor::GetCursorAtPos(int32_t x, int32_t y) {
  int32_t code;
  if (CZelTrackerSet* s = GetHitTrackerSet(x, y, code)) return s->Cursor(code);
  return code == kHitBody ? plat::ui::idc::SizeAll : 0;
}

namespace {

// How far an item's drawing may reach past its rectangle, in view pixels:
// half its line's weight and its arrow heads, rounded up generously.
int32_t drawReach(const CZelTrackerSet& set, int32_t zoom) {
  const CZelAntItemRef* ref = set.Ref();
  // Only references of kind 1 are read as annotation items; others, such as the area sets of kind
  // 2, add no reach.
  if (!ref || ref->GetRefKind() != 1) return 0;
  const auto* item = static_cast<const ZelAntItem*>(ref->GetItem());
  if (!item || !item->draw) return 0;
  const ZelAntDraw& d = *item->draw;
  // The closing 0 keeps the reach from going negative.
  const int32_t widest = std::max({d.lineWeight, d.arrowHalfWidth, d.arrowLength, 0});
  return zoomed(widest, zoom) + 2;
}

}  // namespace

int CZelAntEditor::GetSelectFrameRect(RECT& out) {
  out = RECT{};
  ZelAntEditGroup* g[3];
  if (GetGroups(g, 2)) {
    // Deflating by the negated reach enlarges the rectangle, so thick lines and arrow heads
    // outside the item's frame are covered too.
    for (auto& s : g[0]->trackers) out = unionRect(out, deflateRect(s->RedrawRect(), -drawReach(*s, zoom_)));
    if (g[0]->areaSet) out = unionRect(out, g[0]->areaSet->RedrawRect());
  }
  return emptyRect(out) ? 0 : 1;
}

int CZelAntEditor::GetTrackRedrawRect(RECT& out) {
  // In header and footer editing the whole client area is redrawn, not just the frames of the
  // selection.
  if (editMode_ == 2 || editMode_ == 3) {
    out = host_ ? host_->ClientRect() : RECT{};
    return 1;
  }
  GetSelectFrameRect(out);
  return 1;
}

// ---- tracking

template <class F>
void CZelAntEditor::ForTrackedSets(F f) {
  // A drag of a header or footer area concerns that set alone; any other drag takes every tracker
  // of the edited group, from last to first.
  if (trackedArea_) return f(*trackedArea_);
  ZelAntEditGroup* g[3];
  if (!GetGroups(g, 2)) return;
  for (auto it = g[0]->trackers.rbegin(); it != g[0]->trackers.rend(); ++it) f(**it);
}

int CZelAntEditor::BeginTrack(int32_t x, int32_t y) {
  tracker_.reset();
  trackedArea_ = nullptr;
  int32_t code;
  CZelTrackerSet* set = GetHitTrackerSet(x, y, code);
  // Only codes 1 to 9 start a drag. The previous drag has been forgotten by now, so a refusal
  // leaves none active.
  if (!set || !set->Ref() || code < 1 || code > 9) return 0;
  trackX_ = x, trackY_ = y;
  tracker_ = std::make_unique<CZelAntTracker>(TrackCode(code), set->Ref()->GetRect(), x, y);
  // Left null for an item, which makes ForTrackedSets move the whole selection together.
  if (set->RefKind() == 2) trackedArea_ = set;
  return 1;
}

int CZelAntEditor::TrackTo(int32_t x, int32_t y) {
  if (!tracker_) return 0;
  tracker_->SetCurrent(x, y);
  plat::ui::DragFeedback* fb = host_ ? host_->Feedback() : nullptr;
  ForTrackedSets([&](CZelTrackerSet& s) { s.TrackStep(fb, *tracker_); });
  return 1;
}

int CZelAntEditor::EndTrack(int32_t x, int32_t y) {
  if (!tracker_) {
    CancelTrack();
    return 0;
  }
  tracker_->SetCurrent(x, y);
  CZelAntLayer* layer = EditedLayer();
  // Compares only the start and release points: a drag from (100, 50) that wanders and ends at
  // (100, 50) makes no undo step.
  const bool moved = x != trackX_ || y != trackY_;
  // The undo step is opened before Apply changes the items and committed after, both on the same
  // condition, so the two calls stay paired.
  if (moved) BeginUndo(layer);
  plat::ui::DragFeedback* fb = host_ ? host_->Feedback() : nullptr;
  ForTrackedSets([&](CZelTrackerSet& s) {
    // One more step is needed because the release point may differ from the last TrackTo position;
    // Apply then uses the state it leaves, and Erase removes the feedback.
    s.TrackStep(fb, *tracker_);
    s.Apply();
    s.Erase(fb);
  });
  tracker_.reset();
  trackedArea_ = nullptr;
  if (moved) CommitUndo(layer);
  return 1;
}

int CZelAntEditor::CancelTrack() {
  plat::ui::DragFeedback* fb = host_ ? host_->Feedback() : nullptr;
  // Done before trackedArea_ is cleared, since that pointer decides which sets are erased. It runs
  // without an active drag too.
  ForTrackedSets([&](CZelTrackerSet& s) { s.Erase(fb); });
  tracker_.reset();
  trackedArea_ = nullptr;
  return 1;
}

// ---- drawing

// ---- what is drawn

namespace {

uint64_t foldItem(uint64_t fold, const ZelAntItem& item) {
  // The address is folded in too, so an item replaced by an equal copy still changes the result.
  fold = foldValue(fold, &item);
  for (int32_t v : {item.kind, item.rotation, item.x, item.y, item.height, item.width, item.listPosition})
    fold = foldValue(fold, v);
  fold = foldBytes(fold, item.title, std::strlen(item.title));
  if (const ZelAntDraw* d = item.draw) fold = foldBytes(fold, d, sizeof *d);
  // Text is folded member by member because its characters and font lie behind pointers; their
  // contents count, not just their addresses.
  if (const ZelAntText* t = item.text) {
    for (int32_t v : {t->x, t->y, t->width, t->height, t->length, t->alignment, t->year, t->month, t->day, t->hour,
                      t->minute, t->second})
      fold = foldValue(fold, v);
    fold = foldValue(fold, t->textColor);
    fold = foldValue(fold, t->backColor);
    // Covers the byte after the text as well: length 5 folds 6 bytes. A negative length folds no
    // text.
    if (t->text && t->length >= 0) fold = foldBytes(fold, t->text, uint64_t(t->length) + 1);
    if (t->font) fold = foldBytes(fold, t->font, sizeof *t->font);
  }
  if (const ZelAntStamp* s = item.stamp) fold = foldBytes(fold, s, sizeof *s);
  if (const ZelAntActive* a = item.active) fold = foldBytes(fold, a, sizeof *a);
  return fold;
}

}  // namespace

uint64_t foldRecords(uint64_t fold, const ZelAntInfo* info) {
  // The pointer is folded before the null test, so a missing record still leaves its mark.
  fold = foldValue(fold, info);
  if (!info) return fold;
  for (int32_t v : {info->areaX, info->areaY, info->areaWidth, info->areaHeight, info->areaKind})
    fold = foldValue(fold, v);
  fold = foldValue(fold, info->xres);
  fold = foldValue(fold, info->yres);
  const ZelAntItemList* list = info->items;
  if (!list || !list->head) return fold;
  for (const ZelAntItemNode* n = list->head; n && n->item; n = n->next) {
    fold = foldItem(fold, *n->item);
    // The walk ends at the list's tail even if that node has a next pointer.
    if (n == list->tail) break;
  }
  return fold;
}

uint64_t CZelAntEditor::RecordsFingerprint(ZelImgHandle* image, int32_t page) {
  // The records as the library holds them now, not as the layers were
  // bound: records replaced since (an undo) are never reached through
  // the layers.
  const ThumbnailLibrary& lib = thumbnailLibrary();
  ZelPageImg* pi = nullptr;
  ZelAntInfo *pageInfo = nullptr, *header = nullptr, *footer = nullptr;
  const bool bound = image && lib.antInfo && lib.cmnAntInfo && pageLibrary().getPage(image, page, &pi, nullptr) == 0 &&
                     lib.antInfo(image, page, &pageInfo) == 0 && lib.cmnAntInfo(image, &header, &footer) == 0;
  // Whether the records could be fetched is part of the value, as are mode, zoom and draw flags.
  // The selection is not.
  uint64_t fold = foldValue(kFoldStart, bound);
  fold = foldValue(fold, pi);
  fold = foldValue(fold, editMode_);
  fold = foldValue(fold, zoom_);
  for (const ZelAntEditGroup& grp : groups_) {
    fold = foldValue(fold, grp.editedDraw);
    fold = foldValue(fold, grp.backgroundDraw);
  }
  if (!bound) return fold;
  for (const ZelAntInfo* info : {pageInfo, header, footer}) fold = foldRecords(fold, info);
  return fold;
}

int CZelAntEditor::Draw(plat::gfx::DeviceContext& dc, const RECT& client, const RECT& clip) {
  if (editMode_ == 0) return 1;
  ZelAntEditGroup* g[3];
  const int n = GetGroups(g, 3);
  size_t sets = 0;
  for (int k = 0; k < n; ++k) sets += g[k]->trackers.size();
  // An open text edit is fitted to its item before anything is painted.
  if (sets) {
    if (auto first = FirstSelected())
      if (CZelAntLayer* l = first->GetLayer(); l && l->TextEditOpen()) l->FitTextEdit(*first);
  }
  // Order 3 puts the edited group at index 0, so counting down paints it last and on top: in mode
  // 2 page, footer, header.
  for (int k = n - 1; k >= 0; --k) {
    ZelAntEditGroup& grp = *g[k];
    if (!grp.layer) continue;
    const int32_t flag = k == 0 ? grp.editedDraw : grp.backgroundDraw;
    // Painted before the group's items, so the area's handles lie beneath them.
    if ((editMode_ == 2 || editMode_ == 3) && grp.areaSet) grp.areaSet->DrawHandles(dc, clip);
    if (grp.trackers.empty()) {
      grp.layer->DrawAll(dc, client, clip, flag ? 0 : 1);
      continue;
    }
    // Item by item from the bottom, each selected item's handles right
    // above it and under the higher items.  The sets of each item are
    // looked up, in selection order: with thousands of items selected a
    // search of all sets for each item would cost seconds.
    std::unordered_map<const void*, std::vector<const CZelTrackerSet*>> setsOfItem;
    setsOfItem.reserve(grp.trackers.size());
    for (const auto& s : grp.trackers)
      if (const CZelAntItemRef* ref = s->Ref(); ref && ref->GetItem()) setsOfItem[ref->GetItem()].push_back(s.get());
    // Position 1 is the topmost item and is drawn last.
    for (int32_t pos = grp.layer->GetItemCount(); pos >= 1; --pos) {
      grp.layer->DrawItemAt(pos, dc, client, clip, flag ? 0 : 1);
      const auto sets = setsOfItem.find(grp.layer->GetItemAt(pos));
      if (sets == setsOfItem.end()) continue;
      for (const CZelTrackerSet* s : sets->second) s->DrawHandles(dc, clip);
    }
  }
  return 1;
}

}  // namespace zelmain
