// The annotation editor's edits: undo snapshots, creation, properties and
// text, the private clipboard, deletion and the z-order.
#include <plat/message.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/ant_api.h>
#include <zelcmn/page_bitmap.h>
#include <zelmain/messages.h>

#include <QWidget>

#include "ant_editor.h"
#include "geometry.h"

namespace zelmain {

// ---- undo

void CZelAntEditor::DropUndo() {
  // A snapshot still in pending_ belongs to the editor, so it is freed here. After a successful
  // CommitUndo pending_ is null and this does nothing.
  if (pending_) ZelILDeleteUndoEx(pending_);
  pending_ = nullptr;
}

// Takes the snapshot before an edit touches the records, so callers run it before the first
// change. At most one is pending: one left by an unfinished text edit is freed first.
int CZelAntEditor::BeginUndo(CZelAntLayer* layer) {
  DropUndo();
  if (!layer) return 0;
  pending_ = layer->MakeUndo();
  return pending_ ? 1 : 0;
}

// The layer's CommitChange runs even when there is no snapshot to send, so a 0 here does not mean
// that the edit was undone.
int CZelAntEditor::CommitUndo(CZelAntLayer* layer) {
  if (layer) layer->CommitChange();
  if (!pending_) return 0;
  if (NotifyAntChanged(pending_)) {
    pending_ = nullptr;  // the receiver owns it now
    return 1;
  }
  // No parent window took the record, so it is still the editor's and must be freed here.
  DropUndo();
  return 0;
}

// The message goes to the widget's parent, not to the widget itself, with the record's address as
// the last argument. A 1 means only that there was a parent to send to; the handler's answer is
// not looked at.
int CZelAntEditor::NotifyAntChanged(void* undo) {
  QWidget* w = Window();
  const plat::message::HWND parent = w ? plat::ui::handleOf(w->parentWidget()) : 0;
  if (!parent) return 0;
  plat::message::sendMessage(parent, zelmsg::AntChanged, 0, int64_t(reinterpret_cast<intptr_t>(undo)));
  return 1;
}

// ---- arming and creating

void CZelAntEditor::FreeStampBitmap() {
  if (stampBitmap_) ZelILDeleteBitmapHandle(stampBitmap_);
  stampBitmap_ = nullptr;
}

void CZelAntEditor::SetCreateKind(int32_t kind) {
  // Asking for the kind that is already armed switches creation off, so the same toolbar command
  // works as a toggle.
  if (kind == createKind_) return CancelCreate();
  // Kinds run from 1 to 13; kNoKind (99999) falls outside and so cancels as well.
  if (kind < 1 || kind > 13) return CancelCreate();
  FreeStampBitmap();
  // Kind 9 is armed only once ChooseStamp has filled stampBitmap_; the other kinds need nothing
  // chosen at this point.
  if (kind != 9 || ChooseStamp()) createKind_ = kind;
}

void CZelAntEditor::CancelCreate() {
  createKind_ = kNoKind;
  FreeStampBitmap();
}

int CZelAntEditor::CreateItemInRect(const RECT& r, const char* text, ZelBmpHandle* stamp) {
  if (!IsCreating() || editMode_ == 0) return 0;
  ZelAntCreateRequest request;
  request.kind = createKind_;
  request.rect = r;
  request.text = text;
  // A stamp passed by the caller wins over the one chosen when the kind was armed.
  request.stamp = stamp ? stamp : stampBitmap_;
  // This must be noted before CreateItem, which writes the bitmap it used back into request.stamp;
  // afterwards a dialog's bitmap could not be told from one handed in.
  const bool bitmapGiven = request.stamp != nullptr;
  CZelAntLayer* layer = EditedLayer();
  if (!layer) return 0;
  BeginUndo(layer);
  std::unique_ptr<CZelAntItemRef> made = layer->CreateItem(request, defaults_);
  if (!made) {
    DropUndo();
    return 0;
  }
  // A bitmap the dialog chose is the editor's from now on.
  if (!bitmapGiven && request.stamp) stampBitmap_ = request.stamp;
  UnselectAll();
  const RECT n = normalised(r);
  ZelAntEditGroup* g[3];
  GetGroups(g, 2);
  // The new item is selected by hit-testing the middle of its rectangle: one from (10,20) to
  // (110,60) is probed at (60,40).
  g[0]->selection = layer->GetItemsAtPos((n.left + n.right) / 2, (n.top + n.bottom) / 2);
  if (!g[0]->selection) {
    // Not found where it was made: the edit stands and is recorded.
    CommitUndo(layer);
    return 0;
  }
  int32_t kind = 0;
  made->GetKind(kind);
  // Items with text open for typing at once, except kinds 10 and 11, which are recorded straight
  // away. Mode 3 marks the text as changed, so a later commit writes it even if nothing was typed.
  if (made->HasTextPart() && kind != 10 && kind != 11) {
    BuildTrackerSets(*g[0]);
    auto first = g[0]->selection->GetRefAt(1);
    if (!first || !layer->EditItemText(*first, 3)) {
      DropUndo();
      return 0;
    }
    creatingText_ = true;
    return 1;  // the snapshot waits for the text's commit
  }
  CommitUndo(layer);
  BuildTrackerSets(*g[0]);
  return 1;
}

int CZelAntEditor::EditSelectedProperty() {
  if (editMode_ == 0 || GetSelectCount() != 1) return 0;
  auto first = FirstSelected();
  CZelAntLayer* layer = first ? first->GetLayer() : nullptr;
  if (!layer) return 0;
  BeginUndo(layer);
  // Three outcomes: 1 the item was changed, 0 the dialog was cancelled or had nothing to edit,
  // anything else the library's error code. The caller gets success for the first two and 0 for an
  // error.
  const int r = layer->EditItemProperty(*first, defaults_);
  // A cancelled dialog changed nothing: nothing is marked or recorded.
  if (r != 1) {
    DropUndo();
    return r == 0 ? 1 : 0;
  }
  if (layer->TextEditOpen()) return 1;  // the new text's commit records the edit
  CommitUndo(layer);
  return 1;
}

// Action 0 opens the text editor on the single selected item, 1 writes its text and closes it, 2
// closes it without writing. The snapshot taken by 0 stays pending until 1 or 2 settles it.
int CZelAntEditor::EditText(int action) {
  if (editMode_ == 0) return 0;
  auto first = FirstSelected();
  CZelAntLayer* layer = first ? first->GetLayer() : nullptr;
  switch (action) {
    case 0:
      if (GetSelectCount() != 1 || !layer) return 0;
      // With an editor already open, BeginUndo must not run again, since it would free the
      // snapshot that the open edit still needs.
      if (layer->TextEditOpen()) return 1;
      creatingText_ = false;
      BeginUndo(layer);
      if (!layer->EditItemText(*first, 0)) {
        DropUndo();
        return 0;
      }
      return 1;
    case 1:
      if (!layer) return 0;
      if (!layer->TextEditOpen()) return 1;
      // A new item's snapshot records its creation even when no text was written.
      if (layer->EditItemText(*first, 1) || creatingText_) {
        creatingText_ = false;
        CommitUndo(layer);
        return 1;
      }
      DropUndo();
      return 0;
    case 2:
      if (!layer) return 0;
      layer->EditItemText(*first, 2);
      // A new item stays: its creation is still recorded, so that it can be undone.
      if (creatingText_) CommitUndo(layer);
      else DropUndo();
      creatingText_ = false;
      return 1;
    default: return 1;
  }
}

// ---- clipboard, deletion, z-order

void CZelAntEditor::ReleaseClipboards() {
  // All three groups are emptied, so a cut or copy in one group also discards what another group
  // had stored. The records are released before the layer that holds them.
  for (ZelAntEditGroup& g : groups_) {
    if (!g.clipboard) continue;
    g.clipboard->ReleaseAntInfo();
    g.clipboard.reset();
  }
}

int CZelAntEditor::CutSelected() {
  // Nothing selected leaves the clipboard as it was.
  ZelAntEditGroup* g[3];
  if (editMode_ == 0 || !GetGroups(g, 2) || !g[0]->layer || !g[0]->selection) return 0;
  ReleaseClipboards();
  BeginUndo(g[0]->layer.get());
  std::unique_ptr<CZelAntLayer> clip = g[0]->selection->CutItems();
  if (!clip) {
    DropUndo();
    return 0;
  }
  // The tracker sets and the selection refer to items that have just left the layer, so both go
  // before the parent is told of the change.
  g[0]->trackers.clear();
  g[0]->selection.reset();
  g[0]->clipboard = std::move(clip);
  UnselectAll();
  CommitUndo(g[0]->layer.get());
  return 1;
}

int CZelAntEditor::CopySelected() {
  ZelAntEditGroup* g[3];
  // Copying changes no record of the page, so no snapshot is taken.
  if (editMode_ == 0 || !GetGroups(g, 2) || !g[0]->selection) return 0;
  ReleaseClipboards();
  g[0]->clipboard = g[0]->selection->CopyItems();
  return g[0]->clipboard ? 1 : 0;
}

int CZelAntEditor::PasteClipboard() {
  ZelAntEditGroup* g[3];
  if (editMode_ == 0 || !GetGroups(g, 2) || !g[0]->layer) return 0;
  CZelAntLayer* layer = g[0]->layer.get();
  BeginUndo(layer);
  UnselectAll();
  bool pasted = false;
  // The items go into the edited group, whichever group they were copied from; a copy made on the
  // page can be pasted into the header.
  for (ZelAntEditGroup& from : groups_) {
    if (!from.clipboard) continue;
    std::unique_ptr<CZelAntItemList> all = from.clipboard->GetAllItems();
    std::unique_ptr<CZelAntItemList> made = all ? layer->PasteItems(*all) : nullptr;
    if (!made) continue;
    g[0]->trackers.clear();
    // The pasted items become the selection, ready to be moved.
    g[0]->selection = std::move(made);
    BuildTrackerSets(*g[0]);
    pasted = true;
  }
  if (pasted) CommitUndo(layer);
  else DropUndo();
  return 1;
}

int32_t CZelAntEditor::GetClipboardCount() const {
  int32_t n = 0;
  for (const ZelAntEditGroup& g : groups_)
    if (g.clipboard) n += g.clipboard->GetItemCount();
  return n;
}

int CZelAntEditor::DeleteSelected() {
  ZelAntEditGroup* g[3];
  if (editMode_ == 0 || !GetGroups(g, 2) || !g[0]->layer || !g[0]->selection) return 0;
  CZelAntLayer* layer = g[0]->layer.get();
  BeginUndo(layer);
  if (!g[0]->selection->DeleteItems()) {
    DropUndo();
    return 0;
  }
  g[0]->trackers.clear();
  g[0]->selection.reset();
  UnselectAll();
  CommitUndo(layer);
  return 1;
}

// The operation runs from 1 to 4, as the z-order exports pass it. The items stay in the layer, so
// selection and trackers are kept.
int CZelAntEditor::MoveSelectedZOrder(int32_t op) {
  ZelAntEditGroup* g[3];
  if (editMode_ == 0 || !GetGroups(g, 2) || !g[0]->layer) return 0;
  CZelAntLayer* layer = g[0]->layer.get();
  BeginUndo(layer);
  if (!g[0]->selection || op < 1 || op > 4 || !g[0]->selection->MoveZOrder(op)) {
    DropUndo();
    return 0;
  }
  CommitUndo(layer);
  return 1;
}

}  // namespace zelmain
