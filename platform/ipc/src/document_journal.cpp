#include "plat/document_journal.h"

#include "plat/crash_point.h"
#include "plat/file.h"
#include "plat/path.h"
#include "plat/process.h"
#include "runtime.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

namespace {

namespace fs = file;

constexpr std::string_view kJournal = ".journal-", kWorking = ".part", kKind = "kind", kNames = "names",
                           kPageFolder = ".pages-", kMove = ".move-", kMoving = ".moving-", kCopyLink = "copy",
                           kSourceLink = "source";

std::set<std::string>& openDocumentJournals() {
  static std::set<std::string> open;
  return open;
}

std::string journalEntry(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The sources of this process's kept moves, by the path each source's own
// journal would have: the move's recovery ends a removal of its source.
std::set<std::string>& movingSources() {
  static std::set<std::string> moving;
  return moving;
}

std::vector<std::string> journalNamesIn(const std::string& folder) {
  std::vector<std::string> out;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return out;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") out.push_back(name);
  }
  ::closedir(d);
  return out;
}

// The attachment list's stem beside a record stem: "doc3's12" has "org3's12".
std::string attachmentStemOf(const std::string& stem) {
  return stem.size() > 3 ? "org" + stem.substr(3) : std::string();
}

// A file of the document: the record, the image file and its page files
// ("<stem>.<...>"), the attachment list and its copies ("org..." then "."
// or "_").  The open records ("docopen...") name no file of its content.
bool fileOfDocument(std::string_view name, const std::string& stem) {
  const std::string org = attachmentStemOf(stem);
  const auto after = [&](const std::string& s, std::string_view marks) {
    return !s.empty() && name.size() > s.size() && name.starts_with(s) &&
           marks.find(name[s.size()]) != std::string_view::npos;
  };
  return after(stem, ".") || after(org, "._");
}

// A page file, "<stem>.<digits>.<extension>": the library only ever
// replaces one whole, so a hard link keeps its content.
bool pageFileOfDocument(std::string_view name, const std::string& stem) {
  if (!name.starts_with(stem + ".")) return false;
  std::string_view rest = name.substr(stem.size() + 1);
  size_t digits = 0;
  while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
  return digits >= 5 && digits < rest.size() && rest[digits] == '.';
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool journalCopy(const std::string& from, const std::string& to) {
  std::vector<uint8_t> bytes;
  if (fs::readWhole(from, bytes) != fs::Status::Ok) return false;
  fs::File f;
  if (f.open(to, fs::kReadWrite, fs::kShareNone, fs::Create::Always) != fs::Status::Ok) return false;
  const bool written = bytes.empty() || f.writeAt(0, bytes.data(), bytes.size()) == fs::Status::Ok;
  return f.close() == fs::Status::Ok && written;
}

// `to` gets the content `from` has: a hard link where `linkable`, else a copy.
bool journalKeep(const std::string& from, const std::string& to, bool linkable) {
  if (linkable) {
    crashPoint();
    if (::link(from.c_str(), to.c_str()) == 0) return true;
  }
  return journalCopy(from, to);
}

bool isFolder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void removeJournalFolder(const std::string& path) {
  for (const std::string& name : journalNamesIn(path)) fs::remove(journalEntry(path, name));
  crashPoint();
  ::rmdir(path.c_str());
}

// A journal is a folder, or for a new document a single file holding what
// a folder's "kind" file holds (older builds made a folder for it too).
void removeJournal(const std::string& path) {
  if (isFolder(path)) removeJournalFolder(path);
  else fs::remove(path);
}

// The journal made void in one step, then removed (a single file's removal
// is that one step).
void voidDocumentJournal(const std::string& path) {
  if (!isFolder(path)) {
    fs::remove(path);
    return;
  }
  const std::string working = path + std::string(kWorking);
  if (fs::renameNoReplace(path, working) == fs::Status::Ok) removeJournalFolder(working);
}

bool writeJournalFile(const std::string& path, const std::string& text) {
  fs::File f;
  if (f.open(path, fs::kReadWrite, fs::kShareNone, fs::Create::Always) != fs::Status::Ok) return false;
  const bool written = f.writeAt(0, text.data(), text.size()) == fs::Status::Ok;
  return f.close() == fs::Status::Ok && written;
}

// Who keeps a journal: process::ownerMark()'s "<pid>@<start>", so that
// another process that got the number of one that died is not taken for it.
std::string journalOwner() { return process::ownerMark(); }

// Whether the owner a journal names is another process still running on
// this computer: not this one, not one that ended (also while nobody has
// reaped it) and not another of its number.  Older builds wrote the pid
// alone.  A process this one may not read still runs (process::ownerRunning).
bool ownerAtWork(const std::string& owner) {
  const auto pid = pid_t(std::strtol(owner.c_str(), nullptr, 10));
  if (pid <= 0 || pid == ::getpid()) return false;
  if (owner.find('@') != std::string::npos) return process::ownerRunning(owner);
  // Any process of the pid, also one whose /proc entry this process may not
  // read: only a certain end gives its journal to another.
  return ipc::detail::seeProcess(pid).state != ipc::detail::ProcessSeen::Gone;
}

// Puts one journal's document back; false when the journal says nothing usable.
bool putDocumentBack(const std::string& folder, const std::string& journal, const std::string& stem,
                     const DropNumber& dropNumber) {
  const bool folderJournal = isFolder(journal);
  std::vector<uint8_t> kind;
  if (fs::readWhole(folderJournal ? journalEntry(journal, std::string(kKind)) : journal, kind) != fs::Status::Ok)
    return false;
  // "new <document> <owner> <computer>", "delete <document> <owner>
  // <computer>" or "change 0 <owner> <computer>".
  const std::string text(kind.begin(), kind.end());
  const size_t afterKind = text.find(' '), afterNumber = text.find(' ', afterKind + 1),
               afterPid = text.find(' ', afterNumber + 1);
  if (afterPid == std::string::npos) return false;
  const auto document = uint32_t(std::strtoul(text.c_str() + afterKind + 1, nullptr, 10));
  if (text.substr(afterPid + 1) != process::computerName()) return false;  // that computer puts it back
  if (ownerAtWork(text.substr(afterNumber + 1, afterPid - afterNumber - 1))) return false;  // still at work
  std::set<std::string> kept, had;
  if (folderJournal)
    for (const std::string& name : journalNamesIn(journal))
      if (name != kKind && name != kNames) kept.insert(name);
  std::vector<uint8_t> names;
  if (folderJournal && fs::readWhole(journalEntry(journal, std::string(kNames)), names) == fs::Status::Ok) {
    std::string name;
    for (const uint8_t c : names) {
      if (c != '\n') name += char(c);
      else if (!name.empty()) had.insert(std::exchange(name, {}));
    }
  } else {
    had = kept;
  }
  // What the change made that the document did not have goes; what it
  // kept comes back whole, each file in one step over the changed one.
  // The journal stays until all is done, so a crash here is put back again.
  // So do the files a save beside the image file left under its own
  // names ("~<image file name>.<...>").
  for (const std::string& name : journalNamesIn(folder))
    if ((fileOfDocument(name, stem) && !had.contains(name)) || name.starts_with("~" + stem + "."))
      fs::remove(journalEntry(folder, name));
  for (const std::string& name : kept) {
    // A page file the change did not replace is still the kept one (a
    // rename onto another name of the same file would do nothing).
    if (sameFile(journalEntry(journal, name), journalEntry(folder, name))) continue;
    const std::string restoring = journalEntry(folder, "." + name + ".restore");
    fs::remove(restoring);
    if (!journalKeep(journalEntry(journal, name), restoring, pageFileOfDocument(name, stem)) ||
        fs::replace(restoring, journalEntry(folder, name)) != fs::Status::Ok)
      return false;
  }
  // A new document goes as a deleted one does: its number with it.
  const bool deleted = text.starts_with("delete ");
  if ((deleted || text.starts_with("new ")) && dropNumber) dropNumber(document, stem, deleted);
  return true;
}

}  // namespace

DocumentJournal::DocumentJournal(const std::string& folder, const std::string& stem, Kind kind, uint32_t document) {
  begin(folder, stem, kind, document);
}

void DocumentJournal::begin(const std::string& folder, const std::string& stem, Kind kind, uint32_t document) {
  folder_ = folder;
  stem_ = stem;
  path_ = journalEntry(folder_, std::string(kJournal) + stem_);
  // The outer change keeps the document; a move's recovery ends the
  // removal of its source.
  if (openDocumentJournals().contains(path_) ||
      (kind == Kind::Deletion && movingSources().contains(path_))) {
    kept_ = true;
    return;
  }
  // A deletion is mostly one step of a larger operation (a folder's
  // delete, a move's end): the count goes on, so that a walk over the
  // operation's steps reaches those after it.
  if (kind != Kind::Deletion) crashCountFromHere();
  const std::string working = path_ + std::string(kWorking);
  removeJournal(working);  // what an earlier begin left unfinished
  // Whose change it is: another living process's journal is never put back.
  const std::string owner = " " + journalOwner() + " " + process::computerName();
  bool ok = false;
  if (kind == Kind::NewDocument || kind == Kind::Deletion) {
    // Only the number: one file, made whole under the working name (one
    // new file an import rather than a folder and a file in it).
    ok = writeJournalFile(working, (kind == Kind::Deletion ? "delete " : "new ") + std::to_string(document) + owner);
  } else {
    crashPoint();
    if (::mkdir(working.c_str(), 0700) != 0) return;
    ok = writeJournalFile(journalEntry(working, std::string(kKind)), "change 0" + owner);
    // Every file the document has is named; an append changes no page
    // file, so only the files changed in place are kept for it.
    std::string had;
    for (const std::string& name : journalNamesIn(folder_)) {
      if (!ok || !fileOfDocument(name, stem_)) continue;
      had += name + "\n";
      const bool pageFile = pageFileOfDocument(name, stem_);
      if (kind == Kind::Change || !pageFile)
        ok = journalKeep(journalEntry(folder_, name), journalEntry(working, name), pageFile);
    }
    ok = ok && writeJournalFile(journalEntry(working, std::string(kNames)), had);
  }
  if (!ok || fs::renameNoReplace(working, path_) != fs::Status::Ok) {
    removeJournal(working);
    return;
  }
  own_ = kept_ = true;
  openDocumentJournals().insert(path_);
}

DocumentJournal::~DocumentJournal() {
  if (!own_) return;
  openDocumentJournals().erase(path_);
  voidDocumentJournal(path_);
  // The end is on the disk before the change is reported done: a power
  // loss that kept the journal would put the document back as it was.
  fs::syncFolder(folder_);
}

// --- moves ------------------------------------------------------------------------

namespace {

bool present(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> linesOf(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> out(1);
  for (const uint8_t c : bytes) {
    if (c == '\n') out.emplace_back();
    else out.back() += char(c);
  }
  return out;
}

// What a move's "kind" file holds, one per line: "move <owner> <computer>",
// the copy's folder, stem and record, the source's folder, stem and
// record, the caller's words for the source, and "changed" for a source
// that stays with its change (older moves end after the words).
constexpr std::string_view kSourceChanged = "changed";

struct MoveFacts {
  std::string owner;
  std::string computer;
  DocumentMove::End copy, source;
  std::string words;
  bool sourceChanged = false;
};

std::string moveText(const DocumentMove::End& copy, const DocumentMove::End& source, const std::string& words,
                     DocumentMove::Source kind) {
  return "move " + journalOwner() + " " + process::computerName() + "\n" + copy.folder + "\n" + copy.stem + "\n" +
         copy.record + "\n" + source.folder + "\n" + source.stem + "\n" + source.record + "\n" + words + "\n" +
         (kind == DocumentMove::Source::Changed ? std::string(kSourceChanged) + "\n" : std::string());
}

bool readMove(const std::string& path, MoveFacts& out) {
  std::vector<uint8_t> bytes;
  if (fs::readWhole(journalEntry(path, std::string(kKind)), bytes) != fs::Status::Ok) return false;
  const std::vector<std::string> lines = linesOf(bytes);
  if (lines.size() < 8 || !lines[0].starts_with("move ")) return false;
  const size_t afterPid = lines[0].find(' ', 5);
  if (afterPid == std::string::npos) return false;
  out.owner = lines[0].substr(5, afterPid - 5);
  out.computer = lines[0].substr(afterPid + 1);
  out.copy = {lines[1], lines[2], lines[3]};
  out.source = {lines[4], lines[5], lines[6]};
  out.words = lines[7];
  out.sourceChanged = lines.size() > 8 && lines[8] == kSourceChanged;
  return true;
}

// ".move-<copy stem>-<source stem>": several sources may go into one copy
// (a grouping's), each its own move.  Older builds named the copy alone.
std::string moveName(const DocumentMove::End& copy, const DocumentMove::End& source) {
  return std::string(kMove) + copy.stem + "-" + source.stem;
}
std::string movingPath(const DocumentMove::End& source) {
  return journalEntry(source.folder, std::string(kMoving) + source.stem);
}

// Ends the move kept at `path` one way or the other; false when it is not
// this process's to end (another computer's or a living process's) or the
// source could not be removed yet.
bool endDocumentMove(const std::string& path, const EndMove& endMove) {
  if (openDocumentJournals().contains(path)) return false;
  MoveFacts m;
  if (!readMove(path, m)) {
    // Made whole under its working name, so unreadable only when damaged:
    // nothing is removed on its word.
    return false;
  }
  if (m.computer != process::computerName()) return false;
  if (ownerAtWork(m.owner)) return false;
  // The copy is whole once its journal ended; the records kept linked tell
  // that neither end became another document since (a number used again).
  const bool copyWhole = !present(journalEntry(m.copy.folder, std::string(kJournal) + m.copy.stem)) &&
                         sameFile(journalEntry(path, std::string(kCopyLink)), m.copy.record);
  const bool sourceLeft =
      !present(m.source.record) || sameFile(journalEntry(path, std::string(kSourceLink)), m.source.record);
  if (copyWhole && sourceLeft) {
    if (m.sourceChanged) {
      // The source's change stands with the copy: its journal goes
      // unused, in one step, before the move does.
      const std::string journal = journalEntry(m.source.folder, std::string(kJournal) + m.source.stem);
      if (openDocumentJournals().contains(journal)) return false;
      if (present(journal)) {
        voidDocumentJournal(journal);
        fs::syncFolder(m.source.folder);
      }
    } else if (!endMove(m.words)) {
      return false;
    }
  }
  fs::remove(movingPath(m.source));
  voidDocumentJournal(path);
  return true;
}

}  // namespace

DocumentMove::DocumentMove(const End& copy, const End& source, const std::string& words, Source kind) {
  path_ = journalEntry(copy.folder, moveName(copy, source));
  pointer_ = movingPath(source);
  if (openDocumentJournals().contains(path_) || words.find('\n') != std::string::npos) return;
  openDocumentJournals().insert(path_);
  const std::string working = path_ + std::string(kWorking);
  removeJournal(working);  // what an earlier begin left unfinished
  crashPoint();
  bool ok = ::mkdir(working.c_str(), 0700) == 0;
  ok = ok && writeJournalFile(journalEntry(working, std::string(kKind)), moveText(copy, source, words, kind));
  const auto linked = [&](const std::string& record, std::string_view name) {
    crashPoint();
    return ::link(record.c_str(), journalEntry(working, std::string(name)).c_str()) == 0;
  };
  ok = ok && linked(copy.record, kCopyLink) && linked(source.record, kSourceLink);
  const bool made = ok && fs::renameNoReplace(working, path_) == fs::Status::Ok;
  // On the disk before the copy's journal ends, which makes the move done;
  // then the pointer, which only lets the source's folder end it too (it
  // goes before the move does, so it never outlives it).
  if (made && fs::syncFolder(copy.folder) == fs::Status::Ok &&
      writeJournalFile(pointer_, copy.folder + "\n" + copy.stem + "\n" + moveName(copy, source) + "\n")) {
    kept_ = true;
    sourceJournal_ = journalEntry(source.folder, std::string(kJournal) + source.stem);
    movingSources().insert(sourceJournal_);
    return;
  }
  fs::remove(pointer_);
  if (made) voidDocumentJournal(path_);
  removeJournal(working);
  openDocumentJournals().erase(path_);
}

DocumentMove::~DocumentMove() {
  if (!kept_) return;
  movingSources().erase(sourceJournal_);
  fs::remove(pointer_);
  voidDocumentJournal(path_);
  openDocumentJournals().erase(path_);
}

namespace {

// A temporary file a write beside its target makes ("~tif0000002A.tmp" of
// the image library, ".name.0000002A.tmp" of a whole-file replace): the
// marker, a name, eight hexadecimal digits and ".tmp".
bool isWriteTemporary(std::string_view name) {
  constexpr size_t kTail = 8 + 4;
  if (name.size() <= kTail + 1 || (name[0] != '~' && name[0] != '.') || !name.ends_with(".tmp")) return false;
  const std::string_view digits = name.substr(name.size() - kTail, 8);
  for (const char c : digits)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A temporary file no write has touched for this long was left by a
// process that ended in the middle (a save still running writes on).
constexpr time_t kLeftAfterSeconds = 15 * 60;

bool leftBehind(const std::string& path) {
  fs::Times t;
  return fs::times(path, t) == fs::Status::Ok && ::time(nullptr) - t.written.tv_sec > kLeftAfterSeconds;
}

// The names in `folder` that recovery looks at: journals, kept pages and
// write temporaries all begin with '.' or '~' (a document folder holds
// thousands of other files).
std::vector<std::string> recoveryNamesIn(const std::string& folder) {
  std::vector<std::string> out;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return out;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if ((name.starts_with('.') || name.starts_with('~')) && name != "." && name != "..") out.emplace_back(name);
  }
  ::closedir(d);
  return out;
}

}  // namespace

uint32_t recoverDocumentJournals(const std::string& folder, const DropNumber& dropNumber, const EndMove& endMove) {
  uint32_t putBackCount = 0;
  // The folder is listed once (a Desktop folder of 10,000 documents holds
  // 30,000 names, some 9 ms of the kernel's directory reads); only a move
  // ended or looked at below may have changed its names, and then it is
  // listed again for the journals.
  std::vector<std::string> names = recoveryNamesIn(folder);
  bool movesSeen = false;
  // The moves first: a half-made copy's journal is put back only after its
  // move was given up.
  const std::vector<std::string> noNames;
  for (const std::string& name : endMove ? std::as_const(names) : noNames) {
    const std::string path = journalEntry(folder, name);
    movesSeen = movesSeen || name.starts_with(kMove) || name.starts_with(kMoving);
    if (name.starts_with(kMove)) {
      if (name.ends_with(kWorking)) removeJournal(path);  // never complete, or already void
      else endDocumentMove(path, endMove);
    } else if (name.starts_with(kMoving) && !name.ends_with(kWorking)) {
      // The source's end: the move kept beside its copy, or nothing left
      // (the copy's folder, stem and the move's name; older builds wrote
      // no name and named the move after the copy alone).
      std::vector<uint8_t> bytes;
      if (fs::readWhole(path, bytes) != fs::Status::Ok) continue;
      const std::vector<std::string> lines = linesOf(bytes);
      if (lines.size() < 2 || lines[0].empty() || lines[1].empty()) continue;
      const bool named = lines.size() > 2 && lines[2].starts_with(kMove) && lines[2].find('/') == std::string::npos;
      const std::string move = journalEntry(lines[0], named ? lines[2] : std::string(kMove) + lines[1]);
      if (openDocumentJournals().contains(move)) continue;
      if (isFolder(move)) endDocumentMove(move, endMove);
      else if (!present(move + std::string(kWorking))) fs::remove(path);
    }
  }
  if (movesSeen) names = recoveryNamesIn(folder);
  for (const std::string& name : names) {
    const std::string path = journalEntry(folder, name);
    if (isWriteTemporary(name)) {
      if (leftBehind(path)) fs::remove(path);
      continue;
    }
    if (name.starts_with(kPageFolder)) {
      removeJournalFolder(path);  // the kept pages of a new page order that never ended
      continue;
    }
    if (!name.starts_with(kJournal) || openDocumentJournals().contains(path)) continue;
    if (name.ends_with(kWorking)) {
      removeJournal(path);  // never complete, or already void: the change never began or ended
      continue;
    }
    if (putDocumentBack(folder, path, name.substr(kJournal.size()), dropNumber)) {
      ++putBackCount;
      voidDocumentJournal(path);
    }
  }
  return putBackCount;
}

// --- operations on whole folders -------------------------------------------------------

namespace {

// "folder <owner> <computer>\n<words>\n", in the place of `path` in one
// step, synced with its folder.
bool writeFolderJournal(const std::string& path, const std::string& words) {
  const std::string text = "folder " + journalOwner() + " " + process::computerName() + "\n" + words + "\n";
  return fs::replaceContent(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())) ==
         fs::Status::Ok;
}

}  // namespace

FolderJournal::FolderJournal(const std::string& path, const std::string& words) : path_(path) {
  crashCountFromHere();
  kept_ = writeFolderJournal(path_, words);
}

FolderJournal::~FolderJournal() {
  if (kept_) removeFolderJournal(path_);
}

bool FolderJournal::note(const std::string& words) { return kept_ && writeFolderJournal(path_, words); }

std::string leftFolderJournal(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (fs::readWhole(path, bytes) != fs::Status::Ok) return {};
  const std::vector<std::string> lines = linesOf(bytes);
  if (lines.size() < 2 || !lines[0].starts_with("folder ")) return {};
  const size_t afterOwner = lines[0].find(' ', 7);
  if (afterOwner == std::string::npos || lines[0].substr(afterOwner + 1) != process::computerName() ||
      ownerAtWork(lines[0].substr(7, afterOwner - 7)))
    return {};
  return lines[1];
}

void removeFolderJournal(const std::string& path) {
  crashPoint();
  fs::remove(path);
  fs::syncFolder(plat::path::folderOf(path));
}

}  // namespace plat
