/*
 * Turns the text of documents and lists into records and a document back into text, and judges the
 * command texts and file names found in them. Both parsers cut the text into views of lines,
 * demand an exact head line, skip empty lines and copy what they keep, so their results do not
 * depend on the input buffer. Command texts are stored unexamined by the document parser; callers
 * split them with parseCommand and then check each name with acceptableName.
 */
#include "formats.h"

#include <plat/folders.h>
#include <plat/path.h>

namespace qmb {
namespace {

constexpr std::string_view kVpfHead = "VPF 1";
constexpr std::string_view kMvpfHead = "MVPF 1";

// Splits a text into lines (LF or CR LF); false when one is too long.
bool linesOf(std::string_view text, std::vector<std::string_view>& lines) {
  // The lines are views into the caller's text, which must outlive them.
  if (text.size() > kMostFileBytes) return false;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The CR goes before the length check, so 1023 bytes followed by CR LF still pass.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMostLineBytes) return false;
    lines.push_back(line);
    // A last line without LF ends here; after a final LF the loop condition ends it, so "a" LF
    // gives one line, not two.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return true;
}

bool hasControl(std::string_view s) {
  // Read as unsigned, bytes from 0x80 up (UTF-8 text) do not count as control characters.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

bool plainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos &&
         !hasControl(name);
}

}  // namespace

bool parseVpf(std::string_view text, Vpf& out) {
  out = Vpf{};
  std::vector<std::string_view> lines;
  if (!linesOf(text, lines) || lines.empty() || lines[0] != kVpfHead) return false;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.empty()) continue;
    // The first "=" splits the line, so "Page=L,a=b.tif" has the value "L,a=b.tif".
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "Page") {
      if (out.pages.size() >= kMostPages) return false;
      out.pages.emplace_back(value);
    } else if (key == "Annotations") {
      // A later Annotations line replaces an earlier one.
      out.annotations = std::string(value);
    } else {
      return false;
    }
  }
  return true;
}

std::string formatVpf(const Vpf& vpf) {
  std::string text(kVpfHead);
  text += "\r\n";
  if (!vpf.annotations.empty()) text += "Annotations=" + vpf.annotations + "\r\n";
  for (const std::string& p : vpf.pages) text += "Page=" + p + "\r\n";
  return text;
}

bool parseMvpf(std::string_view text, std::vector<MvpfRecord>& out) {
  out.clear();
  std::vector<std::string_view> lines;
  if (!linesOf(text, lines) || lines.empty() || lines[0] != kMvpfHead) return false;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    if (out.size() >= kMostRecords) return false;
    // A line without exactly four fields is still kept, with sound false, so that the records
    // after it keep their numbers.
    MvpfRecord r;
    r.line = std::string(lines[i]);
    std::vector<std::string_view> fields;
    std::string_view rest = lines[i];
    for (;;) {
      size_t tab = rest.find('\t');
      fields.push_back(rest.substr(0, tab));
      if (tab == std::string_view::npos) break;
      rest.remove_prefix(tab + 1);
    }
    if (fields.size() == 4) {
      r.keyword = std::string(fields[0]);
      r.title = std::string(fields[1]);
      r.jump = std::string(fields[2]);
      r.path = std::string(fields[3]);
      // At most 255 bytes, which leaves room for the ending zero in a 256-byte buffer.
      r.sound = r.keyword.size() < 256 && r.title.size() < 256 && r.jump.size() < 256 && !hasControl(r.keyword) &&
                !hasControl(r.title) && !hasControl(r.jump) && !hasControl(r.path);
    }
    out.push_back(std::move(r));
  }
  return true;
}

bool parseCommand(std::string_view text, PageFiles& out) {
  out = PageFiles{};
  if (text.size() < 3 || (text[0] != 'L' && text[0] != 'l') || text[1] != ',') return false;
  text.remove_prefix(2);
  // Only the first comma separates: "L,a.tif,b,c" gives full "a.tif" and display "b,c", while
  // "L,a.tif," is refused for its empty display name.
  size_t comma = text.find(',');
  out.full = std::string(text.substr(0, comma));
  if (comma != std::string_view::npos) out.display = std::string(text.substr(comma + 1));
  return !out.full.empty() && (comma == std::string_view::npos || !out.display.empty());
}

bool acceptableName(const std::string& name) {
  if (plainName(name)) return true;
  std::string native = plat::path::isWindowsPath(name) ? plat::path::fromWindows(name) : name;
  if (native.empty() || native[0] != '/' || hasControl(native)) return false;
  std::string folder = plat::path::folderOf(native);
  // With the temporary folder "/tmp", "/tmp/~Zel12/p.tif" passes: its folder's name starts with
  // "~Zel" and that folder's parent is "/tmp". "/tmp/~Zel12/x/p.tif" fails, since its folder is
  // "x". Trailing slashes are dropped for this comparison.
  std::string temp = plat::folders::tempFolder();
  while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
  std::string own = plat::path::fileNameOf(folder);
  return plainName(plat::path::fileNameOf(native)) && plat::path::folderOf(folder) == temp &&
         own.rfind("~Zel", 0) == 0 && plainName(own);
}

}  // namespace qmb
