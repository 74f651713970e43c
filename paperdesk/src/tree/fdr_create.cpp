// Creating folders: names made unused under a parent ("New Folder(2)",
// "Copy (2) of Report"), Desktop folders (a record naming a directory,
// by default the parent's), shared sub-folders (a directory of the
// parent's named after the folder, listed in the parent's subfdr.cfg),
// shared top folders, and the New Folder and Share Folder commands.  A
// creation that fails takes back what it made.
#include <paperdesk/app.h>
#include <plat/path.h>
#include <plat/text.h>
#include <plat/ui/beep.h>
#include <plat/ui/message_box.h>

#include <sys/stat.h>

#include <cerrno>

#include "fdr_texts.h"
#include "fdr_undo.h"
#include "fdr_view.h"
#include "folder_widget.h"
#include "new_folder_dlg.h"

namespace paperdesk {

namespace pf = plat::file;
using tree::FolderRecord;
using tree::RecordFile;

namespace {

// The cap holds for the Desktop list and the shared list separately. The create functions check it
// before they make a directory or a record, so a refusal for this reason leaves nothing to take
// back.
constexpr size_t kMaxFolders = 100000;
// Counted in bytes, not characters. Desktop and shared top names are cut to it at a character
// boundary; a shared sub-folder's name is refused instead when longer, because it is also the
// directory's name.
constexpr size_t kMaxNameBytes = 255;

// The space comes only with a text, so an empty word in the texts leaves no stray blank in a
// folder name.
std::string word(const std::string& text) { return text.empty() ? std::string() : text + " "; }

// Makes `dir` (one level); `made` says whether this call made it.
bool makeDirectory(const std::string& dir, bool& made) {
  // A directory that is already there counts as success with `made` false. Callers remove the
  // directory on failure only when `made` is true, so one that existed before the call is left
  // alone.
  made = ::mkdir(dir.c_str(), 0755) == 0;
  if (made) return true;
  return errno == EEXIST && tree::isDirectory(dir);
}

}  // namespace

int CPaperdeskFdrView::messageBox(const std::string& text, const std::string& caption, unsigned style) {
  return plat::ui::messageBox(items_->widget() ? items_->widget()->window() : nullptr, text, caption, style);
}

// Tries the plain name first and then numbered ones until CheckFolderName accepts one. With
// "Report" and "Report(2)" taken, the result is "Report(3)". Returns 0 only when there is nowhere
// to put the name.
int CPaperdeskFdrView::GetNewFolderName(const std::string& base, FolderNo parent, std::string* name, int copyNaming) {
  if (!name) return 0;
  // Shared sub-folders are directories: their names stay unique among
  // their siblings whatever the name check says.
  const bool always = parent >> 16 == 1 && parent != kSharedRoot;
  // With the name check off, it is switched on just for this one call and then off again, so the
  // setting is unchanged for the rest of the program.
  const auto free = [&](const std::string& candidate) {
    if (always && !nameCheck_) {
      nameCheck_ = true;
      const int ok = CheckFolderName(candidate, parent, 0);
      nameCheck_ = false;
      return ok != 0;
    }
    return CheckFolderName(candidate, parent, 0) != 0;
  };
  const std::string one = word(texts_->duplicateFolderName1), two = word(texts_->duplicateFolderName2);
  std::string candidate = copyNaming ? one + two + base : base;
  for (uint32_t i = 1; i < 100000; ++i) {
    if (free(candidate)) break;
    // The count starts at 1 for the plain name, so the first number shown is 2: i = 1 gives "(2)".
    const std::string n = "(" + std::to_string(i + 1) + ")";
    candidate = copyNaming ? one + n + " " + two + base : base + n;
  }
  *name = candidate;
  return 1;
}

FolderNo CPaperdeskFdrView::GetNewDesktopFolderNo() {
  std::vector<FolderNo> used;
  used.reserve(lists_->desktop().size());
  for (const RecordFile& r : lists_->desktop())
    if (r.isOpen()) used.push_back(r.record().number());
  // 0 stands for no free number, and createDesktop treats it as a failure.
  return tree::smallestFreeNumber(tree::FolderKind::Desktop, used).value_or(0);
}

FolderNo CPaperdeskFdrView::CreateFolder(FolderNo parent, const std::string& name, const std::string& directory,
                                         int copyNaming) {
  trace("CreateFolder");
  const auto kind = tree::kindOf(parent);
  if (!kind) return 0;
  // For a shared parent a failure is reported as kSharedRoot, not 0; CreateNewFolder compares with
  // it to tell a failure from a new folder.
  const FolderNo failed = *kind == tree::FolderKind::Shared ? kSharedRoot : kDesktopRoot;
  if (name.empty() || directory.empty()) return failed;
  if (*kind == tree::FolderKind::Shared) {
    // A top folder takes a directory that must already exist, and copy naming does not apply to
    // it. The other two ways make the directory when it is missing.
    if (parent == kSharedRoot) return AddShareTopFolder(name, directory);
    return createShared(parent, name, directory, copyNaming != 0);
  }
  return createDesktop(parent, name, directory, copyNaming != 0);
}

FolderNo CPaperdeskFdrView::createDesktop(FolderNo parent, const std::string& name, const std::string& path,
                                          bool copyNaming) {
  if (lists_->desktop().size() >= kMaxFolders) return 0;
  const auto parentRecord = parent == kDesktopRoot ? std::nullopt : lists_->FindFolderInformation(parent);
  if (parent != kDesktopRoot && !parentRecord) return 0;
  QTreeWidgetItem* parentItem = parent == kDesktopRoot ? items_->desktopRoot() : items_->itemOfRecord(*parentRecord);
  std::string finalName;
  GetNewFolderName(name, parent, &finalName, copyNaming);
  finalName = std::string(plat::text::cutAtBoundary(finalName, kMaxNameBytes));
  const std::string dir = tree::withoutSlash(path);
  bool made = false;
  // An existing directory is accepted, so several Desktop folders can name the same one, as
  // happens when the dialog's default, the parent's directory, is kept.
  if (dir.size() > tree::kMaxPathBytes || !makeDirectory(dir, made)) return 0;
  const FolderNo no = GetNewDesktopFolderNo();
  RecordFile r;
  if (no == 0 || !lists_->CreateFolderInformation(no, r)) {
    // Only a directory made by this call goes; one that was there before may belong to another
    // folder.
    if (made) ::rmdir(dir.c_str());
    return 0;
  }
  // A folder directly under the Desktop root gets level 0, its child level 1, and so on.
  r.record().create(no, parent, parentRecord ? parentRecord->level() + 1 : 0, 1, finalName, dir);
  // The list keeps each folder directly followed by its sub-tree, so a new child goes to the end
  // of the parent's. In A, A1, B, where A1 is under A, a new child of A goes in at index 2, before
  // B.
  const size_t at = parentRecord
                        ? FolderLists::subtreeEnd(lists_->desktop(), FolderLists::indexIn(lists_->desktop(), parent))
                        : lists_->desktop().size();
  lists_->desktop().insert(lists_->desktop().begin() + std::ptrdiff_t(at), std::move(r));
  undo_->desktopListChanged();
  lists_->WriteDesktopInformation();
  // The record is read from the list, because `r` was moved into it.
  if (parentItem) items_->InsertFolderTreeItem(lists_->desktop()[at].record(), parentItem);
  return no;
}

// The path argument is ignored: the directory is the parent's with the final name added, so a
// renamed "New Folder(2)" also gets a directory of that name.
FolderNo CPaperdeskFdrView::createShared(FolderNo parent, const std::string& name, const std::string&,
                                         bool copyNaming) {
  const size_t pi = FolderLists::indexIn(lists_->shared(), parent);
  // indexIn gives the list's size for a folder it does not find.
  if (pi == lists_->shared().size() || lists_->shared().size() >= kMaxFolders) return kSharedRoot;
  FolderRecord p = lists_->shared()[pi].record();
  if (p.readOnly()) return kSharedRoot;
  std::string finalName;
  GetNewFolderName(name, parent, &finalName, copyNaming);
  // The name is the directory's, inside the parent's directory.
  if (!plat::path::isPlainFileName(finalName) || finalName.size() > kMaxNameBytes) return kSharedRoot;
  const std::string dir = tree::joinPath(p.directory(), finalName);
  if (!tree::fitsRecord(dir)) return kSharedRoot;
  bool made = false;
  if (!makeDirectory(dir, made)) return kSharedRoot;
  const FolderNo no = lists_->GetNewShareFolderNo();
  RecordFile r;
  bool ok = no != 0 && lists_->CreateFolderInformation(no, r);
  bool listMade = false;
  if (ok) {
    // The upper 16 bits of the state word come from the parent, and the lower 16 become 1:
    // 0xABCD0005 in the parent gives 0xABCD0001 here.
    r.record().create(no, parent, p.level() + 1, (p.stateWord() & 0xFFFF0000u) | 1u, finalName, tree::withSlash(dir));
    tree::SubFolderList own;
    // The new folder needs a list of its own for later sub-folders. In an adopted directory a list
    // that opens will do; `listMade` remembers whether this call made it, so that the rollback
    // spares one that was there.
    listMade = own.create(dir) == pf::Status::Ok;
    ok = listMade || own.open(dir, false) == pf::Status::Ok;
    own.close();
  }
  if (ok) {
    tree::SubFolderList list;
    // A parent without a usable list gets a new one, closed and opened again before the name is
    // added.
    if (list.open(p.directory(), false) != pf::Status::Ok &&
        (list.create(p.directory()) != pf::Status::Ok || (list.close(), list.open(p.directory(), false)) != pf::Status::Ok))
      ok = false;
    // The name goes into the parent's list as the last step that can fail, so the rollback below
    // never has to take it out again.
    ok = ok && list.append(finalName) == pf::Status::Ok;
  }
  if (!ok) {
    // The list file goes before the directory, since rmdir removes only an empty one.
    if (listMade) pf::remove(tree::joinPath(dir, tree::kSubFolderListName));
    if (r.isOpen()) lists_->DeleteFolderInformation(no, r);
    if (made) ::rmdir(dir.c_str());
    return kSharedRoot;
  }
  const size_t at = FolderLists::subtreeEnd(lists_->shared(), pi);
  lists_->shared().insert(lists_->shared().begin() + std::ptrdiff_t(at), std::move(r));
  lists_->WriteDesktopInformation();
  lists_->WriteShareFolderLists();
  // `pi` still points at the parent, because the new entry went in behind it.
  if (QTreeWidgetItem* parentItem = items_->itemOfRecord(lists_->shared()[pi].record()))
    items_->InsertFolderTreeItem(lists_->shared()[at].record(), parentItem);
  return no;
}

FolderNo CPaperdeskFdrView::AddShareTopFolder(const std::string& name, const std::string& path) {
  trace("AddShareTopFolder");
  if (!sharedOn_ || lists_->shared().size() >= kMaxFolders || name.empty()) return kSharedRoot;
  const FolderNo no = lists_->GetNewShareFolderNo();
  // Numbers of shared folders lie above kSharedRoot; anything else means that none was to be had.
  if (no <= kSharedRoot) return kSharedRoot;
  std::string finalName;
  GetNewFolderName(name, kSharedRoot, &finalName, 0);
  finalName = std::string(plat::text::cutAtBoundary(finalName, kMaxNameBytes));
  const std::string dir = tree::withSlash(path);
  if (dir.size() > tree::kMaxPathBytes || !tree::isDirectory(dir)) return kSharedRoot;
  RecordFile r;
  if (!lists_->CreateFolderInformation(no, r)) return kSharedRoot;
  bool readOnly = false;
  tree::SubFolderList list;
  // Create or open for writing comes first. A directory whose list opens only for reading is still
  // added, but as a read-only folder.
  bool ok = list.create(dir) == pf::Status::Ok || list.open(dir, false) == pf::Status::Ok;
  if (!ok && list.open(dir, true) == pf::Status::Ok) ok = readOnly = true;
  list.close();
  if (!ok) {
    // Here the list could not be created either, so the record is all there is to take back.
    lists_->DeleteFolderInformation(no, r);
    return kSharedRoot;
  }
  // Bit 16 of the state word marks the folder read-only; the low half is 1 as for other new
  // folders.
  r.record().create(no, kSharedRoot, 0, readOnly ? 0x10001u : 1u, finalName, dir);
  lists_->shared().push_back(std::move(r));
  lists_->WriteShareFolderLists();
  if (items_->sharedRoot()) items_->InsertFolderTreeItem(lists_->shared().back().record(), items_->sharedRoot());
  shares_->LoadShareSubFolders(no, true);
  // Written a second time, because loading the sub-folders may have changed the lists since the
  // first write.
  lists_->WriteShareFolderLists();
  return no;
}

void CPaperdeskFdrView::fillNewFolderDialog(CNewFolderDlg& dlg, bool share) const {
  const Texts& t = *texts_;
  dlg.SetCaption(share ? t.newShareCaption : t.newCaption);
  dlg.SetNameLabel(t.newName);
  dlg.SetPathLabel(t.newPath);
  dlg.SetReferText(t.newRefer);
  dlg.SetOkText(t.newOk);
  dlg.SetCancelText(t.newCancel);
  dlg.SetBrowseTitle(share ? t.newShareReferTitle : t.newReferTitle);
  dlg.SetShareVariant(share);
  dlg.SetErrorMessage(t.newError);
  dlg.SetNameExistMessage(t.newExist);
}

// A record or directory that cannot be written (a full disk, a name taken
// by a file) fails a New Folder or Share Folder after its dialog closed.
int CPaperdeskFdrView::notCreated(const std::string& caption) {
  plat::ui::messageBeep();
  messageBox(texts_->newError, caption, plat::ui::mb::Ok | plat::ui::mb::IconWarning);
  return 0;
}

// Works in two ways. Under a shared folder the folder is made at once with an unused default name
// and its renaming is started; under a Desktop folder a dialog asks for name and directory first.
// Undo is cancelled only after a success, so a failure or a cancelled dialog keeps it.
int CPaperdeskFdrView::CreateNewFolder() {
  trace("CreateNewFolder");
  QTreeWidgetItem* current = items_->widget() ? items_->widget()->currentItem() : nullptr;
  if (!current) return 0;
  const FolderNo parent = folderOf(current);
  uint8_t kind = 0;
  if (!GetFolderKind(parent, &kind, nullptr, nullptr)) return 0;
  CPaperdeskApp& a = tree::app();
  std::string name;
  GetNewFolderName(texts_->defaultFolderName, parent, &name, 0);
  if (kind == 1) {
    // The Shared root has no directory to make a sub-folder in; top folders come from
    // CreateShareFolder.
    if (parent == kSharedRoot || lists_->shared().size() > kMaxFolders - 1) return 0;
    std::string path;
    if (!GetFolderPath(parent, &path)) return 0;
    const FolderNo made = CreateFolder(parent, name, path + name, 0);
    if (made == kSharedRoot) return notCreated(texts_->newCaption);
    a.CancelUndo();
    SelectFolder(made);
    RenameSelectedFolder();
    return 1;
  }
  if (lists_->desktop().size() > kMaxFolders - 1) return 0;
  CNewFolderDlg dlg(items_->widget()->window());
  fillNewFolderDialog(dlg, false);
  dlg.SetFolderName(std::string(plat::text::cutAtBoundary(name, 255)), 256, parent);
  std::string dir;
  if (parent == kDesktopRoot) dir = a.desktopPath();
  else if (const auto rec = lists_->FindFolderInformation(parent)) dir = rec->directory();
  dlg.SetFolderPath(std::string(plat::text::cutAtBoundary(dir, 259)), 259);
  if (dlg.DoModal() != plat::ui::IDOK) return 0;
  std::string chosenName, chosenPath;
  // A field that cannot be read becomes empty, which CreateFolder refuses before it touches the
  // disk.
  if (!dlg.GetFolderName(chosenName, 256)) chosenName.clear();
  if (!dlg.GetFolderPath(chosenPath, tree::kMaxPathBytes + 1)) chosenPath.clear();
  const FolderNo made = CreateFolder(parent, chosenName, chosenPath, 0);
  if (made == 0) return notCreated(texts_->newCaption);
  a.CancelUndo();
  SelectFolder(made);
  return 1;
}

int CPaperdeskFdrView::CreateShareFolder() {
  trace("CreateShareFolder");
  if (!sharedOn_ || lists_->shared().size() > kMaxFolders - 1) return 0;
  CNewFolderDlg dlg(items_->widget()->window());
  fillNewFolderDialog(dlg, true);
  const Texts& t = *texts_;
  dlg.SetFolderName("", 255, kSharedRoot);
  dlg.SetFolderPath("", 259);
  if (dlg.DoModal() != plat::ui::IDOK) return 0;
  std::string chosenName, chosenPath;
  if (!dlg.GetFolderName(chosenName, 256)) chosenName.clear();
  if (!dlg.GetFolderPath(chosenPath, tree::kMaxPathBytes + 1)) chosenPath.clear();
  const FolderNo made = AddShareTopFolder(chosenName, chosenPath);
  // AddShareTopFolder reports every failure as kSharedRoot, so the one message covers an empty
  // name as well as a directory that does not exist.
  if (made == kSharedRoot) return notCreated(t.newShareCaption);
  if (items_->sharedRoot() && !items_->sharedRoot()->isExpanded()) items_->sharedRoot()->setExpanded(true);
  SelectFolder(made);
  return 1;
}

}  // namespace paperdesk
