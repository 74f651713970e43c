// The one reader of Paperdesk.cfg.  The file is read whole for every
// lookup (nothing is cached, so a changed file applies to every window
// built afterwards) and searched by the rules of the suite's strict
// configuration files:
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
#include <plat/mapped_profile.h>
#include <plat/text.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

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

}  // namespace

void CPaperdeskApp::SetConfigLookupObserver(std::function<void(std::string_view, std::string_view)> fn) {
  lookupObserver() = std::move(fn);
}

uint32_t CPaperdeskApp::GetConfigString(std::string_view section, std::string_view key, std::string_view def,
                                        std::string& value, const std::string& path) {
  if (lookupObserver()) lookupObserver()(section, key);
  value.assign(def);
  thread_local std::string bytes, converted;
  if (!readFile(path, bytes) || bytes.empty()) return 0;
  std::string_view text = bytes;
  if (!plat::text::isUtf8(text)) {
    converted = plat::text::asUtf8(text, plat::text::Encoding::ShiftJis);
    text = converted;
  }
  const size_t n =
      plat::profile::findCfgValue(text, section, key, value, {.lineFeedEnds = true, .blanksAreEmpty = true});
  return uint32_t(std::min<size_t>(n, UINT32_MAX));
}

}  // namespace paperdesk
