// AreaInput: files dropped on the area from other programs.  Only
// a list of local files is taken (file: URLs of this machine, as the
// store's drop helpers read them); each file becomes a document of the
// open folder, in order, until one cannot be taken in.
#include <paperdesk/app.h>
#include <paperdesk/drop_files.h>

#include <QDropEvent>
#include <QMimeData>

#include "area_input.h"
#include "document_area.h"
#include "store_app.h"
#include "view_log.h"

namespace paperdesk {

void AreaWindow::dragEnterEvent(QDragEnterEvent* e) {
  const Qt::DropAction effect = pane_.OnDragEnter(e->mimeData());
  // Taken even without an effect, so that the moves over the area still
  // come and may answer one.
  e->setDropAction(effect);
  e->accept();
}

void AreaWindow::dragMoveEvent(QDragMoveEvent* e) {
  const Qt::DropAction effect = pane_.OnDragOver(e->mimeData());
  e->setDropAction(effect);
  if (effect == Qt::IgnoreAction) e->ignore();
  else e->accept();
}

void AreaWindow::dropEvent(QDropEvent* e) {
  if (pane_.OnDrop(e->mimeData())) {
    e->setDropAction(Qt::CopyAction);
    e->accept();
  } else {
    e->setDropAction(Qt::IgnoreAction);
    e->ignore();
  }
}

Qt::DropAction AreaInput::OnDragEnter(const QMimeData* data) {
  traceViewEntry("OnDragEnter");
  // The area's own tiles being dragged: nothing to take on entry.
  if (pane_.dragging_.moving()) return Qt::IgnoreAction;
  return paperdesk::IsDropFilesAvailable(data) ? Qt::CopyAction : Qt::IgnoreAction;
}

Qt::DropAction AreaInput::OnDragOver(const QMimeData* data) {
  traceViewEntry("OnDragOver");
  return paperdesk::IsDropFilesAvailable(data) ? Qt::CopyAction : Qt::IgnoreAction;
}

bool AreaInput::OnDrop(const QMimeData* data) {
  traceViewEntry("OnDrop");
  if (!paperdesk::IsDropFilesAvailable(data)) return false;
  plat::memory::Global list = 0;
  if (!paperdesk::GetDropFilesfromOLEGDataObject(data, list)) return false;
  CPaperdeskApp& app = theApp();
  std::string name;
  for (uint32_t n = 1; paperdesk::GetFileNameInDropFiles(list, n, name); ++n) {
    pane_.AllUnselectionOfFolderDocument(0);
    if (!app.ImportDocumentFromSpecificationFile(name, 1, nullptr, 1, 0, 0)) break;
  }
  plat::memory::globalFree(list);
  return true;
}

}  // namespace paperdesk
