// File > Save As: each selected document written into an image file whose
// name, format and options the user picks in the image file library's save
// dialog, page 0 first, every page in strips of 200 lines with its
// annotations and thumbnail; in the Original format also the attached
// files, page by page.  A file that could not be written whole is removed
// and reported, so that no cut-short file passes for a saved one.
#include <paperdesk/drop_files.h>
#include <paperdesk/image_information.h>
#include <paperdesk/page_buffers.h>
#include <plat/file.h>
#include <plat/file_identity.h>
#include <plat/last_error.h>
#include <plat/path.h>
#include <plat/text.h>
#include <plat/ui/cursors.h>
#include <plat/ui/message_box.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "document_area.h"
#include "document_output.h"
#include "document_texts.h"
#include "image_file_pages.h"
#include "library_calls.h"
#include "view_log.h"

namespace paperdesk {

namespace {

constexpr int8_t kSaveCancelled = FIER_CANCEL;  // 246 as the dialog's byte

// The entries the save dialog fills: one per page of the document.
std::vector<ScribeOpenParam> saveEntries(uint8_t* info) {
  std::vector<ScribeOpenParam> out;
  const uint32_t pages = imageInformationHead(info)->pageCount;
  for (uint32_t i = 1; i <= pages; ++i) {
    II_MEMBLK b = imageInformationPage(info, i);
    auto* page = static_cast<II_PGINFO*>(GetMemoryBlockPointer(&b));
    if (!page) continue;
    ScribeOpenParam p;
    std::memset(&p, 0, sizeof p);
    p.byAType = FIAT_WRITE;
    p.byPgFileForm = CFILEFRM_RQTN;
    p.byQuality = 2;
    p.dwPgNo = page->dwPgNo;
    p.dwNumPgs = pages;
    if (auto* head = static_cast<II_PGIMGINFO*>(GetMemoryBlockPointer(&page->PgImg))) {
      std::memcpy(&p.PgImgInfo, head, std::min<uint64_t>(II_PGIMGINFO_SIZE, memoryBlockBytes(&page->PgImg)));
      p.PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
    }
    if (auto* head = static_cast<II_TMBINFO*>(GetMemoryBlockPointer(&page->Tmb))) {
      std::memcpy(&p.TmbInfo, head, std::min<uint64_t>(II_TMBINFO_SIZE, memoryBlockBytes(&page->Tmb)));
      p.TmbInfo.dwSize = II_TMBINFO_SIZE;
    }
    p.byAnnoMode = GetMemoryBlockPointer(&page->Anno) ? 1 : 0;
    out.push_back(p);
  }
  return out;
}

// Writes page `k` (its record `page`) through the entry; false when the
// open or a write failed.
bool writePage(uint32_t k, II_PGINFO& page, ScribeOpenParam& entry, const II_FILEINFO& fileInfo,
               const std::function<void(uint32_t lines, uint32_t of)>& strip) {
  auto* image = static_cast<II_PGIMGINFO*>(GetMemoryBlockPointer(&page.PgImg));
  if (k >= 1 && image) {
    entry.PgImgInfo.dwChannelOrder = image->dwChannelOrder;
    entry.PgImgInfo.dwBottomUp = image->dwBottomUp;
  }
  const int8_t handle = scribeCall<int8_t (*)(ScribeOpenParam*)>(ScribeEntry::ScribeOpenFile)(&entry);
  if (handle < 0) return false;
  const auto writeFile = scribeCall<uint32_t (*)(int8_t, ScribeAccessParam*)>(ScribeEntry::ScribeWriteFile);
  auto access = std::make_unique<ScribeAccessParam>();
  ScribeAccessParam& a = *access;
  const auto firstCall = [&] {
    std::memset(&a, 0, sizeof a);
    a.FileInfo = fileInfo;
    a.PgImg = a.Tmb = a.Anno = emptyBlock();
    a.Anno = page.Anno;
    a.Tmb = page.Tmb;
    if (GetMemoryBlockPointer(&page.Anno)) a.byAcsFlg |= FIPA_ANNO;
    if (GetMemoryBlockPointer(&page.Tmb) && k >= 1) a.byAcsFlg |= FIPA_TMBIMG;
  };
  bool ok = true;
  if (k >= 1 && image && image->dwNumLines > 0) {
    for (const PageStrip& s : writingStrips(image->dwNumLines)) {
      if (s.first == 0) {
        firstCall();
        a.PgImg = page.PgImg;
      } else {
        a.byAcsFlg = 0;
      }
      a.byAcsFlg |= s.flags;
      a.dwStartLine = s.first;
      a.dwEndLine = s.last;
      if (!writeFile(handle, &a)) {
        ok = false;
        break;
      }
      if (strip) strip(s.last - s.first + 1, image->dwNumLines);
    }
  } else {
    firstCall();
    ok = writeFile(handle, &a) != 0;
    if (strip) strip(1, 1);
  }
  ok = scribeCall<uint32_t (*)(int8_t)>(ScribeEntry::ScribeCloseFile)(handle) != 0 && ok;
  return ok;
}

// Whether the copy beside `target` has a name that the page entries hold
// (`most` bytes with its end) and that leaves room in the folder's names
// for the temporaries of its page writes.  A name too long for that keeps
// the pages going into the target itself.
bool copyFits(const std::string& target, size_t most) {
  constexpr size_t kTempParts = 2 + 8 + 4;  // "." before, "." with the digits and ".tmp" after
  return target.size() + kTempParts < most && plat::path::fileNameOf(target).size() + 2 * kTempParts <= NAME_MAX;
}

// The saves that build a copy in one folder: each holds the folder's lock
// shared while its copy is there, and sweeps the copies that stopped saves
// left only while it holds the lock alone.  A running save's copy cannot
// always be told from a left one by the copy itself (between a page write
// and its hold; an Original's writer holds its copy in no way another
// process sees), so no sweep runs beside another save; a stopped save's
// lock went with its process.
class FolderSaves {
 public:
  explicit FolderSaves(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  FolderSaves(const FolderSaves&) = delete;
  FolderSaves& operator=(const FolderSaves&) = delete;
  ~FolderSaves() {
    if (fd_ >= 0) ::close(fd_);
  }
  // True when no other save builds a copy in the folder: this one may
  // sweep until it shares the lock.
  bool alone() const { return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
  // Held from before the copy is made to the save's end.  A sweep that
  // runs now (a few system calls) is waited for, up to about a second; a
  // lock held alone for longer (a program's working folder, a save stopped
  // in its sweep) is not, and the save goes on without it: a sweep of its
  // copy then fails the save cleanly (the copy's hold and watch).
  void share() const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (fd_ >= 0 && ::flock(fd_, LOCK_SH | LOCK_NB) != 0 && (errno == EINTR || errno == EWOULDBLOCK) &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  int fd_;
};

// A copy of `target` (empty when it is no TIFF, or not there) made beside it
// under the name the file layer gives a replacement's temporary; `path`
// gets its name.  Such a copy that a stopped save left goes first, with
// the temporary of a page write into it that the stop left, unless another
// save runs in the folder (`saves`).  `held` keeps
// the copy open, which tells another save's sweep that it is in use.  For
// an Original document (`original`) only the name is made: the target's
// extension in place of ".tmp", since its writer names the file it writes
// by that extension.
bool copyBeside(const std::string& target, bool original, std::string& path, plat::file::File& held,
                const FolderSaves& saves) {
  namespace pf = plat::file;
  const std::string folder = plat::path::folderOf(target);
  const std::string prefix = "." + plat::path::fileNameOf(target) + ".";
  const size_t dot = target.rfind('.');
  const std::string extension = original && dot != std::string::npos ? target.substr(dot) : "";
  const auto asTemp = [&](const std::string& name) {
    if (extension.empty() || name.size() < extension.size() ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
      return name;
    return name.substr(0, name.size() - extension.size()) + ".tmp";
  };
  std::error_code ec;
  const bool sweep = saves.alone();
  for (std::filesystem::directory_iterator it(folder, ec), end; sweep && !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (pf::isTempName(name, prefix) || pf::isTempName(asTemp(name), prefix) ||
        pf::isTempName(pf::replacementTarget(name), prefix))
      pf::removeLeftTemporary(it->path().string());
  }
  saves.share();
  pf::File f;
  if (pf::createTemp(folder, prefix, path, f, 0644) != pf::Status::Ok) return false;
  if (!extension.empty()) {
    // The writer makes the file itself (it would read one that is there
    // as a document): the name is only kept from other saves until then.
    f.close();
    pf::remove(path);
    path = path.substr(0, path.size() - 4) + extension;
    return true;
  }
  // Only a TIFF's pages are rebuilt: a file of another kind is written
  // anew, and is not read (it may be large).
  pf::Status s = pf::Status::Ok;
  pf::File old;
  char head[4] = {};
  if (!original && old.openRead(target) == pf::Status::Ok && old.readAt(0, head, sizeof head) == pf::Status::Ok &&
      (std::memcmp(head, "II*", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0)) {
    plat::memory::BlockBytes bytes;
    s = pf::readWhole(old, bytes);
    if (s == pf::Status::Ok) s = f.writeAt(0, bytes.data(), bytes.size());
  }
  return f.close() == pf::Status::Ok && s == pf::Status::Ok && held.openRead(path) == pf::Status::Ok;
}

// The file a copy's first write made, kept open (no share mode, so its
// writer's later opens and another save's sweep alike pass it; the open
// keeps the system from giving its number to a new file), to tell whether
// the name still gives that file.
class CopyWatch {
 public:
  CopyWatch() = default;
  CopyWatch(const CopyWatch&) = delete;
  CopyWatch& operator=(const CopyWatch&) = delete;
  ~CopyWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool watch(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    return fd_ >= 0 && stays(path);
  }
  bool stays(const std::string& path) const {
    const std::optional<plat::file::Identity> kept = fd_ >= 0 ? plat::file::identityOf(fd_) : std::nullopt;
    const std::optional<plat::file::Identity> named = plat::file::identityAt(path);
    return kept && named && kept->device == named->device && kept->inode == named->inode;
  }

 private:
  int fd_ = -1;
};

// Puts what was written of `path` on the disk.
bool syncFile(const std::string& path) {
  plat::file::File f;
  return f.openRead(path) == plat::file::Status::Ok && f.sync() == plat::file::Status::Ok &&
         f.close() == plat::file::Status::Ok;
}

}  // namespace

int DocumentOutput::ExportDocumentToFile() {
  traceViewEntry("ExportDocumentToFile");
  CPaperdeskApp& app = theApp();
  if (!scribeBound()) return 1;
  const FolderNo folder = app.GetCurrentFolderNo();
  for (int row : pane_.selectedRows()) {
    CFdrDocCtrl* tile = pane_.tileOfRow(row);
    if (!tile) continue;
    std::optional<plat::ui::CursorOverride> wait(std::in_place, Qt::WaitCursor);
    if (tile->GetNumberOfPages() == 0) {
      wait.reset();
      if (tile->GetDocumentType() == 1) tile->OpenAttachFileDialog();
      continue;
    }
    int mine = 0;
    if (!pane_.store.SetDocumentHandlingInformation(folder, &mine)) {
      pane_.store.LogOtherUserHandling(folder);
      continue;
    }
    uint8_t* info = nullptr;
    tile->GetImageInformation(&info, false, true, false);
    wait.reset();
    bool cancelled = false;
    std::vector<ScribeOpenParam> entries = info ? saveEntries(info) : std::vector<ScribeOpenParam>();
    if (!entries.empty()) {
      // The dialog suggests the document's name; the pages name their own format.
      std::string name;
      tile->GetDocumentName(name);
      if (!name.empty())
        plat::text::copyToBuffer(entries[0].szFileName, sizeof entries[0].szFileName, SafeFileName(name));
      ScribeSaveDlgParam request{};
      const std::string title = documentInformationText("SaveAsDialogCaption", "SaveAs");
      std::memcpy(request.szTitle, title.data(), std::min<size_t>(title.size(), 255));
      request.dwNumPages = uint32_t(entries.size());
      // The dialog asks before a file is replaced, and leaves the file to
      // the write below, which builds an Original document beside it.
      request.byUpdateCheck = 1;
      const int8_t chosen = scribeCall<int8_t (*)(ScribeSaveDlgParam*, ScribeOpenParam*)>(
          ScribeEntry::ScribeSelectSaveName)(&request, entries.data());
      cancelled = chosen == kSaveCancelled;
      if (chosen == 0) writeDocument(*tile, info, entries);
    }
    FreeOfImageInformation(&info);
    pane_.store.ResetDocumentHandlingInformation(folder, &mine);
    if (cancelled) break;
  }
  return 1;
}

void DocumentOutput::writeDocument(CFdrDocCtrl& tile, uint8_t* info, std::vector<ScribeOpenParam>& entries) {
  CPaperdeskApp& app = theApp();
  const uint32_t started = app.TickCount();
  app.RedrawMainWindow();
  plat::ui::CursorOverride wait(Qt::WaitCursor);
  app.SetProgressStatus(1, 0, 0);
  const uint32_t pages = imageInformationHead(info)->pageCount;
  const float step = 100.f / float(pages);
  float percent = 0;
  const II_FILEINFO fileInfo = imageInformationHead(info)->fileInfo;
  const std::string target(entries[0].szFileName, strnlen(entries[0].szFileName, sizeof entries[0].szFileName));
  const bool original = entries[0].byPgFileForm == CFILEFRM_RQTN;
  // A file the writer keeps as it was until the new one is whole (TIFF and
  // the other image files) is still the user's after a failed write.
  const std::optional<plat::file::Identity> before = plat::file::identityAt(target);
  plat::SetLastError(0);
  bool whole = true;
  // A multi-page TIFF and an Original document are written page by page:
  // they are built in a copy beside the target, which takes the target's
  // place once every page is in, so that a write stopped midway (a full
  // disk, the program's end) leaves the file the user chose to replace as
  // it was.
  const uint8_t form = entries[0].byPgFileForm;
  const bool beside = (((form == CFILEFRM_TIFFMLTPG || form == CFILEFRM_FxPagesMLTPG) && pages >= 2) || original) &&
                      copyFits(target, sizeof entries[0].szFileName);
  std::string building;
  // Each page write puts a new file in the copy's place: that one is held
  // from then on.  A copy no longer there (another save to the same name
  // took it for one a stopped save left while nothing held it) fails the
  // save, since the pages before are gone with it.
  plat::file::File held;
  const auto holdCopy = [&] { return held.openRead(building) == plat::file::Status::Ok; };
  // An Original document cannot be held so (its writer opens it alone), so
  // the file its first write made is kept open without a share mode, which
  // another save's sweep does not see: a copy that then stands at its name
  // no longer, or is another file there (the writer made a new empty one in
  // place of one swept), fails the save.
  CopyWatch watch;
  // An Original document with a name too long for the copy's is written in
  // place, as the dialog would have left it: the old one goes first.
  if (original && !beside) plat::file::remove(target);
  const FolderSaves saves(beside ? plat::path::folderOf(target) : std::string());
  if (beside) {
    whole = copyBeside(target, original, building, held, saves);
    for (ScribeOpenParam& e : entries) plat::text::copyToBuffer(e.szFileName, sizeof e.szFileName, building);
  }
  for (uint32_t k = 0; k <= pages && (whole || !beside); ++k) {
    II_PGINFO* page = nullptr;
    if (!tile.GetPageInformation(&page, k, false, true) || !page) {
      FreeOfPageInformation(&page);
      whole = false;
      continue;
    }
    ScribeOpenParam entry = entries[k >= 1 ? std::min<size_t>(k - 1, entries.size() - 1) : 0];
    if (k == 0) {
      entry.dwPgNo = 0;
      std::memset(&entry.PgImgInfo, 0, sizeof entry.PgImgInfo);
      std::memset(&entry.TmbInfo, 0, sizeof entry.TmbInfo);
    }
    const auto onStrip = [&](uint32_t lines, uint32_t of) {
      if (k == 0) return;
      percent += step * float(lines) / float(of);
      pane_.progress(true, percent);
    };
    whole = writePage(k, *page, entry, fileInfo, onStrip) && whole;
    // An Original document is not held: its attachments are written into
    // it by another open, which a held one would refuse.
    if (beside && !original) whole = holdCopy() && whole;
    if (beside && original) whole = (k == 0 ? watch.watch(building) : watch.stays(building)) && whole;
    FreeOfPageInformation(&page);
    if (!original) continue;
    const int attached = tile.GetNumberOfOriginalData(k);
    for (int i = 0; i < attached; ++i) {
      std::string name, stored;
      if (tile.GetNameOfOriginalData(name, k, uint32_t(i)) && tile.GetFileNameOfOriginalData(stored, k, uint32_t(i)))
        whole = scribeCall<uint32_t (*)(const char*, uint32_t, const char*, const char*)>(
                    ScribeEntry::ScribeFileAttach)(entry.szFileName, k, name.c_str(), stored.c_str()) != 0 &&
                whole;
      if (beside) whole = watch.stays(building) && whole;
    }
  }
  app.SetProgressStatus(1, 100, 0);
  app.SetProgressStatus(0, 0, 0);
  app.CancelUndo();
  if (app.settings().debugMode == 1) app.WriteLog("File save : ", "[" + target + "]", started, app.TickCount(), true);
  // The copy's pages are on the disk before it takes the old file's place:
  // a power loss after the move finds the whole document, not a cut one.
  // A TIFF copy's page writes are each synced as they replace it; an
  // Original's store writes without a sync.
  if (beside && original && whole) whole = syncFile(building);
  if (beside && (!whole || plat::file::replace(building, target) != plat::file::Status::Ok)) {
    whole = false;
    plat::file::remove(building);
  }
  if (whole) return;
  // A file cut short would pass for the document: it goes, and the user is
  // told, with the system's words for why when there are any (a full disk,
  // a read-only place).
  const std::string reason = plat::systemMessage(plat::GetLastError());
  if (!beside && (!before || plat::file::identityAt(target) != before)) plat::file::remove(target);
  plat::ui::messageBox(pane_.widget(),
                       "'" + target + "' " +
                           documentInformationText("ErrorExportFileMessage", "could not be written completely.") +
                           (reason.empty() ? "" : "\n" + reason),
                       app.settings().caption, plat::ui::mb::IconWarning);
}

}  // namespace paperdesk
