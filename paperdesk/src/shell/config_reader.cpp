// The one reader of Paperdesk.cfg.  Each lookup takes the file's text as it
// stands (a changed file applies to every window built afterwards): the
// text of the last file read is kept for the thread and used again while
// the file's identity (device, inode, size, change and modification times)
// is the one it was read with, and only when it was read 2 s or more after
// its last change (plat/file_identity.h), with its sections found once;
// inside a ConfigBatch the kept text is asked about once.  Only a regular
// file is read.  The text is searched by the
// rules of the suite's strict configuration files:
//   - a section header is a line beginning "[name]" (anything after the "]"
//     is ignored; no blanks inside or before the brackets); the first
//     header of that name wins, and any later line that begins with "["
//     ends the section, well-formed header or not;
//   - a key line begins in its first column with the key followed by "="
//     or a blank; whatever stands before the first "=" is skipped, then the
//     blanks after it; the value runs to the end of the line, kept as it
//     stands; the first such line decides, and one without "=" has no value;
//   - names compare whole, byte for byte, case included; there are no
//     comments.
// Lines end with LF or CR LF, and a last line without a line end is read:
// a file saved on Linux reads as one saved on Windows.  A file that is not
// UTF-8 is read as Shift-JIS and its values come back in UTF-8.
#include <paperdesk/app.h>
#include <plat/file_identity.h>
#include <plat/mapped_profile.h>
#include <plat/text.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

namespace paperdesk {

namespace {

std::function<void(std::string_view, std::string_view)>& lookupObserver() {
  static std::function<void(std::string_view, std::string_view)> fn;
  return fn;
}

// The whole file into `out` with plain reads (no share-mode open: the file
// is only read, and a start makes some six hundred lookups).  It is read
// rather than mapped, so that a file cut short meanwhile gives a short text
// and never a fault.
bool readFile(const std::string& path, std::string& out) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[16384];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  ::close(fd);
  return n == 0;
}

constexpr plat::profile::CfgRules kRules{.lineFeedEnds = true, .blanksAreEmpty = true};

// The last file's text in UTF-8 (a file that is not UTF-8 read as
// Shift-JIS) and its sections, with the identity of the file it was read
// from.
struct KeptText {
  std::string path, text;
  plat::profile::CfgSectionIndex sections;
  std::optional<plat::file::Identity> identity;

  bool sameFile(const std::string& p, const plat::file::Identity& id) const { return identity == id && path == p; }
};

// The thread's open batches, and whether the kept text was found unchanged
// since the outermost one began.
thread_local int t_batches = 0;
thread_local bool t_keptChecked = false;

// The thread's kept text and its read buffer.  One thread-local object: the
// first use of each registers its end with the loader, which waits while
// another thread is loading a library.
struct Kept {
  KeptText last;
  std::string bytes;
};
Kept& threadKept() {
  thread_local Kept kept;
  return kept;
}

// The sections of `path`'s text; nothing when the file cannot be read or
// is empty.
const plat::profile::CfgSectionIndex* configSections(const std::string& path) {
  Kept& kept = threadKept();
  KeptText& last = kept.last;
  std::string& bytes = kept.bytes;
  if (t_batches > 0 && t_keptChecked && last.identity && last.path == path)
    return last.text.empty() ? nullptr : &last.sections;
  t_keptChecked = false;
  const std::optional<plat::file::Identity> id = plat::file::identityAt(path);
  if (!id) return nullptr;
  if (last.sameFile(path, *id)) {
    t_keptChecked = t_batches > 0;
    return last.text.empty() ? nullptr : &last.sections;
  }
  last.identity.reset();
  const timespec readAt = plat::file::realTimeNow();
  if (!readFile(path, bytes) || bytes.empty()) return nullptr;
  last.text = plat::text::isUtf8(bytes) ? bytes : plat::text::asUtf8(bytes, plat::text::Encoding::ShiftJis);
  last.sections = plat::profile::indexCfgSections(last.text, kRules);
  if (plat::file::settledAt(*id, readAt)) {
    last.path = path;
    last.identity = id;
    t_keptChecked = t_batches > 0;
  }
  return &last.sections;
}

}  // namespace

CPaperdeskApp::ConfigBatch::ConfigBatch() { ++t_batches; }
CPaperdeskApp::ConfigBatch::~ConfigBatch() {
  if (--t_batches == 0) t_keptChecked = false;
}

void CPaperdeskApp::PrepareConfigLookups() { (void)threadKept(); }

void CPaperdeskApp::SetConfigLookupObserver(std::function<void(std::string_view, std::string_view)> fn) {
  lookupObserver() = std::move(fn);
}

uint32_t CPaperdeskApp::GetConfigString(std::string_view section, std::string_view key, std::string_view def,
                                        std::string& value, const std::string& path) {
  if (lookupObserver()) lookupObserver()(section, key);
  value.assign(def);
  const plat::profile::CfgSectionIndex* sections = configSections(path);
  if (!sections) return 0;
  const size_t n = plat::profile::findCfgValue(*sections, section, key, value, kRules);
  return uint32_t(std::min<size_t>(n, UINT32_MAX));
}

}  // namespace paperdesk
