// The TIFF file entries: page count, the check before sending, and merging.
#include <sheetkit/sheetkit.h>

#include <new>

#include <plat/file.h>

#include "bytes.h"
#include "paths.h"
#include "shell_user.h"
#include "tiff_pages.h"
#include "tiff_read.h"

using sheetkit::Bytes;
using sheetkit::checkFaxTiff;
using sheetkit::countPages;
using sheetkit::fileExists;
using sheetkit::IMTTiffRead;
using sheetkit::MergePlan;
using sheetkit::nativePath;
using sheetkit::planMerge;
using sheetkit::readWholeFile;
using sheetkit::ShellUserIdentity;
using sheetkit::WholeFile;

NV_ENTRY int32_t ImgTiffPageGet(const char* tiffPath, int32_t* pages) {
  ShellUserIdentity identity;
  if (!identity.taken()) return IMG_ERR_IDENTITY;
  try {
    Bytes image;
    if (int32_t r = IMTTiffRead(nativePath(tiffPath), image); r != IMG_OK) return r;
    int32_t count = 0;
    if (!countPages(image, count)) return IMG_ERR_READ;
    if (pages) *pages = count;
    return IMG_OK;
  } catch (const std::bad_alloc&) {
    return IMG_ERR_MEMORY;
  }
}

NV_ENTRY int32_t ImgTiffCheck(const char* tiffPath) {
  const std::string path = nativePath(tiffPath);
  if (!fileExists(path)) return IMG_ERR_FILE;
  try {
    Bytes image;
    WholeFile r = readWholeFile(path, image);
    if (r == WholeFile::OpenFailed) return IMG_ERR_FILE;
    return r == WholeFile::Ok ? checkFaxTiff(image) : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

NV_ENTRY int32_t ImgTiffMerge(const char* source, const char* destination, int32_t* linkPosition,
                              int32_t* pageCounter) {
  ShellUserIdentity identity;
  if (!identity.taken()) return IMG_ERR_IDENTITY;
  const int32_t link = linkPosition ? *linkPosition : 0;
  const int32_t counter = pageCounter ? *pageCounter : 0;
  try {
    Bytes image;
    if (IMTTiffRead(nativePath(source), image) != IMG_OK) return IMG_ERR_READ;
    const std::string target = nativePath(destination);
    if (target.empty()) return IMG_ERR_WRITE;

    // A new destination (link 0) is replaced as a whole; otherwise the pages
    // are appended and linked in last, and a failure cuts the file back.
    namespace pf = plat::file;
    pf::File file;
    uint32_t size = 0;
    if (link != 0 && file.open(target, pf::kReadWrite, pf::kShareAll, pf::Create::OpenExisting) == pf::Status::Ok) {
      uint64_t s = 0;
      if (file.size(s) != pf::Status::Ok || s >= uint64_t(UINT32_MAX) - image.size()) return IMG_ERR_WRITE;
      size = uint32_t(s);
    }
    MergePlan plan;
    if (!planMerge(image, size, counter, plan)) return IMG_ERR_READ;
    int32_t newLink = link;
    if (size == 0) {
      if (pf::replaceContent(target, image) != pf::Status::Ok) return IMG_ERR_WRITE;
      newLink = int32_t(plan.lastNextField);
    } else if (plan.pages > 0) {
      if (link < 4 || uint32_t(link) > size - 4) return IMG_ERR_WRITE;
      uint8_t first[4];
      plat::bytes::putLe32(first, plan.firstIfd);
      if (file.writeAt(size, image.data() + 8, image.size() - 8) != pf::Status::Ok ||
          file.writeAt(uint32_t(link), first, 4) != pf::Status::Ok) {
        file.resize(size);
        return IMG_ERR_WRITE;
      }
      newLink = int32_t(size + plan.lastNextField - 8);
    }
    if (linkPosition) *linkPosition = newLink;
    if (pageCounter) *pageCounter = counter + plan.pages;
    return IMG_OK;
  } catch (const std::bad_alloc&) {
    return IMG_ERR_READ;
  }
}
