#pragma once
// The annotation editor of one displayed page: the page's own
// annotations and the image's common header and footer, each in an edit
// group with its layer, selection, tracker sets and clipboard; the edit
// mode says which group is edited, the others are only drawn.  It keeps
// the selection, hit-tests, tracks handles, creates and edits items
// through its layers, keeps a private clipboard, and hands one undo
// snapshot per edit to the page scroll window's parent (11038), which
// owns it from then on.  The bookmark-annotation editor derives from it.
#include <plat/message.h>
#include <zelcmn/annotation_records.h>
#include <zelcmn/document.h>
#include <zelcmn/settings.h>
#include <zelcmn/win32.h>

#include <QCursor>

#include <cstdint>
#include <list>
#include <memory>

#include "ant_layer.h"
#include "ant_tracker.h"
#include "kind_defaults.h"

class QWidget;
struct ZelPageImg;

namespace plat::gfx {
class DeviceContext;
}
namespace plat::ui {
class DragFeedback;
}

namespace zelmain {

class CZelPageDisplay;

inline constexpr int32_t kNoKind = 99999;

struct ZelAntEditGroup {
  std::unique_ptr<CZelAntLayer> layer;
  std::unique_ptr<CZelAntItemList> selection;
  std::unique_ptr<CZelAntLayer> clipboard;
  std::list<std::unique_ptr<CZelTrackerSet>> trackers;  // selection order, head first
  CZelTrackerSet* areaSet = nullptr;                    // owned by the layer
  int32_t editedDraw = 1, backgroundDraw = 1;
};

// The window side the editor talks to: its widget, the parent that takes
// the notices, the drag feedback and a reset of its drag state.
class CZelEditorHost {
 public:
  virtual ~CZelEditorHost() = default;
  virtual QWidget* Widget() = 0;
  virtual plat::ui::DragFeedback* Feedback() = 0;
  virtual void ResetDragState() = 0;
  virtual RECT ClientRect() const = 0;
};

class CZelAntEditor {
 public:
  CZelAntEditor(CZelEditorHost* host, CZelPageDisplay* display, int32_t appMode);
  virtual ~CZelAntEditor();
  CZelAntEditor(const CZelAntEditor&) = delete;
  CZelAntEditor& operator=(const CZelAntEditor&) = delete;

  // Group visits: 1 all (page, footer, header), 2 the edited one, 3 the
  // edited one first.  The number filled.
  virtual int GetGroups(ZelAntEditGroup* out[3], int order);
  virtual int32_t GetSelectCount();
  int32_t GetEditMode() const { return editMode_; }
  int32_t GetSelectedItemKind();
  int IsSelectedItemText();
  void SetDefAntInfo(const ZelDefAntInfo* records, int count) { defaults_.Set(records, count); }
  void GetDefAntInfo(ZelDefAntInfo* records, int count) const { defaults_.Get(records, count); }
  void SetDefaultFont(const LOGFONTA& font, uint32_t colour) { defaultFont_ = font, defaultColour_ = colour; }
  void GetDefaultFont(LOGFONTA& font, uint32_t& colour) const { font = defaultFont_, colour = defaultColour_; }
  virtual int BeginUndo(CZelAntLayer* layer);
  virtual int CommitUndo(CZelAntLayer* layer);
  // Sends a record (or list) to the window's parent, which takes it: 1 sent.
  virtual int NotifyAntChanged(void* undo);
  virtual int SetImageInfo(ZelImgHandle* image, int32_t page, void* stamp, int32_t zoom, int32_t highRes);
  virtual void UnloadImage();
  // The records may have been replaced (an undo): the next binding builds
  // the layers anew and the selection goes.
  void ForgetPage() {
    ClearAll();
    image_ = nullptr;
  }
  virtual int ClearAll();
  virtual int CreateItemInRect(const RECT& r, const char* text, ZelBmpHandle* stamp);
  virtual int EditSelectedProperty();
  virtual int EditText(int action);
  virtual int Draw(plat::gfx::DeviceContext& dc, const RECT& client, const RECT& clip);
  // The IDC_ number of the cursor for a point, 0 for none.
  virtual int GetCursorAtPos(int32_t x, int32_t y);
  virtual int BeginTrack(int32_t x, int32_t y);
  int TrackTo(int32_t x, int32_t y);
  virtual int EndTrack(int32_t x, int32_t y);
  virtual int CancelTrack();
  virtual int SelectAtPos(int32_t x, int32_t y);
  virtual int PrepareTrack(int32_t, int32_t) { return 1; }
  int SelectAll();
  int IsTextItemAtPos(int32_t x, int32_t y);

  void SetEditMode(int32_t mode);
  void SetCreateKind(int32_t kind);
  void CancelCreate();
  bool IsCreating() const { return createKind_ != kNoKind; }
  int32_t GetCreateKind() const { return createKind_; }
  void UnselectAll();
  int DeleteSelected();
  int CutSelected();
  int CopySelected();
  int PasteClipboard();
  int32_t GetClipboardCount() const;
  int MoveSelectedZOrder(int32_t op);
  int SelectInRect(const RECT& r);
  int HitSelected(int32_t x, int32_t y);
  int IsItemAtPos(int32_t x, int32_t y);
  int32_t GetKindAtPos(int32_t x, int32_t y);
  int ExecActiveAtPos(int32_t x, int32_t y);
  // What the selection covers on the screen: each selected item with its
  // handles and the reach of its line and arrows.
  int GetSelectFrameRect(RECT& out);
  // The fold of every record the editor would draw for the page of the
  // image (shown_records.h).
  uint64_t RecordsFingerprint(ZelImgHandle* image, int32_t page);
  int GetTrackRedrawRect(RECT& out);
  int GetTrackerCursor() const { return tracker_ ? tracker_->GetTrackCursor() : 0; }
  int UpdateAreaRects();
  void SetBookmarkFont(const LOGFONTA& f) { bookmarkFont_ = f; }
  const LOGFONTA& GetBookmarkFont() const { return bookmarkFont_; }
  int EditProperties() { return EditSelectedProperty(); }
  // Runs the property dialog for a stamp before placing one: true when chosen.
  bool ChooseStamp();
  ZelBmpHandle* StampBitmap() const { return stampBitmap_; }
  void FreeStampBitmap();
  bool Tracking() const { return tracker_ != nullptr; }

  // What layers and references ask.
  QWidget* Window() const;
  // The window's parent, which takes the notices; 0 without one.
  plat::message::HWND ParentHandle() const;
  RECT PageRect() const;
  int32_t Zoom() const { return zoom_; }
  PageGeometry GetPageImageInfo() const;
  int32_t AppMode() const { return appMode_; }
  void* StampHandle() const { return stampHandle_; }
  CZelKindDefaultList& Defaults() { return defaults_; }
  uint32_t BookmarkWord() const { return bookmarkWord_; }
  ZelImgHandle* Image() const { return image_; }
  int32_t PageNo() const { return pageNo_; }

 protected:
  // The tracker a hit code starts (the bookmark editor only moves).
  virtual int32_t TrackCode(int32_t code) const { return code; }
  // The tracker set and hit code at a point.
  CZelTrackerSet* GetHitTrackerSet(int32_t x, int32_t y, int32_t& code);
  void BuildTrackerSets(ZelAntEditGroup& g);
  void ApplyAreaSets();
  // The first selected item with its layer, or none.
  std::unique_ptr<CZelAntItemRef> FirstSelected();
  CZelAntLayer* EditedLayer();
  void DropUndo();
  void ReleaseClipboards();
  ZelAntEditGroup& PageGroup() { return groups_[0]; }
  // Binds the drawers of the sets that follow a drag.
  template <class F>
  void ForTrackedSets(F f);

  ZelAntEditGroup groups_[3];  // page, header, footer
  CZelEditorHost* host_;
  CZelPageDisplay* display_;
  ZelImgHandle* image_ = nullptr;
  ZelPageImg* pageImg_ = nullptr;
  int32_t pageNo_ = 0;
  ZelAntInfo* pageInfo_ = nullptr;
  ZelAntInfo* headerInfo_ = nullptr;
  ZelAntInfo* footerInfo_ = nullptr;
  int32_t zoom_ = 10000;
  int32_t highRes_ = 0;
  uint32_t bookmarkWord_ = 0;
  int32_t appMode_;
  void* stampHandle_ = nullptr;
  LOGFONTA bookmarkFont_{};
  LOGFONTA defaultFont_{};
  uint32_t defaultColour_ = 0;
  int32_t editMode_ = 1;
  int32_t createKind_ = kNoKind;
  std::unique_ptr<CZelAntTracker> tracker_;
  CZelTrackerSet* trackedArea_ = nullptr;
  int32_t trackX_ = 0, trackY_ = 0;
  CZelKindDefaultList defaults_;
  ZelUndoItem* pending_ = nullptr;
  // The open text editor belongs to an item just created: its snapshot
  // records the creation even when the text is discarded.
  bool creatingText_ = false;
  ZelBmpHandle* stampBitmap_ = nullptr;
};

}  // namespace zelmain
