// DocumentOutput: the selected documents printed through the common
// sub-routine library's print routine (one job, each page flagged by its
// place in the job and in its document), and sent to a sending place of
// the plug-in bar, with the pages its program changed written back.
#include <adjunct/send.h>
#include <paperdesk/app.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <plat/file.h>
#include <plat/path.h>
#include <plat/ui/message_box.h>
#include <plat/ui/pump_messages.h>
#include <scribe/records.h>

#include <QWidget>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document_area.h"
#include "document_journal.h"
#include "document_output.h"
#include "document_operations.h"
#include "document_texts.h"
#include "list_control.h"
#include "store_app.h"
#include "view_log.h"

namespace paperdesk {

namespace {

constexpr uint8_t kFirst = 1, kMiddle = 2, kLast = 4;

// A page's place flags: first, last (both together for a lone page), or in between.
uint8_t placeFlags(bool first, bool last) {
  const uint8_t flags = uint8_t((first ? kFirst : 0) | (last ? kLast : 0));
  return flags ? flags : kMiddle;
}

template <class F>
F adjunctCall(AdjunctEntry e) {
  return theApp().adjunct.entry<F>(e);
}

void warnNotStarted(QWidget* owner) {
  plat::ui::messageBox(owner,
                       documentInformationText("PluginAppExecuteErrorMessage", "Application was not able to started."),
                       theApp().settings().caption, plat::ui::mb::IconWarning | plat::ui::mb::Ok);
}

// The attachment list the page-0 block of a full read (or of a document a
// sending place handed back) carries: each item's page, name and path.
std::vector<AttachedFileListItem> attachedFilesOf(uint8_t* info) {
  std::vector<AttachedFileListItem> out;
  II_MEMBLK block = imageInformationPage(info, 0);
  auto* page0 = static_cast<II_PGINFO*>(GetMemoryBlockPointer(&block));
  if (!page0 || page0->dwPgNo != 0) return out;
  const uint64_t listBytes = memoryBlockBytes(&page0->Tmb);
  auto* list = static_cast<uint8_t*>(GetMemoryBlockPointer(&page0->Tmb));
  if (!list || listBytes < 8) return out;
  uint32_t count = 0;
  std::memcpy(&count, list + 4, sizeof count);
  for (uint32_t i = 0; i < count && attachedFileListBytes(i + 1) <= listBytes; ++i) {
    II_MEMBLK item;
    std::memcpy(&item, list + 8 + size_t(i) * II_MEMBLK_SIZE, sizeof item);
    auto* entry = static_cast<AttachedFileListItem*>(GetMemoryBlockPointer(&item));
    if (!entry || memoryBlockBytes(&item) < sizeof(AttachedFileListItem)) continue;
    AttachedFileListItem copy = *entry;
    copy.name[sizeof copy.name - 1] = copy.path[sizeof copy.path - 1] = 0;
    out.push_back(copy);
  }
  return out;
}

// The buffer in the plug-in library's own layout, whose memory blocks lie
// aligned (four bytes further on), every block's data pointer set, as that
// library reaches a block's memory by its pointer alone.  It takes the
// pages of `info`, which goes.
ImageInformation* toSendLayout(uint8_t*& info) {
  const uint32_t pages = imageInformationHead(info)->pageCount;
  auto* out = static_cast<ImageInformation*>(iiGlobalAlloc(IMAGEINFORMATION_SIZE(pages)));
  if (!out) return nullptr;
  std::memcpy(out, info, sizeof(ImageInformationHead));
  out->dwSize = uint32_t(IMAGEINFORMATION_SIZE(pages));
  for (uint32_t i = 0; i <= pages; ++i) {
    out->PgInfo[i] = imageInformationPage(info, i);
    auto* page = static_cast<II_PGINFO*>(GetMemoryBlockPointer(&out->PgInfo[i]));
    if (!page) continue;
    GetMemoryBlockPointer(&page->PgImg);
    GetMemoryBlockPointer(&page->Anno);
    auto* list = static_cast<AttachFileList*>(GetMemoryBlockPointer(&page->Tmb));
    if (i != 0 || !list || memoryBlockBytes(&page->Tmb) < ATTACHFILELIST_HEAD) continue;
    for (uint32_t k = 0; k < list->dwNumFiles && ATTACHFILELIST_SIZE(k + 1) <= memoryBlockBytes(&page->Tmb); ++k)
      GetMemoryBlockPointer(&list->File[k]);
  }
  iiGlobalFree(info);
  info = nullptr;
  return out;
}

// The same back in the document manager's layout (`doc` goes).
uint8_t* fromSendLayout(ImageInformation* doc) {
  if (!doc || doc->dwSize < IMAGEINFORMATION_SIZE(0)) return nullptr;
  const uint32_t pages =
      uint32_t(std::min<uint64_t>(doc->dwNumPages, (doc->dwSize - IMAGEINFORMATION_HEAD) / II_MEMBLK_SIZE - 1));
  auto* info = static_cast<uint8_t*>(iiGlobalAlloc(imageInformationBytes(pages)));
  if (!info) return nullptr;
  std::memcpy(info, doc, sizeof(ImageInformationHead));
  imageInformationHead(info)->totalSize = uint32_t(imageInformationBytes(pages));
  imageInformationHead(info)->pageCount = pages;
  for (uint32_t i = 0; i <= pages; ++i) setImageInformationPage(info, i, doc->PgInfo[i]);
  iiGlobalFree(doc);
  return info;
}

// The attached files a document came back with (the document format
// carries them): each page that came back with files takes those in place
// of its own; a page that came back with none keeps its own, since the
// library may leave out what it could not carry.  Every file is copied
// before any stored one goes, and a page whose copies cannot all be made
// stays as it was.  The files the library read back are removed after.
void takeBackAttachments(CFdrDocCtrl& t, const std::vector<AttachedFileListItem>& files) {
  CPaperdeskApp& app = theApp();
  const uint32_t pages = t.GetNumberOfPages();
  std::set<std::string> stored;
  for (uint32_t p = 0; p <= pages; ++p)
    for (int k = 0; k < t.GetNumberOfOriginalData(p); ++k)
      if (std::string path; t.GetFileNameOfOriginalData(path, p, uint32_t(k))) stored.insert(path);
  struct Copy {
    std::string name, path;
  };
  std::map<uint32_t, std::vector<Copy>> copies;
  std::set<uint32_t> failed;
  for (const AttachedFileListItem& f : files) {
    if (f.one != 1 || f.page > pages || !plat::path::exists(f.path)) continue;
    std::vector<uint8_t> bytes;
    std::string copy;
    if (!CPaperdeskApp::GetUniqueFileName(app.tempPath(), f.name, &copy) ||
        plat::file::readWhole(f.path, bytes) != plat::file::Status::Ok ||
        plat::file::replaceContent(copy = app.tempPath() + copy, bytes) != plat::file::Status::Ok) {
      failed.insert(f.page);
      continue;
    }
    copies[f.page].push_back({f.name, copy});
  }
  for (const AttachedFileListItem& f : files) {
    if (f.one != 1 || stored.count(f.path) || !plat::path::exists(f.path)) continue;
    if (uint8_t a = 0; plat::file::attributes(f.path, a) == plat::file::Status::Ok)
      plat::file::setAttributes(f.path, uint8_t(a & ~plat::file::kAttrReadOnly));
    plat::file::remove(f.path);
  }
  for (auto& [page, list] : copies) {
    if (!failed.count(page)) {
      while (t.GetNumberOfOriginalData(page) > 0)
        if (!t.DeleteOriginalData(page, 0)) break;
      for (const Copy& c : list) t.AttachOriginalData(page, c.name.c_str(), c.path, true);
    }
    for (const Copy& c : list) plat::file::remove(c.path);
  }
}

// The document's pages written back from what the sending place's program
// left in `info` (`format` its transfer format); the pages it removed go,
// their attached files kept (format 1 carries the files itself).  All
// under one journal: a crash leaves the document as it was before, not
// some pages written back and the rest not (each page's own write is then
// part of it).  False when the journal could not be written or a page
// came back without its block (nothing written back), or a page's write
// failed (the pages before it stay written).
bool writeBack(CFdrDocCtrl& t, uint8_t* info, uint8_t format) {
  const uint32_t before = t.GetNumberOfPages();
  const uint32_t after = imageInformationHead(info)->pageCount;
  const auto pageOf = [&](uint32_t l) {
    II_MEMBLK block = imageInformationPage(info, l);
    return static_cast<II_PGINFO*>(GetMemoryBlockPointer(&block));
  };
  for (uint32_t l = 1; l <= after; ++l)
    if (!pageOf(l)) return false;
  const DocumentJournal journal(t, DocumentJournal::Kind::Change);
  if (!journal.kept()) return false;
  bool ok = true;
  for (uint32_t l = 0; l <= after && ok; ++l) {
    II_PGINFO* page = pageOf(l);
    if (!page) continue;  // the document's annotations, when none came back
    page->dwPgNo = l;
    ok = (l <= before ? t.UpdatePage(page, true) : t.AddPage(page, false, true)) != 0;
  }
  if (!ok) return false;
  if (format == 1) {
    for (uint32_t p = after + 1; p <= before && ok; ++p) ok = t.DeletePage(after + 1, true) != 0;
    takeBackAttachments(t, attachedFilesOf(info));
    return ok;
  }
  // Other formats carry no attached files: those of the removed pages
  // move onto the new last page.
  for (uint32_t p = after + 1; p <= before; ++p) {
    const uint32_t count = t.GetNumberOfOriginalData(after + 1);
    for (uint32_t i = 0; i < count; ++i) {
      std::string name, path;
      if (t.GetNameOfOriginalData(name, after + 1, i) && t.GetFileNameOfOriginalData(path, after + 1, i))
        t.AttachOriginalData(after, name.c_str(), path, true);
    }
    if (!t.DeletePage(after + 1, true)) return false;
  }
  return true;
}

}  // namespace

int DocumentOutput::PrintSelectedFolderDocument() {
  traceViewEntry("PrintSelectedFolderDocument");
  CPaperdeskApp& app = theApp();
  const std::vector<DocumentNo> documents = selectedDocumentsInListOrder(pane_);
  if (documents.empty() || app.GetNumberOfSelectedDocuments() == 0 || !app.adjunct.module) return 0;
  OperationLock lock(pane_.store, pane_.store.openFolder);
  if (!lock.held) return 0;
  // The range the dialog offers: pages 1 to n of one document of several
  // pages (kind 1), none for one page (2) or several documents (0).
  uint8_t kind = 0;
  uint32_t count = 0, from = 1, to = 1;
  if (documents.size() == 1) {
    CFdrDocCtrl* t = pane_.store.FindTile(documents.front());
    count = t ? t->GetNumberOfPages() : 0;
    kind = count < 2 ? 2 : 1;
    to = count;
  }
  using DialogFn = int32_t (*)(uint32_t, uint8_t, uint32_t, uint32_t*, uint32_t*);
  if (!adjunctCall<DialogFn>(AdjunctEntry::PrintRtnOpenPrintDialog)(uint32_t(pane_.windowHandle()), kind,
                                                                    kind ? count : 0, &from, &to))
    return 0;
  if (pane_.widget()) pane_.widget()->repaint();
  plat::ui::WaitCursor waiting;
  if (kind == 1) {
    // A range outside the document means all of it.
    if (from < 1 || from > count) from = 1;
    if (to < from || to > count) to = count;
  }
  uint32_t total = 0;
  if (kind == 1) {
    total = to - from + 1;
  } else {
    for (DocumentNo d : documents)
      if (CFdrDocCtrl* t = pane_.store.FindTile(d)) total += t->GetNumberOfPages();
  }
  if (total == 0) return 0;
  using PrintFn = int32_t (*)(uint8_t, uint8_t, const char*, const char*, uint32_t, II_PGINFO**);
  const auto print = adjunctCall<PrintFn>(AdjunctEntry::PrintRtnPageImagePrint);
  const std::string caption = app.settings().caption;
  // Each page is handed over once the next one is read, so that the last
  // page really printed closes the job and its document even when a later
  // page cannot be read or a later document has no pages.
  struct Held {
    II_PGINFO* page = nullptr;
    size_t document = 0;
    bool documentFirst = false;
    std::string name;
  } held;
  bool jobStarted = false;
  const auto hand = [&](bool documentLast, bool jobLast) {
    if (!held.page) return;
    print(placeFlags(!jobStarted, jobLast), placeFlags(held.documentFirst, documentLast), caption.c_str(),
          held.name.c_str(), total, &held.page);
    jobStarted = true;
    FreeOfPageInformation(&held.page);  // what the routine did not take
  };
  for (size_t i = 0; i < documents.size(); ++i) {
    CFdrDocCtrl* t = pane_.store.FindTile(documents[i]);
    if (!t) continue;
    if (kind != 1) from = 1, to = t->GetNumberOfPages();
    const std::string name = nameOf(*t);
    bool firstOfDocument = true;
    for (uint32_t j = from; j <= to; ++j) {
      II_PGINFO* page = nullptr;
      if (!t->GetPageInformation(&page, j, true, true) || !page) {
        FreeOfPageInformation(&page);
        continue;  // a page that cannot be read is left out
      }
      hand(held.document != i, false);
      held = {page, i, firstOfDocument, name};
      firstOfDocument = false;
    }
  }
  hand(true, true);
  return 1;
}

int DocumentOutput::SendingToPluginApplicationSelectedFolderDocument(uint32_t index) {
  traceViewEntry("SendingToPluginApplicationSelectedFolderDocument");
  CPaperdeskApp& app = theApp();
  const std::vector<DocumentNo> documents = selectedDocumentsInListOrder(pane_);
  if (documents.empty() || app.GetNumberOfSelectedDocuments() == 0 || !app.adjunct.module) return 0;
  plat::ui::WaitCursor waiting;
  const uint8_t update = adjunctCall<uint8_t (*)(uint32_t)>(AdjunctEntry::PluginWndGetPluginApplicationImageUpdateFlag)(index);
  std::vector<uint32_t> pages;
  size_t inUse = 0;
  for (DocumentNo d : documents) {
    CFdrDocCtrl* t = pane_.store.FindTile(d);
    pages.push_back(t ? t->GetNumberOfPages() : 0);
    if (t && t->IsDocumentInUse()) ++inUse;
  }
  using CheckFn = uint8_t (*)(uint32_t, uint32_t, const uint32_t*, int32_t);
  if (adjunctCall<CheckFn>(AdjunctEntry::PlugInWndExecutionCheckOfPluginApplication)(index, uint32_t(documents.size()),
                                                                                     pages.data(), 1) != 0 ||
      (update == 1 && inUse == documents.size())) {
    warnNotStarted(pane_.widget());
    return 1;
  }
  // The hand-over: each document read whole and marked as opened by
  // another program while the sending place has it.
  std::vector<ImageInformation*> buffers;
  std::vector<DocumentNo> handed;
  for (DocumentNo d : documents) {
    CFdrDocCtrl* t = pane_.store.FindTile(d);
    if (!t || (update && t->IsDocumentInUse())) {
      pane_.store.ShowOperationErrorMessage(t);
      continue;
    }
    // A document without pages cannot be marked, so it is not handed over.
    uint8_t* info = nullptr;
    bool marked = false;
    if (t->GetNumberOfPages() == 0 || !t->GetImageInformation(&info, false, false, true) || !info ||
        !(marked = t->SetOpenStatus(true, false) != 0)) {
      if (info && !marked) t->SetOpenStatus(false, false);  // its open record goes again
      FreeOfImageInformation(&info);
      pane_.store.ShowOperationErrorMessage(t);
      continue;
    }
    ImageInformation* sent = toSendLayout(info);
    if (!sent) {
      FreeOfImageInformation(&info);
      t->SetOpenStatus(false, false);
      pane_.store.ShowOperationErrorMessage(t);
      continue;
    }
    buffers.push_back(sent);
    handed.push_back(d);
  }
  using ExecuteFn = uint8_t (*)(uint32_t, uint32_t, ImageInformation**);
  const auto execute = adjunctCall<ExecuteFn>(AdjunctEntry::PlugInWndExecutePluginApplicatoin);
  uint8_t result = 0;
  if (!buffers.empty()) {
    if (update == 1) app.EnableMainWindow(0);
    result = execute(index, uint32_t(buffers.size()), buffers.data());
    if (update == 1) app.EnableMainWindow(1);
  }
  // Back in this program's layout (none where the library kept nothing).
  std::vector<uint8_t*> back;
  for (ImageInformation* doc : buffers) back.push_back(fromSendLayout(doc));
  if (result == 1) {
    const uint8_t format =
        adjunctCall<uint8_t (*)(uint32_t)>(AdjunctEntry::PluginWndGetPluginApplicationTransferFileFormat)(index);
    for (size_t i = 0; i < handed.size(); ++i) {
      CFdrDocCtrl* t = pane_.store.FindTile(handed[i]);
      if (!t) continue;
      t->SetOpenStatus(false, true);
      // A document the program left without pages, or whose buffer does
      // not hold up, stays as it is stored.
      if (uint8_t* info = back[i]; info && checkImageInformation(info) && imageInformationHead(info)->pageCount > 0)
        if (!writeBack(*t, info, format)) pane_.store.ShowOperationErrorMessage(t);
      if (pane_.list()) pane_.list()->viewport()->update();
      t->SetOpenStatus(false, false);
    }
    app.CancelUndo();
  } else {
    for (DocumentNo d : handed)
      if (CFdrDocCtrl* t = pane_.store.FindTile(d)) t->SetOpenStatus(false, false);
    if (result == 255) warnNotStarted(pane_.widget());
  }
  for (uint8_t*& info : back) FreeOfImageInformation(&info);
  pane_.store.PackFolderDocumentControls();
  app.UpdateViewAreaOfCurrentFolder();
  return 1;
}

}  // namespace paperdesk
