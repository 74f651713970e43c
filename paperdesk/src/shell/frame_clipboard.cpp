// Cut, Copy and Paste of documents.  Cut and Copy leave the document
// area's clipboard information with the application and put a data object
// of this program on the clipboard, marked with a token of its own.  Paste
// takes the documents back from that information only while the clipboard
// still holds that very object: once another program (or a drag out)
// replaced it, the clipboard's files are imported instead, so a stale
// record is never pasted and its sources never deleted.  A drag-out record
// is pasted as a copy: its sources stay.
#include <paperdesk/app.h>
#include <plat/ui/clipboard.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <unistd.h>

#include "main_frame.h"

namespace paperdesk {

namespace {

// The clipboard format that marks this program's own data object.
constexpr const char* kOwnFormat = "Paperdesk Clipboard Owner";

const QMimeData* clipboardData() {
  QClipboard* c = QGuiApplication::clipboard();
  return c ? c->mimeData() : nullptr;
}

void clearClipboard() {
  if (QClipboard* c = QGuiApplication::clipboard()) c->clear();
}

}  // namespace

bool CMainFrame::ClipboardOffersFiles() {
  const QMimeData* data = clipboardData();
  return data && mainSplit_ && area_ && area_->IsDropFilesAvailable(data);
}

void CMainFrame::PutSelectionOnClipboard(bool cut) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  clearClipboard();
  ownClipboardToken_.clear();
  const plat::memory::Global block = cut ? SetCutSelectedFolderDocument() : SetClipboardCopySelectedFolderDocument();
  if (block) {
    ownClipboardToken_ = std::to_string(::getpid()) + ":" + std::to_string(++clipboardSerial_);
    auto* data = new QMimeData;
    data->setData(QString::fromStdString(plat::ui::clipboard::mimeTypeOf(kOwnFormat)),
                  QByteArray::fromStdString(ownClipboardToken_));
    // The documents' copies are written when a receiver asks for them;
    // until then the list names no file.
    data->setUrls({});
    QGuiApplication::clipboard()->setMimeData(data);
    app.SetClipboardInformation(block);
  }
  UpdateMenuStatus();
}

void CMainFrame::PasteFromClipboard() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  const QMimeData* data = clipboardData();
  if (!data || !mainSplit_ || !area_ || !area_->IsDropFilesAvailable(data)) {
    UpdateMenuStatus();
    return;
  }
  const QString own = QString::fromStdString(plat::ui::clipboard::mimeTypeOf(kOwnFormat));
  const bool ours = !ownClipboardToken_.empty() && data->hasFormat(own) &&
                    data->data(own).toStdString() == ownClipboardToken_;
  const plat::memory::Global info = app.GetClipboardInformation();
  if (ours && info) {
    const ClipboardHeader* head = clipboardHeader(info);
    const ClipboardEntry* entries = clipboardEntries(info);
    const bool isCut = head->kind == ClipboardCut;
    const uint32_t count = head->count;
    AllUnselectionOfFolderDocument(0);
    const float step = 100.0f / float(count ? count : 1);
    float r = 0;
    const FolderNo to = app.GetCurrentFolderNo();
    for (uint32_t i = 0; i < count; ++i) {
      const ClipboardEntry& e = entries[i];
      if (!DuplicatingFolderDocumentToSpecificFolder(e.folder, e.document, to, uint32_t(r + 0.5f),
                                                     uint32_t(r + step + 0.5f))) {
        app.SetProgressStatus(0, 0, 0);
        break;
      }
      if (isCut) DeletefolderDocumentInSpecificFolder(e.folder, e.document);
      r += step;
    }
    if (isCut) {
      clearClipboard();
      ownClipboardToken_.clear();
      app.FreeOfClipboardInformation(true, false);
    }
  } else {
    plat::memory::Global list = 0;
    if (GetDropFilesfromOLEGDataObject(data, &list) && list) {
      if (const uint8_t* names = plat::memory::globalLock(list)) {
        AllUnselectionOfFolderDocument(0);
        DocumentNo made = 0;
        std::string name;
        for (uint32_t i = 1; GetFileNameInDropFiles(names, i, &name) && !name.empty(); ++i) {
          if (!ImportDocumentFromSpecificationFile(name, 1, &made, 1, 0, 0)) break;
        }
      }
      plat::memory::globalFree(list);
    }
  }
  UpdateMenuStatus();
}

}  // namespace paperdesk
