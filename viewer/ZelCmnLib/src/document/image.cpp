// Image handles: the library's start and stop, opening documents by their
// extension, the "updated" test, the accessors and multi-image handles.
#include "document/image.h"

#include <plat/export.h>
#include <plat/path.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zelcmn/annotation.h>
#include <zelcmn/bookmark.h>
#include <zelcmn/colour.h>
#include <zelcmn/errors.h>
#include <zelcmn/resolution.h>
#include <zelcmn/settings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "records/ant_block.h"
#include "bridges/bindings.h"
#include "page_edits/bk_store.h"
#include "settings/cfg_file.h"
#include "bridges/fleacs.h"
#include "bridges/flib5.h"
#include "base/gen.h"
#include "document/idx_list.h"
#include "document/mvpf_list.h"
#include "document/pgmem.h"

namespace zel::image {
namespace {

using page::setText;
using page::text;


// Only the file name is searched, so a dot in a folder name does not count, and the dot stays in
// the result: "/a.b/PAGE.VPF" gives ".vpf". A name without a dot gives an empty string.
std::string lowerExtension(const std::string& path) {
  std::string name = plat::path::fileNameOf(plat::path::isWindowsPath(path) ? plat::path::fromWindows(path) : path);
  size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The image's temporary folder "~ZelNN" in the user's temporary folder,
// held while the image lives.
bool makeTempFolder(std::string& folder) {
  std::string base = gen::userTempFolder();
  if (base.empty()) return false;
  auto made = gen::makeNumberedFolder(base, "~Zel", true);
  // The path and its ending zero must fit into a text field of ZEL_TEXT_SIZE, so a path of exactly
  // that length is already too long. Its folder exists by then and is deleted again.
  if (!made || made->size() >= ZEL_TEXT_SIZE) {
    if (made) gen::deleteFolder(*made);
    return false;
  }
  folder = *made;
  return true;
}

int32_t alloc(ZelImgHandle** out) {
  *out = block::make<ZelImgHandle>();
  return *out ? 0 : ZEL_IMG_NO_MEMORY;
}

// A record replacing the present one in its slot, taking the image as owner.
void install(ZelAntInfo*& slot, ZelAntInfo* record, ZelImgHandle* image) {
  // Installing the record already in the slot must do nothing, as the free below would release the
  // very record to be kept. A null record just empties the slot.
  if (slot == record) return;
  AntFreeInfo(slot);
  slot = record;
  if (record) AntSetInfoOwner(record, image);
}

// What an opener knows of a document before there is a handle. The folder stays empty until the
// temporary folder has been made.
struct Opened {
  std::string path, folder;
  uint32_t pages = 0, format = 0, compression = 0, quality = 0;
};

// Puts the opened document's values into a handle, new or already in use, and builds its page
// list. The old list is destroyed only once the new one exists, so a failed build leaves the old
// pages in place. Deleting the new folder after a failure is up to the caller.
int32_t fill(ZelImgHandle* image, const Opened& o, void* vpfDocument) {
  setText(image->path, o.path);
  image->formatType = o.format;
  // The stamp is taken from the path and depends on the format, so both have to be set before this
  // call.
  stampFile(image);
  setText(image->tempFolder, o.folder);
  image->savedPageCount = o.pages;
  image->compression = o.compression;
  image->quality = o.quality;
  install(image->header, nullptr, image);
  install(image->footer, nullptr, image);
  install(image->bookmarks, nullptr, image);
  ZelPageList* list = nullptr;
  int32_t r = vpfDocument ? pagelist::buildFromVpf(image, vpfDocument, &list, o.pages, o.folder)
                          : pagelist::build(image, &list, o.pages, o.path);
  if (r) return r;
  pagelist::destroy(image->pages);
  image->pages = list;
  return 0;
}

int32_t openDoc(ZelImgHandle** out, const Opened& o, void* vpfDocument) {
  *out = nullptr;
  ZelImgHandle* image;
  if (int32_t r = alloc(&image)) return r;
  if (int32_t r = fill(image, o, vpfDocument)) {
    // The folder stays for the caller to delete.
    image->tempFolder[0] = 0;
    destroy(image);
    return r;
  }
  // The same defaults that displayDpi answers without an image: 100 for image type 0 and 50 for
  // the others.
  image->bwDisplayDpi[0] = image->bwDisplayDpi[1] = 100;
  image->colourDisplayDpi[0] = image->colourDisplayDpi[1] = 50;
  *out = image;
  return 0;
}

// Page 1's image information, which builds its page files; its thumbnail
// is made when first asked for, so that a viewer shows the page first.
int32_t readFirstPage(ZelImgHandle* image, II_PGIMGINFO& info) {
  ZelPageImg* first = nullptr;
  if (int32_t r = page(image, 1, &first)) return r;
  return page::pageInfo(first, 1, info, nullptr, false);
}

// The common records stored with page 0; a failed read leaves the image
// without them.
void readCommonRecords(ZelImgHandle* image, const std::string& path, uint32_t xres, uint32_t yres) {
  ZelAntInfo *header = nullptr, *footer = nullptr, *bookmarks = nullptr;
  // Nothing is installed before the read has succeeded, because install frees the record that the
  // slot held.
  if (ZelFLib5GetCommonAnnotationInfo(path.c_str(), xres, yres, &header, &footer, &bookmarks) != 0) return;
  install(image->bookmarks, bookmarks, image);
  install(image->header, header, image);
  install(image->footer, footer, image);
}

// Makes no image. A file with exactly one record has that record handed on, and any other count,
// zero included, brings up the page list. A record handed on answers ZEL_DOC_HANDED_ON, so the
// caller finds a nonzero code and a null handle although nothing failed.
int32_t openMvpf(const std::string& path, const char* caption, HWND viewer) {
  const fleacs::Entries* acs = fleacs::bound();
  if (!acs) return ZEL_FLEACS_NOT_BOUND;
  void* list = nullptr;
  if (acs->mvpfOpen(path.c_str(), &list) != 0) return ZEL_DOC_MVPF_NOT_OPENED;
  uint32_t count = 0;
  if (acs->mvpfGetRecCount(list, &count) != 0) {
    acs->mvpfClose(list);
    return ZEL_DOC_MVPF_NO_COUNT;
  }
  if (count != 1) {
    acs->mvpfClose(list);
    return mvpf::showPageList(path, caption, viewer);
  }
  // The record has to be read while the list is still open; handing it on afterwards needs just
  // the entry.
  mvpf::Entry entry = mvpf::readEntry(list, 1);
  acs->mvpfClose(list);
  if (!entry.sound) return ZEL_DOC_MVPF_NOT_OPENED;
  mvpf::handOn(entry, viewer);
  return ZEL_DOC_HANDED_ON;
}

// Opens the document through the FleAcs entries, checks its page count, then builds the image from
// the open document. Until the image is built, each early return has to close the document itself.
int32_t openVpf(ZelImgHandle** out, const std::string& path, const std::string& title, const std::string& keyword,
                bool fromDialog) {
  const fleacs::Entries* acs = fleacs::bound();
  if (!acs) return ZEL_FLEACS_NOT_BOUND;
  ZelFleAcsOpenInterface(nullptr, path.c_str());
  void* document = nullptr;
  if (int32_t r = acs->vpfOpen(path.c_str(), &document)) return r;
  uint32_t pages = 0;
  if (int32_t r = acs->vpfGetPageCount(document, &pages)) {
    acs->vpfClose(document);
    return r;
  }
  if (pages > kMostPages) {
    acs->vpfClose(document);
    return ZEL_DOC_NO_INFO;
  }
  // A document without pages is refused here only when it was picked in the dialog.
  if (fromDialog && pages == 0) {
    acs->vpfClose(document);
    return ZEL_DOC_VPF_NO_PAGES;
  }
  Opened o{path, "", pages, kVpfFormat, 0, 128};
  int32_t r = makeTempFolder(o.folder) ? 0 : ZEL_DOC_NO_TEMP_FOLDER;
  // openDoc leaves the folder to its caller when it fails, so it is deleted here. The document is
  // closed on the next line in either case, since the page list has been built by then.
  if (r == 0 && (r = openDoc(out, o, document)) != 0) gen::deleteFolder(o.folder);
  acs->vpfClose(document);
  if (r) return r;
  ZelImgHandle* image = *out;
  if (!fromDialog && !title.empty()) setText(image->title, title);
  if (!fromDialog && !keyword.empty()) setText(image->keyword, keyword);
  {
    // The document's own folder is the current one just for this block, while its Org.pdk is
    // fetched and page 1 is read.
    gen::CurrentFolder in(plat::path::folderOf(path));
    acs->loadRqtnFile(path.c_str(), (o.folder + "/Org.pdk").c_str());
    II_PGIMGINFO info;
    // The common records come from the Org.pdk in the temporary folder, at a fixed 72 by 72. A
    // first page that cannot be read skips them, but the document still counts as opened.
    if (readFirstPage(image, info) == 0) readCommonRecords(image, o.folder + "/Org.pdk", 72, 72);
  }
  return 0;
}

// With `chosen` the page count, format, compression and quality are those the dialog gave; without
// it they are read from the file and the quality is set to 100. The page limit is tested in both
// cases before a temporary folder is made.
int32_t openFileLibraryDoc(ZelImgHandle** out, const std::string& path, const Opened* chosen) {
  Opened o{path, ""};
  if (chosen) {
    o = *chosen;
    if (o.pages == 0) return ZEL_DOC_NO_INFO;
  } else {
    uint8_t format, compression;
    if (flib5::fileInfo(path, o.pages, format, compression) != 0) return ZEL_DOC_NO_INFO;
    o.format = format;
    o.compression = compression;
    o.quality = 100;
  }
  if (o.pages > kMostPages) return ZEL_DOC_NO_INFO;
  if (!makeTempFolder(o.folder)) return ZEL_DOC_NO_TEMP_FOLDER;
  // No handle owns the folder after this failure, so it is deleted by hand.
  if (int32_t r = openDoc(out, o, nullptr)) {
    gen::deleteFolder(o.folder);
    return r;
  }
  II_PGIMGINFO info;
  // From here the handle owns the folder, and destroy removes it along with the pages. Unlike in
  // openVpf, an unreadable first page makes the whole opening fail.
  if (int32_t r = readFirstPage(*out, info)) {
    destroy(*out);
    *out = nullptr;
    return r;
  }
  // The records are asked for at the resolution of page 1, so this has to follow the reading of
  // that page. The image then takes over the title of page 1.
  readCommonRecords(*out, path, info.dwXRes, info.dwYRes);
  ZelPageImg* first = nullptr;
  if (page(*out, 1, &first) == 0) setText((*out)->title, text(first->title));
  return 0;
}

// The image's start: the folder of the running program and its cfg file.
struct Start {
  std::string folder;
  ZelDllSec dll{};
};

int32_t readSettings(Start& s) {
  s.folder = gen::programFolder();
  // The settings are read into a heap object of which only the Dll section is kept. The lists are
  // released whether the read succeeded or not, and its code is returned after that.
  auto cfg = std::make_unique<ZelCfgInfo>();
  int32_t r = ZelCfgGetCfgInfo(cfg.get(), nullptr, 0);
  s.dll = cfg->Dll;
  cfg::releaseLists(*cfg);
  return r;
}

// The field may fill its array without an ending zero, so the length is limited to the array's
// size.
std::string dllText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

namespace {

bool stampOf(const std::string& path, ZelFileStamp& out) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  // The closing 1 marks the stamp as known, which tells it from a zeroed one. On failure `out` is
  // left untouched.
  out = ZelFileStamp{uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size), int64_t(st.st_mtim.tv_sec),
                     int64_t(st.st_mtim.tv_nsec), 1};
  return true;
}

}  // namespace

// The stamp is cleared first, so a document in the vpf format, or a file that cannot be examined,
// ends up with an unknown stamp. fileAsStamped takes that as unchanged.
void stampFile(ZelImgHandle* image) {
  image->fileStamp = ZelFileStamp{};
  if (image->formatType != kVpfFormat) stampOf(text(image->path), image->fileStamp);
}

bool fileAsStamped(const ZelImgHandle* image) {
  const ZelFileStamp& was = image->fileStamp;
  // Without a stamp there is nothing to compare, so the file passes as unchanged. With one, a file
  // that has gone counts as changed, and device and inode show a file put in its place even when
  // size and time agree.
  if (!was.known) return true;
  ZelFileStamp now{};
  return stampOf(text(image->path), now) && now.device == was.device && now.inode == was.inode &&
         now.size == was.size && now.seconds == was.seconds && now.nanoseconds == was.nanoseconds;
}

bool fileChangedElsewhere(const ZelImgHandle* image) {
  ZelFileStamp now{};
  // fileAsStamped is false for a changed file and for a missing one alike. The second look leaves
  // out the missing one, so only a file that is still there counts as changed elsewhere.
  return !fileAsStamped(image) && stampOf(text(image->path), now);
}

// Tells whether the pages can still be read after the file may have changed. With a changed or
// missing file, one page that is not fully loaded and still has this path as its source is enough
// for ZEL_PAGE_FILE_OPEN. Fully loaded pages and pages from other files do not matter.
int32_t pagesReadable(ZelImgHandle* image) {
  if (fileAsStamped(image)) return 0;
  uint32_t pages = 0;
  pagelist::count(image->pages, pages);
  const std::string path = text(image->path);
  for (uint32_t i = 1; i <= pages; ++i) {
    ZelPageImg* p = nullptr;
    if (page(image, int32_t(i), &p) == 0 && !(p->flags & page::kFullLoaded) && text(p->sourcePath) == path)
      return ZEL_PAGE_FILE_OPEN;
  }
  return 0;
}

void destroy(ZelImgHandle* image) {
  if (!image) return;
  // The tree's items leave their pages' bookmark information first.
  bktree::destroy(image->bookmarkTree);
  pagelist::destroy(image->pages);
  pagelist::destroy(image->trash);
  AntFreeInfo(image->header);
  AntFreeInfo(image->footer);
  AntFreeInfo(image->bookmarks);
  // The folder goes after the page lists that were built with it. An empty path means there is
  // none to delete, which is how openDoc keeps the folder for its caller.
  std::string folder = text(image->tempFolder);
  if (!folder.empty()) gen::deleteFolder(folder);
  block::release(image);
}

std::string nextBaseName(ZelImgHandle* image) {
  char name[16];
  // Serial 7 gives "QM00007" and the next call "QM00008". Five digits is the least width, and a
  // serial of ten digits still fits the buffer.
  std::snprintf(name, sizeof name, "QM%05u", image->pageSerial++);
  return name;
}

int32_t page(ZelImgHandle* image, int32_t n, ZelPageImg** out) {
  *out = nullptr;
  if (!image) return ZEL_IMG_NONE;
  return pagelist::get(image->pages, n, out);
}

// The trash list is made when it is first asked for, and any failure to create it is reported as
// ZEL_PLIST_NO_MEMORY.
int32_t trash(ZelImgHandle* image, ZelPageList** out) {
  *out = nullptr;
  if (!image) return ZEL_IMG_NONE;
  if (!image->trash)
    if (pagelist::create(&image->trash, image)) return ZEL_PLIST_NO_MEMORY;
  *out = image->trash;
  return 0;
}

int32_t insertPage(ZelImgHandle* image, int32_t n, ZelPageImg* p) {
  if (!image) return ZEL_IMG_NONE;
  return pagelist::insert(image->pages, n, p);
}

int32_t insertTrashPage(ZelImgHandle* image, int32_t n, ZelPageImg* p) {
  ZelPageList* t;
  if (int32_t r = trash(image, &t)) return r;
  return pagelist::insert(t, n, p);
}

int32_t pagePosition(ZelImgHandle* image, const ZelPageImg* p, uint32_t& position) {
  position = 0;
  if (!image) return ZEL_IMG_NONE;
  return pagelist::positionOf(image->pages, p, position);
}

int32_t removePage(ZelImgHandle* image, int32_t n, ZelPageImg** out) {
  if (!image) return ZEL_IMG_NONE;
  return pagelist::remove(image->pages, n, out);
}

// An image without a trash list gets an empty one here, so the answer to the removal comes from
// the page list in that case too.
int32_t removeTrashPage(ZelImgHandle* image, int32_t n, ZelPageImg** out) {
  ZelPageList* t;
  if (int32_t r = trash(image, &t)) return r;
  return pagelist::remove(t, n, out);
}

void displayDpi(const ZelImgHandle* image, uint32_t imgType, uint32_t& x, uint32_t& y) {
  // Types above 6 leave x and y as they were, so the caller has to give them a value beforehand.
  if (imgType > 6) return;
  if (!image) {
    x = y = imgType == 0 ? 100 : 50;
    return;
  }
  const uint32_t* pair = imgType == 0 ? image->bwDisplayDpi : image->colourDisplayDpi;
  x = pair[0];
  y = pair[1];
}

// Returns the address of the slot and not the record, so the caller can replace the record in
// place. Areas other than 1 and 2 give null, and the image must not be null.
ZelAntInfo** commonRecord(ZelImgHandle* image, uint32_t area) {
  return area == 1 ? &image->header : area == 2 ? &image->footer : nullptr;
}

}  // namespace zel::image

// --- Exports ------------------------------------------------------------------

namespace image = zel::image;
using zel::page::setText;
using zel::page::text;

NV_ENTRY int32_t ZelILInit(HWND owner) {
  return plat::guardedEntry(ZEL_FLIB_NOT_LOADED, [&]() -> int32_t {
    // The program folder becomes the current one and stays so after a
    // successful start; a failed start puts the one before back.
    auto in = std::make_unique<zel::gen::CurrentFolder>(zel::gen::programFolder());
    image::Start s;
    if (int32_t r = image::readSettings(s)) return r;
    // The program folder and the name from the settings are joined as they stand, with no
    // separator put between them.
    auto at = [&](const char* field, size_t size) { return s.folder + image::dllText(field, size); };
    // When this first library fails, the start just returns. From the next one on, a failure runs
    // ZelILExit to give back what was loaded before it, so the exit calls also reach libraries
    // that were not started yet.
    if (int32_t r = zel::bindings::initRetouch(at(s.dll.ImgCtrl, sizeof s.dll.ImgCtrl))) return r;
    if (int32_t r = zel::bindings::initCmnSub(at(s.dll.CmnSub, sizeof s.dll.CmnSub),
                                              at(s.dll.CmnSubCfg, sizeof s.dll.CmnSubCfg))) {
      ZelILExit();
      return r;
    }
    // The result is not looked at: a start without this library succeeds, and the .vpf and .mvpf
    // openers then answer ZEL_FLEACS_NOT_BOUND.
    ZelFleAcsInit(at(s.dll.FleAcs, sizeof s.dll.FleAcs).c_str());
    // Loaded when present; their features answer "not loaded" otherwise.
    ZelTnLibInit(at(s.dll.TnLib, sizeof s.dll.TnLib).c_str());
    ZelCmmLibInit(at(s.dll.CmmLib, sizeof s.dll.CmmLib).c_str());
    if (int32_t r = zel::flib5::initScribe(owner, at(s.dll.Scribe, sizeof s.dll.Scribe),
                                           at(s.dll.ScribeCfg, sizeof s.dll.ScribeCfg))) {
      ZelILExit();
      return r;
    }
    in->keep();
    return 0;
  });
}

NV_ENTRY void ZelILExit(void) {
  plat::guardedEntry([] {
    zel::bindings::exitRetouch();
    zel::bindings::exitCmnSub();
    zel::fleacs::exit();
    ZelTnLibExit();
    ZelCmmLibExit();
    zel::flib5::exitScribe();
    // The dialog's code is the library's: it cannot outlive the library's use.
    zel::mvpf::closePageList();
  });
}

NV_ENTRY int32_t ZelILCreateImgHandle(ZelImgHandle** out) {
  return plat::guardedEntry(ZEL_IMG_NO_MEMORY, [&]() -> int32_t {
    if (!out) return ZEL_IMG_NONE;
    *out = nullptr;
    std::string folder;
    if (!image::makeTempFolder(folder)) return ZEL_DOC_NO_TEMP_FOLDER;
    ZelImgHandle* made;
    // The folder belongs to no handle yet and is deleted by hand. Once its path is stored below,
    // destroy takes care of it.
    if (image::alloc(&made)) {
      zel::gen::deleteFolder(folder);
      return ZEL_IMG_NO_MEMORY;
    }
    setText(made->tempFolder, folder);
    // Zero pages and an empty path give the image an empty page list, ready for pages to be
    // inserted.
    if (int32_t r = zel::pagelist::build(made, &made->pages, 0, "")) {
      image::destroy(made);
      return r;
    }
    *out = made;
    return 0;
  });
}

NV_ENTRY int32_t ZelILCreateImgHandleEx2(ZelImgHandle** out, const char* path, int32_t documentAccess,
                                         const char* title, const char* keyword, void*, const char* caption, HWND viewer) {
  return plat::guardedEntry(ZEL_DOC_NO_INFO, [&]() -> int32_t {
    if (!out) return ZEL_IMG_NONE;
    *out = nullptr;
    if (!path) return ZEL_DOC_NO_INFO;
    std::string ext = image::lowerExtension(path);
    // This test comes before the documentAccess one, so an .mvpf file is handed on or listed
    // whatever that flag says. Otherwise a nonzero flag sends a file of any extension through
    // openVpf.
    if (ext == ".mvpf") return image::openMvpf(path, caption, viewer);
    if (ext == ".vpf" || documentAccess) return image::openVpf(out, path, title ? title : "", keyword ? keyword : "", false);
    return image::openFileLibraryDoc(out, path, nullptr);
  });
}

NV_ENTRY int32_t ZelILCreateImgHandleEx(ZelImgHandle** out, const char* path, int32_t documentAccess,
                                        const char* title, const char* keyword, void* reserved) {
  return ZelILCreateImgHandleEx2(out, path, documentAccess, title, keyword, reserved, "Digital Pagefinder", 0);
}

NV_ENTRY int32_t ZelILCreateImgHandleWithCmnDialog(const char* initialFolder, ZelImgHandle** out, int32_t option,
                                                   HWND owner) {
  return ZelILCreateImgHandleWithCmnDialogNamed(initialFolder, out, option, owner, nullptr);
}

NV_ENTRY int32_t ZelILCreateImgHandleWithCmnDialogNamed(const char* initialFolder, ZelImgHandle** out,
                                                        int32_t option, HWND owner, std::string* chosenPath) {
  return plat::guardedEntry(ZEL_DOC_NO_INFO, [&]() -> int32_t {
    if (chosenPath) chosenPath->clear();
    if (!out) return ZEL_IMG_NONE;
    *out = nullptr;
    const zel::flib5::Entries* f = zel::flib5::bound();
    if (!f) return ZEL_FLIB_NOT_BOUND;
    ScribeOpenDlgParam request;
    std::memset(&request, 0, sizeof request);
    request.hwndOwner = owner;
    // The initial folder travels in szTitle. Copying one character less than the field holds keeps
    // the zero from the memset at its end.
    if (initialFolder) std::strncpy(request.szTitle, initialFolder, sizeof request.szTitle - 1);
    request.dwMaxFiles = 1;
    request.byOpenFlags = option ? 0x10 : 0;
    auto chosen = std::make_unique<ScribeOpenParam>();
    std::memset(chosen.get(), 0, sizeof *chosen);
    // Any nonzero answer counts as cancelled, so the caller cannot tell a failed dialog from one
    // the user closed.
    if (f->selectOpenName(&request, chosen.get()) != 0) return ZEL_DOC_CANCELLED;
    std::string path(chosen->szFileName, strnlen(chosen->szFileName, sizeof chosen->szFileName));
    // Stored before the opening is tried, so the caller learns the chosen path even when the
    // document then fails to open.
    if (chosenPath) *chosenPath = path;
    if (image::lowerExtension(path) == ".vpf") return image::openVpf(out, path, "", "", true);
    image::Opened o{path, "", chosen->dwNumPgs, chosen->byPgFileForm, chosen->byCmpForm, chosen->byQuality};
    return image::openFileLibraryDoc(out, path, &o);
  });
}

NV_ENTRY int32_t ZelILLoadImgInfo(ZelImgHandle* img, const char* path) {
  return plat::guardedEntry(ZEL_DOC_NO_INFO, [&]() -> int32_t {
    if (!img) return ZEL_IMG_NONE;
    if (!path) return ZEL_DOC_NO_INFO;
    image::Opened o{path, ""};
    uint8_t format, compression;
    // The new file is examined before anything of the image is given up, so an unreadable file or
    // one with too many pages leaves the handle as it was.
    if (zel::flib5::fileInfo(path, o.pages, format, compression) != 0 || o.pages > image::kMostPages)
      return ZEL_DOC_NO_INFO;
    o.format = format;
    o.compression = compression;
    o.quality = 128;
    std::string old = text(img->tempFolder);
    if (!old.empty()) zel::gen::deleteFolder(old);
    // Cleared at once, so a failure to make the new folder does not leave the handle naming a
    // deleted one.
    img->tempFolder[0] = 0;
    if (!image::makeTempFolder(o.folder)) return ZEL_DOC_NO_TEMP_FOLDER;
    zel::bktree::destroy(img->bookmarkTree);
    // The tree goes before fill replaces the pages that its items refer to. The pointer must be
    // null afterwards, or destroy would release the tree a second time.
    img->bookmarkTree = nullptr;
    if (int32_t r = image::fill(img, o, nullptr)) {
      zel::gen::deleteFolder(o.folder);
      img->tempFolder[0] = 0;
      return r;
    }
    II_PGIMGINFO info;
    // The result is ignored: the load succeeds even if page 1 cannot be read, unlike the opening
    // of a new handle.
    image::readFirstPage(img, info);
    return 0;
  });
}

NV_ENTRY int32_t ZelILDeleteImgHandle(ZelImgHandle* img) {
  return plat::guardedEntry(ZEL_IMG_NONE, [&] {
    if (!img) return ZEL_IMG_NONE;
    image::destroy(img);
    return 0;
  });
}

NV_ENTRY int32_t ZelILIsImgUpdated(ZelImgHandle* img) {
  return plat::guardedEntry(0, [&] {
    if (!img) return 0;
    uint32_t n = 0;
    zel::pagelist::count(img->pages, n);
    // The tests that need no walk come first. In the later ones a query that fails counts as
    // unchanged, and a null image answers 0, so the result is a plain yes or no and not an error
    // code.
    if (n != img->savedPageCount || img->undoneAcrossSave) return 1;
    // An image without common records is still tested on its bookmarks
    // and pages: otherwise an edited document could close unwarned.
    int32_t changed = 0;
    for (ZelAntInfo* record : {img->header, img->footer})
      if (record && AntGetInfoChanged(record, &changed) == 0 && changed) return 1;
    if (img->bookmarkTree && BkInfoIsTreeChanged(img->bookmarkTree, &changed) == 0 && changed) return 1;
    for (uint32_t i = 1; i <= n; ++i) {
      ZelPageImg* p = nullptr;
      if (zel::pagelist::get(img->pages, int32_t(i), &p) == 0 && zel::page::isUpdated(p)) return 1;
    }
    return 0;
  });
}

// Accessors.
namespace {

template <class T, class F>
int32_t getField(ZelImgHandle* img, T* out, F field) {
  // The value is zeroed before the image is tested, so the caller has a defined value next to an
  // error code. A null `out` is allowed and gives just the code.
  if (out) *out = T{};
  if (!img) return ZEL_IMG_NONE;
  if (out) *out = field(img);
  return 0;
}

// The member pointer lets one function serve the path, title and keyword. The caller's buffer must
// have room for ZEL_TEXT_SIZE characters.
int32_t getText(ZelImgHandle* img, char* out, char (ZelImgHandle::*field)[ZEL_TEXT_SIZE]) {
  if (out) out[0] = 0;
  if (!img) return ZEL_IMG_NONE;
  if (out) zel::gen::copyOut(out, ZEL_TEXT_SIZE, text(img->*field));
  return 0;
}

}  // namespace

NV_ENTRY int32_t ZelILGetFileFormatType(ZelImgHandle* img, uint32_t* v) {
  return getField(img, v, [](ZelImgHandle* i) { return i->formatType; });
}
NV_ENTRY int32_t ZelILSetFileFormatType(ZelImgHandle* img, uint32_t v) {
  if (!img) return ZEL_IMG_NONE;
  img->formatType = v;
  return 0;
}
NV_ENTRY int32_t ZelILGetCompType(ZelImgHandle* img, uint32_t* v) {
  return getField(img, v, [](ZelImgHandle* i) { return i->compression; });
}
NV_ENTRY int32_t ZelILSetCompType(ZelImgHandle* img, uint32_t v) {
  if (!img) return ZEL_IMG_NONE;
  img->compression = v;
  return 0;
}
NV_ENTRY int32_t ZelILGetQuality(ZelImgHandle* img, uint32_t* v) {
  return getField(img, v, [](ZelImgHandle* i) { return i->quality; });
}
NV_ENTRY int32_t ZelILSetQuality(ZelImgHandle* img, uint32_t v) {
  if (!img) return ZEL_IMG_NONE;
  img->quality = v;
  return 0;
}
NV_ENTRY int32_t ZelILGetImgFilePath(ZelImgHandle* img, char* out) {
  return plat::guardedEntry(ZEL_IMG_NONE, [&] { return getText(img, out, &ZelImgHandle::path); });
}
NV_ENTRY int32_t ZelILSetImgFilePath(ZelImgHandle* img, const char* path) {
  if (!img) return ZEL_IMG_NONE;
  setText(img->path, path ? path : "");
  // The old stamp describes the former file. Without a new one, fileAsStamped would compare two
  // different files and report a change.
  zel::image::stampFile(img);
  return 0;
}
NV_ENTRY int32_t ZelILGetImgTitle(ZelImgHandle* img, char* out) {
  return plat::guardedEntry(ZEL_IMG_NONE, [&] {
    if (out) out[0] = 0;
    if (!img) return ZEL_IMG_NONE;
    // A missing title is derived from the path at the first request and stored, so a later change
    // of path does not alter it.
    if (!img->title[0] && img->path[0]) setText(img->title, zel::gen::fileTitle(text(img->path)));
    return getText(img, out, &ZelImgHandle::title);
  });
}
NV_ENTRY int32_t ZelILSetImgTitle(ZelImgHandle* img, const char* title) {
  if (!img) return ZEL_IMG_NONE;
  setText(img->title, title ? title : "");
  return 0;
}
NV_ENTRY int32_t ZelILGetImgKeywordName(ZelImgHandle* img, char* out) {
  return plat::guardedEntry(ZEL_IMG_NONE, [&] { return getText(img, out, &ZelImgHandle::keyword); });
}
NV_ENTRY int32_t ZelILGetPageCount(ZelImgHandle* img, uint32_t* count) {
  if (count) *count = 0;
  if (!img) return ZEL_IMG_NONE;
  uint32_t n = 0;
  int32_t r = zel::pagelist::count(img->pages, n);
  if (count) *count = n;
  return r;
}
NV_ENTRY int32_t ZelILGetCurrentPageNo(ZelImgHandle* img, uint32_t* v) {
  return getField(img, v, [](ZelImgHandle* i) { return i->currentPage; });
}
NV_ENTRY int32_t ZelILSetCurrentPageNo(ZelImgHandle* img, uint32_t v) {
  if (!img) return ZEL_IMG_NONE;
  img->currentPage = v;
  return 0;
}

// Multi-image handles.
NV_ENTRY int32_t ZelILCreateMultiImageHandle(ZelMultiImgHandle** out, ZelImgHandle* first) {
  return plat::guardedEntry(ZEL_IDX_NO_MEMORY, [&] {
    if (!out) return ZEL_IDX_NONE;
    *out = nullptr;
    ZelIdxInfo* list;
    if (int32_t r = zel::idx::create(&list)) return r;
    if (first)
      if (int32_t r = zel::idx::append(list, first)) {
        // Only the list is freed; after a failure the image still belongs to the caller.
        zel::idx::destroy(list);
        return r;
      }
    *out = list;
    return 0;
  });
}

NV_ENTRY int32_t ZelILDeleteMultiImageHandle(ZelMultiImgHandle* handle) {
  return plat::guardedEntry(0, [&] {
    uint32_t n = 0;
    zel::idx::count(handle, n);
    for (uint32_t i = 1; i <= n; ++i) {
      void* img = nullptr;
      // The list does not own its items, so the images are destroyed one by one before it. An
      // image in the handle must therefore not be deleted separately or added twice. A null handle
      // counts as empty and passes through.
      if (zel::idx::get(handle, int32_t(i), img) == 0) image::destroy(static_cast<ZelImgHandle*>(img));
    }
    zel::idx::destroy(handle);
    return 0;
  });
}

NV_ENTRY int32_t ZelILGetMImgCount(ZelMultiImgHandle* handle, uint32_t* count) {
  return ZelILGetIdxItemCount(handle, count);
}

NV_ENTRY int32_t ZelILAddImgToMImg(ZelMultiImgHandle* handle, ZelImgHandle* img) {
  return plat::guardedEntry(ZEL_IDX_NONE, [&] { return zel::idx::append(handle, img); });
}

NV_ENTRY int32_t ZelILGetImgFromMImgByPos(ZelMultiImgHandle* handle, int32_t position, ZelImgHandle** img) {
  return ZelILGetIdxItem(handle, position, reinterpret_cast<void**>(img));
}

namespace {

// The image holding overall page n and the page's number within it; null
// beyond the total.
int32_t findOverall(ZelMultiImgHandle* handle, uint32_t pageNo, ZelImgHandle*& found, uint32_t& inImage,
                    uint32_t* total) {
  found = nullptr;
  inImage = 0;
  uint32_t n = 0, running = 0;
  if (int32_t r = zel::idx::count(handle, n)) return r;
  for (uint32_t i = 1; i <= n; ++i) {
    void* item = nullptr;
    if (int32_t r = zel::idx::get(handle, int32_t(i), item)) return r;
    uint32_t pages = 0;
    if (int32_t r = ZelILGetPageCount(static_cast<ZelImgHandle*>(item), &pages)) return r;
    // With images of 3 and 4 pages, overall page 5 is not within the first 3; at the second image
    // 3 + 4 reaches it, and it is page 5 - 3 = 2 there.
    if (!found && pageNo >= 1 && running + pages >= pageNo) {
      found = static_cast<ZelImgHandle*>(item);
      inImage = pageNo - running;
      // A caller that wants the total needs the walk to go on through the remaining images; the
      // others can stop at the hit.
      if (!total) return 0;
    }
    running += pages;
  }
  if (total) *total = running;
  return 0;
}

}  // namespace

NV_ENTRY int32_t ZelILGetImgFromMImgByPageNo(ZelMultiImgHandle* handle, uint32_t pageNo, ZelImgHandle** img) {
  return plat::guardedEntry(ZEL_IDX_NONE, [&] {
    if (img) *img = nullptr;
    ZelImgHandle* found;
    uint32_t in;
    int32_t r = findOverall(handle, pageNo, found, in, nullptr);
    // A page number of 0 or beyond the total gives result 0 with a null image, so the caller has
    // to test the pointer as well as the code.
    if (img) *img = found;
    return r;
  });
}

NV_ENTRY int32_t ZelILGetPageCountOFMImg(ZelMultiImgHandle* handle, uint32_t* total) {
  return plat::guardedEntry(ZEL_IDX_NONE, [&] {
    if (total) *total = 0;
    ZelImgHandle* found;
    uint32_t in, sum = 0;
    // Page 0 matches no image, so the walk only adds up the pages. An error on the way leaves the
    // sum at 0.
    int32_t r = findOverall(handle, 0, found, in, &sum);
    if (total) *total = sum;
    return r;
  });
}

NV_ENTRY int32_t ZelILGetPageImgFromMImgByPageNo(ZelMultiImgHandle* handle, uint32_t pageNo, ZelPageImg** p) {
  return plat::guardedEntry(ZEL_IDX_NONE, [&] {
    if (p) *p = nullptr;
    ZelImgHandle* found;
    uint32_t in;
    if (int32_t r = findOverall(handle, pageNo, found, in, nullptr)) return r;
    // As above, a page number that names no page is not an error: *p stays null and the result is
    // 0.
    if (!found || !p) return 0;
    return image::page(found, int32_t(in), p);
  });
}
