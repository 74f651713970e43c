// The replay of a rotation's undo record through the document area's
// turns by document number, which take the folder's lock themselves.
#include "undo_rotation.h"

#include <paperdesk/app.h>
#include <paperdesk/document_undo.h>
#include <plat/ui/cursors.h>

#include "store_app.h"

namespace paperdesk {

void replayRotationUndo(uint32_t operation, void* data) {
  auto* r = static_cast<RotationUndoRecord*>(data);
  if (!r || r->code < 1 || r->code > 3) return;
  const int inverse = r->code == 1 ? 3 : r->code == 3 ? 1 : 2;
  CPaperdeskApp& a = theApp();
  if (a.GetCurrentFolderNo() != r->folder) a.SelectFolder(r->folder);
  if (a.GetCurrentFolderNo() != r->folder) return;
  const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
  const uint32_t* items = r->items();
  for (uint32_t i = 0; i < r->count; ++i) {
    if (operation == UndoRotatePages)
      a.PageRotationFolderDocument(items[2 * i], items[2 * i + 1], inverse);
    else
      a.RotationFolderDocument(items[i], inverse);
  }
}

}  // namespace paperdesk
