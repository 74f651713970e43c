#pragma once
// What the annotation editors reach the viewer library through: a layer
// over one annotation-info record (the page's, the header's, the
// footer's, or a clipboard's detached one) as an ordered list of items
// with position 1 on top; references to one item or to a layer's area;
// and lists of items over the library's index lists.  Rectangles are
// window pixels; the layer passes the library its area's origin, the
// page's geometry and the zoom.
#include <zelcmn/annotation_records.h>
#include <zelcmn/document.h>
#include <zelcmn/settings.h>
#include <zelcmn/win32.h>

#include <cstdint>
#include <memory>

namespace plat::gfx {
class DeviceContext;
}

namespace zelmain {

class CZelAntEditor;
class CZelAntTextEdit;
class CZelAntLayer;
class CZelKindDefaultList;
class CZelTrackerSet;

// The page geometry the library's conversions take: resolutions and the
// page size in square pixels of the higher resolution.
struct PageGeometry {
  uint32_t xres = 0, yres = 0;
  int32_t width = 0, height = 0;
};

class CZelAntItemRef {
 public:
  CZelAntItemRef(CZelAntEditor* editor, ZelAntItem* item, CZelAntLayer* layer)
      : editor_(editor), item_(item), layer_(layer) {}
  virtual ~CZelAntItemRef() = default;
  virtual void* GetItem() const { return item_; }
  virtual ZelBkItem* GetBkItem() const { return nullptr; }
  virtual bool IsItem(const void* handle) const { return handle && handle == item_; }
  virtual RECT GetRect() const;
  virtual int SetRect(const RECT& r);
  CZelAntLayer* GetLayer() const { return layer_; }
  virtual int GetKind(int32_t& kind) const;
  virtual int GetRefKind() const { return 1; }
  virtual int SetDrawInfo(int32_t style, uint32_t colour, int32_t weight, int32_t halftone, uint32_t fill);
  virtual int SetTextInfo(uint32_t textColour, uint32_t backColour, const LOGFONTA& font);
  virtual bool HasTextPart() const;
  virtual bool HasDrawPart() const;
  // The item's attributes as the defaults of its kind.
  virtual ZelDefAntInfo GetItemDefAntInfo() const;
  ZelAntItem* Item() const { return item_; }
  // Deletes the item from the library and forgets it.
  void DeleteItem();
  virtual std::unique_ptr<CZelAntItemRef> Copy() const { return std::make_unique<CZelAntItemRef>(editor_, item_, layer_); }

 protected:
  CZelAntEditor* editor_;
  ZelAntItem* item_;
  CZelAntLayer* layer_;
};

// A header's or footer's annotation area.
class CZelAntAreaRef : public CZelAntItemRef {
 public:
  CZelAntAreaRef(CZelAntEditor* editor, ZelAntInfo* info, CZelAntLayer* layer)
      : CZelAntItemRef(editor, nullptr, layer), info_(info) {}
  void* GetItem() const override { return info_; }
  bool IsItem(const void* handle) const override { return handle && handle == info_; }
  RECT GetRect() const override;
  int SetRect(const RECT& r) override;
  int GetKind(int32_t& kind) const override {
    kind = 0;
    return 0;
  }
  int GetRefKind() const override { return 2; }
  int SetDrawInfo(int32_t, uint32_t, int32_t, int32_t, uint32_t) override { return 0; }
  int SetTextInfo(uint32_t, uint32_t, const LOGFONTA&) override { return 0; }
  bool HasTextPart() const override { return false; }
  bool HasDrawPart() const override { return false; }
  std::unique_ptr<CZelAntItemRef> Copy() const override {
    return std::make_unique<CZelAntAreaRef>(editor_, info_, layer_);
  }

 private:
  ZelAntInfo* info_;
};

// A list of items of one layer, owning the library's index list.
class CZelAntItemList {
 public:
  CZelAntItemList(CZelAntEditor* editor, CZelAntLayer* layer, ZelIdxInfo* list)
      : list_(list), editor_(editor), layer_(layer) {}
  virtual ~CZelAntItemList();
  CZelAntItemList(const CZelAntItemList&) = delete;
  CZelAntItemList& operator=(const CZelAntItemList&) = delete;
  int32_t GetCount() const;
  // A new reference to the item at a position (1 first), none past the end.
  virtual std::unique_ptr<CZelAntItemRef> GetRefAt(int32_t position) const;
  virtual int DeleteItems();
  // A clipboard layer over the detached record of the cut or copied items.
  std::unique_ptr<CZelAntLayer> CutItems();
  std::unique_ptr<CZelAntLayer> CopyItems();
  // Z-order: 1 forward, 2 top, 3 backward, 4 bottom; 1 on success.
  int MoveZOrder(int32_t op);
  ZelIdxInfo* List() const { return list_; }
  CZelAntLayer* Layer() const { return layer_; }

 protected:
  ZelIdxInfo* list_;
  CZelAntEditor* editor_;
  CZelAntLayer* layer_;
};

// The area kinds of a layer: which group's area set it offers.
enum class LayerKind { Page, Header, Footer, Clipboard, Bookmark };

class CZelAntLayer {
 public:
  CZelAntLayer(CZelAntEditor* editor, ZelAntInfo* info, LayerKind kind);
  virtual ~CZelAntLayer();
  CZelAntLayer(const CZelAntLayer&) = delete;
  CZelAntLayer& operator=(const CZelAntLayer&) = delete;

  LayerKind Kind() const { return kind_; }
  virtual void* GetAntInfo() const { return info_; }
  virtual int32_t GetItemCount() const;
  virtual int DrawAll(plat::gfx::DeviceContext& dc, const RECT& client, RECT clip, int32_t clipToArea);
  virtual std::unique_ptr<CZelAntItemRef> CreateItem(struct ZelAntCreateRequest& request, CZelKindDefaultList& defaults);
  virtual std::unique_ptr<CZelAntItemList> GetItemsAtPos(int32_t x, int32_t y);
  virtual std::unique_ptr<CZelAntItemList> GetItemsInRect(const RECT& r);
  virtual std::unique_ptr<CZelAntItemList> PasteItems(CZelAntItemList& clipboard);
  virtual std::unique_ptr<CZelAntItemList> GetAllItems();
  virtual std::unique_ptr<CZelAntItemList> SelectAllItems();
  // The item at a position (1 on top), null past the end.
  virtual void* GetItemAt(int32_t position) const;
  virtual int DrawItemAt(int32_t position, plat::gfx::DeviceContext& dc, const RECT& client, RECT clip,
                         int32_t clipToArea);
  // 2 the referenced item is at or above the topmost item at the point, 1
  // the topmost item comes first, 0 neither was met.
  virtual int HitOrder(int32_t x, int32_t y, const CZelAntItemRef& ref);
  // The topmost item at the point, or null.
  virtual void* ItemAtPos(int32_t x, int32_t y);
  virtual std::unique_ptr<CZelAntItemRef> RefOf(void* item);
  virtual int UpdateAreaRect();
  // The area set offered in an edit mode (header 2, footer 3, page the others).
  CZelTrackerSet* GetAreaSet(int32_t editMode) const;
  virtual ZelUndoItem* MakeUndo();
  virtual void CommitChange();

  // Attribute editing (ant_item_props.cpp).
  void RememberDefaults(const CZelAntItemRef& ref, CZelKindDefaultList& defaults);
  int EditItemProperty(CZelAntItemRef& ref, CZelKindDefaultList& defaults);
  // Mode 0 start, 1 commit, 2 cancel, 3 start for a new item.  A commit
  // hands the library's undo record of the text to `undo` when given.
  int EditItemText(CZelAntItemRef& ref, int mode, ZelUndoItem** undo = nullptr);
  int FitTextEdit(const CZelAntItemRef& ref);
  bool TextEditOpen() const { return textEdit_ != nullptr; }
  CZelAntTextEdit* TextEdit() const { return textEdit_; }
  void CloseTextEdit();

  const RECT& AreaRect() const { return area_; }
  POINT Origin() const { return POINT{area_.left, area_.top}; }
  CZelAntEditor* Editor() const { return editor_; }
  ZelAntInfo* Info() const { return info_; }
  // A clipboard layer's record is freed here, before the layer goes.
  void ReleaseAntInfo();

 protected:
  CZelAntEditor* editor_;
  ZelAntInfo* info_;
  LayerKind kind_;
  RECT area_{};
  std::unique_ptr<CZelTrackerSet> areaSet_;
  CZelAntTextEdit* textEdit_ = nullptr;
};

// What the editor gives a layer to create an item.
struct ZelAntCreateRequest {
  int32_t kind = 0;
  RECT rect{};
  const char* text = nullptr;
  ZelBmpHandle* stamp = nullptr;  // on success the bitmap the item was made with
};

}  // namespace zelmain
