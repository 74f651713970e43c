#include <plat/file.h>
#include <plat/folder_lock.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/text.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace plat::profile {
namespace {

// The body of a section: its header line and the line after its last.
struct SectionLines {
  size_t header = 0;
  size_t end = 0;
};

// The file as lines, kept for rewriting.  A document read for lookups also
// has an index of its sections by name (the first of each name, as a
// lookup finds it), so that a file of many sections reads in linear time.
struct Document {
  std::vector<std::string> lines;  // without line ends
  bool crlf = true;
  bool bom = false;
  bool indexed = false;
  std::unordered_map<std::string, SectionLines> sections;  // by ASCII-lowercased name
};

std::string lowered(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

struct LineKind {
  enum Kind { Other, Header, Pair } kind = Other;
  std::string_view name;   // section or key, trimmed
  std::string_view value;  // trimmed
  bool hasValue = false;
};

LineKind classify(std::string_view line) {
  LineKind k;
  std::string_view t = text::trim(line);
  if (t.empty() || t[0] == ';') return k;
  if (t[0] == '[') {
    auto close = t.find(']');
    k.kind = LineKind::Header;
    k.name = text::trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return k;
  }
  k.kind = LineKind::Pair;
  auto eq = t.find('=');
  if (eq == std::string_view::npos) {
    k.name = t;
  } else {
    k.name = text::trim(t.substr(0, eq));
    k.value = text::trim(t.substr(eq + 1));
    k.hasValue = true;
  }
  return k;
}

Document split(std::string_view content) {
  Document d;
  if (content.size() >= 3 && std::memcmp(content.data(), "\xEF\xBB\xBF", 3) == 0) {
    d.bom = true;
    content.remove_prefix(3);
  }
  bool anyLf = content.find('\n') != std::string_view::npos;
  d.crlf = !anyLf || content.find("\r\n") != std::string_view::npos;
  size_t start = 0;
  while (start < content.size()) {
    size_t nl = content.find('\n', start);
    size_t end = nl == std::string_view::npos ? content.size() : nl;
    std::string_view line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    d.lines.emplace_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return d;
}

void indexSections(Document& d) {
  SectionLines* open = nullptr;
  for (size_t i = 0; i < d.lines.size(); ++i) {
    LineKind k = classify(d.lines[i]);
    if (k.kind != LineKind::Header) continue;
    if (open) open->end = i;
    auto [it, added] = d.sections.try_emplace(lowered(k.name), SectionLines{i, i + 1});
    open = added ? &it->second : nullptr;
  }
  if (open) open->end = d.lines.size();
  d.indexed = true;
}

// Line range [begin, end) of the body of the first section named `name`;
// begin is the header line.  Returns false when there is none.
bool findSection(const Document& d, std::string_view name, size_t& header, size_t& end) {
  if (d.indexed) {
    auto it = d.sections.find(lowered(name));
    if (it == d.sections.end()) return false;
    header = it->second.header;
    end = it->second.end;
    return true;
  }
  for (size_t i = 0; i < d.lines.size(); ++i) {
    LineKind k = classify(d.lines[i]);
    if (k.kind != LineKind::Header || !text::iequals(k.name, name)) continue;
    header = i;
    end = i + 1;
    while (end < d.lines.size() && classify(d.lines[end]).kind != LineKind::Header) ++end;
    return true;
  }
  return false;
}

bool findKey(const Document& d, size_t header, size_t end, std::string_view key, size_t& line) {
  for (size_t i = header + 1; i < end; ++i) {
    LineKind k = classify(d.lines[i]);
    if (k.kind == LineKind::Pair && text::iequals(k.name, key)) {
      line = i;
      return true;
    }
  }
  return false;
}

// Parsed files, revalidated against the file's identity on every read so
// that other processes' writes are seen at once.
struct Cached {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  timespec mtime{};
  std::shared_ptr<const Document> doc;
};
std::mutex cacheMutex;
std::map<std::string, Cached> cache;

bool readFile(const std::string& file, std::string& out) {
  FILE* f = std::fopen(file.c_str(), "rbe");
  if (!f) return false;
  char buf[65536];
  size_t n;
  out.clear();
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return true;
}

std::shared_ptr<const Document> load(const std::string& file) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  {
    std::lock_guard lock(cacheMutex);
    auto it = cache.find(file);
    if (it != cache.end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
        it->second.size == st.st_size && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
        it->second.mtime.tv_nsec == st.st_mtim.tv_nsec) {
      return it->second.doc;
    }
  }
  std::string content;
  if (!readFile(file, content)) return nullptr;
  auto parsed = std::make_shared<Document>(split(content));
  indexSections(*parsed);
  std::shared_ptr<const Document> doc = std::move(parsed);
  std::lock_guard lock(cacheMutex);
  cache[file] = Cached{st.st_dev, st.st_ino, st.st_size, st.st_mtim, doc};
  return doc;
}

// Copies a NUL-separated list into out; Win32 return rules for lists.
uint32_t copyList(const std::vector<std::string>& items, char* out, uint32_t size) {
  if (!out || size == 0) return 0;
  if (size < 2) {
    out[0] = '\0';
    return 0;
  }
  uint32_t pos = 0;
  for (const auto& item : items) {
    // Room for the item, its NUL and the list's final NUL.
    if (pos + item.size() + 2 > size) {
      size_t room = pos + 2 <= size ? size - 2 - pos : 0;
      if (pos + 2 > size) pos = size - 2;  // no room left: the previous name ends the list
      std::string_view cut = text::cutAtBoundary(item, room);
      std::memcpy(out + pos, cut.data(), cut.size());
      std::memset(out + pos + cut.size(), 0, size - pos - cut.size());
      return size - 2;
    }
    std::memcpy(out + pos, item.data(), item.size());
    pos += static_cast<uint32_t>(item.size());
    out[pos++] = '\0';
  }
  out[pos] = '\0';
  if (pos == 0 && size > 1) out[1] = '\0';
  return pos;
}

uint32_t copyValue(std::string_view v, char* out, uint32_t size) {
  if (!out || size == 0) return 0;
  if (v.size() + 1 <= size) {
    std::memcpy(out, v.data(), v.size());
    out[v.size()] = '\0';
    return static_cast<uint32_t>(v.size());
  }
  std::string_view cut = text::cutAtBoundary(v, size - 1);
  std::memcpy(out, cut.data(), cut.size());
  std::memset(out + cut.size(), 0, size - cut.size());
  return size - 1;
}

std::vector<std::string> keyNames(const Document& d, std::string_view section) {
  std::vector<std::string> names;
  size_t header, end;
  if (!findSection(d, section, header, end)) return names;
  for (size_t i = header + 1; i < end; ++i) {
    LineKind k = classify(d.lines[i]);
    if (k.kind == LineKind::Pair) names.emplace_back(k.name);
  }
  return names;
}

bool writeDocument(const std::string& file, const Document& d) {
  std::string out;
  if (d.bom) out = "\xEF\xBB\xBF";
  const char* eol = d.crlf ? "\r\n" : "\n";
  for (const auto& line : d.lines) {
    out += line;
    out += eol;
  }
  // The file is replaced whole, keeping its permissions.
  struct stat st;
  const mode_t mode = ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  namespace pf = plat::file;
  return pf::replaceContentBy(file, [&](pf::File& f) {
           if (::fchmod(f.fd(), mode) != 0) return pf::statusFromErrno(errno);
           return f.writeAt(0, out.data(), out.size());
         }) == pf::Status::Ok;
}

}  // namespace

std::string resolveFile(std::string_view file) {
  if (file.find('/') == std::string_view::npos && !path::isWindowsPath(file)) {
    return path::fromWindows("C:\\WINDOWS\\" + std::string(file));
  }
  return path::fromWindows(file);
}

std::string_view unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

std::optional<int32_t> parseInt(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  if (i == t.size()) return std::nullopt;
  bool neg = false;
  if (t[i] == '+' || t[i] == '-') neg = t[i++] == '-';
  int64_t v = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
    v = v * 10 + (t[i++] - '0');
    if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL;  // saturate, then wrap like a 32-bit result
  }
  uint32_t u = static_cast<uint32_t>(v);
  if (neg) u = 0u - u;
  return static_cast<int32_t>(u);
}

std::vector<Section> parse(std::string_view content) {
  Document d = split(content);
  std::vector<Section> sections;
  for (const auto& line : d.lines) {
    LineKind k = classify(line);
    if (k.kind == LineKind::Header) {
      sections.push_back(Section{std::string(k.name), {}});
    } else if (k.kind == LineKind::Pair && !sections.empty()) {
      sections.back().entries.push_back(Entry{std::string(k.name), std::string(k.value), k.hasValue});
    }
  }
  return sections;
}

std::optional<std::string> value(std::string_view section, std::string_view key, std::string_view file) {
  auto doc = load(resolveFile(file));
  if (!doc) return std::nullopt;
  size_t header, end, line;
  if (!findSection(*doc, section, header, end) || !findKey(*doc, header, end, key, line)) {
    return std::nullopt;
  }
  return std::string(unquote(classify(doc->lines[line]).value));
}

std::string getText(std::string_view section, std::string_view key, std::string_view def, std::string_view file) {
  auto v = value(section, key, file);
  if (v) return *v;
  std::string d(def);
  while (!d.empty() && (d.back() == ' ' || d.back() == '\t')) d.pop_back();
  return d;
}

std::string getTextWithin(std::string_view section, std::string_view key, std::string_view def, size_t size,
                          std::string_view file) {
  if (size == 0) return {};
  const std::string v = getText(section, key, def, file);
  return std::string(text::cutAtBoundary(v, size - 1));
}

uint32_t getString(const char* section, const char* key, const char* def, char* out, uint32_t size,
                   std::string_view file) {
  if (!section) return copyList(sectionNames(file), out, size);
  if (!key) {
    auto doc = load(resolveFile(file));
    return copyList(doc ? keyNames(*doc, section) : std::vector<std::string>{}, out, size);
  }
  return copyValue(getText(section, key, def ? def : "", file), out, size);
}

int32_t getInt(const char* section, const char* key, int32_t def, std::string_view file) {
  if (!section || !key) return def;
  auto v = value(section, key, file);
  if (!v || v->empty()) return def;
  auto n = parseInt(*v);
  return n ? *n : 0;
}

std::vector<std::string> sectionNames(std::string_view file) {
  std::vector<std::string> names;
  auto doc = load(resolveFile(file));
  if (!doc) return names;
  for (const auto& line : doc->lines) {
    LineKind k = classify(line);
    if (k.kind == LineKind::Header) names.emplace_back(k.name);
  }
  return names;
}

std::vector<std::pair<std::string, std::string>> sectionEntries(std::string_view section, std::string_view file) {
  std::vector<std::pair<std::string, std::string>> entries;
  auto doc = load(resolveFile(file));
  size_t header, end;
  if (!doc || !findSection(*doc, section, header, end)) return entries;
  for (size_t i = header + 1; i < end; ++i) {
    LineKind k = classify(doc->lines[i]);
    if (k.kind == LineKind::Pair) entries.emplace_back(std::string(k.name), std::string(k.value));
  }
  return entries;
}

uint32_t getSection(const char* section, char* out, uint32_t size, std::string_view file) {
  std::vector<std::string> lines;
  auto doc = section ? load(resolveFile(file)) : nullptr;
  size_t header, end;
  if (doc && findSection(*doc, section, header, end)) {
    for (size_t i = header + 1; i < end; ++i) {
      LineKind k = classify(doc->lines[i]);
      if (k.kind != LineKind::Pair) continue;
      std::string line(k.name);
      if (k.hasValue) line += "=" + std::string(k.value);
      lines.push_back(std::move(line));
    }
  }
  return copyList(lines, out, size);
}

uint32_t getSectionNames(char* out, uint32_t size, std::string_view file) {
  return copyList(sectionNames(file), out, size);
}

namespace {

// The line index of a document moved by a line inserted at `at`.
void shiftIndex(Document& d, size_t at) {
  for (auto& [name, lines] : d.sections) {
    if (lines.header >= at) ++lines.header;
    if (lines.end >= at) ++lines.end;
  }
}

// One write of writeString applied to the lines of `d`, keeping its section
// index (when it has one) in step.
void apply(Document& d, const char* section, const char* key, const char* value) {
  size_t header = 0, end = 0, line = 0;
  const bool haveSection = findSection(d, section, header, end);
  if (!key || !value) {
    // Removals are rare: the index is given up rather than mended.
    d.indexed = false;
    d.sections.clear();
    if (!key) {
      if (haveSection)
        d.lines.erase(d.lines.begin() + static_cast<long>(header), d.lines.begin() + static_cast<long>(end));
    } else if (haveSection && findKey(d, header, end, key, line)) {
      d.lines.erase(d.lines.begin() + static_cast<long>(line));
    }
  } else if (haveSection && findKey(d, header, end, key, line)) {
    d.lines[line] = std::string(classify(d.lines[line]).name) + "=" + value;
  } else if (haveSection) {
    // After the last non-blank line of the section.
    size_t at = end;
    while (at > header + 1 && text::trim(d.lines[at - 1]).empty()) --at;
    const bool atFileEnd = at == d.lines.size();
    d.lines.insert(d.lines.begin() + static_cast<long>(at), std::string(key) + "=" + value);
    // The section's own end moves with the sections after it; at the end
    // of the file no other section is after it.
    if (d.indexed && atFileEnd) ++d.sections[lowered(section)].end;
    else if (d.indexed) shiftIndex(d, at);
  } else {
    const size_t at = d.lines.size();
    d.lines.push_back("[" + std::string(section) + "]");
    d.lines.push_back(std::string(key) + "=" + value);
    // The section that ran to the end of the file ends at the new header,
    // where its end already is.
    if (d.indexed) d.sections.try_emplace(lowered(section), SectionLines{at, at + 2});
  }
}

// Reads `fileName` under the lock of its folder (taken here unless the
// caller holds it), applies `edit` and writes the file once.
bool rewrite(std::string_view fileName, const std::function<void(Document&)>& edit, bool locked = false) {
  std::string file = resolveFile(fileName);
  std::string folder = path::folderOf(file);
  if (!path::ensureFolder(folder.empty() ? "." : folder)) return false;
  // Writers in several processes take turns, and lose none of each other's changes.
  std::optional<plat::file::FolderLock> lock;
  if (!locked && !lock.emplace(folder).held()) return false;
  Document d;
  std::string content;
  if (readFile(file, content)) d = split(content);
  edit(d);
  return writeDocument(file, d);
}

}  // namespace

bool writeString(const char* section, const char* key, const char* value, std::string_view fileName) {
  if (!section) return !key && !value;  // (null, null, null) only flushes
  return rewrite(fileName, [&](Document& d) { apply(d, section, key, value); });
}

namespace {

bool writeAll(std::span<const Write> writes, std::string_view fileName, bool locked) {
  if (writes.empty()) return true;
  return rewrite(
      fileName,
      [&](Document& d) {
        indexSections(d);
        for (const Write& w : writes) apply(d, w.section.c_str(), w.key.c_str(), w.remove ? nullptr : w.value.c_str());
      },
      locked);
}

}  // namespace

bool writeStrings(std::span<const Write> writes, std::string_view fileName) {
  return writeAll(writes, fileName, false);
}

bool writeStringsLocked(std::span<const Write> writes, std::string_view fileName) {
  return writeAll(writes, fileName, true);
}

}  // namespace plat::profile
