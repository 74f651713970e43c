#include <plat/library.h>
#include <plat/path.h>
#include <plat/text.h>

#include <dirent.h>
#include <dlfcn.h>
#include <strings.h>

#include <utility>

namespace plat {
namespace {

// "Pack32C.dll" -> "Pack32C.so"; names that already end in ".so" stay.
std::string nativeFileName(std::string_view name) {
  auto dot = name.find_last_of('.');
  if (dot != std::string_view::npos) {
    std::string_view ext = name.substr(dot);
    if (text::iequals(ext, ".dll") || text::iequals(ext, ".drv") || text::iequals(ext, ".ds")) {
      return std::string(name.substr(0, dot)) + ".so";
    }
    if (ext == ".so" || name.find(".so.") != std::string_view::npos) return std::string(name);
  }
  return std::string(name) + ".so";
}

std::string findIgnoringCase(const std::string& folder, const std::string& file) {
  std::string exact = path::join(folder, file);
  if (path::exists(exact)) return exact;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return std::string();
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, file.c_str()) == 0) {
      found = path::join(folder, e->d_name);
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

Library::~Library() { unload(); }

Library::Library(Library&& o) noexcept
    : handle_(std::exchange(o.handle_, nullptr)), file_(std::move(o.file_)), error_(std::move(o.error_)) {}

Library& Library::operator=(Library&& o) noexcept {
  if (this != &o) {
    unload();
    handle_ = std::exchange(o.handle_, nullptr);
    file_ = std::move(o.file_);
    error_ = std::move(o.error_);
  }
  return *this;
}

std::string Library::resolve(std::string_view name) {
  std::string native = path::isWindowsPath(name) ? path::fromWindows(name) : std::string(name);
  std::string folder = path::folderOf(native);
  std::string given = path::fileNameOf(native);
  if (folder.empty()) folder = path::programFolder();
  // A data source shipped under its own extension is found as it is named.
  if (given.size() > 3 && text::iequals(std::string_view(given).substr(given.size() - 3), ".ds")) {
    std::string exact = findIgnoringCase(folder, given);
    if (!exact.empty()) return exact;
  }
  return findIgnoringCase(folder, nativeFileName(given));
}

namespace {

// The thread sanitizer takes the exit handlers over from the C library,
// which drops a library's handlers when it is unloaded, and runs them all
// at exit: under it a library once loaded stays mapped.
#if defined(__SANITIZE_THREAD__)
constexpr int kKeepMapped = RTLD_NODELETE;
#else
constexpr int kKeepMapped = 0;
#endif

}  // namespace

Library Library::load(std::string_view name) {
  Library lib;
  std::string file = resolve(name);
  bool bare = !path::isWindowsPath(name) && name.find('/') == std::string_view::npos;
  if (file.empty() && bare) file = std::string(name);  // let the system search (libc.so.6 ...)
  if (file.empty()) {
    lib.error_ = "library not found: " + std::string(name);
    return lib;
  }
  ::dlerror();
  // Functions are bound at their first call, as for the libraries a program
  // links: binding every function of the library and of each one it brings
  // (the image file libraries, the toolkit's) at the load walked the
  // program's libraries for thousands of symbols a start never calls.  The
  // suite's libraries are linked with every symbol resolved, and the loader
  // still refuses a library whose dependencies lack a symbol version it needs.
  void* already = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  if (already) ::dlclose(already);
  lib.handle_ = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL | kKeepMapped);
  if (!lib.handle_) {
    const char* e = ::dlerror();
    lib.error_ = e ? e : ("cannot load " + file);
    return lib;
  }
  // The first load in the process runs the library's attach entry, which
  // may refuse the load.
  if (!already) {
    using AttachEntry = int (*)();
    if (auto attach = reinterpret_cast<AttachEntry>(::dlsym(lib.handle_, kAttachEntryName)); attach && !attach()) {
      ::dlclose(lib.handle_);
      lib.handle_ = nullptr;
      lib.error_ = "the library refused its load: " + file;
      return lib;
    }
  }
  lib.file_ = file;
  return lib;
}

void* Library::symbol(const char* name) const {
  if (!handle_) {
    error_ = "library not loaded";
    return nullptr;
  }
  ::dlerror();
  void* p = ::dlsym(handle_, name);
  if (!p) error_ = std::string("entry not found: ") + name;
  return p;
}

void* Library::symbol(uint32_t ordinal) const {
  if (!handle_) {
    error_ = "library not loaded";
    return nullptr;
  }
  auto* table = static_cast<const OrdinalEntry*>(::dlsym(handle_, "NvOrdinalTable"));
  if (!table) {
    error_ = "library has no ordinal table";
    return nullptr;
  }
  for (; table->ordinal != 0 && table->name; ++table) {
    if (table->ordinal == ordinal) return symbol(table->name);
  }
  error_ = "ordinal not found: " + std::to_string(ordinal);
  return nullptr;
}

void Library::unload() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
  file_.clear();
}

}  // namespace plat
