// ScanFiles: the scanner's image file library.  A page is opened for
// writing by name, format, depth, size and resolution, takes its lines
// strip by strip and its colour map, and is closed (the file then takes
// its name) or deleted.  Open pages have small numbers, 0 on.
#include <scanner/image_file.h>

#include "writers.h"

#include <plat/export.h>
#include <plat/global_memory.h>

#include <array>
#include <cstring>
#include <mutex>
#include <new>

namespace {

using namespace scanner;
using namespace scanfiles;

constexpr size_t kOpenFiles = 16;

struct Table {
  std::mutex lock;
  std::array<std::unique_ptr<ImageWriter>, kOpenFiles> files;
};
Table& table() {
  static Table t;
  return t;
}

// The page behind a file number; the table's lock is held around each
// whole call.
ImageWriter* pageOf(int8_t file) {
  return file >= 0 && size_t(file) < kOpenFiles ? table().files[size_t(file)].get() : nullptr;
}

int8_t resultOf(OpenError e) {
  switch (e) {
    case OpenError::NotSupported: return kScribeNotSupported;
    case OpenError::NoMemory: return kScribeNoMemory;
    default: return kScribeFailed;
  }
}

int8_t openPage(const ScribeScanOpenParam& p) {
  const size_t nameLength = strnlen(p.FileName, sizeof p.FileName);
  if (p.Access != 2 || nameLength == 0 || nameLength == sizeof p.FileName) return kScribeFailed;
  const PageShape shape{p.Width, p.Height, p.XDpi, p.YDpi, p.BitsPerPixel};
  if (shape.width == 0 || shape.height == 0 || shape.width > 65535 || shape.height > 65535) return kScribeFailed;
  if (shape.bits != 1 && shape.bits != 4 && shape.bits != 8 && shape.bits != 24) return kScribeNotSupported;
  const std::string path(p.FileName, nameLength);
  OpenError error = OpenError::Failed;
  std::unique_ptr<ImageWriter> w;
  switch (p.Format) {
    case IFF_TIFF: w = openTiff(path, shape, error); break;
    case IFF_BMP: w = openBmp(path, shape, error); break;
    case IFF_JFIF: w = openJfif(path, shape, error); break;
    default: return kScribeNotSupported;  // PICT, XBM and the rest
  }
  if (!w) return resultOf(error);
  for (size_t k = 0; k < kOpenFiles; ++k)
    if (!table().files[k]) {
      table().files[k] = std::move(w);
      return int8_t(k);
    }
  w->discard();  // no number free
  return kScribeFailed;
}

}  // namespace

NV_ENTRY int8_t ScribeOpenFile(const ScribeScanOpenParam* open) {
  if (!open) return kScribeFailed;
  std::lock_guard<std::mutex> g(table().lock);
  try {
    return openPage(*open);
  } catch (const std::bad_alloc&) {
    return kScribeNoMemory;
  }
}

NV_ENTRY int32_t ScribeWriteFile(int8_t file, const ScribeScanAccessParam* access) {
  std::lock_guard<std::mutex> g(table().lock);
  ImageWriter* w = pageOf(file);
  if (!w) return 0;
  bool ok = false;
  if (access && access->LastLine >= access->FirstLine) {
    const uint32_t count = access->LastLine - access->FirstLine + 1;
    const uint8_t* lines = plat::memory::globalLock(access->Address);
    const size_t room = plat::memory::globalSize(access->Address);
    // The strip must lie inside the block the record names.
    ok = lines && count <= access->Lines && uint64_t{count} * access->BytesPerLine <= room &&
         w->writeLines(lines, count, access->BytesPerLine);
  }
  return ok ? 1 : 0;
}

NV_ENTRY int32_t ScribeWriteColorMap(int8_t file, const ScribeColorMap* map) {
  std::lock_guard<std::mutex> g(table().lock);
  ImageWriter* w = pageOf(file);
  if (!w) return 0;
  bool ok = false;
  if (map && map->Count <= 256) {
    ColourMap m;
    m.count = map->Count;
    std::memcpy(m.entries, map->Entries, 4 * size_t(m.count));
    ok = w->setColourMap(m);
  }
  return ok ? 1 : 0;
}

// Both release the number, whatever the file's fate.
NV_ENTRY int32_t ScribeCloseFile(int8_t file) {
  std::lock_guard<std::mutex> g(table().lock);
  if (!pageOf(file)) return 0;
  std::unique_ptr<ImageWriter> w = std::move(table().files[size_t(file)]);
  if (w->finish()) return 1;
  w->discard();
  return 0;
}

NV_ENTRY int32_t ScribeDeleteFile(int8_t file) {
  std::lock_guard<std::mutex> g(table().lock);
  if (!pageOf(file)) return 0;
  std::unique_ptr<ImageWriter> w = std::move(table().files[size_t(file)]);
  w->discard();
  return 1;
}

// The library writes scans; it reads none.
NV_ENTRY int32_t ScribeReadFile(int8_t, void*) { return 0; }
NV_ENTRY int32_t ScribeReadColorMap(int8_t, void*) { return 0; }
NV_ENTRY int32_t ScribeGetInformation(void*) { return 0; }
