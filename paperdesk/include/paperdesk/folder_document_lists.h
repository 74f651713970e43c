#pragma once
// A folder's document list and, in a shared folder, its handling lock.
//
// The folder document list ("dfdocs<F>.cfg" in a Desktop folder, "sfdocs.cfg"
// in a shared one) is a count and that many document numbers, in the order
// they were handed out.  A shared folder's lock "dochnd.cfg" is one
// OpenInformation record naming the computer and user changing the folder;
// it is made exclusively, so two computers never both hold it.
#include <paperdesk/document_records.h>
#include <paperdesk/types.h>
#include <plat/file_identity.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plat::file {
class DurableSet;
}

namespace paperdesk {

// What the store needs to know of a folder (the folder tree's answers).
struct FolderFacts {
  std::string path;  // its directory
  FolderKind kind = DesktopFolder;
  bool readOnly = false;
  bool usable = true;
};

// The smallest positive number that `numbers` lacks (linear time).
DocumentNo smallestUnused(const std::vector<DocumentNo>& numbers);

class FolderDocumentLists {
 public:
  using Facts = std::function<bool(FolderNo, FolderFacts&)>;
  using Cancelled = std::function<bool(FolderNo)>;
  // `folderFacts` answers what a folder is; `waitCancelled`, when set, is
  // asked while a wait for another's lock goes on.  Both are the area's.
  FolderDocumentLists(const Facts& folderFacts, const Cancelled& waitCancelled)
      : folderFacts_(folderFacts), waitCancelled_(waitCancelled) {}

  // --- the folder document list ----------------------------------------------------
  // A new number, the smallest unused from 1, appended to the list; 0 on
  // failure, the list unchanged.  The caller holds the folder's lock.
  // `beforeListed`, when given, sees the number before the list holds it
  // (a journal of the new document begins there); false keeps it out.
  // With `syncLater` the list's new name is left for the caller's
  // `syncLater->finish()` to make durable (a journal begun in
  // `beforeListed` covers a crash before then); else it is synced here.
  // Either way the list's bytes are on the disk before it is moved live.
  DocumentNo GetNewDocumentNo(FolderNo folder, const std::function<bool(DocumentNo)>& beforeListed = {},
                              plat::file::DurableSet* syncLater = nullptr);
  // Puts back the folder's documents that a crash left in the middle of a
  // change (the journals of `document_journal.h`), under its handling lock,
  // after ending the moves into or out of it (`removeSource` removes a
  // moved document's source by the words its move kept; false: not yet).
  // What the recovery did, for the user.
  struct Recovered {
    uint32_t changesUndone = 0, newDocumentsTakenAway = 0, deletionsEnded = 0;
  };
  Recovered RecoverDocuments(FolderNo folder, const std::function<bool(const std::string&)>& removeSource = {});
  int DeleteFolderDocumentToFolderDocumentInformation(FolderNo folder, DocumentNo document);
  int GetFolderDocumentInformationFileName(FolderNo folder, std::string& out);
  // A new, empty working file "pdw<hex>.tmp" in the Temp Path.
  int GetTempFolderDocumentInformationFileName(std::string& out);
  // The numbers of the list; false when it cannot be read (a missing list
  // is empty and true).
  bool ReadFolderDocumentList(FolderNo folder, std::vector<DocumentNo>& out);

  // --- the handling lock ---------------------------------------------------------------
  // True when the caller may change the folder; `createdByMe` gets 1 when
  // this call made the lock (nested calls share the outer one's).
  int SetDocumentHandlingInformation(FolderNo folder, int* createdByMe = nullptr);
  // Deletes the lock when `createdByMe` is absent or 1.
  int ResetDocumentHandlingInformation(FolderNo folder, const int* createdByMe = nullptr);
  int GetDocumentHandlingInformation(FolderNo folder, OpenInformation& out);
  int CheckDocumentHandlingInformation(FolderNo folder, int otherOnly);
  // Waits while another holds the folder's lock (with `otherOnly`, this
  // user's own lock does not count); false when the wait was cancelled.
  int WaitForDocumentHandling(FolderNo folder, int otherOnly);
  int LogOtherUserHandling(FolderNo folder);

 private:
  bool sharedLockPath(FolderNo folder, std::string& lockPath, bool* shared);
  std::optional<FolderNo> folderOfJournal(FolderNo folder, const FolderFacts& facts, DocumentNo document,
                                          const std::string& stem);

  // The list as GetNewDocumentNo last wrote it, and the file of the list
  // before it, which the next list is written into (folder_documents.cpp).
  struct KeptList;
  struct SpareFile;
  std::shared_ptr<KeptList> kept_;
  std::shared_ptr<SpareFile> spare_;
  std::set<std::string> sweptFolders_;  // the working files' folders a crash's were removed from
  // The folder the working files of the list `list` are made in: the Temp
  // Path when it is on the list's file system (told by `live`, the open
  // list's identity, when there is one), else the list's own folder.  The
  // Temp Path's file system is looked up once, and again after a failure.
  std::string workingFolderOf(const std::string& list, const std::optional<plat::file::Identity>& live);
  std::string tempPathSeen_;
  std::optional<uint64_t> tempDevice_;

  const Facts& folderFacts_;
  const Cancelled& waitCancelled_;
};

}  // namespace paperdesk
