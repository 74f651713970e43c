// Global atoms: one small table file of the suite root, changed under a
// named mutex so that every process sees one set of atoms.  New atoms take
// the values in turn (the table keeps the next one), so that a deleted
// atom's value is not given again at once: a late answer that names it is
// not taken for the answer to a newer item.
#include <plat/dde.h>
#include <plat/file.h>
#include <plat/ipc.h>
#include <plat/path.h>

#include "internal.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <sstream>
#include <strings.h>

namespace plat::dde {

namespace detail {

std::string ddeFolder() {
  const std::string folder = plat::path::suiteFolder("dde");
  if (!folder.empty()) plat::path::ensureFolder(folder);
  return folder;
}

}  // namespace detail

namespace {

constexpr ATOM kFirstAtom = 0xC000;
constexpr size_t kMaxAtomName = 255;

struct AtomRow {
  ATOM atom = 0;
  uint32_t count = 0;
  std::string name;
};

// The table's named mutex and file, opened once per process and suite
// root (a process-local guard keeps this process's threads in turn).
struct TableHandles {
  std::mutex guard;
  std::string root;
  std::unique_ptr<plat::ipc::Mutex> mutex;
  std::unique_ptr<plat::file::File> file;
};

TableHandles& tableHandles() {
  static auto* handles = new TableHandles;  // kept to the process's end
  return *handles;
}

// Holds the table's mutex while the table is read and written.
class AtomTable {
 public:
  AtomTable() : handles_(tableHandles()), guard_(handles_.guard) {
    // Without a suite root there is no table: no atom is added or found.
    const std::string root = plat::path::suiteRoot();
    if (root.empty()) return;
    if (!handles_.mutex || handles_.root != root) {
      handles_.mutex.reset();
      handles_.file.reset();
      auto mutex = std::make_unique<plat::ipc::Mutex>();
      auto file = std::make_unique<plat::file::File>();
      if (plat::ipc::Mutex::create("NvDdeAtomTable", false, *mutex) != plat::ipc::Result::Ok ||
          file->open(plat::path::join(detail::ddeFolder(), "atoms.tbl"), plat::file::kReadWrite,
                     plat::file::kShareAll, plat::file::Create::OpenAlways) != plat::file::Status::Ok) {
        return;
      }
      handles_.mutex = std::move(mutex);
      handles_.file = std::move(file);
      handles_.root = root;
    }
    locked_ = plat::ipc::wait(*handles_.mutex).signalled();
    uint64_t size = 0;
    if (!locked_ || handles_.file->size(size) != plat::file::Status::Ok) return;
    std::string text(static_cast<size_t>(size), '\0');
    if (handles_.file->readAt(0, text.data(), text.size()) != plat::file::Status::Ok) return;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      unsigned atom = 0, count = 0;
      if (std::sscanf(line.c_str(), "next %x", &atom) == 1) {
        next = atom;
        continue;
      }
      int used = 0;
      if (std::sscanf(line.c_str(), "%x %u %n", &atom, &count, &used) < 2 || used <= 0) continue;
      rows.push_back({static_cast<ATOM>(atom), count, line.substr(static_cast<size_t>(used))});
    }
  }
  ~AtomTable() {
    if (locked_) handles_.mutex->release();
  }
  bool ok() const { return locked_; }
  bool save() const {
    char head[32];
    std::snprintf(head, sizeof head, "next %04X\n", next);
    std::string text = head;
    for (const AtomRow& r : rows) {
      std::snprintf(head, sizeof head, "%04X %u ", r.atom, r.count);
      text += head + r.name + "\n";
    }
    // Runtime state, written in place under the mutex: no sync, so that an
    // atom costs no disk flush (readers take the mutex too).
    return handles_.file->writeAt(0, text.data(), text.size()) == plat::file::Status::Ok &&
           handles_.file->resize(text.size()) == plat::file::Status::Ok;
  }
  AtomRow* byName(std::string_view name) {
    for (AtomRow& r : rows) {
      if (r.name.size() == name.size() && strncasecmp(r.name.c_str(), name.data(), name.size()) == 0) return &r;
    }
    return nullptr;
  }
  AtomRow* byAtom(ATOM atom) {
    for (AtomRow& r : rows) {
      if (r.atom == atom) return &r;
    }
    return nullptr;
  }
  std::vector<AtomRow> rows;
  uint32_t next = kFirstAtom;

 private:
  TableHandles& handles_;
  std::lock_guard<std::mutex> guard_;
  bool locked_ = false;
};

bool usableAtomName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxAtomName && name.find('\n') == std::string_view::npos;
}

}  // namespace

ATOM globalAddAtom(std::string_view name) {
  if (!usableAtomName(name)) return 0;
  AtomTable table;
  if (!table.ok()) return 0;
  if (AtomRow* r = table.byName(name)) {
    ++r->count;
    return table.save() ? r->atom : 0;
  }
  constexpr uint32_t kValues = 0x10000 - kFirstAtom;
  const uint32_t start = table.next >= kFirstAtom && table.next <= 0xFFFF ? table.next - kFirstAtom : 0;
  for (uint32_t i = 0; i < kValues; ++i) {
    const auto a = static_cast<ATOM>(kFirstAtom + (start + i) % kValues);
    if (table.byAtom(a)) continue;
    table.rows.push_back({a, 1, std::string(name)});
    table.next = kFirstAtom + (a - kFirstAtom + 1) % kValues;
    return table.save() ? a : 0;
  }
  return 0;
}

ATOM globalFindAtom(std::string_view name) {
  if (!usableAtomName(name)) return 0;
  AtomTable table;
  const AtomRow* r = table.ok() ? table.byName(name) : nullptr;
  return r ? r->atom : 0;
}

std::string globalGetAtomName(ATOM atom) {
  AtomTable table;
  const AtomRow* r = table.ok() ? table.byAtom(atom) : nullptr;
  return r ? r->name : std::string();
}

ATOM globalDeleteAtom(ATOM atom) {
  AtomTable table;
  AtomRow* r = table.ok() ? table.byAtom(atom) : nullptr;
  if (!r) return atom;
  if (--r->count == 0) {
    table.rows.erase(table.rows.begin() + (r - table.rows.data()));
  }
  return table.save() ? 0 : atom;
}

}  // namespace plat::dde
