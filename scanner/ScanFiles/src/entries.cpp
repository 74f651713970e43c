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

using scanfiles::ColourMap;
using scanfiles::ImageWriter;
using scanfiles::openBmp;
using scanfiles::OpenError;
using scanfiles::openJfif;
using scanfiles::openTiff;
using scanfiles::PageShape;
using scanner::IFF_BMP;
using scanner::IFF_JFIF;
using scanner::IFF_TIFF;
using scanner::kScribeFailed;
using scanner::kScribeNoMemory;
using scanner::kScribeNotSupported;
using scanner::ScribeColorMap;
using scanner::ScribeScanAccessParam;
using scanner::ScribeScanOpenParam;

constexpr size_t kOpenFiles = 16;

struct OpenPage {
  std::unique_ptr<ImageWriter> writer;
  uint32_t next = 0;  // the line the next strip starts with
};

struct Table {
  std::mutex lock;
  std::array<OpenPage, kOpenFiles> files;
};
Table& table() {
  static Table t;
  return t;
}

// The page behind a file number; the table's lock is held around each
// whole call.
OpenPage* pageOf(int8_t file) {
  if (file < 0 || size_t(file) >= kOpenFiles || !table().files[size_t(file)].writer) return nullptr;
  return &table().files[size_t(file)];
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
    if (!table().files[k].writer) {
      table().files[k] = {std::move(w), 0};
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
  OpenPage* page = pageOf(file);
  // Strips follow one another; one that ends before it starts is empty.
  if (!page || !access || access->FirstLine != page->next || uint64_t{access->LastLine} + 1 < access->FirstLine)
    return 0;
  const uint32_t count = access->LastLine + 1 - access->FirstLine;
  if (count == 0) return 1;
  const uint8_t* lines = plat::memory::globalLock(access->Address);
  const size_t room = plat::memory::globalSize(access->Address);
  // The strip must lie inside the block the record names.
  if (!lines || count > access->Lines || uint64_t{count} * access->BytesPerLine > room ||
      !page->writer->writeLines(lines, count, access->BytesPerLine))
    return 0;
  page->next += count;
  return 1;
}

NV_ENTRY int32_t ScribeWriteColorMap(int8_t file, const ScribeColorMap* map) {
  std::lock_guard<std::mutex> g(table().lock);
  OpenPage* page = pageOf(file);
  if (!page || !map || map->Count > 256) return 0;
  ColourMap m;
  m.count = map->Count;
  std::memcpy(m.entries, map->Entries, 4 * size_t(m.count));
  return page->writer->setColourMap(m) ? 1 : 0;
}

// Both release the number, whatever the file's fate.
NV_ENTRY int32_t ScribeCloseFile(int8_t file) {
  std::lock_guard<std::mutex> g(table().lock);
  OpenPage* page = pageOf(file);
  if (!page) return 0;
  std::unique_ptr<ImageWriter> w = std::move(page->writer);
  if (w->finish()) return 1;
  w->discard();
  return 0;
}

NV_ENTRY int32_t ScribeDeleteFile(int8_t file) {
  std::lock_guard<std::mutex> g(table().lock);
  OpenPage* page = pageOf(file);
  if (!page) return 0;
  std::unique_ptr<ImageWriter> w = std::move(page->writer);
  w->discard();
  return 1;
}

// The library writes scans; it reads none.
NV_ENTRY int32_t ScribeReadFile(int8_t, void*) { return 0; }
NV_ENTRY int32_t ScribeReadColorMap(int8_t, void*) { return 0; }
NV_ENTRY int32_t ScribeGetInformation(void*) { return 0; }
