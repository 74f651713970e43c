#pragma once
// The folder half of the program's one pending undo record: a folder's
// rename, or a move inside the Desktop list (the list's order before it,
// the folder's parent and name).  Another operation, or a change of the
// Desktop list that the record would not match, discards it.
#include <paperdesk/types.h>

#include <string>
#include <vector>

namespace paperdesk {

class CPaperdeskFdrView;

class FolderUndo {
 public:
  explicit FolderUndo(CPaperdeskFdrView& view);

  void leaveRename(FolderNo folder, const std::string& oldName);
  void leaveMove(std::vector<FolderNo> order, FolderNo folder, FolderNo oldParent, const std::string& oldName);
  // Discards a pending folder record; 0 when there was none.
  int CancelFolderUndo();
  int UndoFolderOperation();
  // A Desktop list change: a pending move record would restore a list
  // that no longer matches the records.
  void desktopListChanged();

 private:
  void leave(uint32_t operation, void* data);

  CPaperdeskFdrView& view_;
};

}  // namespace paperdesk
