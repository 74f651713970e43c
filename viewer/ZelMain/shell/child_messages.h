#pragma once
// The messages the frame's child windows send it (through the left window
// and the client window): a thumbnail chosen, the context menus, a zoom or
// visible area changed in one view and followed by the others, pages
// dragged in the thumbnails, the stamp and thumbnail size wanted, the
// bookmark editor's bookmarks and undo entries, a bookmark chosen in the
// tree.  Messages that carry pointers, and those no window of the viewer
// sends, are taken from this process only.
#include <cstdint>

struct ZelAntItem;
struct ZelBkItem;

namespace zelmain {

class CMainFrame;

class ChildMessages {
 public:
  explicit ChildMessages(CMainFrame& frame) : frame_(frame) {}

  // The first handlers (a page chosen, a tab changed, the automatic
  // paging stopped), registered with the frame's commands.
  void RegisterFirst();
  // Every child window's message, over the handlers registered before.
  void Register();

 private:
  void ShowThumbPage(uint32_t page, const int32_t* at);
  void OpenContextMenu(int64_t source);
  void ZoomChanged(uint64_t source, const int32_t* values);
  int64_t MoveSelectedPages(uint32_t drop);
  void VisibleAreaChanged(uint64_t source, uint32_t page);
  int64_t CreateBookmark(uint64_t insert, ZelAntItem* item);
  int64_t TakeUndoEntry(void* entry);
  int64_t JumpToBookmark(ZelBkItem* item);

  CMainFrame& frame_;
};

}  // namespace zelmain
