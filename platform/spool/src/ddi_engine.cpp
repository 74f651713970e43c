// Engine services of the graphics driver host.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <plat/spool.h>
#include <plat/spool_ddi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace plat::ddi {

namespace {

thread_local uint32_t tlsDdiLastError = 0;

struct PoolHeader {
  uint32_t tag;
  uint32_t magic;
  size_t size;
};
constexpr uint32_t kPoolMagic = 0x4C4F4F50;
static_assert(sizeof(PoolHeader) % alignof(std::max_align_t) == 0);

struct PoolState {
  std::mutex lock;
  std::map<uint32_t, size_t> blocks;
  long failAfter = -1;
  std::map<HANDLE, PrinterSink> sinks;
  std::map<void*, size_t> views;
};
PoolState& ddiState() {
  static PoolState s;
  return s;
}

std::string ddiNarrow(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) {
    char16_t c = *s;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// The folder of the suite's libraries: where this library lies.
std::string imageProgramFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&EngLoadImage), &info) || !info.dli_fname) return ".";
  const std::string self = info.dli_fname;
  const auto slash = self.rfind('/');
  return slash == std::string::npos ? "." : self.substr(0, slash);
}

}  // namespace

void EngSetLastError(uint32_t error) { tlsDdiLastError = error; }
uint32_t EngGetLastError() { return tlsDdiLastError; }

void* EngAllocMem(uint32_t flags, size_t size, uint32_t tag) {
  auto& s = ddiState();
  {
    std::lock_guard g(s.lock);
    if (s.failAfter == 0) {
      s.failAfter = -1;
      return nullptr;
    }
    if (s.failAfter > 0) --s.failAfter;
  }
  if (size > (size_t(1) << 40)) return nullptr;
  void* raw = std::malloc(sizeof(PoolHeader) + size);
  if (!raw) return nullptr;
  auto* h = static_cast<PoolHeader*>(raw);
  h->tag = tag;
  h->magic = kPoolMagic;
  h->size = size;
  void* user = h + 1;
  if (flags & FL_ZERO_MEMORY) std::memset(user, 0, size);
  std::lock_guard g(s.lock);
  ++s.blocks[tag];
  return user;
}

void EngFreeMem(void* block) {
  if (!block) return;
  auto* h = static_cast<PoolHeader*>(block) - 1;
  if (h->magic != kPoolMagic) return;
  h->magic = 0;
  auto& s = ddiState();
  {
    std::lock_guard g(s.lock);
    auto it = s.blocks.find(h->tag);
    if (it != s.blocks.end() && it->second) --it->second;
  }
  std::free(h);
}

size_t engPoolBlocks(uint32_t tag) {
  auto& s = ddiState();
  std::lock_guard g(s.lock);
  auto it = s.blocks.find(tag);
  return it == s.blocks.end() ? 0 : it->second;
}

void engFailAllocAfter(long n) {
  auto& s = ddiState();
  std::lock_guard g(s.lock);
  s.failAfter = n < 0 ? -1 : n;
}

HSEMAPHORE EngCreateSemaphore() { return new (std::nothrow) std::recursive_mutex; }
void EngAcquireSemaphore(HSEMAPHORE sem) {
  if (sem) static_cast<std::recursive_mutex*>(sem)->lock();
}
void EngReleaseSemaphore(HSEMAPHORE sem) {
  if (sem) static_cast<std::recursive_mutex*>(sem)->unlock();
}
void EngDeleteSemaphore(HSEMAPHORE sem) { delete static_cast<std::recursive_mutex*>(sem); }

int EngWritePrinter(HANDLE printer, const void* data, uint32_t size, uint32_t* written) {
  PrinterSink sink;
  {
    auto& s = ddiState();
    std::lock_guard g(s.lock);
    auto it = s.sinks.find(printer);
    if (it != s.sinks.end()) sink = it->second;
  }
  uint32_t done = 0;
  if (sink) done = std::min(size, sink(std::span(static_cast<const uint8_t*>(data), size)));
  if (written) *written = done;
  if (!sink) EngSetLastError(kErrorInvalidParameter);
  return sink && done == size ? 1 : 0;
}

void engBindPrinter(HANDLE printer, PrinterSink sink) {
  auto& s = ddiState();
  std::lock_guard g(s.lock);
  if (sink) s.sinks[printer] = std::move(sink);
  else s.sinks.erase(printer);
}

const char16_t* EngGetDriverName(HDEV hdev) {
  return hdev ? static_cast<ENGDEVICE*>(hdev)->driverName.c_str() : nullptr;
}
void engNoteJob(HDEV hdev, const char* text) {
  if (!hdev || !text || !*text) return;
  auto& notes = static_cast<ENGDEVICE*>(hdev)->jobNotes;
  if (std::find(notes.begin(), notes.end(), text) == notes.end()) notes.emplace_back(text);
}
const char16_t* EngGetPrinterDataFileName(HDEV hdev) {
  return hdev ? static_cast<ENGDEVICE*>(hdev)->dataFile.c_str() : nullptr;
}

uint32_t EngGetPrinterData(HANDLE printer, const char16_t* value, uint32_t* type, void* data, uint32_t size,
                           uint32_t* needed) {
  if (!value) return kErrorInvalidParameter;
  return plat::spool::getPrinterData(static_cast<plat::spool::Handle>(printer), ddiNarrow(value), type, data, size,
                                     needed);
}

int EngEnumForms(HANDLE printer, uint32_t level, void* data, uint32_t size, uint32_t* needed, uint32_t* returned) {
  if (returned) *returned = 0;
  std::vector<plat::spool::FormInfo> forms;
  if (level != 1 || plat::spool::enumForms(static_cast<plat::spool::Handle>(printer), forms) != 0) {
    EngSetLastError(kErrorInvalidParameter);
    return 0;
  }
  std::vector<std::u16string> names;
  size_t need = forms.size() * sizeof(FORM_INFO_1);
  for (const auto& f : forms) {
    std::u16string n;
    for (unsigned char c : f.name) n += char16_t(c);  // form names are ASCII
    need += (n.size() + 1) * sizeof(char16_t);
    names.push_back(std::move(n));
  }
  if (needed) *needed = uint32_t(need);
  if (need > size || !data) {
    EngSetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  auto* infos = static_cast<FORM_INFO_1*>(data);
  auto* text = reinterpret_cast<char16_t*>(infos + forms.size());
  for (size_t i = 0; i < forms.size(); ++i) {
    const auto& f = forms[i];
    std::memcpy(text, names[i].c_str(), (names[i].size() + 1) * sizeof(char16_t));
    infos[i] = FORM_INFO_1{f.flags, text, {f.width, f.height}, {f.left, f.top, f.right, f.bottom}};
    text += names[i].size() + 1;
  }
  if (returned) *returned = uint32_t(forms.size());
  return 1;
}

HIMAGE EngLoadImage(const char16_t* path) {
  std::string p = ddiNarrow(path);
  // A Win32 image name ("Pack32.DLL") stands for the shared library beside it.
  auto dot = p.rfind('.');
  auto slash = p.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    std::string ext = p.substr(dot);
    for (auto& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".dll") p = p.substr(0, dot) + ".so";
  }
  // Images stay mapped once loaded (unloading only drops the reference): the
  // libraries a codec image pulls in include runtimes with initial-exec TLS,
  // and mapping them afresh for every page of a long job exhausts the static
  // TLS block; keeping them is also far cheaper per page.
  constexpr int kImageFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
  void* image = dlopen(p.c_str(), kImageFlags);
  // An image copied into a driver folder finds the suite's libraries it
  // needs in the program folder (where this library lies): each one the
  // loader misses is loaded from there, and the image tried again.
  std::vector<void*> helpers;
  for (int tries = 0; !image && tries < 16; ++tries) {
    const char* err = dlerror();
    const std::string_view text = err ? err : "";
    const auto end = text.find(": cannot open shared object file");
    if (end == text.npos) break;
    const std::string needed(text.substr(0, end));
    if (needed.find('/') != std::string::npos) break;
    void* helper = dlopen((imageProgramFolder() + "/" + needed).c_str(), kImageFlags);
    if (!helper) break;
    helpers.push_back(helper);
    image = dlopen(p.c_str(), kImageFlags);
  }
  // A loaded image holds its own references to the libraries it needs.
  for (void* h : helpers) dlclose(h);
  return image;
}

void* EngFindImageProcAddress(HIMAGE image, const char* name) { return image ? dlsym(image, name) : nullptr; }

void EngUnloadImage(HIMAGE image) {
  if (image) dlclose(image);
}

void* EngMapFile(const char16_t* path, size_t* size) {
  std::string p = ddiNarrow(path);
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* view = nullptr;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    view = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (view == MAP_FAILED) view = nullptr;
  }
  ::close(fd);
  if (!view) return nullptr;
  if (size) *size = size_t(st.st_size);
  auto& s = ddiState();
  std::lock_guard g(s.lock);
  s.views[view] = size_t(st.st_size);
  return view;
}

void EngUnmapFile(void* view) {
  auto& s = ddiState();
  size_t len = 0;
  {
    std::lock_guard g(s.lock);
    auto it = s.views.find(view);
    if (it == s.views.end()) return;
    len = it->second;
    s.views.erase(it);
  }
  ::munmap(view, len);
}

namespace {

struct Type1List {
  std::mutex lock;
  std::vector<Type1FontFile> fonts;  // the machine's own, then the remote ones
  int64_t stamp = 0;
};
Type1List& type1List() {
  static Type1List l;
  return l;
}

}  // namespace

int EngGetType1FontList(HDEV, TYPE1_FONT* list, uint32_t size, uint32_t* localFonts, uint32_t* remoteFonts,
                        int64_t* lastModified) {
  auto& l = type1List();
  std::lock_guard g(l.lock);
  const auto remote = uint32_t(std::count_if(l.fonts.begin(), l.fonts.end(), [](const auto& f) { return f.remote; }));
  if (localFonts) *localFonts = uint32_t(l.fonts.size()) - remote;
  if (remoteFonts) *remoteFonts = remote;
  if (lastModified) *lastModified = l.stamp;
  if (list) {
    const size_t room = size / sizeof(TYPE1_FONT);
    for (size_t i = 0; i < l.fonts.size() && i < room; ++i)
      list[i] = {l.fonts[i].metricsFile.c_str(), l.fonts[i].outlineFile.c_str(), uint32_t(i + 1)};
  }
  return 1;
}

void engSetType1Fonts(std::vector<Type1FontFile> fonts) {
  std::stable_partition(fonts.begin(), fonts.end(), [](const Type1FontFile& f) { return !f.remote; });
  auto& l = type1List();
  std::lock_guard g(l.lock);
  l.fonts = std::move(fonts);
  ++l.stamp;
}

uint32_t EngGetCurrentCodePage() { return 1252; }

void EngSort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*)) {
  if (base && count > 1 && compare) std::qsort(base, count, size, compare);
}

}  // namespace plat::ddi
