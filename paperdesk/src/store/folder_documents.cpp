// A folder's document list.  A new number is found in one
// pass over the list (the smallest positive number not in it) and the
// grown list is written to a working file that then replaces the live
// list whole, so readers see the old list or the new one.  A list shorter
// than its count says is refused and left as it is.
// The list last written is kept with the identity of its file, and read
// again only when the live file is another one or was changed since.
// The working file is made in the Temp Path when that is on the list's
// file system, else beside the list (a folder on a stick, a share or a
// disk of its own), since names move and swap only within one file system.
// The working file and the live list swap names, so the list before goes
// to the working file's folder instead of being freed, and the next list
// is written into that file (no new file each time); it is held unshared
// meanwhile, removed when the store ends, and one left by a crash is
// removed by the next store's first list in that folder.
#include <paperdesk/folder_document_lists.h>
#include <plat/bytes.h>
#include <plat/file.h>
#include <plat/file_identity.h>
#include <plat/path.h>
#include <plat/write_back.h>

#include <filesystem>
#include <optional>

#include "document_journal.h"
#include "store_app.h"
#include "view_trace.h"

namespace paperdesk {

namespace fs = plat::file;

namespace {

// The numbers of a list file's bytes; false when the file is shorter than
// its count says (or has no count).
// The list file: a 32-bit count, then that many 32-bit document numbers,
// little-endian.
bool parseList(const std::vector<uint8_t>& bytes, std::vector<DocumentNo>& out) {
  if (bytes.size() < 4) return false;
  const uint32_t n = plat::bytes::le32(bytes.data());
  if ((bytes.size() - 4) / 4 < n) return false;
  out.resize(n);
  for (uint32_t i = 0; i < n; ++i) out[i] = plat::bytes::le32(bytes.data() + 4 + size_t(i) * 4);
  return true;
}

std::vector<uint8_t> listBytes(const std::vector<DocumentNo>& numbers) {
  std::vector<uint8_t> out;
  out.reserve(4 + numbers.size() * 4);
  plat::bytes::appendLe32(out, uint32_t(numbers.size()));
  for (const DocumentNo no : numbers) plat::bytes::appendLe32(out, no);
  return out;
}

// The whole content of an open file.
bool readAll(const fs::File& f, std::vector<uint8_t>& out) {
  uint64_t size = 0;
  if (f.size(size) != fs::Status::Ok) return false;
  out.resize(size_t(size));
  return size == 0 || f.readAt(0, out.data(), out.size()) == fs::Status::Ok;
}

}  // namespace

// The list file this store wrote last: its numbers and bytes, and the file's
// identity just after it went live.  Another writer replaces the list by a
// new file (another inode, made while this one still lives) or cuts it in
// place (another size and times): either way the identity differs.
struct FolderDocumentLists::KeptList {
  std::string name;
  fs::Identity identity;
  std::vector<DocumentNo> numbers;
  std::vector<uint8_t> bytes;  // listBytes(numbers)
};

// The file of the list before the live one, in the working files' folder
// under their prefix: held unshared, so no reader has it (a reader that
// held it when it was live made it be let go) and no other store takes it
// for a crash's leftover.  `settled` once the folder sync after the swap
// that put it aside is done: until then the disk may still name it live.
struct FolderDocumentLists::SpareFile {
  std::string folder, path;
  fs::File file;
  bool settled = false;
  ~SpareFile() {
    if (file.isOpen()) fs::remove(path);
  }
};

namespace {

constexpr const char* kWorkingPrefix = "pdwk";

// Removes the working files in `temp` that no store holds: what a crash left.
void removeLeftWorkingFiles(const std::string& temp) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(temp, ec)) {
    const std::string leaf = e.path().filename().string();
    if (!leaf.starts_with(kWorkingPrefix) || !leaf.ends_with(".tmp")) continue;
    fs::File f;
    if (f.open(e.path().string(), fs::kReadWrite, fs::kShareNone, fs::Create::OpenExisting) == fs::Status::Ok)
      fs::remove(e.path().string());
  }
}

bool sameFile(const std::optional<fs::Identity>& a, const std::optional<fs::Identity>& b) {
  return a && b && a->device == b->device && a->inode == b->inode;
}

}  // namespace

std::string FolderDocumentLists::workingFolderOf(const std::string& list, const std::optional<fs::Identity>& live) {
  const std::string folder = plat::path::folderOf(list);
  const std::string& temp = theApp().tempPath();
  if (!tempDevice_ || tempPathSeen_ != temp) {
    const std::optional<fs::Identity> t = fs::folderIdentityAt(temp);
    tempPathSeen_ = temp;
    tempDevice_ = t ? std::optional<uint64_t>(t->device) : std::nullopt;
  }
  const std::optional<fs::Identity> own = live ? live : fs::folderIdentityAt(folder);
  return tempDevice_ && own && *tempDevice_ == own->device ? temp : folder;
}

// The smallest positive number not in `numbers`, in linear time.
DocumentNo smallestUnused(const std::vector<DocumentNo>& numbers) {
  std::vector<bool> seen(numbers.size() + 2, false);
  for (const DocumentNo d : numbers)
    if (d < seen.size()) seen[d] = true;
  DocumentNo d = 1;
  while (seen[d]) ++d;
  return d;
}

int FolderDocumentLists::GetFolderDocumentInformationFileName(FolderNo folder, std::string& out) {
  FolderFacts f;
  if (!folderFacts_(folder, f)) return 0;
  if (!f.usable) {
    out.clear();  // names no file
    return 1;
  }
  out = inFolder(f.path, f.kind == SharedFolder ? "sfdocs.cfg" : "dfdocs" + std::to_string(folder) + ".cfg");
  return 1;
}

int FolderDocumentLists::GetTempFolderDocumentInformationFileName(std::string& out) {
  fs::File f;
  return fs::createTemp(theApp().tempPath(), "pdw", out, f) == fs::Status::Ok ? 1 : 0;
}

bool FolderDocumentLists::ReadFolderDocumentList(FolderNo folder, std::vector<DocumentNo>& out) {
  out.clear();
  std::string name;
  if (!GetFolderDocumentInformationFileName(folder, name)) return false;
  if (name.empty()) return true;
  fs::File live;
  std::vector<uint8_t> bytes;
  switch (live.open(name, fs::kRead, fs::kShareRead, fs::Create::OpenExisting)) {
    case fs::Status::Ok: break;
    case fs::Status::NotFound: return true;
    default: return false;
  }
  if (readAll(live, bytes) && parseList(bytes, out)) return true;
  viewFailure("ReadFolderDocumentList", "Failure damaged list.");
  return false;
}

DocumentNo FolderDocumentLists::GetNewDocumentNo(FolderNo folder, const std::function<bool(DocumentNo)>& beforeListed,
                                                 fs::DurableSet* syncLater) {
  constexpr const char* kMethod = "GetNewDocumentNo";
  const uint32_t start = theApp().TickCount();
  viewTrace(kMethod);
  std::string name;
  if (!GetFolderDocumentInformationFileName(folder, name) || name.empty()) {
    viewFailure(kMethod, "Failure get file name.");
    return 0;
  }
  // The list as kept, when the live file is still the one written last.
  std::shared_ptr<KeptList> list = std::move(kept_);
  fs::File live;
  std::optional<fs::Identity> liveIdentity;  // also tells the list's file system
  switch (live.open(name, fs::kRead, fs::kShareRead, fs::Create::OpenExisting)) {
    case fs::Status::Ok: {
      liveIdentity = fs::identityOf(live.fd());
      if (list && list->name == name && liveIdentity == list->identity) break;
      list = std::make_shared<KeptList>();
      std::vector<uint8_t> bytes;
      if (!readAll(live, bytes) || !parseList(bytes, list->numbers)) {
        viewFailure(kMethod, "Failure get length of temp file.");
        return 0;
      }
      list->bytes = listBytes(list->numbers);
      break;
    }
    case fs::Status::NotFound:  // the folder's first document
      list = std::make_shared<KeptList>();
      list->bytes = listBytes(list->numbers);
      break;
    default: viewFailure(kMethod, "Failure open file."); return 0;
  }
  list->name = name;
  const DocumentNo d = smallestUnused(list->numbers);
  // The grown list is written to its working file first and its write-back
  // started, so that its bytes reach the disk while the caller's step
  // before the listing runs; the move waits for them, so that no crash
  // leaves a list shorter than its count under the live name.
  std::vector<uint8_t> grown = list->bytes;
  plat::bytes::appendLe32(grown, d);
  plat::bytes::putLe32(grown.data(), uint32_t(list->numbers.size() + 1));
  // The working file: the spare when it is settled and still where it was
  // put, else a new one (the first in this store also clears a crash's).
  const std::string folder = workingFolderOf(name, liveIdentity);
  std::shared_ptr<SpareFile> working = std::move(spare_);
  if (working && !sameFile(fs::identityAt(working->path), fs::identityOf(working->file.fd())))
    working->file.close();  // its name is another's now: left to it
  if (!working || !working->settled || !working->file.isOpen() || working->folder != folder) {
    if (sweptFolders_.insert(folder).second) removeLeftWorkingFiles(folder);
    working = std::make_shared<SpareFile>();
    working->folder = folder;
    if (fs::createTemp(folder, kWorkingPrefix, working->path, working->file) != fs::Status::Ok) {
      working->file.close();
      tempDevice_.reset();  // looked up again: the Temp Path may be another disk now
      viewFailure(kMethod, "Failure get temp file name.");
      if (list->identity.inode) kept_ = std::move(list);
      return 0;
    }
  }
  fs::File& w = working->file;
  fs::DurableSet own;
  fs::DurableSet& durable = syncLater ? *syncLater : own;
  const bool written = w.writeAt(0, grown.data(), grown.size()) == fs::Status::Ok &&
                       w.resize(grown.size()) == fs::Status::Ok && durable.addFile(working->path) == fs::Status::Ok;
  if (written && beforeListed && !beforeListed(d)) {
    // The list as it was; the working file is written again next time.
    spare_ = std::move(working);
    if (list->identity.inode) kept_ = std::move(list);
    return 0;
  }
  // The grown list goes over the live one whole, while the live one is
  // still held against writers; the live one's file becomes the spare
  // where the names can be swapped.
  const bool first = !live.isOpen();
  const bool exchanged = written && !first && durable.exchange(working->path, name) == fs::Status::Ok;
  const bool moved = exchanged || (written && durable.move(working->path, name) == fs::Status::Ok);
  w.close();  // the working file is live, or goes
  live.close();
  if (exchanged) {
    working->settled = false;
    if (working->file.open(working->path, fs::kReadWrite, fs::kShareNone, fs::Create::OpenExisting) == fs::Status::Ok) {
      durable.onDurable([spare = std::weak_ptr<SpareFile>(working)] {
        if (const auto s = spare.lock()) s->settled = true;
      });
      spare_ = std::move(working);
    } else {
      fs::remove(working->path);  // a reader holds the list before: it keeps its file
    }
  }
  if (moved && !syncLater) own.finish();
  if (!moved) {
    tempDevice_.reset();
    viewFailure(kMethod, written ? "Failure file copy." : "Failure create file.");
    fs::remove(working->path);
    return 0;
  }
  list->numbers.push_back(d);
  list->bytes = std::move(grown);
  if (const std::optional<fs::Identity> now = fs::identityAt(name)) {
    list->identity = *now;
    kept_ = std::move(list);
  }
  if (theApp().settings().debugMode == 1) {
    const uint32_t shown = theApp().mainFrame() ? theApp().GetNumberOfFolderDocument(theApp().GetCurrentFolderNo()) : 0;
    theApp().WriteLog("New document number get : ", "[" + std::to_string(shown) + "document(s)]", start,
                      theApp().TickCount(), true);
  }
  return d;
}

int FolderDocumentLists::DeleteFolderDocumentToFolderDocumentInformation(FolderNo folder, DocumentNo document) {
  constexpr const char* kMethod = "DeleteFolderDocumentToFolderDocumentInformation";
  viewTrace(kMethod);
  kept_.reset();
  std::string name;
  if (!GetFolderDocumentInformationFileName(folder, name) || name.empty()) {
    viewFailure(kMethod, "Failure get file name.");
    return 0;
  }
  fs::File live;
  if (live.open(name, fs::kReadWrite, fs::kShareNone, fs::Create::OpenExisting) != fs::Status::Ok) {
    viewFailure(kMethod, "Failure file open.");
    return 0;
  }
  std::vector<uint8_t> bytes;
  std::vector<DocumentNo> numbers;
  if (!readAll(live, bytes) || !parseList(bytes, numbers)) {
    viewFailure(kMethod, "Failure get file size.");
    return 0;
  }
  std::erase(numbers, document);
  const std::vector<uint8_t> kept = listBytes(numbers);
  // The kept numbers are no longer than the list: written, then cut.
  if (live.writeAt(0, kept.data(), kept.size()) != fs::Status::Ok || live.resize(kept.size()) != fs::Status::Ok ||
      live.close() != fs::Status::Ok) {
    viewFailure(kMethod, "Failure write mapping of file.");
    return 0;
  }
  return 1;
}

// The folder whose list holds the new document `document` that a journal
// with the record stem `stem` in `folder`'s directory names.  The Desktop
// folders share one directory and name their documents "doc<folder>'s<n>",
// so a journal found while one of them opens may be another's; a stem that
// names no folder of this directory leaves every list as it is.
std::optional<FolderNo> FolderDocumentLists::folderOfJournal(FolderNo folder, const FolderFacts& facts,
                                                             DocumentNo document, const std::string& stem) {
  if (stem == documentFileStem("doc", facts.kind, folder, document)) return folder;
  if (facts.kind != DesktopFolder || !stem.starts_with("doc")) return std::nullopt;
  const size_t mark = stem.find("'s");
  const std::string number = stem.substr(3, mark == std::string::npos ? 0 : mark - 3);
  if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const auto owner = FolderNo(std::stoul(number));
  FolderFacts ownerFacts;
  if (stem != documentFileStem("doc", DesktopFolder, owner, document) || !folderFacts_(owner, ownerFacts) ||
      ownerFacts.kind != DesktopFolder || ownerFacts.path != facts.path)
    return std::nullopt;
  return owner;
}

FolderDocumentLists::Recovered FolderDocumentLists::RecoverDocuments(
    FolderNo folder, const std::function<bool(const std::string&)>& removeSource) {
  Recovered done;
  FolderFacts facts;
  if (!folderFacts_(folder, facts) || facts.path.empty() || facts.readOnly) return done;
  int mine = 0;
  if (!SetDocumentHandlingInformation(folder, &mine)) return done;  // another user is changing it: not left by a crash
  const uint32_t put = recoverDocumentJournals(
      facts.path,
      [&](DocumentNo d, const std::string& stem, bool deleted) {
        ++(deleted ? done.deletionsEnded : done.newDocumentsTakenAway);
        if (const std::optional<FolderNo> owner = folderOfJournal(folder, facts, d, stem))
          DeleteFolderDocumentToFolderDocumentInformation(*owner, d);
      },
      removeSource);
  done.changesUndone = put - done.newDocumentsTakenAway - done.deletionsEnded;
  if (put) {
    const std::string what =
        std::to_string(put) + " document(s) put back as they were before a change that did not end";
    viewFailure("RecoverDocuments", what.c_str());
  }
  ResetDocumentHandlingInformation(folder, &mine);
  return done;
}

}  // namespace paperdesk
