// Saving an image to its own path: the document-level entry and every
// page through the image file library, into a file beside the document
// that replaces it once every entry is written.  Pages not loaded yet are
// read from the document while it is written, so the document itself is
// never written into.
#include <plat/document_journal.h>
#include <plat/export.h>
#include <plat/file.h>
#include <plat/path.h>
#include <plat/text.h>
#include <plat/unsent.h>
#include <zelcmn/annotation.h>
#include <zelcmn/bookmark.h>
#include <zelcmn/errors.h>
#include <zelcmn/page_bundle.h>
#include <zelcmn/save.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bridges/flib5.h"
#include "document/image.h"
#include "document/page_store.h"
#include "document/undo.h"
#include "output/save_steps.h"

namespace zel::save {

namespace pf = plat::file;

// The split and annotation bytes of the open record by format.
namespace {

void flagBytes(uint32_t format, uint32_t pages, ScribeOpenParam& open) {
  open.byPgFileMode = 0;
  open.byAnnoMode = 0;
  if (format == CFILEFRM_RQTN) {
    open.byAnnoMode = 1;
    return;
  }
  // The other formats keep no annotations: they are drawn into the pages (a
  // PDF's too, as the save dialog has it, rather than left out unsaid).
  if (format >= CFILEFRM_BMP && format <= CFILEFRM_PDF) open.byAnnoMode = 2;
  // A format of one page to a file splits a document of more.
  if (format == CFILEFRM_BMP || format == CFILEFRM_TIFF || format == CFILEFRM_FxPages || format == CFILEFRM_JPEG ||
      format == CFILEFRM_PNG)
    open.byPgFileMode = pages > 1 ? 1 : 0;
}

}  // namespace

std::unique_ptr<ScribeOpenParam> openRecord(const Target& t, uint32_t pageNo) {
  auto open = std::make_unique<ScribeOpenParam>(flib5::openRecord(FIAT_WRITE, t.path));
  open->byPgFileForm = uint8_t(t.format);
  open->byCmpForm = uint8_t(t.compression);
  // The image's quality is passed on (the dialog saves pass their choice).
  open->byQuality = uint8_t(t.quality);
  open->dwPgNo = pageNo;
  open->dwNumPgs = t.pages;
  open->PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
  open->TmbInfo.dwSize = II_TMBINFO_SIZE;
  flagBytes(t.format, t.pages, *open);
  if (t.split >= 0) open->byPgFileMode = uint8_t(t.split);
  if (t.annotation >= 0) open->byAnnoMode = uint8_t(t.annotation);
  return open;
}

std::unique_ptr<ScribeAccessParam> accessOf(const II_PGINFO& bundle, const char* name) {
  auto access = std::make_unique<ScribeAccessParam>();
  std::memset(access.get(), 0, sizeof *access);
  std::snprintf(access->FileInfo.szTitle, sizeof access->FileInfo.szTitle, "%.*s",
                int(sizeof access->FileInfo.szTitle - 1), name);
  access->PgImg = bundle.PgImg, access->Tmb = bundle.Tmb, access->Anno = bundle.Anno;
  access->PgImg.dwSize = access->Tmb.dwSize = access->Anno.dwSize = II_MEMBLK_SIZE;
  return access;
}

int32_t writeZero(ZelImgHandle* image, const Target& t, Progress& p) {
  const flib5::Entries* f = flib5::bound();
  II_PGINFO* bundle = nullptr;
  if (int32_t r = ZelFLib5CreateZeroPgInfoByPageImg(image, &bundle)) return r;
  p.step();
  auto open = openRecord(t, 0);
  int8_t entry = f->open(open.get());
  if (entry < 0) {
    ZelFLib5FreePgInfo(bundle, 0);
    return ZEL_DOC_WRITE_FAILED;
  }
  p.step();
  auto access = accessOf(*bundle, "");
  int32_t r = ZelFLib5SaveZeroPageImage(entry, access.get(), nullptr) ? ZEL_DOC_WRITE_FAILED : 0;
  ZelFLib5FreePgInfo(bundle, 0);
  f->close(entry);
  p.step();
  return r;
}

int32_t writePage(ZelPageImg* page, const Target& t, uint32_t pageNo, Progress& p, const PageShape& shape) {
  const flib5::Entries* f = flib5::bound();
  II_PGIMGINFO head;
  if (int32_t r = page::pageInfo(page, 1, head, nullptr)) return r;
  p.step();
  II_PGINFO* bundle = nullptr;
  const bool own = shape.xres == 0;
  if (int32_t r = ZelFLib5CreatePgInfoByPageImgEx(
          page, shape.flags, &bundle, shape.thumbWidth, shape.thumbHeight, nullptr, own ? head.dwXRes : shape.xres,
          own ? head.dwYRes : shape.yres, int32_t(head.dwNumHPxl), int32_t(head.dwNumVPxl), 10000))
    return r;
  p.step();
  auto open = openRecord(t, pageNo);
  if (const auto* h = static_cast<const II_PGIMGINFO*>(bundle->PgImg.lpData)) std::memcpy(&open->PgImgInfo, h, II_PGIMGINFO_SIZE);
  open->PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
  if (const auto* h = static_cast<const II_TMBINFO*>(bundle->Tmb.lpData)) std::memcpy(&open->TmbInfo, h, II_TMBINFO_SIZE);
  open->TmbInfo.dwSize = II_TMBINFO_SIZE;
  int8_t entry = f->open(open.get());
  if (entry < 0) {
    ZelFLib5FreePgInfo(bundle, 0);
    return ZEL_DOC_WRITE_FAILED;
  }
  p.step();
  auto access = accessOf(*bundle, page->title);
  int32_t r = ZelFLib5SavePageImage(entry, access.get(), nullptr) ? ZEL_DOC_WRITE_FAILED : 0;
  ZelFLib5FreePgInfo(bundle, 0);
  f->close(entry);
  page::unmap(page, true);
  p.step();
  return r;
}

// After a whole-image save: nothing of the image is changed any more, and
// every page is page i of the written document.
void resetChanged(ZelImgHandle* image, const std::string& path, uint32_t pages) {
  if (image->header) AntSetInfoChanged(image->header, 0);
  if (image->footer) AntSetInfoChanged(image->footer, 0);
  if (image->bookmarkTree) BkInfoClearTreeChanged(image->bookmarkTree);
  for (uint32_t i = 1; i <= pages; ++i) {
    ZelPageImg* page = nullptr;
    if (image::page(image, int32_t(i), &page)) continue;
    if (page->antInfo) AntSetInfoChanged(page->antInfo, 0);
    if (page->bkInfo) PageBkInfoSetChanged(page->bkInfo, 0);
    page::setChanged(page, false);
    page->position = page->sourcePageNo = i;
    if (!path.empty()) page::setText(page->sourcePath, path);
  }
  image->savedPageCount = pages;
  image->savedAt = undo::mark();
  image->undoneAcrossSave = 0;
  // The written file is the one the pages are read from from now on.
  image::stampFile(image);
}

namespace {

// The files of the folder whose names begin with `prefix`.
std::vector<std::string> filesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path().string());
  return out;
}

// What a save killed part-way left beside the document: a reserved name
// ("~<name>.<8 hex digits>.tmp") that no save holds open any more, and
// everything the file library wrote under it, with the file layer's hidden
// temporaries of those files ("." first).  A save that runs holds its
// reserved name open sharing nothing, so its files stay.
void removeLeftWorkingFiles(const std::string& folder, const std::string& name) {
  const std::string prefix = "~" + name + ".";
  for (const std::string& path : filesStartingWith(folder, prefix)) {
    const std::string leaf = plat::path::fileNameOf(path);
    if (leaf.size() != prefix.size() + 12 || !leaf.ends_with(".tmp") ||
        leaf.find_first_not_of("0123456789ABCDEF", prefix.size()) != prefix.size() + 8)
      continue;
    pf::File held;
    if (held.open(path, pf::kReadWrite, pf::kShareNone, pf::Create::OpenExisting) != pf::Status::Ok) continue;
    held.close();
    for (const std::string& start : {leaf, "." + leaf})
      for (const std::string& left : filesStartingWith(folder, start)) pf::remove(left);
  }
}

}  // namespace

int32_t writeBeside(const std::string& named, const std::function<int32_t(const std::string& temp)>& write) {
  // A link is followed: the file it names is the one replaced.
  std::error_code ec;
  std::string path = named;
  if (std::filesystem::is_symlink(named, ec)) {
    path = std::filesystem::weakly_canonical(named, ec).string();
    if (ec) return ZEL_DOC_WRITE_FAILED;
  }
  // A document marked read-only is not written, as writing into it would be
  // refused; one replaced keeps its permissions.
  std::optional<mode_t> mode;
  if (struct stat st; ::stat(path.c_str(), &st) == 0) {
    if (!(st.st_mode & S_IWUSR) || ::access(path.c_str(), W_OK) != 0) return ZEL_DOC_WRITE_FAILED;
    mode = st.st_mode & 07777;
  }
  // The new document: a name of our own beside the document, with the
  // document's extension, which the file library keeps.
  std::string folder = plat::path::folderOf(path);
  if (folder.empty()) folder = ".";
  std::string name = plat::path::fileNameOf(path);
  size_t dot = name.rfind('.');
  std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  removeLeftWorkingFiles(folder, name);
  // The reserved name stays, held open, while the file library writes
  // beside it.
  struct Release {
    std::string path;
    pf::File file;
    ~Release() {
      if (!file.isOpen()) return;
      file.close();
      pf::remove(path);
    }
  } keep;
  if (pf::createTemp(folder, "~" + name + ".", keep.path, keep.file, 0600) != pf::Status::Ok)
    return ZEL_DOC_WRITE_FAILED;
  const std::string& reservedPath = keep.path;
  const std::string temp = reservedPath + extension;
  int32_t r = write(temp);
  // Only a document the file library wrote whole takes the old one's place.
  if (r == 0 && (std::filesystem::file_size(temp, ec) == 0 || ec)) r = ZEL_DOC_WRITE_FAILED;
  if (r == 0 && mode && ::chmod(temp.c_str(), *mode) != 0) r = ZEL_DOC_WRITE_FAILED;
  if (r == 0 && pf::replace(temp, path) != pf::Status::Ok) r = ZEL_DOC_WRITE_FAILED;
  if (r) {
    // Whatever the file library made under our reserved name goes.
    std::string mine = plat::path::fileNameOf(reservedPath);
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
      if (e.path().filename().string().rfind(mine, 0) == 0 && e.path() != reservedPath)
        pf::remove(e.path().string());
  }
  return r;
}

int32_t writeAll(ZelImgHandle* image, const Target& t, Progress& p, bool releaseVpfPages) {
  int32_t r = writeZero(image, t, p);
  for (uint32_t i = 1; r == 0 && i <= t.pages; ++i) {
    ZelPageImg* page = nullptr;
    r = image::page(image, int32_t(i), &page);
    p.step();
    if (r == 0) r = writePage(page, t, i, p);
    if (r == 0 && releaseVpfPages) page::clearTempFiles(page);
  }
  return r;
}

namespace {

int32_t saveImage(ZelImgHandle* image, ZelProgressProc proc) {
  if (!image) return ZEL_IMG_NONE;
  if (!flib5::bound()) return ZEL_FLIB_NOT_BOUND;
  uint32_t pages = 0;
  pagelist::count(image->pages, pages);
  const std::string path = page::text(image->path);
  if (path.empty()) return ZEL_DOC_WRITE_FAILED;
  if (image->formatType == image::kVpfFormat) return saveVpf(image, pages, proc);
  // One file holds the document: a TIFF or fax document of several pages
  // is written in its multi-page form; other one-page formats cannot hold
  // several pages in one file.
  uint32_t format = image->formatType;
  if (pages > 1 && format == CFILEFRM_TIFF) format = CFILEFRM_TIFFMLTPG;
  if (pages > 1 && format == CFILEFRM_FxPages) format = CFILEFRM_FxPagesMLTPG;
  if (pages > 1 && (format == CFILEFRM_BMP || format == CFILEFRM_JPEG || format == CFILEFRM_PNG))
    return ZEL_DOC_WRITE_FAILED;
  // A document whose pages lie in page files of their own gets page files
  // again.
  const std::vector<std::string> pageFiles = format == CFILEFRM_RQTN ? pageFilesOf(path) : std::vector<std::string>{};
  if (int32_t r = image::pagesReadable(image)) return r;
  // Nor is a file another program changed since saved over: it stays as
  // that program left it (Save As can keep this document beside it).
  if (image::fileChangedElsewhere(image)) return ZEL_PAGE_FILE_OPEN;
  if (!burnInAgreed(openRecord(Target{path, format, 0, 0, pages}, 0)->byAnnoMode, image, pagesOf(image)))
    return ZEL_DOC_CANCELLED;
  // A document manager's document is changed under the manager's journal,
  // so that a crash at any step leaves it whole: as before the save (put
  // back when the manager next looks) or as after it.
  std::optional<plat::DocumentJournal> journal;
  if (!pageFiles.empty()) {
    const std::string name = plat::path::fileNameOf(path);
    journal.emplace(plat::path::folderOf(path), name.substr(0, name.rfind('.')), plat::DocumentJournal::Kind::Change,
                    0);
    if (!journal->kept()) return ZEL_DOC_WRITE_FAILED;
  }
  Progress p{proc, int32_t(50 * pages + 30)};
  if (proc) proc(10, p.total);
  p.at = 10;
  int32_t r = writeBeside(path, [&](const std::string& temp) {
    Target t{temp, format, image->compression, image->quality, pages};
    if (!pageFiles.empty()) t.split = 1;
    return writeAll(image, t, p, false);
  });
  if (r) return r;
  if (!pageFiles.empty()) settlePageFiles(path, pages, pageFiles);
  if (proc) proc(p.total, p.total);
  resetChanged(image, path, pages);
  return 0;
}

int32_t keepCopy(ZelImgHandle* image, const std::string& folder, const std::string& stem, std::string& path,
                 ZelProgressProc proc) {
  path.clear();
  if (!image) return ZEL_IMG_NONE;
  if (!flib5::bound()) return ZEL_FLIB_NOT_BOUND;
  uint32_t pages = 0;
  pagelist::count(image->pages, pages);
  if (int32_t r = image::pagesReadable(image)) return r;
  const std::string own = plat::path::fileNameOf(page::text(image->path));
  const size_t dot = own.rfind('.');
  std::string extension = dot == std::string::npos || dot == 0 ? std::string() : own.substr(dot + 1);
  uint32_t format = image->formatType, compression = image->compression;
  if (pages > 1 && format == CFILEFRM_TIFF) format = CFILEFRM_TIFFMLTPG;
  if (pages > 1 && format == CFILEFRM_FxPages) format = CFILEFRM_FxPagesMLTPG;
  // A document manager's document, one without a file yet, or several
  // pages in a format of one page to a file: a multi-page TIFF holds them.
  const bool onePageFormat = format == CFILEFRM_BMP || format == CFILEFRM_JPEG || format == CFILEFRM_PNG;
  if (extension.empty() || format < CFILEFRM_RQTN || format > CFILEFRM_PDF || (pages > 1 && onePageFormat)) {
    format = CFILEFRM_TIFFMLTPG, compression = 0, extension = "tif";
  }
  path = plat::unsent::takeNewFile(folder, stem, extension);
  if (path.empty()) return ZEL_DOC_WRITE_FAILED;
  Progress p{proc, int32_t(50 * pages + 30)};
  // Written beside the new empty file and put in its place whole; one file
  // holds every page, whatever page files the document itself has.
  const int32_t r = writeBeside(path, [&](const std::string& temp) {
    Target t{temp, format, compression, image->quality, pages};
    t.split = 0;
    return writeAll(image, t, p, false);
  });
  if (r != 0) pf::remove(path);
  return r;
}

}  // namespace
}  // namespace zel::save

NV_ENTRY int32_t ZelILKeepImgCopy(ZelImgHandle* image, const char* folder, const char* stem, char* path,
                                  uint32_t pathSize, ZelProgressProc progress) {
  if (path && pathSize) path[0] = 0;
  return plat::guardedEntry(ZEL_DOC_WRITE_FAILED, [&] {
    std::string kept;
    const int32_t r = zel::save::keepCopy(image, folder ? folder : "", stem ? stem : "", kept, progress);
    if (path && pathSize) plat::text::copyToBuffer(path, pathSize, kept);
    return r;
  });
}

NV_ENTRY int32_t ZelILSaveImgInfo(ZelImgHandle* image, int32_t, int32_t, ZelProgressProc progress) {
  return plat::guardedEntry(ZEL_DOC_WRITE_FAILED, [&] { return zel::save::saveImage(image, progress); });
}
