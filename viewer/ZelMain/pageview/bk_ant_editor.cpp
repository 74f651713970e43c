// The bookmark-annotation editor, its layer, references and lists.
#include "bk_ant_editor.h"

#include <plat/message.h>
#include <plat/ui/cursors.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/bk_api.h>
#include <zelcmn/cmnsub.h>
#include <zelcmn/page_edit.h>
#include <zelmain/messages.h>

#include <QWidget>

#include "bookmark_dlg.h"
#include "companion_library.h"
#include "page_library.h"
#include "geometry.h"

namespace zelmain {

// ---- layer

CZelBkAntLayer::CZelBkAntLayer(CZelAntEditor* editor, ZelPageBkInfo* page)
    : CZelAntLayer(editor, nullptr, LayerKind::Bookmark), page_(page) {}

int32_t CZelBkAntLayer::GetItemCount() const {
  int32_t n = 0;
  return page_ && ZelILGetBkItemCount(page_, &n) == 0 ? n : 0;
}

void* CZelBkAntLayer::GetItemAt(int32_t position) const {
  ZelAntItem* item = nullptr;
  if (!page_ || ZelILGetChildBkAntItem(page_, position, &item)) return nullptr;
  return item;
}

int CZelBkAntLayer::UpdateAreaRect() {
  area_ = editor_ && editor_->Zoom() ? editor_->PageRect() : RECT{};
  return emptyRect(area_) ? 0 : 1;
}

int CZelBkAntLayer::DrawBkItemAt(int32_t position, plat::gfx::DeviceContext& dc, const RECT& client, RECT clip,
                                 int32_t flag, int32_t highlight) {
  ZelBkItem* bk = nullptr;
  if (!page_ || !editor_ || !editor_->Zoom() || ZelILGetChildBkItem(page_, position, &bk) || !bk) return 0;
  const RECT page = editor_->PageRect();
  if (emptyRect(page)) return 0;
  const PageGeometry g = editor_->GetPageImageInfo();
  return ZelILDrawBookmarkItem(&dc, bk, &page, &page, &client, &clip, g.xres, g.yres, g.width, g.height,
                               uint32_t(editor_->Zoom()), flag, highlight) == 0;
}

int CZelBkAntLayer::DrawAll(plat::gfx::DeviceContext& dc, const RECT& client, RECT clip, int32_t) {
  if (!editor_ || !editor_->Zoom() || emptyRect(editor_->PageRect())) return 0;
  for (int32_t pos = GetItemCount(); pos >= 1; --pos)
    if (!DrawBkItemAt(pos, dc, client, clip, 0, 0)) return 0;
  return 1;
}

void* CZelBkAntLayer::ItemAtPos(int32_t x, int32_t y) {
  ZelAntItem* item = nullptr;
  if (!page_ || !editor_ || !editor_->Zoom()) return nullptr;
  const PageGeometry g = editor_->GetPageImageInfo();
  if (ZelILGetAntItemByPosFromPageBkInfo(page_, Origin(), x, y, g.xres, g.yres, g.width, g.height,
                                         uint32_t(editor_->Zoom()), &item))
    return nullptr;
  return item;
}

std::unique_ptr<CZelAntItemRef> CZelBkAntLayer::RefOf(void* item) {
  if (!item) return nullptr;
  return std::make_unique<CZelBkAntItemRef>(editor_, static_cast<ZelAntItem*>(item), this);
}

std::unique_ptr<CZelAntItemList> CZelBkAntLayer::GetItemsAtPos(int32_t x, int32_t y) {
  ZelIdxInfo* list = nullptr;
  if (!page_ || !editor_ || !editor_->Zoom()) return nullptr;
  const PageGeometry g = editor_->GetPageImageInfo();
  if (ZelILGetBkAntItemIdxByPos(page_, Origin(), x, y, g.xres, g.yres, g.width, g.height, uint32_t(editor_->Zoom()),
                                &list) ||
      !list)
    return nullptr;
  auto out = std::make_unique<CZelBkAntItemList>(editor_, this, list);
  return out->GetCount() ? std::move(out) : nullptr;
}

std::unique_ptr<CZelAntItemList> CZelBkAntLayer::GetItemsInRect(const RECT& r) {
  ZelIdxInfo* list = nullptr;
  if (!page_ || !editor_ || !editor_->Zoom()) return nullptr;
  const PageGeometry g = editor_->GetPageImageInfo();
  if (ZelILGetBkAntItemIdxByRect(page_, Origin(), &r, g.xres, g.yres, g.width, g.height, uint32_t(editor_->Zoom()),
                                 &list) ||
      !list)
    return nullptr;
  auto out = std::make_unique<CZelBkAntItemList>(editor_, this, list);
  return out->GetCount() ? std::move(out) : nullptr;
}

std::unique_ptr<CZelAntItemList> CZelBkAntLayer::GetAllItems() {
  ZelIdxInfo* list = nullptr;
  if (!page_ || ZelILCreateBkAntItemIdx(page_, &list) || !list) return nullptr;
  return std::make_unique<CZelBkAntItemList>(editor_, this, list);
}

// ---- references and lists

ZelBkItem* CZelBkAntItemRef::GetBkItem() const {
  ZelBkItem* bk = nullptr;
  return item_ && ZelILGetBkItemFromAntItem(item_, &bk) == 0 ? bk : nullptr;
}

int CZelBkAntItemRef::Record(int32_t result, ZelUndoItem* undo) {
  if (result) {
    if (undo) ZelILDeleteUndoEx(undo);
    return 0;
  }
  if (editor_ && editor_->NotifyAntChanged(undo)) return 1;
  if (undo) ZelILDeleteUndoEx(undo);
  return 0;
}

int CZelBkAntItemRef::SetRect(const RECT& rect) {
  if (!item_ || !layer_ || !editor_) return 0;
  const PageGeometry g = editor_->GetPageImageInfo();
  ZelUndoItem* undo = nullptr;
  const int32_t r = ZelILSetAntItemRectEx(item_, layer_->Origin(), &rect, g.xres, g.yres, g.width, g.height,
                                          uint32_t(editor_->Zoom()), &undo);
  return Record(r, undo);
}

int CZelBkAntItemRef::SetDrawInfo(int32_t style, uint32_t colour, int32_t weight, int32_t halftone, uint32_t fill) {
  if (!item_) return 0;
  ZelUndoItem* undo = nullptr;
  return Record(ZelILSetAntItemDrawInfoEx(item_, style, colour, weight, halftone, fill, &undo), undo);
}

int CZelBkAntItemRef::SetTextInfo(uint32_t textColour, uint32_t backColour, const LOGFONTA& font) {
  const StoredText s = readItemText(item_);
  if (!s.ok) return 0;
  ZelUndoItem* undo = nullptr;
  return Record(ZelILSetAntItemTextInfoEx(item_, s.text.c_str(), textColour, backColour, &font, &undo), undo);
}

std::unique_ptr<CZelAntItemRef> CZelBkAntItemList::GetRefAt(int32_t position) const {
  ZelAntItem* item = nullptr;
  if (!list_ || ZelILGetAntItemFromIdx(list_, position, &item) || !item) return nullptr;
  return std::make_unique<CZelBkAntItemRef>(editor_, item, layer_);
}

int CZelBkAntItemList::DeleteItems() {
  ZelIdxInfo* undo = nullptr;
  if (!list_ || ZelILDeleteAntItemByIdxEx(list_, &undo)) return 0;
  if (undo && !(editor_ && editor_->NotifyAntChanged(undo))) ZelILCancelUndoList(undo);
  return 1;
}

// ---- the editor

CZelBkAntEditor::CZelBkAntEditor(CZelEditorHost* host, CZelPageDisplay* display, int32_t appMode)
    : CZelAntEditor(host, display, appMode) {}

CZelBkAntEditor::~CZelBkAntEditor() {
  CZelBkAntEditor::ClearAll();
  DeleteNewItem();
}

int CZelBkAntEditor::GetGroups(ZelAntEditGroup* out[3], int order) {
  if (order < 1 || order > 3) return 0;
  out[0] = &groups_[0];
  return 1;
}

void CZelBkAntEditor::CancelUndoList() {
  if (undoList_) ZelILCancelUndoList(undoList_);
  undoList_ = nullptr;
}

void CZelBkAntEditor::DeleteNewItem() {
  if (newItem_) newItem_->DeleteItem();
  newItem_.reset();
  bookmarkState_ = 0;
}

int CZelBkAntEditor::NotifyAntChanged(void* undo) {
  if (Tracking()) {
    if (!undo) return 1;
    if (!undoList_) return 0;
    return ZelILAddUndoItemToTop(undoList_, static_cast<ZelUndoItem*>(undo)) == 0 ? 1 : 0;
  }
  const plat::message::HWND parent = ParentHandle();
  if (!parent) return 0;
  void* sent = undoList_ ? static_cast<void*>(undoList_) : undo;
  if (!sent) return 1;
  plat::message::sendMessage(parent, zelmsg::BkAntChanged, 0, int64_t(reinterpret_cast<intptr_t>(sent)));
  if (sent == undoList_) undoList_ = nullptr;
  return 1;
}

int CZelBkAntEditor::SetImageInfo(ZelImgHandle* image, int32_t page, void* stamp, int32_t zoom, int32_t highRes) {
  stampHandle_ = stamp;
  ZelPageImg* pi = nullptr;
  ZelPageBkInfo* bk = nullptr;
  if (!image || !thumbnailLibrary().antInfo || pageLibrary().getPage(image, page, &pi, nullptr) ||
      ZelILGetPageBkInfo(image, page, &bk)) {
    ClearAll();
    return 0;
  }
  const bool same = image == image_ && page == pageNo_ && bk == pageBk_;
  if (!same || zoom != zoom_) {
    if (host_) host_->ResetDragState();
  }
  zoom_ = zoom, highRes_ = highRes;
  if (same && groups_[0].layer) return 1;
  image_ = image, pageNo_ = page, pageImg_ = pi, pageBk_ = bk;
  ClearAll();
  groups_[0].layer = std::make_unique<CZelBkAntLayer>(this, bk);
  ApplyAreaSets();
  return 1;
}

void CZelBkAntEditor::UnloadImage() {
  DeleteNewItem();
  ClearAll();
  DropUndo();
  image_ = nullptr, pageImg_ = nullptr, pageBk_ = nullptr, pageNo_ = 0;
}

int CZelBkAntEditor::ClearAll() {
  tracker_.reset();
  groups_[0].trackers.clear();
  groups_[0].selection.reset();
  current_.reset();
  CancelUndoList();
  return CZelAntEditor::ClearAll();
}

void CZelBkAntEditor::Announce() {
  const plat::message::HWND parent = ParentHandle();
  if (!parent || !current_) return;
  plat::message::sendMessage(parent, zelmsg::BkAntCurrent, 0,
                             int64_t(reinterpret_cast<intptr_t>(current_->GetBkItem())));
}

bool CZelBkAntEditor::BoundToDocument() const {
  ZelPageBkInfo* bk = nullptr;
  return image_ && ZelILGetPageBkInfo(image_, pageNo_, &bk) == 0 && bk == pageBk_;
}

CZelAntItemRef* CZelBkAntEditor::LiveCurrent() const {
  CZelBkAntLayer* layer = Layer();
  if (!current_ || !layer || !BoundToDocument()) return nullptr;
  for (int32_t pos = layer->GetItemCount(); pos >= 1; --pos)
    if (current_->IsItem(layer->GetItemAt(pos))) return current_.get();
  return nullptr;
}

void CZelBkAntEditor::DropGone() {
  if (!groups_[0].layer) return;
  if (!BoundToDocument()) {
    ClearAll();
    return;
  }
  if (!current_ || LiveCurrent()) return;
  // Nothing of the gone item is read: its box is not repainted, the whole
  // window is.
  tracker_.reset();
  groups_[0].trackers.clear();
  groups_[0].selection.reset();
  current_.reset();
  if (QWidget* w = Window()) w->update();
}

void CZelBkAntEditor::MakeCurrent(std::unique_ptr<CZelAntItemRef> ref) {
  auto inflate = [](RECT r) { return RECT{r.left - 3, r.top - 3, r.right + 3, r.bottom + 3}; };
  RECT area = ref ? inflate(normalised(ref->GetRect())) : RECT{};
  if (current_) area = unionRect(area, inflate(normalised(current_->GetRect())));
  current_ = std::move(ref);
  if (QWidget* w = Window(); w && !emptyRect(area))
    w->update(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

int CZelBkAntEditor::SelectAtPos(int32_t x, int32_t y) {
  DropGone();
  CZelAntEditor::SelectAtPos(x, y);
  if (groups_[0].trackers.empty()) return 0;
  CZelAntItemRef* ref = groups_[0].trackers.front()->Ref();
  if (!ref) return 0;
  if (!(current_ && current_->IsItem(ref->GetItem()))) MakeCurrent(ref->Copy());
  Announce();
  return 1;
}

int CZelBkAntEditor::PrepareTrack(int32_t x, int32_t y) {
  DropGone();
  int32_t code;
  CZelTrackerSet* set = GetHitTrackerSet(x, y, code);
  if (!set || !set->Ref() || !set->Ref()->GetItem()) return 0;
  if (!(current_ && current_->IsItem(set->Ref()->GetItem()))) MakeCurrent(set->Ref()->Copy());
  Announce();
  return 1;
}

int CZelBkAntEditor::GetCursorAtPos(int32_t x, int32_t y) {
  DropGone();
  int32_t code;
  GetHitTrackerSet(x, y, code);
  return code ? plat::ui::idc::SizeAll : 0;
}

int CZelBkAntEditor::BeginTrack(int32_t x, int32_t y) {
  DropGone();
  CancelUndoList();
  if (ZelILCreateUndoList(&undoList_)) undoList_ = nullptr;
  return CZelAntEditor::BeginTrack(x, y);
}

int CZelBkAntEditor::EndTrack(int32_t x, int32_t y) {
  if (!CZelAntEditor::EndTrack(x, y)) {
    CancelUndoList();
    return 0;
  }
  if (undoList_) {
    ZelIdxInfo* list = undoList_;
    uint32_t n = 0;
    ZelILGetUndoListCount(list, &n);
    if (!n || !NotifyAntChanged(nullptr)) CancelUndoList();
  }
  return 1;
}

int CZelBkAntEditor::CancelTrack() {
  CZelAntEditor::CancelTrack();
  CancelUndoList();
  return 1;
}

int CZelBkAntEditor::Draw(plat::gfx::DeviceContext& dc, const RECT& client, const RECT& clip) {
  DropGone();
  CZelBkAntLayer* layer = Layer();
  if (editMode_ == 0 || !layer) return 1;
  int32_t currentPos = 0;
  for (int32_t pos = layer->GetItemCount(); pos >= 1; --pos) {
    if (current_ && current_->IsItem(layer->GetItemAt(pos))) {
      currentPos = pos;
      continue;
    }
    layer->DrawBkItemAt(pos, dc, client, clip, groups_[0].editedDraw ? 0 : 1, 0);
  }
  if (currentPos) layer->DrawBkItemAt(currentPos, dc, client, clip, groups_[0].editedDraw ? 0 : 1, 1);
  return 1;
}

// ---- creation and placing

int CZelBkAntEditor::AskTitle(CZelAntItemRef& ref, bool offerInsertBefore) {
  const StoredText old = readItemText(ref.Item());
  if (!old.ok) return 0;
  ZelBookmarkTitleInfo in{int32_t(bookmarkWord_), offerInsertBefore ? 1 : 0, old.text.c_str()};
  CZelBookmarkDlg dlg;
  dlg.ExchangeBookmarkInfo(in, 1);
  if (dlg.DoModal() != 1) return 0;
  ZelBookmarkTitleInfo out{};
  dlg.ExchangeBookmarkInfo(out, 0);
  ZelUndoItem* undo = nullptr;
  if (ZelILSetAntItemTextInfoEx(ref.Item(), out.title ? out.title : "", old.colour, old.back, &old.font, &undo))
    return 0;
  if (!NotifyAntChanged(undo)) {
    if (undo) ZelILDeleteUndoEx(undo);
    return 0;
  }
  if (offerInsertBefore) bookmarkWord_ = uint32_t(out.insertBefore);
  if (CZelAntLayer* l = ref.GetLayer()) l->RememberDefaults(ref, defaults_);
  return 1;
}

int CZelBkAntEditor::CreateBookmark(const RECT& r, const char* text) {
  DeleteNewItem();
  CZelBkAntLayer* layer = Layer();
  if (!layer || !Zoom()) return 0;
  const PageGeometry g = GetPageImageInfo();
  ZelCreateAntInfo c{};
  ZelILGetCreateAntInfo(12, &c);
  if (const ZelDefAntInfo* d = defaults_.Find(12)) CZelKindDefaultList::FillCreateAntInfo(*d, c);
  c.kind = 12;
  c.font = GetBookmarkFont();
  c.text = text ? text : "";
  c.title = "";
  c.x1 = r.left, c.x2 = r.right, c.y1 = r.top, c.y2 = r.bottom;
  const RECT page = PageRect();
  c.pageX = page.left, c.pageY = page.top;
  c.xres = g.xres, c.yres = g.yres, c.pageWidth = g.width, c.pageHeight = g.height, c.zoom = uint32_t(Zoom());
  ZelAntItem* item = nullptr;
  if (ZelILCreateBkAntItem(&item, &c) || !item) return 0;
  auto ref = std::make_unique<CZelBkAntItemRef>(this, item, layer);
  if (!AskTitle(*ref, true)) {
    ref->DeleteItem();
    DropUndo();
    return 0;
  }
  newItem_ = std::move(ref);
  bookmarkState_ = 1;
  UnselectAll();
  return 1;
}

int CZelBkAntEditor::PlaceBookmark(const RECT& r) {
  if (!newItem_) return 0;
  bookmarkState_ = 0;
  const RECT at{r.left, r.top, r.left + 100, r.top + 16};
  const plat::message::HWND parent = ParentHandle();
  if (!parent || !newItem_->SetRect(at)) {
    DeleteNewItem();
    return 0;
  }
  plat::message::sendMessage(parent, zelmsg::BkAntPlaced, bookmarkWord_,
                             int64_t(reinterpret_cast<intptr_t>(newItem_->Item())));
  // The owner has linked it to a bookmark item: the annotation is the page's now.
  newItem_.reset();
  UnselectAll();
  const RECT n = normalised(r);
  SelectAtPos(n.left + 1, n.top + 1);
  return 1;
}

int CZelBkAntEditor::SelectBkItem(ZelBkItem* item) {
  DropGone();
  CZelBkAntLayer* layer = Layer();
  if (!item || !layer || !layer->GetItemCount()) return 0;
  ZelAntItem* ant = nullptr;
  if (ZelILGetAntItemFromBkItem(item, &ant) || !ant) return 0;
  if (current_ && current_->IsItem(ant)) return 1;
  MakeCurrent(layer->RefOf(ant));
  return 1;
}

ZelBkItem* CZelBkAntEditor::GetCurrentBkItem() const {
  const CZelAntItemRef* live = LiveCurrent();
  return live ? live->GetBkItem() : nullptr;
}

int CZelBkAntEditor::GetCurrentItemRect(RECT& out) const {
  const CZelAntItemRef* live = LiveCurrent();
  out = live ? live->GetRect() : RECT{};
  return live ? 1 : 0;
}

// ---- titles

int CZelBkAntEditor::EditSelectedProperty() {
  DropGone();
  if (editMode_ == 0 || !current_) return 0;
  return AskTitle(*current_, false);
}

int CZelBkAntEditor::EditText(int action) {
  DropGone();
  if (editMode_ == 0) return 0;
  CZelAntLayer* layer = Layer();
  switch (action) {
    case 0:
      if (!current_ || !layer || layer->TextEditOpen()) return 0;
      return layer->EditItemText(*current_, 0);
    case 1: {
      if (!current_ || !layer || !layer->TextEditOpen()) return 0;
      // The title goes through the recorded call; its record to the owner.
      ZelUndoItem* undo = nullptr;
      if (!layer->EditItemText(*current_, 1, &undo)) return 0;
      if (undo && !NotifyAntChanged(undo)) ZelILDeleteUndoEx(undo);
      return 1;
    }
    case 2:
      if (layer) layer->CloseTextEdit();
      return 1;
    default: return 1;
  }
}

}  // namespace zelmain
