// Cut, Copy and Paste of documents.  Cut and Copy leave the document
// area's clipboard information with the application and put the area's
// data source on the clipboard.  Paste takes the documents back from that
// information only while the clipboard still holds that very object: once
// another program replaced it, the clipboard's files are imported
// instead, so a stale record is never pasted and its sources never
// deleted.  A drag-out record is pasted as a copy: its sources stay.  A
// document the paste could not copy or move ends the paste, and the user
// is told which one it was.
#include <paperdesk/app.h>
#include <paperdesk/store_texts.h>
#include <plat/last_error.h>
#include <plat/ui/clipboard.h>
#include <plat/ui/message_box.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "frame_clipboard.h"
#include "main_frame.h"

namespace paperdesk {

namespace {

const QMimeData* clipboardData() {
  QClipboard* c = QGuiApplication::clipboard();
  return c ? c->mimeData() : nullptr;
}

void clearClipboard() {
  if (QClipboard* c = QGuiApplication::clipboard()) c->clear();
}

// The "Document Operation" box for a document the paste could not copy or
// move: its name, and `reason`, the system's words for why when the file
// layer left any (a full disk).
void tellNotPasted(QWidget* owner, CPaperdeskApp& app, const ClipboardEntry& e, const std::string& reason) {
  std::string t[7];
  if (!app.GetOperationErrorMessageTexts(t)) return;
  std::string name;
  const bool named = app.GetFolderDocumentName(e.folder, e.document, &name);
  std::string text = operationErrorText(t[1], named ? &name : nullptr, t[2]);
  if (!reason.empty()) text += "\n" + reason;
  plat::ui::messageBox(owner, text, t[0], plat::ui::mb::IconError | plat::ui::mb::Ok);
}

}  // namespace

FrameClipboard::FrameClipboard(CMainFrame& frame) : frame_(frame) {
  // The toolkit tells of every change: ours, and another program's taking
  // the clipboard (the display reports each new owner).
  if (QClipboard* c = QGuiApplication::clipboard())
    QObject::connect(c, &QClipboard::dataChanged, &changeWatcher_, [this] { offersFiles_.reset(); });
}

bool FrameClipboard::ClipboardHoldsOwnData() const { return plat::ui::clipboard::holds(ownClipboardData_.data()); }

bool FrameClipboard::ClipboardOffersFiles() {
  if (!frame_.mainSplitter() || !frame_.area()) return false;
  if (!offersFiles_) {
    const QMimeData* data = clipboardData();
    // Our own data source is not asked for its list: that would write the
    // copies just to tell.
    offersFiles_ = data && (ClipboardHoldsOwnData() || frame_.area()->IsDropFilesAvailable(data));
  }
  return *offersFiles_;
}

void FrameClipboard::PutSelectionOnClipboard(bool cut) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  clearClipboard();
  Forget();
  // The old list goes first, its cut marks with it: released after the
  // new list was made, it would take the marks the new cut just set.
  app.FreeOfClipboardInformation(true, false);
  const plat::memory::Global block = cut ? frame_.SetCutSelectedFolderDocument() : frame_.SetClipboardCopySelectedFolderDocument();
  if (block) {
    QMimeData* data = frame_.area() ? frame_.area()->CreateClipboardDataSource(block) : nullptr;
    if (!data) {
      // An area without a data source of its own: an object that only
      // says the clipboard is this program's.
      data = new QMimeData;
      data->setUrls({});
    }
    ownClipboardData_ = data;
    plat::ui::clipboard::setData(data);
    offersFiles_.reset();
    app.SetClipboardInformation(block);
  }
  frame_.UpdateMenuStatus();
}

void FrameClipboard::PasteFromClipboard() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  const QMimeData* data = clipboardData();
  if (!ClipboardOffersFiles()) {
    frame_.UpdateMenuStatus();
    return;
  }
  const bool ours = ClipboardHoldsOwnData();
  const plat::memory::Global info = app.GetClipboardInformation();
  if (ours && info) {
    const ClipboardHeader* head = clipboardHeader(info);
    const ClipboardEntry* entries = clipboardEntries(info);
    const bool isCut = head->kind == ClipboardCut;
    const uint32_t count = head->count;
    frame_.AllUnselectionOfFolderDocument(0);
    const float step = 100.0f / float(count ? count : 1);
    float r = 0;
    const FolderNo to = app.GetCurrentFolderNo();
    for (uint32_t i = 0; i < count; ++i) {
      const ClipboardEntry& e = entries[i];
      if (isCut && e.reserved) continue;  // a paste elsewhere already took it
      // A cut document is moved: it goes from its folder once its copy is whole.
      const uint32_t from = uint32_t(r + 0.5f), until = uint32_t(r + step + 0.5f);
      plat::SetLastError(0);
      if (!(isCut ? frame_.MovingFolderDocumentToSpecificFolder(e.folder, e.document, to, from, until)
                  : frame_.DuplicatingFolderDocumentToSpecificFolder(e.folder, e.document, to, from, until))) {
        // Read before the progress display's own calls can set another.
        const std::string reason = plat::systemMessage(plat::GetLastError());
        app.SetProgressStatus(0, 0, 0);
        tellNotPasted(&frame_, app, e, reason);
        break;
      }
      r += step;
    }
    if (isCut) {
      clearClipboard();
      Forget();
      app.FreeOfClipboardInformation(true, false);
    }
  } else {
    plat::memory::Global list = 0;
    if (frame_.GetDropFilesfromOLEGDataObject(data, &list) && list) {
      if (const uint8_t* names = plat::memory::globalLock(list)) {
        frame_.AllUnselectionOfFolderDocument(0);
        DocumentNo made = 0;
        std::string name;
        for (uint32_t i = 1; frame_.GetFileNameInDropFiles(names, i, &name) && !name.empty(); ++i) {
          if (!frame_.ImportDocumentFromSpecificationFile(name, 1, &made, 1, 0, 0)) break;
        }
      }
      plat::memory::globalFree(list);
    }
  }
  frame_.UpdateMenuStatus();
}

}  // namespace paperdesk
