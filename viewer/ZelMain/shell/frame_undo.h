#pragma once
// The frame's undo stack: the last ten undo lists of the commands that
// changed the document, most recent on top, and the page view's one
// annotation undo record.  The stack owns every list on it and every item
// in them; the undo command replays the top list and shows what changed.
#include <zelcmn/document.h>

#include <cstdint>

struct ZelBkItem;
struct ZelUndoItem;

namespace zelmain {

class CMainFrame;

class FrameUndo {
 public:
  explicit FrameUndo(CMainFrame& frame) : frame_(frame) {}
  ~FrameUndo();
  FrameUndo(const FrameUndo&) = delete;
  FrameUndo& operator=(const FrameUndo&) = delete;

  // The undo command and the page view's annotation undo message.
  void Register();
  uint32_t Count() const;
  // Takes the list over; an empty one, or one the stack cannot take, is deleted.
  void Push(ZelIdxInfo* list);
  void Clear();
  void DropAnnotationUndo();
  // Replays the top list; an error box when it fails.
  void UndoLast();
  int MaxUndo() const { return maxUndo_; }

 private:
  ZelIdxInfo* Stack();
  void DropOldest();
  // Undoes each item of the list, taking it off as it is undone, then
  // shows what changed; the list is deleted when all went.
  int32_t Replay(ZelIdxInfo* list);
  void UndoItem(ZelUndoItem* item, uint32_t& showPage, ZelBkItem*& bookmark, bool& antChanged, bool& listChanged,
                int32_t& error);

  CMainFrame& frame_;
  ZelIdxInfo* stack_ = nullptr;
  int maxUndo_ = 10;
  ZelUndoItem* lastAntUndo_ = nullptr;
};

}  // namespace zelmain
