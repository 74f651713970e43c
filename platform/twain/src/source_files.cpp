/*
 * Finds data source libraries and keeps the manager's two registry settings. Folders come from the
 * settings key, or from the module's own location when the key names none; their files are
 * filtered first by extension and file type, then by parsing the ELF section headers and dynamic
 * symbols for the entry function. The parser sees the object through a read callback and a size,
 * so the bytes need not come from a file. Nothing is cached, so a look-up follows the present
 * folders and registry.
 */
#include "source_files.h"

#include <plat/file.h>
#include <plat/path.h>
#include <plat/registry.h>

#include <dirent.h>
#include <elf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace plat::twain {

namespace {

// Bounds that no real library comes near; a header that claims more is malformed.
constexpr uint32_t kMaxSections = 65535;
constexpr uint64_t kMaxTableBytes = 64ull << 20;

// Reads one table into `out`. The range test subtracts rather than adds, so a huge offset cannot
// wrap: with a 1000-byte file, offset 900 and 200 bytes fail since 200 > 100. The bounds come
// before the resize, so a false size never drives the allocation.
bool readTable(const ByteReader& read, uint64_t fileSize, uint64_t offset, uint64_t bytes, std::vector<char>& out) {
  if (bytes > kMaxTableBytes || offset > fileSize || bytes > fileSize - offset) return false;
  out.resize(size_t(bytes));
  return bytes == 0 || read(offset, out.data(), size_t(bytes));
}

}  // namespace

bool elfExportsFunction(const ByteReader& read, uint64_t size, std::string_view name) {
  Elf64_Ehdr eh{};
  if (size < sizeof eh || !read(0, &eh, sizeof eh)) return false;
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
      eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 ||
      eh.e_shnum > kMaxSections) {
    return false;
  }
  std::vector<char> raw;
  if (!readTable(read, size, eh.e_shoff, uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr), raw)) return false;
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  std::memcpy(sections.data(), raw.data(), raw.size());
  for (const Elf64_Shdr& sh : sections) {
    if (sh.sh_type != SHT_DYNSYM || sh.sh_entsize != sizeof(Elf64_Sym) || sh.sh_link >= sections.size()) continue;
    const Elf64_Shdr& strings = sections[sh.sh_link];
    std::vector<char> symbolBytes, names;
    // The size is cut to whole 24-byte entries: 100 bytes are read as 96, four symbols.
    if (!readTable(read, size, sh.sh_offset, sh.sh_size - sh.sh_size % sizeof(Elf64_Sym), symbolBytes) ||
        !readTable(read, size, strings.sh_offset, strings.sh_size, names)) {
      return false;
    }
    for (size_t at = 0; at + sizeof(Elf64_Sym) <= symbolBytes.size(); at += sizeof(Elf64_Sym)) {
      Elf64_Sym sym;
      std::memcpy(&sym, symbolBytes.data() + at, sizeof sym);
      unsigned bind = ELF64_ST_BIND(sym.st_info);
      // An undefined symbol is an import: a library that merely calls the function must not pass
      // for one that provides it.
      if (sym.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(sym.st_info) != STT_FUNC ||
          (bind != STB_GLOBAL && bind != STB_WEAK) || sym.st_name >= names.size()) {
        continue;
      }
      const char* text = names.data() + sym.st_name;
      size_t room = names.size() - sym.st_name;
      size_t len = strnlen(text, room);
      // The name must end inside the string table; one that runs to the table's last byte without
      // a terminator is no match.
      if (len < room && std::string_view(text, len) == name) return true;
    }
  }
  return false;
}

bool fileExportsFunction(const std::string& path, std::string_view name) {
  file::File f;
  if (f.openRead(path) != file::Status::Ok) return false;
  uint64_t size = 0;
  if (f.size(size) != file::Status::Ok) return false;
  // The reader borrows `f`, so it must not outlive this call.
  ByteReader read = [&f](uint64_t offset, void* data, size_t n) {
    return f.readAt(offset, data, n) == file::Status::Ok;
  };
  return elfExportsFunction(read, size, name);
}

std::vector<std::string> sourceFolders() {
  std::vector<std::string> folders;
  registry::Key key;
  std::string value;
  if (registry::Key::open(registry::Hive::LocalMachine, kSettingsKey, key) == registry::Result::Ok &&
      key.queryString("Source Folders", value) == registry::Result::Ok) {
    size_t start = 0;
    while (start <= value.size()) {
      size_t end = value.find(';', start);
      if (end == std::string::npos) end = value.size();
      std::string folder = value.substr(start, end - start);
      if (!folder.empty()) folders.push_back(path::isWindowsPath(folder) ? path::fromWindows(folder) : folder);
      start = end + 1;
    }
  }
  // Also reached when the value holds nothing but separators, since empty pieces are dropped
  // above.
  if (folders.empty()) folders.push_back(path::moduleFolder(reinterpret_cast<const void*>(&sourceFolders)));
  return folders;
}

std::vector<std::string> sourceLibraries(const std::vector<std::string>& folders) {
  std::vector<std::string> found;
  for (const std::string& folder : folders) {
    std::vector<std::string> here;
    if (DIR* d = ::opendir(folder.c_str())) {
      while (dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        // Data sources carry the extension that TWAIN gives them, ".ds",
        // or that of any shared library.
        if (n.size() <= 3 || (!n.ends_with(".so") && !n.ends_with(".ds"))) continue;
        std::string full = path::join(folder, n);
        // stat follows symbolic links, so a link to a regular library counts.
        struct stat st {};
        if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (fileExportsFunction(full, "DS_Entry")) here.push_back(full);
      }
      ::closedir(d);
    }
    // readdir gives no fixed order; sorting per folder keeps the folders' own precedence.
    std::sort(here.begin(), here.end());
    found.insert(found.end(), here.begin(), here.end());
  }
  return found;
}

// A missing key and a missing value both give an empty name.
std::string defaultSourceName() {
  registry::Key key;
  std::string value;
  if (registry::Key::open(registry::Hive::LocalMachine, kSettingsKey, key) != registry::Result::Ok ||
      key.queryString("Default Source", value) != registry::Result::Ok) {
    return std::string();
  }
  return value;
}

void storeDefaultSourceName(std::string_view productName) {
  registry::Key key;
  if (registry::Key::create(registry::Hive::LocalMachine, kSettingsKey, key) == registry::Result::Ok) {
    key.setString("Default Source", productName);
  }
}

}  // namespace plat::twain
