// Path and string routines, page-file names.
#include <scribe/paths.h>

#include <plat/path.h>
#include <plat/text.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace scribe {

// Turns caller paths into native ones, takes paths apart, and makes, counts and reads the numbered
// names of page files; it also inverts image bits. A page file carries its number between base and
// extension, as in scan.00007.tif, and pageNameParts does the splitting both for making such names
// and for counting them. The splitting looks for '/' alone, so Windows paths have to go through
// nativePath first.
std::string nativePath(std::string_view path) {
  return plat::path::isWindowsPath(path) ? plat::path::fromWindows(path) : std::string(path);
}

// A Windows folder stays a Windows path, with a backslash added only where it is missing.
std::string joinFolder(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  if (plat::path::isWindowsPath(folder)) {
    std::string out(folder);
    if (out.back() != '\\') out += '\\';
    return out.append(name);
  }
  return plat::path::join(folder, name);
}

size_t fioFindLastChar(std::string_view s, char c) {
  // UTF-8: a byte below 0x80 never occurs inside a multi-byte character,
  // so every match is a character of its own.
  size_t pos = s.rfind(c);
  // 0 means "not found" as well as "at the first position"; callers must be able to treat both
  // alike.
  return pos == std::string_view::npos ? 0 : pos;
}

std::string fioGetFileNamePart(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string fioGetFolderPart(std::string_view path) {
  size_t slash = path.rfind('/');
  // The slash stays on the folder, so folder and file name can be put together again by plain
  // appending.
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// Works eight bytes at a time and finishes the rest singly. memcpy allows unaligned addresses, and
// src and dst may be the same buffer, as in fioInvertLines.
void fioInvertBytes(const uint8_t* src, uint8_t* dst, uint64_t n) {
  uint64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, src + i, 8);
    w = ~w;
    std::memcpy(dst + i, &w, 8);
  }
  for (; i < n; ++i) dst[i] = static_cast<uint8_t>(~src[i]);
}

uint32_t fioInvertLines(uint8_t* bits, uint64_t lineBytes, uint64_t lines, bool /*fromLast*/) {
  // The order of the lines does not change the result.
  fioInvertBytes(bits, bits, lineBytes * lines);
  return 1;
}

namespace {

// The parts of a page-file name: everything before the base's end, and the
// extension with its dot (empty when none).  False without a usable base.
bool pageNameParts(std::string_view name, bool needDot, bool renumber, std::string_view& head,
                   std::string_view& extension) {
  if (name.empty()) return false;
  size_t slash = name.rfind('/');
  size_t baseStart = slash == std::string_view::npos ? 0 : slash + 1;
  size_t dot = name.rfind('.');
  bool dotInName = dot != std::string_view::npos && dot >= baseStart;
  // A dot only in a folder name leaves the file without an extension.
  if (!dotInName && (needDot || dot != std::string_view::npos)) return false;
  size_t baseEnd = dotInName ? dot : name.size();
  if (baseEnd == baseStart || baseEnd - baseStart >= 260) return false;
  extension = dotInName ? name.substr(dot) : std::string_view();
  size_t headEnd = baseEnd;
  if (renumber) {
    // Drops an existing number: scan.00003.tif has the head "scan" with renumber and "scan.00003"
    // without. Whatever stands after the inner dot is dropped, digits or not.
    size_t inner = name.substr(0, baseEnd).rfind('.');
    if (inner != std::string_view::npos && inner >= baseStart) headEnd = inner;
  }
  head = name.substr(0, headEnd);
  return true;
}

std::string pageNumberText(uint32_t page) {
  std::string digits = std::to_string(page);
  // Five digits are a minimum: 7 gives "00007" and 123456 stays as it is.
  if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
  return digits;
}

bool endsWithIgnoringCase(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && plat::text::iequals(s.substr(s.size() - tail.size()), tail);
}

uint32_t countPageFilesOfWidth(const std::string& folder, std::string_view prefix, std::string_view extension,
                               size_t width, uint32_t limit) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return 0;
  uint32_t count = 0;
  while (dirent* e = readdir(dir)) {
    std::string_view n(e->d_name);
    // The cheap length test comes first: for "scan", width 5 and ".tif" a name must have 4 + 1 + 5
    // + 4 = 14 bytes.
    if (n.size() != prefix.size() + 1 + width + extension.size()) continue;
    if (!plat::text::iequals(n.substr(0, prefix.size()), prefix) || n[prefix.size()] != '.') continue;
    if (!endsWithIgnoringCase(n, extension)) continue;
    struct stat st {};
    std::string full = folder.empty() ? std::string(n) : folder + std::string(n);
    // Folders and other things that merely have a fitting name are not pages.
    if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (++count >= limit) break;
  }
  closedir(dir);
  return count;
}

}  // namespace

// Page 7 of scan.tif becomes scan.00007.tif. The result is cleared first and stays empty on
// failure, so name must not be a view into out.
bool fioMakePageFileName(std::string& out, std::string_view name, uint32_t page, bool renumber) {
  out.clear();
  std::string_view head, extension;
  if (!pageNameParts(name, false, renumber, head, extension)) return false;
  out.assign(head).append(".").append(pageNumberText(page)).append(extension);
  return true;
}

uint32_t fioCountPageFiles(std::string_view name) {
  std::string_view head, extension;
  if (!pageNameParts(name, true, false, head, extension)) return 0;
  std::string folder = fioGetFolderPart(head);
  std::string_view base = head.substr(folder.size());
  uint32_t total = 0;
  uint64_t limit = 99999;
  // Wider numbers are looked for only when the narrower width is full, so a usual series costs a
  // single pass over the folder.
  for (size_t width = 5; width <= 9; ++width, limit = limit * 10 + 9) {
    uint32_t count = countPageFilesOfWidth(folder, base, extension, width, static_cast<uint32_t>(limit));
    total += count;
    if (count < limit) break;
  }
  return total;
}

// Reads 12 from /in/scan.00012.tif. 0 means that the name carries no usable number.
uint32_t fioGetPageNoFromName(std::string_view name) {
  std::string_view file = name.substr(name.rfind('/') == std::string_view::npos ? 0 : name.rfind('/') + 1);
  size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) return 0;
  std::string_view base = file.substr(0, dot);
  size_t inner = base.rfind('.');
  if (inner == std::string_view::npos) return 0;
  std::string_view digits = base.substr(inner + 1);
  if (digits.empty() || digits.size() > 10) return 0;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  // Up to ten digits fit the 64-bit value, but ten digits can exceed 32 bits: 4294967296 gives 0
  // instead of wrapping.
  return value > UINT32_MAX ? 0 : static_cast<uint32_t>(value);
}

// Cuts at the first dot, so a page number goes together with the extension.
std::string titleOf(std::string_view path) {
  std::string file = fioGetFileNamePart(path);
  size_t dot = file.find('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

}  // namespace scribe
