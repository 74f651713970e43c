#include "mapfile.h"

#include "logs.h"
#include "objects.h"

#include <plat/file.h>
#include <plat/folders.h>
#include <plat/path.h>

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <set>

namespace capture {

namespace {

constexpr const char* kPagePrefix = "~Zel";
constexpr const char* kNotePrefix = "pages";

std::string notesFolder() { return plat::path::join(plat::folders::tempFolder(), "capdrv"); }

// This process's note: the names of its live "~Zel" files, one a line,
// rewritten whole at every change.  A name is listed once its file exists
// and dropped once the file is deleted, so that a kill at any moment leaves
// every page file it still had in its note.  (A name listed a moment after
// its file went could only be another program's file again if that program
// drew the same random name in that moment.)
struct PageNote {
  std::mutex lock;
  plat::file::File file;
  std::string path;
  std::set<std::string> names;
  bool tried = false;
  pid_t owner = 0;

  // A note that lists nothing goes with its process's library; a child
  // that never made a note of its own leaves its parent's.
  ~PageNote() {
    if (owner == ::getpid() && file.isOpen() && names.empty()) plat::file::remove(path);
  }

  // Written over the old text, then cut to the new: a kill between leaves
  // the new names followed by the old note's last ones (every name is of
  // one length, so whole lines), never an empty note that loses them.
  void write() {
    if (!file.isOpen()) return;
    std::string text;
    for (const std::string& n : names) text += n + "\n";
    if (!text.empty()) file.writeAt(0, text.data(), text.size());
    file.resize(text.size());
  }
  // A child forked from the process (no program of its own yet) shares its
  // note's open, and so its lock: it makes a note of its own.
  void ownedHere() {
    if (owner == ::getpid()) return;
    file.close();
    path.clear();
    names.clear();
    tried = false;
    owner = ::getpid();
  }
  void add(const std::string& page) {
    std::lock_guard<std::mutex> g(lock);
    ownedHere();
    if (!tried) {
      tried = true;
      const std::string folder = notesFolder();
      plat::path::ensureFolder(folder);
      plat::file::createTemp(folder, kNotePrefix, path, file);
    }
    names.insert(plat::path::fileNameOf(page));
    write();
  }
  void drop(const std::string& page) {
    std::lock_guard<std::mutex> g(lock);
    ownedHere();
    if (names.erase(plat::path::fileNameOf(page))) write();
  }
};

PageNote& pageNote() {
  static PageNote n;
  return n;
}

}  // namespace

std::vector<std::string> removeLeftPageFiles() {
  std::vector<std::string> removed;
  const std::string folder = notesFolder(), temp = plat::folders::tempFolder();
  std::error_code ec;
  std::vector<std::string> notes;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (plat::file::isTempName(it->path().filename().string(), kNotePrefix)) notes.push_back(it->path().string());
  for (const std::string& note : notes) {
    // A running process holds its note sharing nothing: it cannot be read.
    std::vector<uint8_t> bytes;
    if (plat::file::readWhole(note, bytes) != plat::file::Status::Ok) continue;
    const std::string text(bytes.begin(), bytes.end());
    bool all = true;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string name = text.substr(at, end - at);
      if (!plat::file::isTempName(name, kPagePrefix)) continue;
      const std::string path = plat::path::join(temp, name);
      const bool there = plat::path::exists(path);
      if (!plat::file::removeLeftTemporary(path)) {
        all = false;  // still held (the ended job's Converter): the next sweep
      } else if (there) {
        removed.push_back(path);
      }
    }
    if (all) plat::file::removeLeftTemporary(note);
  }
  return removed;
}

int32_t GenCreateMapFile(uint32_t& file, uint32_t& mapping, std::string& path, uint64_t size) {
  TraceStep trace(2, "[Capdrvcmn]GenCreateMapFile", "マッピングファイル作成");
  file = mapping = 0;
  plat::file::File f;
  if (path.empty()) {
    std::string made;
    if (plat::file::createTemp(plat::folders::tempFolder(), kPagePrefix, made, f) != plat::file::Status::Ok)
      return -1;
    f.close();
    path = made;
    pageNote().add(path);
  }
  if (f.open(path, plat::file::kReadWrite, plat::file::kShareAll, plat::file::Create::Always, 0600) !=
      plat::file::Status::Ok) {
    return -2;
  }
  plat::ipc::FileMapping m;
  if (f.resize(size) != plat::file::Status::Ok ||
      plat::ipc::FileMapping::openFile(path, size, true, m) != plat::ipc::Result::Ok) {
    f.close();
    plat::file::remove(path);
    pageNote().drop(path);
    return -3;
  }
  file = hold(std::move(f));
  mapping = hold(std::move(m));
  return 0;
}

int32_t GenOpenMapFile(uint32_t& file, uint32_t& mapping, const std::string& path) {
  TraceStep trace(2, "[Converter]GenOpenMapFile", "マッピングファイルオープン");
  file = mapping = 0;
  plat::file::File f;
  if (f.open(path, plat::file::kRead, plat::file::kShareAll, plat::file::Create::OpenAlways) !=
      plat::file::Status::Ok) {
    return -2;
  }
  plat::ipc::FileMapping m;
  if (plat::ipc::FileMapping::openFile(path, 0, false, m) != plat::ipc::Result::Ok) return -3;
  file = hold(std::move(f));
  mapping = hold(std::move(m));
  return 0;
}

void GenCloseMapFile(uint32_t& file, uint32_t& mapping, const std::string& path, bool remove) {
  const std::string label = std::string(sourceTag()) + "GenCloseMapFile";
  TraceStep trace(2, label.c_str(), "マッピングファイルクローズ");
  if (mapping) dropObject(mapping);
  if (file) dropObject(file);
  mapping = file = 0;
  if (remove && !path.empty()) {
    plat::file::remove(path);
    pageNote().drop(path);
  }
}

uint32_t mapWholeView(uint32_t mapping, uint8_t*& data, size_t* size) {
  data = nullptr;
  auto* m = find<plat::ipc::FileMapping>(mapping);
  if (!m) return 0;
  plat::ipc::MappedView v;
  if (m->map(v) != plat::ipc::Result::Ok) return 0;
  data = v.data();
  if (size) *size = v.size();
  return hold(std::move(v));
}

uint8_t* viewData(uint32_t view) {
  auto* v = find<plat::ipc::MappedView>(view);
  return v ? v->data() : nullptr;
}

bool flushView(uint32_t view) {
  auto* v = find<plat::ipc::MappedView>(view);
  return v && v->flush() == plat::ipc::Result::Ok;
}

void unmapView(uint32_t& view) {
  if (view) dropObject(view);
  view = 0;
}

}  // namespace capture
