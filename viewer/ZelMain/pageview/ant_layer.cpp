// Layers, item and area references and item lists over the library.
#include "ant_layer.h"

#include <zelcmn/ant_api.h>
#include <zelcmn/cmnsub.h>

#include <plat/gfx/dc.h>

#include "ant_editor.h"
#include "ant_text_edit.h"
#include "geometry.h"

namespace zelmain {

// ---- item references

RECT CZelAntItemRef::GetRect() const {
  // An empty rectangle stands for every failure here, a zero zoom included, so callers test the
  // rectangle and get no error code.
  RECT r{};
  if (!item_ || !layer_ || !editor_ || !editor_->Zoom()) return r;
  const PageGeometry g = editor_->GetPageImageInfo();
  // The library answers 0 for success, so a nonzero result is the failure path. Returning a fresh
  // rectangle drops anything the failed call may have written to r.
  if (ZelILGetAntItemRect(item_, layer_->Origin(), &r, g.xres, g.yres, g.width, g.height, uint32_t(editor_->Zoom())))
    return RECT{};
  return r;
}

int CZelAntItemRef::SetRect(const RECT& rect) {
  if (!item_ || !layer_ || !editor_) return 0;
  const PageGeometry g = editor_->GetPageImageInfo();
  return ZelILSetAntItemRect(item_, layer_->Origin(), &rect, g.xres, g.yres, g.width, g.height,
                             uint32_t(editor_->Zoom())) == 0;
}

// The kind is cleared first, so a caller that ignores the result reads 0 and not a stale value.
int CZelAntItemRef::GetKind(int32_t& kind) const {
  kind = 0;
  return item_ && ZelILGetAntItemType(item_, &kind) == 0 ? 1 : 0;
}

int CZelAntItemRef::SetDrawInfo(int32_t style, uint32_t colour, int32_t weight, int32_t halftone, uint32_t fill) {
  return item_ && ZelILSetAntItemDrawInfo(item_, style, colour, weight, halftone, fill) == 0;
}

// Changes colours and font but keeps the wording. The library's setter takes the text along with
// the attributes, so the current text is read first: one call with no buffer to learn its length,
// a second to fetch it.
int CZelAntItemRef::SetTextInfo(uint32_t textColour, uint32_t backColour, const LOGFONTA& font) {
  int32_t length = 0;
  if (!item_ || ZelILGetAntItemTextInfo(item_, nullptr, nullptr, nullptr, nullptr, &length)) return 0;
  // One byte more than the reported length leaves room for the terminator: a length of 5 gives a
  // buffer of 6.
  std::string text(size_t(length) + 1, '\0');
  if (ZelILGetAntItemTextInfo(item_, text.data(), nullptr, nullptr, nullptr, &length)) return 0;
  return ZelILSetAntItemTextInfo(item_, text.c_str(), textColour, backColour, &font) == 0;
}

bool CZelAntItemRef::HasTextPart() const {
  ZelAntItem* info = nullptr;
  return item_ && ZelILGetAntItemInfo(item_, &info) == 0 && info && info->text;
}

bool CZelAntItemRef::HasDrawPart() const {
  ZelAntItem* info = nullptr;
  return item_ && ZelILGetAntItemInfo(item_, &info) == 0 && info && info->draw;
}

// Once the pointer is cleared, later calls on this reference fail early and do not hand a deleted
// item to the library. Other references to the same item, such as those from Copy(), still hold
// the old pointer and must not be used again.
void CZelAntItemRef::DeleteItem() {
  if (item_) ZelILDeleteAntItem(item_);
  item_ = nullptr;
}

// Converts from the page rectangle and not from the layer's origin, because that origin is itself
// taken from the area.
RECT CZelAntAreaRef::GetRect() const {
  RECT r{};
  if (!info_ || !editor_ || !editor_->Zoom()) return r;
  const RECT page = editor_->PageRect();
  const PageGeometry g = editor_->GetPageImageInfo();
  if (ZelILGetAntAreaRect(info_, &page, &r, g.xres, g.yres, uint32_t(editor_->Zoom()))) return RECT{};
  return r;
}

int CZelAntAreaRef::SetRect(const RECT& rect) {
  if (!info_ || !editor_) return 0;
  const RECT page = editor_->PageRect(), area = normalised(rect);
  const PageGeometry g = editor_->GetPageImageInfo();
  if (ZelILSetAntAreaRect(info_, &page, &area, g.xres, g.yres, uint32_t(editor_->Zoom()))) return 0;
  // The layer caches its area and derives Origin() from it. Without this refresh the items would
  // still be converted from the old corner.
  if (layer_) layer_->UpdateAreaRect();
  return 1;
}

// ---- item lists

CZelAntItemList::~CZelAntItemList() {
  if (list_) ZelILDeleteIdxInfo(list_);
}

int32_t CZelAntItemList::GetCount() const {
  uint32_t n = 0;
  return list_ && ZelILGetAntItemCountFromIdx(list_, &n) == 0 ? int32_t(n) : 0;
}

// The position goes to the library unchecked; an error or a null item both end as a null
// reference.
std::unique_ptr<CZelAntItemRef> CZelAntItemList::GetRefAt(int32_t position) const {
  ZelAntItem* item = nullptr;
  if (!list_ || ZelILGetAntItemFromIdx(list_, position, &item) || !item) return nullptr;
  return std::make_unique<CZelAntItemRef>(editor_, item, layer_);
}

int CZelAntItemList::DeleteItems() { return list_ && ZelILDeleteAntItemByIdx(list_) == 0; }

// The new layer is of the Clipboard kind, which is what lets ReleaseAntInfo() free the detached
// record. The layer's destructor does not free it, so whoever holds the layer calls that first.
std::unique_ptr<CZelAntLayer> CZelAntItemList::CutItems() {
  ZelAntInfo* clip = nullptr;
  if (!list_ || ZelILCutAntItemByIdx(list_, &clip) || !clip) return nullptr;
  return std::make_unique<CZelAntLayer>(editor_, clip, LayerKind::Clipboard);
}

std::unique_ptr<CZelAntLayer> CZelAntItemList::CopyItems() {
  ZelAntInfo* clip = nullptr;
  if (!list_ || ZelILCopyAntItemByIdx(list_, &clip) || !clip) return nullptr;
  return std::make_unique<CZelAntLayer>(editor_, clip, LayerKind::Clipboard);
}

int CZelAntItemList::MoveZOrder(int32_t op) {
  if (!list_) return 0;
  switch (op) {
    case 1: return ZelILAntItemToForwardByIdx(list_) == 0;
    case 2: return ZelILAntItemToTopByIdx(list_) == 0;
    case 3: return ZelILAntItemToBackwardByIdx(list_) == 0;
    case 4: return ZelILAntItemToLastByIdx(list_) == 0;
    default: return 0;
  }
}

// ---- layers

CZelAntLayer::CZelAntLayer(CZelAntEditor* editor, ZelAntInfo* info, LayerKind kind)
    : editor_(editor), info_(info), kind_(kind) {
  // Clipboard and Bookmark layers get no area set. For the others area_ stays empty, and Origin()
  // at 0,0, until UpdateAreaRect() has run.
  if (kind == LayerKind::Page || kind == LayerKind::Header || kind == LayerKind::Footer) {
    auto ref = std::make_unique<CZelAntAreaRef>(editor, info, this);
    if (kind == LayerKind::Page) {
      // The page's area can be neither hit nor drawn.
      areaSet_ = std::make_unique<CZelTrackerSet>(std::move(ref), nullptr, nullptr);
    } else {
      areaSet_ = std::make_unique<CZelTrackerSet>(std::move(ref), std::make_unique<CZelAreaHitShape>(),
                                                  std::make_unique<CZelTrackerDrawer>(CZelTrackerDrawer::Form::Rect));
    }
  }
}

CZelAntLayer::~CZelAntLayer() { CloseTextEdit(); }

// Only a clipboard's record is freed; the other kinds merely forget theirs. A second call does
// nothing, since the pointer is null by then.
void CZelAntLayer::ReleaseAntInfo() {
  if (kind_ == LayerKind::Clipboard && info_) ZelILDeleteAntInfo(info_);
  info_ = nullptr;
}

int32_t CZelAntLayer::GetItemCount() const {
  int32_t n = 0;
  return info_ && ZelILGetAntItemCount(info_, &n) == 0 ? n : 0;
}

// Matches the layer's kind against the edit mode: in mode 2 the header layer answers and page and
// footer give null, while in mode 0 only the page layer answers.
CZelTrackerSet* CZelAntLayer::GetAreaSet(int32_t mode) const {
  switch (kind_) {
    case LayerKind::Header: return mode == 2 ? areaSet_.get() : nullptr;
    case LayerKind::Footer: return mode == 3 ? areaSet_.get() : nullptr;
    case LayerKind::Page: return mode != 2 && mode != 3 ? areaSet_.get() : nullptr;
    default: return nullptr;
  }
}

// Recomputes the cached area from the page rectangle and zoom, so it has to run again after either
// changes. The area is cleared first, so an early return leaves it empty and not out of date.
int CZelAntLayer::UpdateAreaRect() {
  area_ = RECT{};
  if (!info_ || !editor_ || !editor_->Zoom()) return 0;
  const RECT page = editor_->PageRect();
  if (emptyRect(page)) return 0;
  const PageGeometry g = editor_->GetPageImageInfo();
  return ZelILGetAntAreaRect(info_, &page, &area_, g.xres, g.yres, uint32_t(editor_->Zoom())) == 0;
}

int CZelAntLayer::DrawAll(plat::gfx::DeviceContext& dc, const RECT& client, RECT clip, int32_t clipToArea) {
  if (!info_ || !editor_ || !editor_->Zoom()) return 0;
  const RECT page = editor_->PageRect();
  if (emptyRect(page)) return 0;
  const PageGeometry g = editor_->GetPageImageInfo();
  return ZelILDrawAnnotation(&dc, info_, &page, &client, &clip, g.xres, g.yres, g.width, g.height,
                             uint32_t(editor_->Zoom()), clipToArea) == 0;
}

// Unlike DrawAll, this also passes the cached area_, which must therefore be current before single
// items are drawn.
int CZelAntLayer::DrawItemAt(int32_t position, plat::gfx::DeviceContext& dc, const RECT& client, RECT clip,
                             int32_t clipToArea) {
  auto* item = static_cast<ZelAntItem*>(GetItemAt(position));
  if (!item || !editor_ || !editor_->Zoom()) return 0;
  const RECT page = editor_->PageRect();
  if (emptyRect(page)) return 0;
  const PageGeometry g = editor_->GetPageImageInfo();
  return ZelILDrawAnnotationItem(&dc, item, &page, &area_, &client, &clip, g.xres, g.yres, g.width, g.height,
                                 uint32_t(editor_->Zoom()), clipToArea) == 0;
}

// Positions outside 1 to GetItemCount() never reach the library: with 3 items, 0 and 4 both give
// null.
void* CZelAntLayer::GetItemAt(int32_t position) const {
  ZelAntItem* item = nullptr;
  if (!info_ || position < 1 || position > GetItemCount() || ZelILGetAntItem(info_, position, &item)) return nullptr;
  return item;
}

std::unique_ptr<CZelAntItemRef> CZelAntLayer::RefOf(void* item) {
  if (!item) return nullptr;
  return std::make_unique<CZelAntItemRef>(editor_, static_cast<ZelAntItem*>(item), this);
}

void* CZelAntLayer::ItemAtPos(int32_t x, int32_t y) {
  ZelAntItem* item = nullptr;
  if (!info_ || !editor_ || !editor_->Zoom()) return nullptr;
  const PageGeometry g = editor_->GetPageImageInfo();
  if (ZelILGetAntItemByPos(info_, Origin(), x, y, g.xres, g.yres, g.width, g.height, uint32_t(editor_->Zoom()), &item))
    return nullptr;
  return item;
}

// Walks from the top and reports which comes first, the referenced item or the topmost item at the
// point. With A, B, C at 1, 2, 3 and B hit, a reference to A gives 2 at position 1, while one to C
// gives 1 at position 2. If the point hits nothing, a reference found in this layer still gives 2,
// and one from elsewhere gives 0.
int CZelAntLayer::HitOrder(int32_t x, int32_t y, const CZelAntItemRef& ref) {
  // The check and the walk go through virtual methods and not info_, so a derived layer can reuse
  // them with its own overrides.
  if (!GetAntInfo() || !editor_ || !editor_->Zoom()) return 0;
  void* top = ItemAtPos(x, y);
  if (top && ref.IsItem(top)) return 2;
  for (int32_t pos = 1, n = GetItemCount(); pos <= n; ++pos) {
    void* item = GetItemAt(pos);
    if (ref.IsItem(item)) return 2;
    if (top && item == top) return 1;
  }
  return 0;
}

std::unique_ptr<CZelAntItemList> CZelAntLayer::GetItemsAtPos(int32_t x, int32_t y) {
  ZelIdxInfo* list = nullptr;
  if (!info_ || !editor_ || !editor_->Zoom()) return nullptr;
  const PageGeometry g = editor_->GetPageImageInfo();
  if (ZelILGetAntItemIdxByPos(info_, Origin(), x, y, g.xres, g.yres, g.width, g.height, uint32_t(editor_->Zoom()),
                              &list) ||
      !list)
    return nullptr;
  // The list is wrapped before it is counted, so the early return for an empty one also frees the
  // library's index list. Callers get null or at least one item.
  auto out = std::make_unique<CZelAntItemList>(editor_, this, list);
  if (out->GetCount() == 0) return nullptr;
  return out;
}

std::unique_ptr<CZelAntItemList> CZelAntLayer::GetItemsInRect(const RECT& r) {
  ZelIdxInfo* list = nullptr;
  if (!info_ || !editor_ || !editor_->Zoom()) return nullptr;
  const PageGeometry g = editor_->GetPageImageInfo();
  if (ZelILGetAntItemIdxByRect(info_, Origin(), &r, g.xres, g.yres, g.width, g.height, uint32_t(editor_->Zoom()),
                               &list) ||
      !list)
    return nullptr;
  // Same contract as GetItemsAtPos: an empty result is freed and reported as null.
  auto out = std::make_unique<CZelAntItemList>(editor_, this, list);
  if (out->GetCount() == 0) return nullptr;
  return out;
}

// The clipboard's index list is only the source. The returned list names the pasted items and
// belongs to this layer, ready to be selected or moved.
std::unique_ptr<CZelAntItemList> CZelAntLayer::PasteItems(CZelAntItemList& clipboard) {
  ZelIdxInfo* pasted = nullptr;
  if (!info_ || ZelILPasteAntItemByIdx(info_, clipboard.List(), &pasted) || !pasted) return nullptr;
  auto out = std::make_unique<CZelAntItemList>(editor_, this, pasted);
  if (out->GetCount() == 0) return nullptr;
  return out;
}

// No count check here, so the returned list may be empty, unlike those from the point and
// rectangle queries.
std::unique_ptr<CZelAntItemList> CZelAntLayer::GetAllItems() {
  ZelIdxInfo* list = nullptr;
  if (!info_ || ZelILCreateAntItemIdx(info_, &list) || !list) return nullptr;
  return std::make_unique<CZelAntItemList>(editor_, this, list);
}

std::unique_ptr<CZelAntItemList> CZelAntLayer::SelectAllItems() {
  ZelIdxInfo* list = nullptr;
  if (!editor_ || !info_ || ZelILGetAllAntItemIdx(info_, &list) || !list) return nullptr;
  return std::make_unique<CZelAntItemList>(editor_, this, list);
}

// The layer keeps no pointer to the undo record; it passes to the caller.
ZelUndoItem* CZelAntLayer::MakeUndo() {
  ZelUndoItem* undo = nullptr;
  if (!info_ || ZelILCreateAntUndoInfo(&undo, 1, info_)) return nullptr;
  return undo;
}

void CZelAntLayer::CommitChange() {
  if (info_) ZelILAntUpdateCommit(info_);
}

}  // namespace zelmain
