// The handling lock of a shared folder, "dochnd.cfg": made
// exclusively (two computers racing for it cannot both win), nested calls
// of one user sharing the outer one's, and a wait for another user's lock
// that the user can cancel.
#include <paperdesk/folder_document_lists.h>
#include <paperdesk/progress_dlg.h>
#include <plat/file.h>
#include <plat/path.h>
#include <plat/ui/cursors.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "store_app.h"
#include "view_trace.h"

namespace paperdesk {

namespace fs = plat::file;

namespace {

std::string folderTag(FolderNo folder) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "[FdrNo = 0x%08x]", folder);
  return buf;
}

// The lock's record; false when it cannot be read whole (missing, or
// still being written by its maker).
bool readLock(const std::string& path, OpenInformation& out) {
  fs::File f;
  uint64_t size = 0;
  OpenInformation r{};
  if (f.open(path, fs::kRead, fs::kShareRead, fs::Create::OpenExisting) != fs::Status::Ok ||
      f.size(size) != fs::Status::Ok || size < sizeof r || f.readAt(0, &r, sizeof r) != fs::Status::Ok)
    return false;
  out = r;
  return true;
}

bool namesMe(const OpenInformation& record) {
  OpenInformation mine{};
  return SetOpenInformation(mine) && SameOpenInformation(mine, record);
}

// The wait's progress window with its Cancel button.
class WaitWindow {
 public:
  bool cancelled() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    if (!dlg_) {
      dlg_ = std::make_unique<CProgressDlg>();
      std::string caption, message, cancel;
      const std::string& cfg = theApp().GetConfigFilePath();
      CPaperdeskApp::GetConfigString("Document Information", "WaitOtherUserCaption", "Shared folder", caption, cfg);
      CPaperdeskApp::GetConfigString("Document Information", "WaitOtherUserMessage",
                                     "Another user is changing this folder. Waiting...", message, cfg);
      CPaperdeskApp::GetConfigString("Document Information", "WaitOtherUserCancelBtnName", "&Cancel", cancel, cfg);
      dlg_->SetCaption(caption);
      dlg_->SetCancelButtonText(cancel);
      if (!dlg_->Create(QApplication::activeWindow(), false)) {
        dlg_.reset();
        return false;
      }
      dlg_->SetMessage(message);
    }
    return dlg_->CheckCancel() == 0;
  }

 private:
  std::unique_ptr<CProgressDlg> dlg_;
};

}  // namespace

// The lock file of a shared, writable-or-not folder; `shared` tells
// whether the folder is shared at all.
bool FolderDocumentLists::sharedLockPath(FolderNo folder, std::string& lockPath, bool* shared) {
  FolderFacts f;
  const bool known = folderFacts_(folder, f);
  if (shared) *shared = known && f.kind == SharedFolder;
  if (!known || f.kind != SharedFolder || f.path.empty()) return false;
  lockPath = inFolder(f.path, "dochnd.cfg");
  return true;
}

int FolderDocumentLists::SetDocumentHandlingInformation(FolderNo folder, int* createdByMe) {
  viewTrace("SetDocumentHandlingInformation");
  if (createdByMe) *createdByMe = 0;
  FolderFacts f;
  if (!folderFacts_(folder, f) || f.kind != SharedFolder || f.readOnly) return 1;
  if (f.path.empty()) return 0;
  const std::string path = inFolder(f.path, "dochnd.cfg");
  OpenInformation mine{};
  if (!SetOpenInformation(mine)) return 0;
  fs::File lock;
  switch (lock.open(path, fs::kReadWrite, fs::kShareNone, fs::Create::New)) {
    case fs::Status::Ok:
      if (lock.writeAt(0, &mine, sizeof mine) != fs::Status::Ok || lock.close() != fs::Status::Ok) {
        fs::remove(path);
        return 0;
      }
      if (createdByMe) *createdByMe = 1;
      return 1;
    case fs::Status::AlreadyExists: {
      // Held: by this user (an outer operation) or by another.  A lock
      // that cannot be read is another's still being written.
      OpenInformation held{};
      return readLock(path, held) && SameOpenInformation(mine, held) ? 1 : 0;
    }
    default: return 0;
  }
}

int FolderDocumentLists::ResetDocumentHandlingInformation(FolderNo folder, const int* createdByMe) {
  viewTrace("ResetDocumentHandlingInformation");
  std::string path;
  bool shared = false;
  if (!sharedLockPath(folder, path, &shared)) return shared ? 0 : 1;
  if (!plat::path::exists(path) || (createdByMe && *createdByMe == 0)) return 0;
  if (fs::remove(path) == fs::Status::Ok) return 1;
  if (theApp().settings().debugMode == 2)
    theApp().WriteLog("CPaperdeskView::ResetDocumentHandlingInformation()", "'" + path + "' cannot be removed.");
  return 0;
}

int FolderDocumentLists::GetDocumentHandlingInformation(FolderNo folder, OpenInformation& out) {
  std::string path;
  if (!sharedLockPath(folder, path, nullptr) || !plat::path::exists(path)) return 0;
  readLock(path, out);
  return 1;
}

int FolderDocumentLists::CheckDocumentHandlingInformation(FolderNo folder, int otherOnly) {
  std::string path;
  bool shared = false;
  if (!sharedLockPath(folder, path, &shared)) return shared ? 1 : 0;
  if (!plat::path::exists(path)) return 0;
  OpenInformation held{};
  if (otherOnly && readLock(path, held) && namesMe(held)) return 0;
  return 1;
}

int FolderDocumentLists::WaitForDocumentHandling(FolderNo folder, int otherOnly) {
  std::optional<plat::ui::CursorOverride> waitCursor;
  WaitWindow window;
  for (;;) {
    OpenInformation held{};
    if (!GetDocumentHandlingInformation(folder, held)) return 1;
    if (otherOnly && namesMe(held)) return 1;
    if (!waitCursor) {
      if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        waitCursor.emplace(plat::ui::systemCursor(plat::ui::idc::Wait));
      if (theApp().settings().debugMode == 4)
        theApp().WriteLog("Wait for the other user be handling documents in this folder.", folderTag(folder));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (waitCancelled_ ? waitCancelled_(folder) : window.cancelled()) return 0;
  }
}

int FolderDocumentLists::LogOtherUserHandling(FolderNo folder) {
  if (theApp().settings().debugMode == 4)
    theApp().WriteLog("The other user be handling documents in this folder.", folderTag(folder));
  return 1;
}

}  // namespace paperdesk
