// Scanning with the outside scanning programs: each is started from an
// argument list in the library's folder with a fresh scan folder, and each
// document it leaves there (a subfolder holding a .vpf document) becomes an
// image of a new multi-image handle.  The scan folder goes at the end.  A
// program ended by a signal without leaving a whole document fails the scan.
#include <plat/export.h>
#include <plat/path.h>
#include <plat/process.h>
#include <zelcmn/convert.h>
#include <zelcmn/errors.h>
#include <zelcmn/gen.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gen.h"
#include "document/image.h"
#include "document/page_store.h"

namespace zel::scan {
namespace {

namespace fs = std::filesystem;

struct Program {
  const char* name;
  const char* keyword;
};
constexpr Program kPrograms[3] = {
    {"ScanEnrol", "SCAN__NORMAL"}, {"Scanlet", "SCAN___EXTRA"}, {"LuTwainScan", "SCAN___TWAIN"}};

// The entries of a folder that are real folders (links are not followed),
// sorted by name.
std::vector<fs::path> subfolders(const std::string& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.is_symlink(ec) || !e.is_directory(ec)) continue;
    out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The document of a scanned folder: its one .vpf file (a plain file, not a
// link); empty when there is none or more than one.
std::string documentOf(const fs::path& folder) {
  std::string found;
  int count = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.is_symlink(ec) || !e.is_regular_file(ec)) continue;
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext != ".vpf") continue;
    found = e.path().string();
    ++count;
  }
  return count == 1 ? found : std::string();
}

struct Folder {
  std::string path;
  ~Folder() {
    if (!path.empty()) gen::deleteFolder(path);
  }
};

int32_t scan(const char* identifier, int32_t scanner, ZelMultiImgHandle** out) {
  *out = nullptr;
  if (scanner < 0 || scanner > 2) return ZEL_DOC_SCAN_NOT_STARTED;
  std::string base = gen::userTempFolder();
  if (base.empty() || base.back() != '/') base += '/';
  char made[ZEL_TEXT_SIZE] = {};
  if (GenGetTempDir(base.c_str(), "~Sc", made) != 0) return ZEL_DOC_NO_TEMP_FOLDER;
  Folder folder{made};
  const Program& program = kPrograms[scanner];
  const std::string library = gen::programFolder();
  // The scan folder's drive has no meaning here: C: is passed as callers
  // expect, the folder as a native path ending in "/".
  const std::vector<std::string> arguments = {plat::path::join(library, program.name), "0", "2",
                                              folder.path + "/", identifier ? identifier : "", program.keyword};
  plat::process::StartOptions options;
  options.currentFolder = library;
  options.standardFilesOnly = true;
  options.newProcessGroup = true;
  plat::process::Process child;
  if (plat::process::Process::start(arguments, options, child) != plat::process::Result::Ok)
    return ZEL_DOC_SCAN_NOT_STARTED;
  child.wait();
  ZelMultiImgHandle* images = nullptr;
  for (const fs::path& sub : subfolders(folder.path)) {
    const std::string document = documentOf(sub);
    if (document.empty()) continue;
    ZelImgHandle* image = nullptr;
    int32_t r = ZelILCreateImgHandleEx(&image, document.c_str(), 1, nullptr, nullptr, nullptr);
    uint32_t pages = 0;
    if (r == 0) r = ZelILGetPageCount(image, &pages);
    for (uint32_t n = 1; r == 0 && n <= pages; ++n) {
      ZelPageImg* page = nullptr;
      r = image::page(image, int32_t(n), &page);
      if (r == 0) r = page::fetchOrgFiles(page);
    }
    if (r == 0 && !images) r = ZelILCreateMultiImageHandle(&images, nullptr);
    if (r == 0) r = ZelILAddImgToMImg(images, image);
    if (r) {
      if (image) ZelILDeleteImgHandle(image);
      if (images) ZelILDeleteMultiImageHandle(images);
      return r;
    }
  }
  // A program that a signal ended (a crash, the system short of memory, a
  // kill) has not told the user anything: its scan failed unless a whole
  // document came before the end. A document is whole once its .vpf is
  // there, since the program writes it last and in one step.
  if (!images && child.endSignal() != 0) return ZEL_DOC_SCAN_ENDED;
  *out = images;
  return 0;
}

}  // namespace
}  // namespace zel::scan

NV_ENTRY int32_t ZelILScanImageByLuScan(HWND, const char* identifier, int32_t scanner, ZelMultiImgHandle** out) {
  return plat::guardedEntry(ZEL_DOC_SCAN_NOT_STARTED, [&]() -> int32_t {
    if (!out) return ZEL_IMG_NONE;
    return zel::scan::scan(identifier, scanner, out);
  });
}
