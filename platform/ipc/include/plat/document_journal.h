#pragma once
// A change of one stored document's files that a crash cannot leave half
// made, kept by whichever program changes them (the document manager, the
// viewer saving a manager's document).  A document of a store folder is
// its record, image file and page files ("<stem>.<...>") and its
// attachment list and copies ("org..." then "." or "_").  Before the
// change the journal keeps what the document is now beside it, under
// ".journal-<record stem>": for a new document only its number, in one
// file (a crash removes whatever of it was written), for a change of an
// existing one the names of its files and every file (the record, the
// image file and the attachment list copied, since they are changed in
// place; page files hard-linked, since the image file library replaces
// them whole), for an append the names and the copies, in a private
// folder; for a deletion for good only the number, in one file (a crash
// has the recovery end the deletion).  The journal is written under a
// working name and renamed when complete, so it is there whole or not at
// all; the end of the change
// voids it in one step (a folder by a rename), removes it and syncs the
// folder, so that the change is durable once it is reported done.
// Recovery also reads a new document's journal left as a folder.  A
// journal that a crash left is found when the folder is next opened
// (`recoverDocumentJournals`), which puts the document back as it was
// before the change began, or ends its deletion.
#include <cstdint>
#include <functional>
#include <string>

#include "plat/export.h"

namespace plat {

class PLAT_EXPORT DocumentJournal {
 public:
  // A new document; a change of anything; an append of pages after the
  // last, which replaces no page file and keeps only the files changed in
  // place; a deletion for good, kept until the number left its list.
  enum class Kind { NewDocument, Change, Append, Deletion };

  // Kept for the document of the folder's directory whose record's file
  // name stem is `stem` (document number `document`, for a new one).  A
  // journal of a document that already has one open in this process is
  // the outer one's part and keeps nothing of its own; so is a deletion of
  // a document that a move of this process has as its source (the move's
  // recovery ends a half-done removal).
  DocumentJournal(const std::string& folder, const std::string& stem, Kind kind, uint32_t document);
  // Ends the change: the journal is removed.
  ~DocumentJournal();
  DocumentJournal(const DocumentJournal&) = delete;
  DocumentJournal& operator=(const DocumentJournal&) = delete;

  // False when the journal could not be written; the change must not begin.
  bool kept() const { return kept_; }

 protected:
  DocumentJournal() = default;
  void begin(const std::string& folder, const std::string& stem, Kind kind, uint32_t document);

 private:
  std::string folder_, stem_, path_;
  bool own_ = false, kept_ = false;
};

// A document moved from one folder into another: copied there whole
// under the copy's new-document journal, then removed at its source.
// Begun once the copy is whole and before the copy's journal ends; from
// that end until this one's, the move counts as done, and a crash leaves
// the source for the next recovery to remove.  Kept beside the copy's
// journal (".move-<copy stem>-<source stem>", a folder made whole under a
// working name): its owner, both documents' directories, stems and
// records, `source` (the caller's one-line words for the source, given
// back to `EndMove`) and hard links to both records, by which the recovery
// knows that each is still the same document.  The source's directory
// gets ".moving-<source stem>" naming the move, so that the recovery of
// either folder ends it.  Not kept where a link cannot be made (two file
// systems): the move then goes on as an unjournaled copy and removal.
// Pages moved out of a source that stays are the `Changed` kind: the
// source's change runs under its own journal, begun before the copy's and
// ended after it, and the move, begun once both documents hold all of
// their change, has the recovery drop the source's journal instead of
// putting the source back once the copy is whole, so that the pages are
// in one of the two documents, never in both or neither.
class PLAT_EXPORT DocumentMove {
 public:
  // One end of the move: a directory, a record stem, the record's path.
  struct End {
    std::string folder, stem, record;
  };
  // What becomes of the source once the copy is whole: removed (`EndMove`
  // is asked), or kept as its own journal's change left it.
  enum class Source { Removed, Changed };
  DocumentMove(const End& copy, const End& source, const std::string& words, Source kind = Source::Removed);
  // Ends the move: the source is gone, or the move was given up.
  ~DocumentMove();
  DocumentMove(const DocumentMove&) = delete;
  DocumentMove& operator=(const DocumentMove&) = delete;

  bool kept() const { return kept_; }

 private:
  std::string path_, pointer_, sourceJournal_;
  bool kept_ = false;
};

// An operation on whole folders of documents (a folder deleted into the
// dust box, a folder moved as a copy and then a removal) that a crash must
// not leave half done: the file `path` holds its owner and the caller's
// one-line words, made whole under a working name and synced before the
// operation begins; `note` replaces the words in one step as the operation
// passes a stage.  The end removes the file.  The next start reads a
// journal whose owner ended (`leftFolderJournal`) and ends the operation
// on its words.
class PLAT_EXPORT FolderJournal {
 public:
  FolderJournal(const std::string& path, const std::string& words);
  // Ends the operation: the journal is removed and its folder synced.
  ~FolderJournal();
  FolderJournal(const FolderJournal&) = delete;
  FolderJournal& operator=(const FolderJournal&) = delete;

  // False when the journal could not be written; the operation must not begin.
  bool kept() const { return kept_; }
  // The new words, on the disk before it returns true.
  bool note(const std::string& words);

 private:
  std::string path_;
  bool kept_ = false;
};

// The words of the folder journal at `path` that a process of this
// computer that no longer runs left (this process's own count as ended:
// the start reads them before it begins any); empty when there is none,
// it is another computer's or a living process's, or it cannot be read.
PLAT_EXPORT std::string leftFolderJournal(const std::string& path);
// Removes a left journal once its operation was ended, and syncs its folder.
PLAT_EXPORT void removeFolderJournal(const std::string& path);

// Puts back every document of the folder's directory that a journal of a
// process no longer running on this computer names, and removes the
// journals (and the page folders a new page order left); a deletion's
// journal has every file of its document removed.  `dropNumber` takes a
// new or deleted document's number out of the list of the folder that the
// journal's record stem names (several folders may share a directory);
// `deleted` tells which.
// First each move whose copy or source is in the directory is ended: when
// its copy is whole and its source is the document it moved (or already
// gone), `endMove` removes the source (false: it could not, and the move
// waits for the next recovery); otherwise both stay where they are and a
// half-made copy goes with its own journal.  Without `endMove` moves are
// left alone.
// Temporary files a write beside its target left ("~tif0000002A.tmp",
// ".x.cfg.0000002A.tmp") go once no write touched them for a quarter of an
// hour.  The number of documents put back (deletions ended included).
using DropNumber = std::function<void(uint32_t document, const std::string& stem, bool deleted)>;
using EndMove = std::function<bool(const std::string& source)>;
PLAT_EXPORT uint32_t recoverDocumentJournals(const std::string& folder, const DropNumber& dropNumber,
                                             const EndMove& endMove = {});

}  // namespace plat
