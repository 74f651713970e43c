// DocumentClipboard: the clipboard lists of the selected documents (copy
// and cut), the data source that offers them, and the end of a cut.
// Clipboard managers fetch every offered format as soon as the clipboard
// changes, so writing the files says nothing about a paste.  A cut is
// therefore done only once its files have been taken away from the
// copies' folder (a file manager moves the files of a cut), and its
// documents then go into the dust box, where they can be restored, rather
// than being deleted.
#include <paperdesk/app.h>
#include <paperdesk/dust_box.h>
#include <plat/document_journal.h>
#include <plat/ui/cursors.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

#include <memory>
#include <optional>

#include "clipboard_documents.h"
#include "delay_copy.h"
#include "document_area.h"
#include "document_operations.h"
#include "list_control.h"
#include "store_app.h"
#include "view_log.h"

namespace paperdesk {

namespace {

// A list of the selected documents of the open folder in list order; for
// a cut only those that could be marked cut (a document gone or in use
// elsewhere is named in the operation box and left out).
plat::memory::Global clipboardList(CPaperdeskViewPane& area, ClipboardKind kind) {
  const std::vector<DocumentNo> selected = selectedDocumentsInListOrder(area);
  if (selected.empty() || !area.store.folderOpen) return 0;
  const FolderNo folder = area.store.openFolder;
  const OperationLock lock(area.store, folder);
  if (!lock.held) return 0;
  const plat::memory::Global block = theApp().AllocClipboardInformation(uint32_t(selected.size()));
  ClipboardHeader* head = clipboardHeader(block);
  ClipboardEntry* e = clipboardEntries(block);
  if (!head || !e) return 0;
  const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
  head->kind = kind;
  head->count = 0;
  for (DocumentNo d : selected) {
    if (kind == ClipboardCut) {
      CFdrDocCtrl* t = usableTile(area, d);
      if (!t || !t->Cuting()) continue;
      if (area.list()) area.list()->viewport()->update();
    }
    ClipboardEntry& entry = e[head->count++];
    entry.folder = folder;
    entry.document = d;
  }
  return block;
}

}  // namespace

void DocumentClipboard::installClipboard() {
  // The copies outlive the area: the application deletes them when it
  // releases the list, after the area may have gone.
  theApp().deleteClipboardDocumentFile = [](const ClipboardEntry& e) { COleDelayCopy::DeleteClipboardDocumentFile(e); };
  // The tile drag hands over here when the pointer leaves the main window.
  pane_.dragOutOfWindow = [this](int, int) { return DragOutSelectedFolderDocument(); };
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, pane_.widget(),
                     [this] { CompleteClipboardCut(); });
}

plat::memory::Global DocumentClipboard::SetClipboardCopySelectedFolderDocument() {
  traceViewEntry("SetClipboardCopySelectedFolderDocument");
  return clipboardList(pane_, ClipboardCopy);
}

plat::memory::Global DocumentClipboard::SetCutSelectedFolderDocument() {
  traceViewEntry("SetCutSelectedFolderDocument");
  return clipboardList(pane_, ClipboardCut);
}

QMimeData* DocumentClipboard::CreateClipboardDataSource(plat::memory::Global information) {
  return information ? new COleDelayCopy(pane_, information) : nullptr;
}

int DocumentClipboard::CompleteClipboardCut() {
  CPaperdeskApp& app = theApp();
  const plat::memory::Global info = app.GetClipboardInformation();
  ClipboardHeader* head = clipboardHeader(info);
  ClipboardEntry* e = clipboardEntries(info);
  if (!head || !e || head->kind != ClipboardCut) return 0;
  std::vector<ClipboardEntry*> taken;
  for (uint32_t i = 0; i < head->count; ++i)
    if (!e[i].reserved && COleDelayCopy::CopiesTakenAway(e[i])) taken.push_back(&e[i]);
  if (taken.empty()) return 0;
  auto box = std::make_unique<CDustBoxWnd>();
  if (!box->Create(0, 0, 0, 0, pane_.widget())) {
    app.WriteLog("CompleteClipboardCut", "no dust box window: the cut documents stay");
    return 0;
  }
  int moved = 0;
  for (ClipboardEntry* entry : taken) {
    entry->reserved = 1;  // handled once, whatever comes of it
    std::optional<plat::DocumentMove> move;  // kept until the document is removed
    if (!box->AddDustDocument(entry->folder, entry->document, false, 0, 0, &move)) {
      app.WriteLog("CompleteClipboardCut", "the dust box refused a cut document: it stays");
      continue;
    }
    if (pane_.store.isOpenFolder(entry->folder)) {
      const OperationLock lock(pane_.store, entry->folder);
      if (lock.held && pane_.deleteDocument(entry->document)) ++moved;
    } else if (pane_.store.DeletefolderDocumentInSpecificFolder(entry->folder, entry->document)) {
      ++moved;
    }
  }
  box->DestroyWindow();
  app.UpdateDustBoxStatus();
  if (moved && pane_.store.folderOpen) {
    pane_.store.PackFolderDocumentControls();
    pane_.UpdateViewArea();
  }
  return moved;
}

}  // namespace paperdesk
