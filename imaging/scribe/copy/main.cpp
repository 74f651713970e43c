// ScribeCopy: reads a document through Scribe5 page by page and writes it
// beside itself as a PDF document and as an Original document, printing a
// line for each.  Scribe5 is loaded by name, as the suite's programs do.
// Both documents are built in a folder of their own beside their targets and
// moved into place only once every page is in: a copy that fails leaves the
// targets as they were, and a copy that reports success has both files and
// both moves on the disk.
//   ScribeCopy <document>
#include <plat/file.h>
#include <plat/last_error.h>
#include <plat/library.h>
#include <plat/path.h>
#include <plat/program_options.h>
#include <plat/write_back.h>
#include <scribe/records.h>
#include <scribe/scribe.h>
#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Scribe {
  plat::Library lib;
  decltype(&ScribeInit) init = nullptr;
  decltype(&ScribeExit) exit = nullptr;
  decltype(&ScribeOpenFile) open = nullptr;
  decltype(&ScribeReadFile) read = nullptr;
  decltype(&ScribeWriteFile) write = nullptr;
  decltype(&ScribeCloseFile) close = nullptr;
  bool bind() {
    lib = plat::Library::load("Scribe5.dll");
    if (!lib) return false;
    init = lib.function<decltype(&ScribeInit)>("ScribeInit");
    exit = lib.function<decltype(&ScribeExit)>("ScribeExit");
    open = lib.function<decltype(&ScribeOpenFile)>("ScribeOpenFile");
    read = lib.function<decltype(&ScribeReadFile)>("ScribeReadFile");
    write = lib.function<decltype(&ScribeWriteFile)>("ScribeWriteFile");
    close = lib.function<decltype(&ScribeCloseFile)>("ScribeCloseFile");
    return init && exit && open && read && write && close;
  }
};

ScribeOpenParam record(uint8_t type, const std::string& file, uint8_t format, uint32_t page, uint32_t pages) {
  ScribeOpenParam p{};
  p.byAType = type;
  std::snprintf(p.szFileName, sizeof p.szFileName, "%s", file.c_str());
  p.byPgFileForm = format;
  p.dwPgNo = page;
  p.dwNumPgs = pages;
  p.PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
  p.TmbInfo.dwSize = II_TMBINFO_SIZE;
  return p;
}

// A page read whole: its header and lines in a caller's block.
struct PageBlock {
  ScribeAccessParam a{};
  explicit PageBlock(const II_PGIMGINFO& h) {
    a.PgImg.dwSize = a.Tmb.dwSize = a.Anno.dwSize = II_MEMBLK_SIZE;
    a.PgImg.dwKind = II_MEMBLK_GLOBAL;
    void* p = iiGlobalAlloc(II_PGIMGINFO_BLOCK(h.dwImgSize));
    a.PgImg.hGlobal = a.PgImg.lpData = p;
    if (p) std::memcpy(p, &h, II_PGIMGINFO_BITS);
    a.byAcsFlg = FIPA_PGIMGSBLK | FIPA_PGIMGEBLK;
    a.dwEndLine = h.dwNumLines ? h.dwNumLines - 1 : 0;
  }
  ~PageBlock() { iiGlobalFree(a.PgImg.hGlobal); }
  bool ok() const { return a.PgImg.hGlobal != nullptr; }
};

std::string withExtension(const std::string& path, const char* ext) {
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  std::string base =
      dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
  return base + "." + ext;
}

// What an open's result code means, in words a reader of the line can act
// on.
const char* openFailure(int8_t code, bool writing) {
  switch (code) {
    case FIER_NOTFOUND: return "the file is not there or cannot be read";
    case FIER_FILE:
      return writing ? "the file cannot be written" : "the file is damaged or not an image of the type its name gives";
    case FIER_FILENAME: return "the file name cannot be used";
    case FIER_NOTSUPPORT: return "its image file type is not one that can be read";
    case FIER_FORMAT: return "the file is damaged or not an image of the type its name gives";
    case FIER_PARAMETER: return "the page is not one that can be copied";
    case FIER_ENTRYOVER: return "too many files are open";
    case FIER_LOWMEMORY:
    case FIER_MEMORY: return "there is not enough memory";
    default: return "the image file library gave an unexpected error";
  }
}

// Why a page's write failed: what the file layer left (a full disk) before
// the open's result, which may only say that the file could not be made.
std::string writeFailure(int8_t entry) {
  std::string why = plat::systemMessage(plat::GetLastError());
  if (why.empty() && entry < 0) why = openFailure(entry, true);
  return why.empty() ? std::string() : ": " + why;
}

constexpr std::string_view kBuildPrefix = ".ScribeCopy-";

// A build folder is locked for as long as its copy runs: the lock goes with
// the process, however it ends.  A file system without such locks leaves
// its folders unlocked, and no copy takes them for stopped ones.
enum class FolderLock { Held, HeldElsewhere, Unavailable };

FolderLock lockFolder(const std::string& path, int& fd) {
  fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return FolderLock::Unavailable;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return FolderLock::Held;
  FolderLock why = errno == EWOULDBLOCK ? FolderLock::HeldElsewhere : FolderLock::Unavailable;
  ::close(fd);
  fd = -1;
  return why;
}

// The build folders in `folder` of copies that stopped before their end (a
// kill, a power loss): no process holds their lock any more.
void removeStoppedBuilds(const std::string& folder) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = e.path().filename().string();
    if (name.size() != kBuildPrefix.size() + 6 || !name.starts_with(kBuildPrefix)) continue;
    int fd = -1;
    if (lockFolder(e.path().string(), fd) != FolderLock::Held) continue;
    std::filesystem::remove_all(e.path(), ec);
    ::close(fd);
  }
}

// A new folder beside `target`, locked while the copy runs and removed with
// everything in it with the object.  Folders that stopped copies left there
// go first.
struct BuildFolder {
  std::string path;
  int lock = -1;
  explicit BuildFolder(const std::string& target) {
    std::string named = plat::path::folderOf(target);
    const std::string folder = named.empty() ? std::string(".") : named;
    removeStoppedBuilds(folder);
    std::string name = plat::path::join(folder, std::string(kBuildPrefix) + "XXXXXX");
    if (!::mkdtemp(name.data())) return;
    // Held elsewhere: a copy starting beside it took it for a stopped one.
    if (lockFolder(name, lock) != FolderLock::HeldElsewhere) path = name;
  }
  ~BuildFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
    if (lock >= 0) ::close(lock);
  }
};

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "ScribeCopy",
                         .arguments = "DOCUMENT",
                         .about = "Copies a document through Scribe5 into a PDF and an Original document beside it."});
  if (argc != 2) {
    std::fprintf(stderr, "usage: ScribeCopy <document>\n");
    return 2;
  }
  std::string source = argv[1];
  // Each page passes through several buffers of its size: kept in the heap
  // from page to page rather than mapped and faulted in afresh for each.
  ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 128 << 20);
  Scribe s;
  if (!s.bind()) {
    std::fprintf(stderr, "ScribeCopy: Scribe5 cannot be loaded\n");
    return 1;
  }
  std::string cfg = plat::path::join(plat::path::programFolder(), "Scribe.cfg");
  if (!s.init(nullptr, cfg.c_str())) {
    std::fprintf(stderr, "ScribeCopy: Scribe5 does not start with %s\n", cfg.c_str());
    return 1;
  }
  // Fax pages go into the PDF coded MMR (colour pages as JPEG), into the
  // Original document as they are.
  struct Target {
    std::string path;
    uint8_t format;
    uint8_t compression;
    std::string building = {};
  } targets[] = {{withExtension(source, "pdf"), CFILEFRM_PDF, 0x13}, {withExtension(source, "pdk"), CFILEFRM_RQTN, 0}};
  // A document named as one of its copies (a TIFF file called .pdf or
  // .pdk) would be replaced by that copy.  (A copy's move replaces a name:
  // another link to the document is replaced, the document is not.)
  for (const Target& t : targets) {
    if (t.path == source) {
      std::fprintf(stderr, "ScribeCopy: %s would be replaced by its own copy %s; nothing was written\n", source.c_str(),
                   t.path.c_str());
      s.exit();
      return 1;
    }
  }
  BuildFolder folder(source);
  if (folder.path.empty()) {
    std::fprintf(stderr, "ScribeCopy: no folder can be made beside %s\n", source.c_str());
    s.exit();
    return 1;
  }
  for (Target& t : targets) t.building = plat::path::join(folder.path, plat::path::fileNameOf(t.path));
  plat::file::DurableSet durable;
  uint32_t pages = 1;
  bool failed = false;
  for (uint32_t n = 1; n <= pages && !failed; ++n) {
    ScribeOpenParam in = record(FIAT_READ, source, CFILEFRM_TIFF, n, 0);
    int8_t entry = s.open(&in);
    if (entry < 0) {
      std::fprintf(stderr, "ScribeCopy: page %u of %s cannot be opened: %s\n", n, source.c_str(),
                   openFailure(entry, false));
      failed = true;
      break;
    }
    // Scribe5 counts the pages of the formats it tells by name; a document
    // whose name tells none would be copied as its first page only.
    if (in.dwNumPgs == 0) {
      s.close(entry);
      std::fprintf(stderr, "ScribeCopy: the number of pages of %s is not known (its name gives no image file type)\n",
                   source.c_str());
      failed = true;
      break;
    }
    pages = in.dwNumPgs;
    PageBlock page(in.PgImgInfo);
    bool read = page.ok() && s.read(entry, &page.a) != 0;
    s.close(entry);
    if (!read) {
      std::fprintf(stderr, "ScribeCopy: page %u of %s cannot be read\n", n, source.c_str());
      failed = true;
      break;
    }
    // The Original document first: its write-back then runs while the PDF's
    // page is made and, at the last page, synced.
    for (Target* target : {&targets[1], &targets[0]}) {
      Target& t = *target;
      ScribeOpenParam out = record(FIAT_WRITE, t.building, t.format, n, pages);
      out.byCmpForm = t.compression;
      out.byAnnoMode = t.format == CFILEFRM_RQTN ? 1 : 0;
      out.PgImgInfo = in.PgImgInfo;
      plat::SetLastError(0);
      int8_t w = s.open(&out);
      bool ok = w >= 0 && s.write(w, &page.a) != 0;
      if (w >= 0 && s.close(w) == 0) ok = false;
      if (!ok) {
        std::fprintf(stderr, "ScribeCopy: page %u cannot be written to %s%s\n", n, t.path.c_str(),
                     writeFailure(w).c_str());
        failed = true;
        break;
      }
      // The Original document is written in place: each page's bytes start
      // for the disk while the next pages are made (the PDF is written under
      // another name until its last page).  After the last page each file is
      // kept to be waited for.
      if (n < pages) {
        if (t.format == CFILEFRM_RQTN) plat::file::startWriteBack(t.building);
      } else {
        plat::file::Status started = durable.addFile(t.building);
        if (started != plat::file::Status::Ok) {
          std::fprintf(stderr, "ScribeCopy: %s cannot be written (%s)\n", t.path.c_str(),
                       plat::file::describe(started));
          failed = true;
          break;
        }
      }
    }
  }
  s.exit();
  // Both files are waited for before the first move, and the target folder
  // is synced once after both.
  for (const Target& t : targets) {
    if (failed) break;
    plat::file::Status moved = durable.move(t.building, t.path);
    if (moved != plat::file::Status::Ok) {
      std::fprintf(stderr, "ScribeCopy: %s cannot be written (%s)\n", t.path.c_str(), plat::file::describe(moved));
      failed = true;
    }
  }
  if (!failed) {
    plat::file::Status synced = durable.finish();
    if (synced != plat::file::Status::Ok) {
      std::fprintf(stderr, "ScribeCopy: the copies of %s may not be on the disk (%s)\n", source.c_str(),
                   plat::file::describe(synced));
      failed = true;
    }
  }
  for (const Target& t : targets) {
    if (failed) break;
    std::printf("Scribe5: %s (%u pages) written as %s\n", source.c_str(), pages, t.path.c_str());
  }
  return failed ? 1 : 0;
}
