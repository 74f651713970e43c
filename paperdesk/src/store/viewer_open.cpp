// CFdrDocCtrl: opening the document in the viewer program.  The viewer
// named by the "Viewer" setting is started from an argument list (never
// through a shell) with the image file's path as one argument, in the
// "Viewer work folder"; while it runs the document is marked open (its
// tile struck through and deaf to input, and in a shared folder an open
// record tells other users who has it), and the document area waits for
// its end in a thread of its own.  When it ends the tile re-reads what the
// viewer wrote.  A read-only viewer serves read-only opens without a wait.
#include <paperdesk/document_figures.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <paperdesk/paperdesk_view.h>
#include <plat/ipc.h>
#include <plat/process.h>
#include <plat/ui/cursors.h>
#include <plat/ui/message_box.h>

#include <QWidget>
#include <cstring>

#include "store_app.h"

namespace paperdesk {

std::function<int(QWidget*, FolderNo, DocumentNo, bool)> CFdrDocCtrl::attachFileDialog;
std::function<QWidget*(QWidget*, FolderNo, DocumentNo)> CFdrDocCtrl::documentPropertyDialog;

namespace {

void timing(const char* what, uint32_t start, uint32_t pages) {
  if (theApp().settings().debugMode == 1)
    theApp().WriteLog(what, "[" + std::to_string(pages) + "Pages(s)]", start, theApp().TickCount(), true);
}


}  // namespace

plat::process::Process& CFdrDocCtrl::viewerProcess() {
  if (!viewer_) viewer_ = std::make_unique<plat::process::Process>();
  return *viewer_;
}

void CFdrDocCtrl::showOpenFailure() {
  std::vector<std::string> texts;
  CPaperdeskView().GetViewerPageErrorMessageTexts(texts);
  plat::ui::messageBox(owner(), texts[0], theApp().settings().caption,
                       plat::ui::mb::Ok | plat::ui::mb::IconWarning);
}

bool CFdrDocCtrl::startViewer(const std::vector<std::string>& arguments, const std::string& folder) {
  plat::process::StartOptions options;
  options.currentFolder = folder;
  viewer_ = std::make_unique<plat::process::Process>();
  viewerResult_ = plat::process::Process::start(arguments, options, *viewer_) == plat::process::Result::Ok;
  if (!viewerResult_) viewer_.reset();
  return viewerResult_ != 0;
}

bool CFdrDocCtrl::readForViewer(const DocumentInformation& r, bool askMissing) {
  uint8_t* info = nullptr;
  GetImageInformation(&info, false, false, false);
  std::vector<uint32_t> missing;
  uint32_t held = 0;
  if (info) {
    const uint32_t read = imageInformationHead(info)->pageCount;
    for (uint32_t i = 1; i <= r.pageCount; ++i) {
      II_MEMBLK b = i <= read ? imageInformationPage(info, i) : emptyBlock();
      if (GetMemoryBlockPointer(&b)) ++held;
      else missing.push_back(i);
    }
  }
  FreeOfImageInformation(&info);
  if (held == 0) return false;
  if (missing.empty()) return true;
  if (!askMissing) return true;
  std::vector<std::string> texts;
  CPaperdeskView().GetViewerPageErrorMessageTexts(texts);
  namespace ui = plat::ui;
  if (ui::messageBox(owner(), texts[2], theApp().settings().caption,
                     ui::mb::YesNo | ui::mb::IconWarning | ui::mb::DefButton2) != ui::id::Yes)
    return false;
  // Only the unreadable pages go, from the last down so that the numbers
  // of the others stay.
  const uint32_t pages = r.pageCount;
  for (size_t k = missing.size(); k-- > 0;) {
    DeletePage(missing[k], true);
    theApp().SetProgressStatus(1, uint32_t(100.0 / pages * double(missing.size() - k) + 0.5), 0);
  }
  theApp().SetProgressStatus(1, 100, 0);
  theApp().SetProgressStatus(0, 0, 0);
  return true;
}

int CFdrDocCtrl::ExecuteViewer() {
  const uint32_t start = theApp().TickCount();
  trace("ExecuteViewer");
  std::vector<std::string> ro;
  CPaperdeskView().GetReadOnlyExecuteMessageTexts(ro);
  namespace ui = plat::ui;
  bool readOnly = false, stop = false;
  if (writable_) {
    int answer = 0;
    if (!CheckOpenInformation(&answer, ro[0])) stop = true;
    else if (answer) readOnly = true;
    else if (!CreateDocumentOpenInformation()) stop = true;
  } else if (ui::messageBox(owner(), ro[2] + "\n" + ro[3], ro[0],
                            ui::mb::YesNo | ui::mb::IconQuestion) == ui::id::Yes) {
    readOnly = true;
  } else {
    stop = true;
  }
  const ViewerSettings& v = theApp().viewer();
  uint32_t pages = 0;
  bool started = false, readOnlyStarted = false;
  if (!stop && !readOnly) {
    DocumentInformation* r = LockDocumentInformation(false);
    if (r && v.workFolderGiven && !v.command.empty() && r->pageCount > 0) {
      ui::CursorOverride wait(Qt::WaitCursor);
      opening_ = true;
      repaint();
      if (readForViewer(*r, true)) {
        std::string path;
        GetDocumentFileName(path, true, true);
        // No input-idle wait: a viewer that started counts as ready.
        if (startViewer({v.command, path}, v.workFolder)) {
          Unselect(true, true, true);
          openStatus = true;
          enablePageControls(false);
          started = true;
        }
      }
      pages = r->pageCount;
      if (opening_) {
        opening_ = false;
        repaint();
      }
    }
    if (r) UnlockDocumentInformation(r, false);
    if (!started && kind_ == SharedFolder) DeleteDocumentOpenInformation();
  } else if (!stop && v.readOnlyWorkFolderGiven && !v.readOnlyCommand.empty()) {
    DocumentInformation* r = LockDocumentInformation(false);
    if (r && r->pageCount > 0 && readForViewer(*r, false)) {
      std::string path;
      GetDocumentFileName(path, true, true);
      std::vector<std::string> args{v.readOnlyCommand};
      if (!v.readOnlySwitch.empty()) args.push_back(v.readOnlySwitch);
      args.push_back(path);
      readOnlyStarted = startViewer(args, v.readOnlyWorkFolder);
      viewer_.reset();  // no wait follows a read-only start
    }
    if (r) UnlockDocumentInformation(r, false);
  }
  if (!started && !readOnlyStarted) showOpenFailure();
  timing("Document open : ", start, pages);
  return started;
}

int CFdrDocCtrl::DocumentOpenByViewer() {
  trace("DocumentOpenByViewer");
  if (openStatus) return 0;
  // A full wait table is found before a viewer starts, so that no viewer
  // runs that nobody waits for.
  if (theApp().CloseOfFolderDocumentViewer() >= int(kViewerWaitSlots)) {
    showOpenFailure();
    return 0;
  }
  if (!ExecuteViewer()) return 0;
  if (theApp().StartingWaitForViewerEndThread(viewer_.get(), folder_, document_)) return 1;
  // Nobody waits for this viewer: the document is not left marked open.
  viewer_.reset();
  if (kind_ == SharedFolder) DeleteDocumentOpenInformation();
  openStatus = false;
  enablePageControls(true);
  repaint();
  showOpenFailure();
  return 0;
}

int CFdrDocCtrl::DocumentCloseOfViewer() {
  trace("DocumentCloseOfViewer");
  if (openStatus && writable_ && kind_ == SharedFolder) DeleteDocumentOpenInformation();
  ReflectDocumentViewerUpdated();
  return 1;
}

int CFdrDocCtrl::ReflectDocumentViewerUpdated() {
  const uint32_t start = theApp().TickCount();
  trace("ReflectDocumentViewerUpdated");
  if (!openStatus) return 0;
  DocumentInformation* r = LockDocumentInformation(false);
  if (!r) return 0;
  {
    plat::ui::CursorOverride wait(Qt::WaitCursor);
    theApp().RedrawMainWindow();
    opening_ = true;
    openStatus = false;
    repaint();
    pagesCompared_ = false;
    UpdateControl(true, false, true);
    opening_ = false;
    Select(true, true, true, 0);
    repaint();
  }
  const uint32_t pages = r->pageCount;
  UnlockDocumentInformation(r, false);
  timing("Document close : ", start, pages);
  return 1;
}

int CFdrDocCtrl::UpdateControl(bool showProgress, bool onlyInView, bool reread) {
  const uint32_t start = theApp().TickCount();
  trace("UpdateControl");
  DocumentInformation* r = LockDocumentInformation(reread);
  if (!r) return 0;
  int ok = 1;
  if (!pagesCompared_ && !(onlyInView && !IsInView())) {
    pagesCompared_ = true;
    const bool attachOnly = r->type == 1 && r->pageCount == 0;
    std::vector<uint8_t> info(imageInformationBytes(0));
    if (!GetDocumentInformation(info.data(), 0, nullptr)) {
      if (!attachOnly) {
        r->status = 0;
        ok = 0;
      }
    } else {
      const ImageInformationHead& h = *imageInformationHead(info.data());
      const uint32_t n = h.pageCount, m = r->pageCount;
      if (n > 0) {
        r->status = 1;
        std::memset(r->name, 0, sizeof r->name);
        std::memcpy(r->name, h.fileInfo.szTitle, strnlen(h.fileInfo.szTitle, 255));
        if (n < r->currentPage) r->currentPage = 1;
        r->dataSize = 0;
        r->currentPageImageType = 0;
        r->imageTypes = 0;
        std::memset(r->pagesPerImageType, 0, sizeof r->pagesPerImageType);
        std::memset(r->reserved, 0, sizeof r->reserved);
        r->updateDate = dateOf(h.fileInfo);
        for (uint32_t i = 1; i <= n; ++i) {
          II_PGIMGINFO head{};
          if (!GetDocumentInformation(info.data(), i, &head)) continue;
          AddPageImageType(head.dwImgType, false);
          AddDocumentSize(DocumentFigures::pageDataSize(head), false);
          if (i == r->currentPage) SetCurrentPageImageType(head.dwImgType, false);
        }
        // Pages the viewer removed are gone from the file already: their
        // attached files go with them.
        for (uint32_t p = m; p > n; --p) {
          if (r->type == 1) AttachOriginalData(p, false);
          if (showProgress) theApp().SetProgressStatus(1, uint32_t(100.0 / (m - n) * (m - p + 1) + 0.5), 0);
        }
        if (showProgress && m > n) {
          theApp().SetProgressStatus(1, 100, 0);
          theApp().SetProgressStatus(0, 0, 0);
        }
        r->pageCount = n;
      } else if (!attachOnly) {
        r->status = 0;
      }
      if (r->status == 1) {
        if (UpdateThumbnailCache()) UpdateControlSize(true, false);
        else if (!attachOnly) r->status = 0;
      }
    }
    if (window_) window_->resize(int(r->width), int(r->height));
    CreatePageControls();
    MovePageControls();
    pageNo_.SetNumberOfPages(r->pageCount);
    pageNo_.SetCurrentPage(r->currentPage);
    enablePageControls(true);
    if (r->pageCount < 2) RemovePageControls();
    timing("Document(Control) update : ", start, r->pageCount);
  }
  UnlockDocumentInformation(r, reread && ok);
  return ok;
}

int CFdrDocCtrl::SetOpenStatus(bool open, bool keepRecord) {
  trace("SetOpenStatus");
  if (open) {
    const bool held = keepRecord || CreateDocumentOpenInformation() || IsOwnDocumentOpenInformation();
    if (held && GetNumberOfPages() > 0) {
      openStatus = true;
      enablePageControls(false);
    }
  } else {
    if (!keepRecord) DeleteDocumentOpenInformation();
    openStatus = false;
    pagesCompared_ = false;
    UpdateControl(true, false, true);
  }
  repaint();
  return openStatus;
}

int CFdrDocCtrl::IsDocumentInUse() { return CheckOpenInformation(nullptr, std::string()) ? 0 : 1; }

int CFdrDocCtrl::GetDocumentOpenUser(std::string& computer, std::string& user) {
  if (!IsDocumentInUse()) return 0;
  OpenInformation who{};
  if (!GetDocumentOpenInformation(who)) return 0;
  computer.assign(who.computer, strnlen(who.computer, sizeof who.computer));
  user.assign(who.user, strnlen(who.user, sizeof who.user));
  return 1;
}

int CFdrDocCtrl::ShowOperationErrorMessage() {
  CPaperdeskView view;
  view.areaWindow = owner();
  return view.ShowOperationErrorMessage(this);
}

int CFdrDocCtrl::OpenAttachFileDialog() {
  trace("OpenAttachFileDialog");
  std::vector<std::string> texts;
  CPaperdeskView().GetAttachFileReadOnlyMessageTexts(texts);
  namespace ui = plat::ui;
  bool readOnly = false;
  if (writable_) {
    int answer = 0;
    if (!CheckOpenInformation(&answer, texts[0])) return 1;
    readOnly = answer != 0;
    if (!readOnly && !CreateOriginalDataListOpenInformation()) return 1;
  } else if (ui::messageBox(owner(), texts[2] + "\n" + texts[3], texts[0],
                            ui::mb::YesNo | ui::mb::IconQuestion) != ui::id::Yes) {
    return 1;
  } else {
    readOnly = true;
  }
  QWidget* owner = windowOnDemand();
  int result = 0;
  if (owner) {
    result = attachFileDialog ? attachFileDialog(owner, folder_, document_, readOnly) : 0;
    if (!readOnly && kind_ == SharedFolder) DeleteOriginalDataListOpenInformation();
    releaseWindowOnDemand();
  } else if (!readOnly && kind_ == SharedFolder) {
    DeleteOriginalDataListOpenInformation();
  }
  return result != 0;
}

int CFdrDocCtrl::PropetyOpen() {
  trace("PropetyOpen");
  delete property_;  // an open one goes first
  QWidget* owner = windowOnDemand();
  if (!owner || !documentPropertyDialog) return 0;
  QWidget* dialog = documentPropertyDialog(owner, folder_, document_);
  if (!dialog) return 0;
  property_ = dialog;
  QObject::connect(dialog, &QObject::destroyed, [this, dialog] {
    if (property_ == dialog) property_ = nullptr;
  });
  dialog->show();
  dialog->update();
  return 1;
}

}  // namespace paperdesk
