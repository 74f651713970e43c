// DocumentViewerOpen: opening the document in the viewer program.  The viewer
// named by the "Viewer" setting is started from an argument list (never
// through a shell) with the image file's path as one argument, in the
// "Viewer work folder"; while it runs the document is marked open (its
// tile struck through and deaf to input, and in a shared folder an open
// record tells other users who has it), and the document area waits for
// its end in a thread of its own.  When it ends the tile re-reads what the
// viewer wrote.  A read-only viewer serves read-only opens without a wait.
#include <paperdesk/document_figures.h>
#include <paperdesk/document_viewer_open.h>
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

#include "document_journal.h"
#include "store_app.h"

namespace paperdesk {

namespace {

// Logs only in debug mode 1. `start` is a tick count the caller took on entry, and the end tick is
// read here, so call it after the work being measured.
void timing(const char* what, uint32_t start, uint32_t pages) {
  if (theApp().settings().debugMode == 1)
    theApp().WriteLog(what, "[" + std::to_string(pages) + "Pages(s)]", start, theApp().TickCount(), true);
}

}  // namespace

DocumentViewerOpen::DocumentViewerOpen(CFdrDocCtrl& tile) : tile_(tile) {}
// Defined here, where Process is a complete type, because destroying the object through viewer_
// requires that.
DocumentViewerOpen::~DocumentViewerOpen() = default;

// Creates an empty Process on first use, so the reference is valid even before a viewer was
// started. It lasts only until startViewer or a reset of viewer_ replaces the object, so do not
// keep it across either.
plat::process::Process& DocumentViewerOpen::viewerProcess() {
  if (!viewer_) viewer_ = std::make_unique<plat::process::Process>();
  return *viewer_;
}

// The temporary CPaperdeskView serves only to fetch the message texts; the box itself belongs to
// the tile's owner window.
void DocumentViewerOpen::showOpenFailure() {
  std::vector<std::string> texts;
  CPaperdeskView().GetViewerPageErrorMessageTexts(texts);
  plat::ui::messageBox(tile_.owner(), texts[0], theApp().settings().caption,
                       plat::ui::mb::Ok | plat::ui::mb::IconWarning);
}

// Any earlier Process is replaced before the start, and a failed start drops the new one again.
// After this call viewer_ is therefore non-null exactly when the viewer was started, and
// viewerResult_ says the same.
bool DocumentViewerOpen::startViewer(const std::vector<std::string>& arguments, const std::string& folder) {
  plat::process::StartOptions options;
  options.currentFolder = folder;
  viewer_ = std::make_unique<plat::process::Process>();
  viewerResult_ = plat::process::Process::start(arguments, options, *viewer_) == plat::process::Result::Ok;
  if (!viewerResult_) viewer_.reset();
  return viewerResult_ != 0;
}

// Decides whether the document can go to a viewer, by counting the recorded pages whose image
// information was read. No readable page answers false. With some missing, a read-only open
// (askMissing false) goes ahead and changes nothing, while a writable open asks first and deletes
// the missing pages on Yes.
bool DocumentViewerOpen::readForViewer(const DocumentInformation& r, bool askMissing) {
  uint8_t* info = nullptr;
  tile_.GetImageInformation(&info, false, false, false);
  std::vector<uint32_t> missing;
  uint32_t held = 0;
  if (info) {
    const uint32_t read = imageInformationHead(info)->pageCount;
    for (uint32_t i = 1; i <= r.pageCount; ++i) {
      // The record may count more pages than the image file returned. With 5 recorded and 3 read,
      // pages 4 and 5 get an empty block instead of an index past what was read, and so end up in
      // `missing`.
      II_MEMBLK b = i <= read ? imageInformationPage(info, i) : emptyBlock();
      if (GetMemoryBlockPointer(&b)) ++held;
      else missing.push_back(i);
    }
  }
  // From here on only the page numbers in `missing` are needed, so the information is freed ahead
  // of all the returns below.
  FreeOfImageInformation(&info);
  if (held == 0) return false;
  if (missing.empty()) return true;
  if (!askMissing) return true;
  std::vector<std::string> texts;
  CPaperdeskView().GetViewerPageErrorMessageTexts(texts);
  namespace ui = plat::ui;
  // The second button is the default, so a bare Enter declines and no page is deleted.
  if (ui::messageBox(tile_.owner(), texts[2], theApp().settings().caption,
                     ui::mb::YesNo | ui::mb::IconWarning | ui::mb::DefButton2) != ui::id::Yes)
    return false;
  // Only the unreadable pages go, from the last down so that the numbers
  // of the others stay, all under one journal of the document: a crash
  // midway leaves every page as it was, and a long document is not
  // journaled once a page.
  const DocumentJournal journal(tile_, DocumentJournal::Kind::Change);
  if (!journal.kept()) return false;
  // Copied before the loop, so the progress divisor stays fixed whatever the deletions do to the
  // record.
  const uint32_t pages = r.pageCount;
  for (size_t k = missing.size(); k-- > 0;) {
    tile_.DeletePage(missing[k], true);
    theApp().SetProgressStatus(1, uint32_t(100.0 / pages * double(missing.size() - k) + 0.5), 0);
  }
  theApp().SetProgressStatus(1, 100, 0);
  theApp().SetProgressStatus(0, 0, 0);
  return true;
}

// Settles the mode first (writable, read-only or stop), then starts the matching viewer. The
// result is 1 only for a writable start; a read-only start answers 0, which keeps
// DocumentOpenByViewer from setting up a wait for it.
int DocumentViewerOpen::ExecuteViewer() {
  const uint32_t start = theApp().TickCount();
  tile_.trace("ExecuteViewer");
  std::vector<std::string> ro;
  CPaperdeskView().GetReadOnlyExecuteMessageTexts(ro);
  namespace ui = plat::ui;
  bool readOnly = false, stop = false;
  if (tile_.writable_) {
    // Three outcomes: a failed check stops the open, a non-zero answer turns it read-only, and
    // otherwise the open record must be created before the viewer may start.
    int answer = 0;
    if (!tile_.CheckOpenInformation(&answer, ro[0])) stop = true;
    else if (answer) readOnly = true;
    else if (!tile_.CreateDocumentOpenInformation()) stop = true;
  } else if (ui::messageBox(tile_.owner(), ro[2] + "\n" + ro[3], ro[0], ui::mb::YesNo | ui::mb::IconQuestion) ==
             ui::id::Yes) {
    readOnly = true;
  } else {
    stop = true;
  }
  const ViewerSettings& v = theApp().viewer();
  uint32_t pages = 0;
  bool started = false, readOnlyStarted = false;
  if (!stop && !readOnly) {
    DocumentInformation* r = tile_.LockDocumentInformation(false);
    if (r && v.workFolderGiven && !v.command.empty() && r->pageCount > 0) {
      ui::CursorOverride wait(Qt::WaitCursor);
      // Set and painted before the pages are read, since reading a long document and starting the
      // viewer happen within this call.
      tile_.opening_ = true;
      tile_.repaint();
      if (readForViewer(*r, true)) {
        std::string path;
        tile_.GetDocumentFileName(path, true, true);
        // No input-idle wait: a viewer that started counts as ready.
        if (startViewer({v.command, path}, v.workFolder)) {
          tile_.Unselect(true, true, true);
          tile_.openStatus = true;
          tile_.enablePageControls(false);
          started = true;
        }
      }
      pages = r->pageCount;
      if (tile_.opening_) {
        tile_.opening_ = false;
        tile_.repaint();
      }
    }
    if (r) tile_.UnlockDocumentInformation(r, false);
    // This branch is reached only after the open record was created above, so a viewer that did
    // not start must not leave it behind for other users to see.
    if (!started && tile_.kind_ == SharedFolder) tile_.DeleteDocumentOpenInformation();
  } else if (!stop && v.readOnlyWorkFolderGiven && !v.readOnlyCommand.empty()) {
    DocumentInformation* r = tile_.LockDocumentInformation(false);
    // False for askMissing: one readable page is enough, and the document is left as it is.
    if (r && r->pageCount > 0 && readForViewer(*r, false)) {
      std::string path;
      tile_.GetDocumentFileName(path, true, true);
      std::vector<std::string> args{v.readOnlyCommand};
      if (!v.readOnlySwitch.empty()) args.push_back(v.readOnlySwitch);
      args.push_back(path);
      readOnlyStarted = startViewer(args, v.readOnlyWorkFolder);
      viewer_.reset();  // no wait follows a read-only start
    }
    if (r) tile_.UnlockDocumentInformation(r, false);
  }
  if (!started && !readOnlyStarted) showOpenFailure();
  timing("Document open : ", start, pages);
  return started;
}

int DocumentViewerOpen::DocumentOpenByViewer() {
  tile_.trace("DocumentOpenByViewer");
  if (tile_.openStatus) return 0;
  // A full wait table is found before a viewer starts, so that no viewer
  // runs that nobody waits for.
  if (theApp().CloseOfFolderDocumentViewer() >= int(kViewerWaitSlots)) {
    showOpenFailure();
    return 0;
  }
  if (!ExecuteViewer()) return 0;
  // Only a raw pointer is handed over; viewer_ keeps the ownership. On failure the lines below
  // undo what ExecuteViewer set: the open record, openStatus and the disabled page controls.
  if (theApp().StartingWaitForViewerEndThread(viewer_.get(), tile_.folder_, tile_.document_)) return 1;
  // Nobody waits for this viewer: the document is not left marked open.
  viewer_.reset();
  if (tile_.kind_ == SharedFolder) tile_.DeleteDocumentOpenInformation();
  tile_.openStatus = false;
  tile_.enablePageControls(true);
  tile_.repaint();
  showOpenFailure();
  return 0;
}

int DocumentViewerOpen::DocumentCloseOfViewer() {
  tile_.trace("DocumentCloseOfViewer");
  // Must come before ReflectDocumentViewerUpdated, which clears the openStatus tested here.
  if (tile_.openStatus && tile_.writable_ && tile_.kind_ == SharedFolder) tile_.DeleteDocumentOpenInformation();
  ReflectDocumentViewerUpdated();
  return 1;
}

// Does nothing unless the tile is marked open, so a second call after the same viewer answers 0.
int DocumentViewerOpen::ReflectDocumentViewerUpdated() {
  const uint32_t start = theApp().TickCount();
  tile_.trace("ReflectDocumentViewerUpdated");
  if (!tile_.openStatus) return 0;
  DocumentInformation* r = tile_.LockDocumentInformation(false);
  if (!r) return 0;
  {
    plat::ui::CursorOverride wait(Qt::WaitCursor);
    theApp().RedrawMainWindow();
    tile_.opening_ = true;
    tile_.openStatus = false;
    tile_.repaint();
    // UpdateControl skips its whole comparison while this is set, so without the reset the
    // viewer's changes would not be picked up.
    tile_.pagesCompared_ = false;
    UpdateControl(true, false, true);
    tile_.opening_ = false;
    tile_.Select(true, true, true, 0);
    tile_.repaint();
  }
  const uint32_t pages = r->pageCount;
  tile_.UnlockDocumentInformation(r, false);
  timing("Document close : ", start, pages);
  return 1;
}

// Brings the record, thumbnail and page controls into line with the image file. The comparison
// runs once until pagesCompared_ is cleared again; a call with onlyInView for a tile out of view
// leaves the flag clear, so a later call still does the work.
int DocumentViewerOpen::UpdateControl(bool showProgress, bool onlyInView, bool reread) {
  const uint32_t start = theApp().TickCount();
  tile_.trace("UpdateControl");
  DocumentInformation* r = tile_.LockDocumentInformation(reread);
  if (!r) return 0;
  int ok = 1;
  if (!tile_.pagesCompared_ && !(onlyInView && !tile_.IsInView())) {
    tile_.pagesCompared_ = true;
    // A document of attached files alone has no image to read, so a failed read or zero pages must
    // not mark it as bad.
    const bool attachOnly = r->type == 1 && r->pageCount == 0;
    std::vector<uint8_t> info(imageInformationBytes(0));
    if (!tile_.GetDocumentInformation(info.data(), 0, nullptr)) {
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
        // If the viewer cut 8 pages to 5, a current page of 7 becomes 1, while 3 stays 3.
        if (n < r->currentPage) r->currentPage = 1;
        // The totals start again from zero because the loop below adds up every page afresh. A
        // page whose header cannot be read adds nothing but still counts in n.
        r->dataSize = 0;
        r->currentPageImageType = 0;
        r->imageTypes = 0;
        std::memset(r->pagesPerImageType, 0, sizeof r->pagesPerImageType);
        std::memset(r->reserved, 0, sizeof r->reserved);
        r->updateDate = dateOf(h.fileInfo);
        for (uint32_t i = 1; i <= n; ++i) {
          II_PGIMGINFO head{};
          if (!tile_.GetDocumentInformation(info.data(), i, &head)) continue;
          tile_.AddPageImageType(head.dwImgType, false);
          tile_.AddDocumentSize(DocumentFigures::pageDataSize(head), false);
          if (i == r->currentPage) tile_.SetCurrentPageImageType(head.dwImgType, false);
        }
        // Pages the viewer removed are gone from the file already: their
        // attached files go with them.
        for (uint32_t p = m; p > n; --p) {
          if (r->type == 1) tile_.AttachOriginalData(p, false);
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
        // A failed thumbnail clears the status but leaves `ok` at 1, unlike a failed read of the
        // file.
        if (tile_.UpdateThumbnailCache()) tile_.UpdateControlSize(true, false);
        else if (!attachOnly) r->status = 0;
      }
    }
    // A window-less tile has no window to resize.
    if (tile_.window_) tile_.window_->resize(int(r->width), int(r->height));
    tile_.CreatePageControls();
    tile_.MovePageControls();
    tile_.pageNumberControl().SetNumberOfPages(r->pageCount);
    tile_.pageNumberControl().SetCurrentPage(r->currentPage);
    tile_.enablePageControls(true);
    if (r->pageCount < 2) tile_.RemovePageControls();
    timing("Document(Control) update : ", start, r->pageCount);
  }
  // The flag is true only for a reread that did not fail to read the file.
  tile_.UnlockDocumentInformation(r, reread && ok);
  return ok;
}

// Returns the resulting state, not success: opening a document without pages, or one whose record
// another user holds, leaves openStatus unchanged.
int DocumentViewerOpen::SetOpenStatus(bool open, bool keepRecord) {
  tile_.trace("SetOpenStatus");
  if (open) {
    // With keepRecord the record is not touched at all. Otherwise a record that cannot be created
    // still counts when it is already this user's own.
    const bool held = keepRecord || tile_.CreateDocumentOpenInformation() || tile_.IsOwnDocumentOpenInformation();
    if (held && tile_.GetNumberOfPages() > 0) {
      tile_.openStatus = true;
      tile_.enablePageControls(false);
    }
  } else {
    if (!keepRecord) tile_.DeleteDocumentOpenInformation();
    tile_.openStatus = false;
    // Forces the UpdateControl below to compare the pages again after the close.
    tile_.pagesCompared_ = false;
    UpdateControl(true, false, true);
  }
  tile_.repaint();
  return tile_.openStatus;
}

// Inverts the check: a CheckOpenInformation that answers 0 means in use. No answer pointer and an
// empty title are passed.
int DocumentViewerOpen::IsDocumentInUse() { return tile_.CheckOpenInformation(nullptr, std::string()) ? 0 : 1; }

// Both strings stay untouched when the result is 0. The copies are bounded by the array sizes, so
// a field filled to its end without a terminator is still read correctly.
int DocumentViewerOpen::GetDocumentOpenUser(std::string& computer, std::string& user) {
  if (!IsDocumentInUse()) return 0;
  OpenInformation who{};
  if (!tile_.GetDocumentOpenInformation(who)) return 0;
  computer.assign(who.computer, strnlen(who.computer, sizeof who.computer));
  user.assign(who.user, strnlen(who.user, sizeof who.user));
  return 1;
}

}  // namespace paperdesk
