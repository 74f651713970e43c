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
// folder.  The journal is written under a working name and renamed when
// complete, so it is there whole or not at all; the end of the change
// voids it in one step (a folder by a rename), removes it and syncs the
// folder, so that the change is durable once it is reported done.
// Recovery also reads a new document's journal left as a folder.  A
// journal that a crash left is found when the folder is next opened
// (`recoverDocumentJournals`), which puts the document back as it was
// before the change began.
#include <cstdint>
#include <functional>
#include <string>

#include "plat/export.h"

namespace plat {

class PLAT_EXPORT DocumentJournal {
 public:
  // A new document; a change of anything; an append of pages after the
  // last, which replaces no page file and keeps only the files changed in
  // place.
  enum class Kind { NewDocument, Change, Append };

  // Kept for the document of the folder's directory whose record's file
  // name stem is `stem` (document number `document`, for a new one).  A
  // journal of a document that already has one open in this process is
  // the outer one's part and keeps nothing of its own.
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

// Puts back every document of the folder's directory that a journal of a
// process no longer running on this computer names, and removes the
// journals (and the page folders a new page order left); `dropNumber`
// takes a new document's number out of the list of the folder that the
// journal's record stem names (several folders may share a directory).
// Temporary files a write beside its target left ("~tif0000002A.tmp",
// ".x.cfg.0000002A.tmp") go once no write touched them for a quarter of an
// hour.  The number of documents put back.
using DropNumber = std::function<void(uint32_t document, const std::string& stem)>;
PLAT_EXPORT uint32_t recoverDocumentJournals(const std::string& folder, const DropNumber& dropNumber);

}  // namespace plat
