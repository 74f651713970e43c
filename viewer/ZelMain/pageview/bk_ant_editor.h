#pragma once
// The bookmark-annotation editor: the titled boxes of the shown page that
// the image's bookmark items point to.  One layer over the page's
// bookmark-info record; bookmark annotations are moved, never resized;
// every change goes through a recorded library call whose undo record is
// sent to the page scroll window's parent (11342), the records of one
// drag as one list, newest first.  A new bookmark annotation waits for the
// click that places it (11341); the current one is drawn highlighted and
// announced (11340).
#include <zelcmn/bookmark.h>

#include "ant_editor.h"

namespace zelmain {

class CZelBkAntLayer : public CZelAntLayer {
 public:
  CZelBkAntLayer(CZelAntEditor* editor, ZelPageBkInfo* page);
  void* GetAntInfo() const override { return page_; }
  int32_t GetItemCount() const override;
  int DrawAll(plat::gfx::DeviceContext& dc, const RECT& client, RECT clip, int32_t clipToArea) override;
  std::unique_ptr<CZelAntItemList> GetItemsAtPos(int32_t x, int32_t y) override;
  std::unique_ptr<CZelAntItemList> GetItemsInRect(const RECT& r) override;
  std::unique_ptr<CZelAntItemList> PasteItems(CZelAntItemList&) override { return nullptr; }
  std::unique_ptr<CZelAntItemList> GetAllItems() override;
  std::unique_ptr<CZelAntItemList> SelectAllItems() override { return GetAllItems(); }
  void* GetItemAt(int32_t position) const override;
  int DrawItemAt(int32_t position, plat::gfx::DeviceContext& dc, const RECT& client, RECT clip,
                 int32_t clipToArea) override {
    return DrawBkItemAt(position, dc, client, clip, clipToArea, 0);
  }
  void* ItemAtPos(int32_t x, int32_t y) override;
  std::unique_ptr<CZelAntItemRef> RefOf(void* item) override;
  int UpdateAreaRect() override;
  ZelUndoItem* MakeUndo() override { return nullptr; }
  void CommitChange() override {}
  int DrawBkItemAt(int32_t position, plat::gfx::DeviceContext& dc, const RECT& client, RECT clip, int32_t flag,
                   int32_t highlight);
  ZelPageBkInfo* Page() const { return page_; }

 private:
  ZelPageBkInfo* page_;
};

class CZelBkAntItemRef : public CZelAntItemRef {
 public:
  using CZelAntItemRef::CZelAntItemRef;
  ZelBkItem* GetBkItem() const override;
  int SetRect(const RECT& r) override;
  int SetDrawInfo(int32_t style, uint32_t colour, int32_t weight, int32_t halftone, uint32_t fill) override;
  int SetTextInfo(uint32_t textColour, uint32_t backColour, const LOGFONTA& font) override;
  std::unique_ptr<CZelAntItemRef> Copy() const override {
    return std::make_unique<CZelBkAntItemRef>(editor_, item_, layer_);
  }

 private:
  // Hands a recorded change's undo record to the editor; a refused one is freed.
  int Record(int32_t result, ZelUndoItem* undo);
};

class CZelBkAntItemList : public CZelAntItemList {
 public:
  using CZelAntItemList::CZelAntItemList;
  std::unique_ptr<CZelAntItemRef> GetRefAt(int32_t position) const override;
  int DeleteItems() override;
};

class CZelBkAntEditor : public CZelAntEditor {
 public:
  CZelBkAntEditor(CZelEditorHost* host, CZelPageDisplay* display, int32_t appMode);
  ~CZelBkAntEditor() override;

  int GetGroups(ZelAntEditGroup* out[3], int order) override;
  int32_t GetSelectCount() override { return current_ ? 1 : 0; }
  int BeginUndo(CZelAntLayer*) override { return 1; }
  int CommitUndo(CZelAntLayer*) override { return 1; }
  int NotifyAntChanged(void* undo) override;
  int SetImageInfo(ZelImgHandle* image, int32_t page, void* stamp, int32_t zoom, int32_t highRes) override;
  void UnloadImage() override;
  int ClearAll() override;
  int CreateItemInRect(const RECT&, const char*, ZelBmpHandle*) override { return 0; }
  int EditSelectedProperty() override;
  int EditText(int action) override;
  int Draw(plat::gfx::DeviceContext& dc, const RECT& client, const RECT& clip) override;
  int GetCursorAtPos(int32_t x, int32_t y) override;
  int BeginTrack(int32_t x, int32_t y) override;
  int EndTrack(int32_t x, int32_t y) override;
  int CancelTrack() override;
  int SelectAtPos(int32_t x, int32_t y) override;
  int PrepareTrack(int32_t x, int32_t y) override;
  int ResetEditMode(int32_t) {
    editMode_ = 1;
    return 1;
  }

  int CreateBookmark(const RECT& r, const char* text);
  int PlaceBookmark(const RECT& r);
  int SelectBkItem(ZelBkItem* item);
  ZelBkItem* GetCurrentBkItem() const;
  int GetCurrentItemRect(RECT& out) const;
  int32_t BookmarkState() const { return bookmarkState_; }

 protected:
  int32_t TrackCode(int32_t) const override { return kHitBody; }

 private:
  void DeleteNewItem();
  void CancelUndoList();
  // Makes a reference current (invalidating both boxes), then announces it.
  void MakeCurrent(std::unique_ptr<CZelAntItemRef> ref);
  void Announce();
  // The title dialog over the item: 1 set and recorded.
  int AskTitle(CZelAntItemRef& ref, bool offerInsertBefore);
  CZelBkAntLayer* Layer() const { return static_cast<CZelBkAntLayer*>(groups_[0].layer.get()); }
  // The document can free the current bookmark (an undo, a deleted
  // bookmark) before this editor hears of it, and its owner can ask for
  // another bookmark first.  The current item is therefore only compared
  // with the layer's present items, never read, until it is found there.
  bool BoundToDocument() const;
  CZelAntItemRef* LiveCurrent() const;
  // Drops the selection when its item has gone, the layer when the page's
  // bookmark record has.
  void DropGone();

  int32_t bookmarkState_ = 0;
  ZelIdxInfo* undoList_ = nullptr;
  std::unique_ptr<CZelAntItemRef> newItem_;
  std::unique_ptr<CZelAntItemRef> current_;
  ZelPageBkInfo* pageBk_ = nullptr;
};

}  // namespace zelmain
