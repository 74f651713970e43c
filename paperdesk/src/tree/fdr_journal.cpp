// The journals of the folder operations that a crash must not leave half
// done (plat::FolderJournal, beside the folder lists): a folder's delete
// into the dust box, ended at the next start by deleting what is left of
// it into the dust box, and a move across kinds (a copy, then the source
// deleted), ended by taking the half-made copy away while it was being
// made, or by deleting the source once the copy was whole.
#include <paperdesk/store_texts.h>
#include <plat/document_journal.h>

#include <unistd.h>

#include <cstdlib>

#include "fdr_view.h"

namespace paperdesk {

namespace {

// "<stage> <folder> <other folder> <directory's length> <directory><other directory>".
struct JournalWords {
  std::string stage;
  FolderNo folder = 0, other = 0;
  std::string directory, otherDirectory;
};

bool readWords(const std::string& words, JournalWords& out) {
  const char* p = words.c_str();
  char* end = nullptr;
  const size_t space = words.find(' ');
  if (space == std::string::npos) return false;
  out.stage = words.substr(0, space);
  p += space;
  out.folder = FolderNo(std::strtoul(p, &end, 10));
  out.other = FolderNo(std::strtoul(end, &end, 10));
  const size_t length = std::strtoul(end, &end, 10);
  if (*end != ' ' || std::string_view(end + 1).size() < length) return false;
  out.directory.assign(end + 1, length);
  out.otherDirectory = std::string(end + 1 + length);
  return true;
}

// A shared folder's directory whose making a crash ended before its
// parent listed it: at most its own empty list is in it.
void removeUnlistedDirectory(const std::string& directory) {
  const std::string dir = tree::withoutSlash(directory);
  if (dir.empty()) return;
  plat::file::remove(tree::joinPath(dir, tree::kSubFolderListName));
  ::rmdir(dir.c_str());  // only an empty directory goes
}

}  // namespace

std::string folderJournalWords(const std::string& stage, FolderNo folder, FolderNo other, const std::string& directory,
                               const std::string& otherDirectory) {
  return stage + " " + std::to_string(folder) + " " + std::to_string(other) + " " + std::to_string(directory.size()) +
         " " + directory + otherDirectory;
}

std::string CPaperdeskFdrView::folderJournalPath(const char* name) const { return lists_->desktopFolder() + name; }

FolderNo CPaperdeskFdrView::journaledFolder(FolderNo number, const std::string& directory) {
  // Number 0: a shared folder known by its directory alone.
  if (number != 0 && number >> 16 == 0)
    return IsUserFolder(number) && lists_->FindFolderInformation(number) ? number : 0;
  for (const tree::RecordFile& r : lists_->shared())
    if (r.isOpen() && tree::withoutSlash(r.record().directory()) == tree::withoutSlash(directory))
      return r.record().number();
  return 0;
}

void CPaperdeskFdrView::recoverDocumentsBelow(FolderNo folder) {
  List& list = listOf(folder);
  const size_t fi = FolderLists::indexIn(list, folder);
  for (size_t k = fi; k < FolderLists::subtreeEnd(list, fi); ++k)
    if (list[k].isOpen()) documents_->RecoverDocuments(list[k].record().number());
}

void CPaperdeskFdrView::RecoverFolderOperations() {
  for (const char* name : {kFolderDeleteJournal, kFolderMoveJournal}) {
    const std::string path = folderJournalPath(name);
    JournalWords w;
    const std::string words = plat::leftFolderJournal(path);
    if (words.empty() || !readWords(words, w)) continue;
    // The shared folders as their directories hold them now.
    if (sharedOn_) UpdateShareFolder();
    if (w.stage == "delete") {
      // The user said Yes: what is left goes into the dust box, without asking again.
      if (const FolderNo f = journaledFolder(w.folder, w.directory)) {
        recoverDocumentsBelow(f);
        DeleteFolder(f, 0, 1, 0, 1);
      }
      // The documents whose half-made copies were taken away went in too.
      tellFolderDeleteEndedLater();
    } else if (w.stage == "copy") {
      // The copy was not whole: it goes, the source stays as it was.
      const FolderNo made = journaledFolder(w.other, w.otherDirectory);
      if (made && made != journaledFolder(w.folder, w.directory)) {
        recoverDocumentsBelow(made);
        DeleteFolder(made, 0, 0, 0, 1);
      } else if (!made && w.other == 0) {
        removeUnlistedDirectory(w.otherDirectory);
      }
    } else if (w.stage == "remove") {
      // The copy was whole: what is left of the source goes.
      if (const FolderNo f = journaledFolder(w.folder, w.directory)) {
        recoverDocumentsBelow(f);
        DeleteFolder(f, 0, 0, 0, 1);
      }
    }
    lists_->WriteDesktopInformation();
    if (sharedOn_) lists_->WriteShareFolderLists();
    // DeleteFolder journals a delete into the dust box again, and ends it.
    plat::removeFolderJournal(path);
  }
}

}  // namespace paperdesk
