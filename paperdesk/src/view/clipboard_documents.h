#pragma once
// The clipboard lists of the selected documents and the drag of their
// copies out of the main window, part of the area's view half
// (CPaperdeskViewPane), whose methods of the same names hand on here:
// copy and cut lists, the data source that offers a list's documents as
// files, the end of a cut once its files were taken away
// (clipboard_documents.cpp), and the drag out with the drag-out worker's
// requests (drop_out.cpp).
#include <paperdesk/drop_files.h>
#include <plat/global_memory.h>
#include <plat/ui/drag_drop.h>

#include <cstdint>
#include <functional>

class QMimeData;

namespace paperdesk {

class CPaperdeskViewPane;

class DocumentClipboard {
 public:
  explicit DocumentClipboard(CPaperdeskViewPane& pane) : pane_(pane) {}
  DocumentClipboard(const DocumentClipboard&) = delete;
  DocumentClipboard& operator=(const DocumentClipboard&) = delete;

  // The application's deletion of the copies, the tile drag's way out of
  // the main window, and the end of a cut when the clipboard changes.
  void installClipboard();
  plat::memory::Global SetClipboardCopySelectedFolderDocument();
  plat::memory::Global SetCutSelectedFolderDocument();
  QMimeData* CreateClipboardDataSource(plat::memory::Global information);
  // Moves the documents of the cut whose files a paste took away into the
  // dust box; how many.
  int CompleteClipboardCut();
  // The drag of the selected documents out of the main window, which the
  // area's own drag starts when the pointer leaves the window: 1 dropped;
  // 0 cancelled or the pointer came back into the window (the area's drag
  // goes on), the list and its copies given up; -1 nothing to drag.
  // `run` stands for the window system's drag loop (it owns the data);
  // none: the real drag.
  using DragRunner = std::function<plat::ui::DropEffect(QMimeData* data, const plat::ui::DragWatch& watch)>;
  int DragOutSelectedFolderDocument(const DragRunner& run = {});
  // The drag-out worker's requests: write a document's copies, and tell
  // where the list is (DragOutProbeReply).
  int OnRenderDragOutDocument(uint32_t index);
  int OnQueryClipboardInformation(DragOutProbeReply* reply);

 private:
  CPaperdeskViewPane& pane_;
};

}  // namespace paperdesk
