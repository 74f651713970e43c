#include "common.h"

#include <plat/path.h>
#include <plat/spool.h>

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace capture {

namespace {

// Codes from `first` to `last` and what they mean.
struct ErrorWords {
  int32_t first, last;
  const char* words;
};
constexpr ErrorWords kErrorWords[] = {
    {1, 5, "the status file could not be written"},
    {9, 11, "the status file could not be written"},
    {12, 12, "the status file could not be made"},
    {20, 20, "the printer driver folder cannot be read"},
    {21, 21, "the temporary folder cannot be read"},
    {22, 23, "the current folder cannot be read or changed"},
    {30, 31, "the system cannot be told"},
    {32, 32, "out of memory"},
    {33, 33, "a library of the capture printer cannot be loaded"},
    {34, 34, "a library of the capture printer lacks an entry"},
    {35, 35, "the job's information cannot be read"},
    {36, 36, "the printer's information cannot be read"},
    {38, 38, "the start or finish program cannot be started"},
    {39, 41, "a signal to the waiting program cannot be given"},
    {50, 50, "an image file cannot be opened"},
    {51, 51, "an image file cannot be written"},
    {54, 55, "a page's work file cannot be made"},
    {56, 57, "Converter cannot be reached"},
    {58, 58, "the job has no record"},
    {CC_ERROR_NO_SPACE, CC_ERROR_NO_SPACE, "not enough free disk space for a page"},
    {60, 60, "the job cannot be started"},
    {CC_ERROR_NO_PAGE, CC_ERROR_NO_PAGE, "the job began no page"},
    {CC_ERROR_CUT_OFF, CC_ERROR_CUT_OFF, "the job's data ended inside a page (a filter before the printer failed)"},
    {100, 100, "the INI names no image file library"},
    {101, 102, "the image file library failed in Converter"},
    {106, 106, "Converter did not answer in time"},
    {107, 107, "Converter has ended"},
    {108, 108, "Converter cannot start"},
    {110, 110, "Converter cannot start"},
    {112, 112, "the page's resolution cannot be changed"},
    {113, 113, "the module's file name cannot be read"},
};

}  // namespace

std::string_view errorMeaning(int32_t code) {
  for (const ErrorWords& e : kErrorWords)
    if (code >= e.first && code <= e.last) return e.words;
  return {};
}

const char* extensionOf(int32_t format) {
  switch (format) {
    case 1: return ".pdk";
    case 2: return ".bmp";
    case 3:
    case 4:
    case 5:
    case 6: return ".tif";
    case 7: return ".jpg";
    case 8: return ".png";
    case 9: return ".pdf";
    default: return ".tmp";
  }
}

uint64_t lineBytesOf(uint32_t bits, uint32_t width) {
  const uint64_t w = width;
  uint64_t n;
  if (bits == 1) {
    n = (w + 7) / 8;
  } else if (bits >= 2 && bits <= 4) {
    n = (w + 1) / 2;
  } else if (bits >= 5 && bits <= 8) {
    n = w;
  } else if (bits == 9 || bits == 12) {
    n = w + (w + 1) / 2;
  } else {
    n = 3 * w;
  }
  return (n + 3) / 4 * 4;
}

std::string nativePath(std::string_view path) {
  if (!path.empty() && path[0] == '/') {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
  }
  return plat::path::fromWindows(path);
}

PathParts splitPath(std::string_view path) {
  PathParts p;
  if (path.size() >= 2 && path[1] == ':') {
    p.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  size_t slash = path.find_last_of("\\/");
  if (slash != std::string_view::npos) {
    p.folder = std::string(path.substr(0, slash + 1));
    path.remove_prefix(slash + 1);
  }
  size_t dot = path.rfind('.');
  if (dot != std::string_view::npos) {
    p.extension = std::string(path.substr(dot));
    path = path.substr(0, dot);
  }
  p.name = std::string(path);
  return p;
}

uint32_t driverDirectory(std::string& out) {
  out = plat::path::join(plat::spool::printerDriverDirectory(), "2");
  return plat::path::ensureFolder(out) ? 0 : 20;
}

std::string driverFile(const std::string& driverDir, std::string_view configured) {
  std::string name(configured);
  std::replace(name.begin(), name.end(), '\\', '/');
  name = plat::path::fileNameOf(name);
  if (name.empty() || name == "." || name == "..") return {};
  const std::string inDriverDir = plat::path::join(driverDir, name);
  if (!plat::Library::resolve(inDriverDir).empty()) return plat::Library::resolve(inDriverDir);
  if (plat::path::exists(inDriverDir)) return inDriverDir;
  const std::string inProgram = plat::path::join(plat::path::programFolder(), name);
  if (!plat::Library::resolve(inProgram).empty()) return plat::Library::resolve(inProgram);
  return inProgram;
}

namespace {

template <class F>
void bindEntry(const plat::Library* lib, const char* name, F& field) {
  field = lib->function<F>(name);
}

// Loads a library by its bare name from the driver directory (or the
// program folder), once per process; null when it cannot be had.  The
// library is never unloaded again, not even with this module: its own
// state would be stranded.
const plat::Library* loadDriverLibrary(const std::string& driverDir, std::string_view name) {
  const std::string file = driverFile(driverDir, name);
  if (file.empty()) return nullptr;
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<plat::Library>> loaded;
  std::lock_guard<std::mutex> g(lock);
  auto& slot = loaded[file];
  if (!slot || !slot->loaded()) {
    slot = std::make_unique<plat::Library>(plat::Library::load(file));
    if (void* pin = slot->loaded() ? ::dlopen(slot->file().c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) : nullptr)
      ::dlclose(pin);
  }
  return slot->loaded() ? slot.get() : nullptr;
}

}  // namespace

uint32_t bindFio(const std::string& driverDir, std::string_view name, FioTable& t) {
  unbindFio(t);
  t.lib = loadDriverLibrary(driverDir, name);
  if (!t.lib) return 33;
  bindEntry(t.lib, "ScribeInit", t.ScribeInit);
  bindEntry(t.lib, "ScribeExit", t.ScribeExit);
  bindEntry(t.lib, "ScribeOpenFile", t.ScribeOpenFile);
  bindEntry(t.lib, "ScribeWriteFile", t.ScribeWriteFile);
  bindEntry(t.lib, "ScribeReadFile", t.ScribeReadFile);
  bindEntry(t.lib, "ScribeWriteFileByStrip", t.ScribeWriteFileByStrip);
  bindEntry(t.lib, "ScribeReadFileByStrip", t.ScribeReadFileByStrip);
  bindEntry(t.lib, "ScribeCloseFile", t.ScribeCloseFile);
  bindEntry(t.lib, "ScribeDeleteFile", t.ScribeDeleteFile);
  bindEntry(t.lib, "ScribeGetInformation", t.ScribeGetInformation);
  bindEntry(t.lib, "ScribeSelectOpenName", t.ScribeSelectOpenName);
  bindEntry(t.lib, "ScribeSelectSaveName", t.ScribeSelectSaveName);
  bindEntry(t.lib, "ScribeGetSupportFormat", t.ScribeGetSupportFormat);
  if (!t.ScribeInit || !t.ScribeExit || !t.ScribeOpenFile || !t.ScribeWriteFile || !t.ScribeWriteFileByStrip ||
      !t.ScribeCloseFile || !t.ScribeDeleteFile || !t.ScribeGetSupportFormat) {
    unbindFio(t);
    return 34;
  }
  return 0;
}

uint32_t bindIc(const std::string& driverDir, std::string_view name, IcTable& t) {
  unbindIc(t);
  t.lib = loadDriverLibrary(driverDir, name);
  if (!t.lib) return 33;
  bindEntry(t.lib, "icResolutionConvert", t.icResolutionConvert);
  if (!t.icResolutionConvert) {
    unbindIc(t);
    return 34;
  }
  return 0;
}

void unbindFio(FioTable& t) { t = FioTable{}; }
void unbindIc(IcTable& t) { t = IcTable{}; }

bool libraryExtension(const FioTable& t, int32_t format, std::string& out) {
  out.clear();
  if (!t.ScribeGetSupportFormat) return false;
  auto list = std::make_unique<ScribeFormatList>();
  std::memset(list.get(), 0, sizeof *list);
  list->dwNumFormats = static_cast<uint32_t>(format);
  if (!t.ScribeGetSupportFormat(list.get())) return false;
  const uint32_t n = std::min<uint32_t>(list->dwNumFormats, SCRIBE_MAX_FORMATS);
  if (n == 0) return false;
  for (uint32_t i = 0; i < n; ++i) {
    if (list->aFormat[i].byPgFileForm == format) {
      out = std::string(plat::text::terminatedText(list->aFormat[i].szExtension));
      return true;
    }
  }
  return true;
}

void applyLibraryExtension(const FioTable& t, CCDRVHANDLE& rec) {
  std::string ext;
  if (!libraryExtension(t, rec.lFormat, ext) || ext.empty()) return;
  std::string name(plat::text::terminatedText(rec.szOutputFile));
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return;
  name.resize(dot + 1);
  name += ext;
  plat::text::putTerminated(rec.szOutputFile, name);
}

II_MEMBLK pageBlockOf(uint8_t* view, std::string_view path) {
  II_MEMBLK b{};
  b.dwSize = II_MEMBLK_SIZE;
  // Memory the library only reads: the mapping stays this module's.
  b.dwKind = II_MEMBLK_GLOBAL;
  b.lpData = view;
  plat::text::copyToBuffer(b.szPath, sizeof b.szPath, path);
  return b;
}

II_MEMBLK emptyBlock() {
  II_MEMBLK b{};
  b.dwSize = II_MEMBLK_SIZE;
  b.dwKind = II_MEMBLK_EMPTY;
  return b;
}

void fillOpenParam(ScribeOpenParam& p, const std::string& fileName, int32_t format, int32_t compress,
                   int32_t quality, uint32_t pageNo, const II_PGIMGINFO& head) {
  std::memset(&p, 0, sizeof p);
  p.byAType = FIAT_WRITE;
  plat::text::putTerminated(p.szFileName, fileName);
  p.byPgFileForm = static_cast<uint8_t>(format);
  p.byCmpForm = static_cast<uint8_t>(compress);
  p.byQuality = static_cast<uint8_t>(quality);
  p.dwPgNo = pageNo;
  p.dwNumPgs = pageNo;
  std::memcpy(&p.PgImgInfo, &head, sizeof p.PgImgInfo);
  p.PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
  p.TmbInfo.dwSize = II_TMBINFO_SIZE;
  // Multi-page formats take every page into one file; the others one file
  // per page.
  p.byPgFileMode = (format == 1 || format == 4 || format == 6) ? 0 : 1;
  p.byAnnoMode = 0;
}

uint32_t writeFailure(uint32_t code, int error) {
  return error == ENOSPC || error == EDQUOT ? static_cast<uint32_t>(CC_ERROR_NO_SPACE) : code;
}

uint32_t writePageBlocks(const FioTable& t, int8_t entry, uint8_t* view, std::string_view path) {
  auto* head = reinterpret_cast<II_PGIMGINFO*>(view);
  const uint32_t lines = head->dwNumLines;
  auto access = std::make_unique<ScribeAccessParam>();
  std::memset(access.get(), 0, sizeof *access);
  access->PgImg = pageBlockOf(view, path);
  access->Tmb = emptyBlock();
  access->Anno = emptyBlock();
  access->Tmb.dwSize = access->Anno.dwSize = II_MEMBLK_SIZE;
  for (uint32_t s = 0; s < lines; s += 100) {
    const uint32_t last = std::min(s + 99, lines - 1);
    uint8_t flag = s == 0 ? FIPA_PGIMGSBLK : FIPA_PGIMGCBLK;
    if (last == lines - 1) flag = s == 0 ? (FIPA_PGIMGSBLK | FIPA_PGIMGEBLK) : FIPA_PGIMGEBLK;
    access->byAcsFlg = flag;
    access->dwStartLine = s;
    access->dwEndLine = last;
    errno = 0;
    if (!t.ScribeWriteFile(entry, access.get())) return writeFailure(51, errno);
  }
  return 0;
}

}  // namespace capture
