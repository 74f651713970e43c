// Files mapped into memory under 32-bit handles: the file handle holds the
// open file, the mapping handle the same file and its mapped length.
#include <plat/export.h>
#include <unistd.h>
#include <zelcmn/gen.h>

#include <string>

#include "base/gen.h"
#include "base/handles.h"

namespace zel::gen {
namespace {

namespace pf = plat::file;

void giveHandles(std::shared_ptr<pf::File> file, uint64_t size, HANDLE& fileHandle, HANDLE& mappingHandle) {
  fileHandle = handles::hold(file);
  mappingHandle = handles::hold(MapFile{std::move(file), size});
}

}  // namespace

int32_t createMapFile(HANDLE& fileHandle, HANDLE& mappingHandle, std::string& path, uint64_t size) {
  fileHandle = mappingHandle = 0;
  auto file = std::make_shared<pf::File>();
  if (path.empty()) {
    // A new name in the user's own folder, made by a create that fails on
    // an existing name; then opened again with the sharing the callers use.
    std::string folder = userTempFolder();
    std::string made;
    pf::File first;
    if (folder.empty() || pf::createTemp(folder, "~Ze", made, first, 0600) != pf::Status::Ok) return -1;
    first.close();
    if (file->open(made, pf::kReadWrite, pf::kShareAll, pf::Create::OpenExisting) != pf::Status::Ok) {
      ::unlink(made.c_str());
      return -2;
    }
    path = made;
  } else if (file->open(path, pf::kReadWrite, pf::kShareAll, pf::Create::Always, 0600) != pf::Status::Ok) {
    return -2;
  }
  // The whole length is allocated now: a full disk fails here, not at a
  // later write through the mapping.
  if (size == 0 || file->resize(size) != pf::Status::Ok) {
    file->close();
    ::unlink(path.c_str());
    return -3;
  }
  giveHandles(std::move(file), size, fileHandle, mappingHandle);
  return 0;
}

int32_t openMapFile(HANDLE& fileHandle, HANDLE& mappingHandle, const std::string& path) {
  fileHandle = mappingHandle = 0;
  auto file = std::make_shared<pf::File>();
  if (file->open(path, pf::kReadWrite, pf::kShareAll, pf::Create::OpenAlways, 0600) != pf::Status::Ok) return -2;
  uint64_t size = 0;
  if (file->size(size) != pf::Status::Ok || size == 0) return -3;
  giveHandles(std::move(file), size, fileHandle, mappingHandle);
  return 0;
}

int32_t closeMapFile(HANDLE fileHandle, HANDLE mappingHandle, const std::string& path, bool remove) {
  if (mappingHandle) handles::close(mappingHandle);
  if (fileHandle) handles::close(fileHandle);
  if (!remove) return 0;
  return ::unlink(path.c_str()) == 0 ? 0 : -1;
}

bool mapView(HANDLE mappingHandle, pf::Mapping& view) {
  view.unmap();
  MapFile* m = handles::get<MapFile>(mappingHandle);
  return m && m->file->isOpen() && view.map(*m->file, true) == pf::Status::Ok && view.size() >= m->size;
}

}  // namespace zel::gen

NV_ENTRY int32_t GenCreateMapFile(HANDLE* file, HANDLE* mapping, char* path, uint32_t size) {
  return plat::guardedEntry(int32_t(-2), [&]() -> int32_t {
    if (file) *file = 0;
    if (mapping) *mapping = 0;
    if (!file || !mapping || !path) return -2;
    std::string p = path;
    HANDLE f = 0, m = 0;
    int32_t r = zel::gen::createMapFile(f, m, p, size);
    if (r != 0) return r;
    if (!zel::gen::copyOut(path, GEN_PATH_SIZE, p)) {
      zel::gen::closeMapFile(f, m, p, true);
      return -1;
    }
    *file = f;
    *mapping = m;
    return 0;
  });
}

NV_ENTRY int32_t GenOpenMapFile(HANDLE* file, HANDLE* mapping, const char* path) {
  return plat::guardedEntry(int32_t(-2), [&]() -> int32_t {
    if (file) *file = 0;
    if (mapping) *mapping = 0;
    if (!file || !mapping || !path) return -2;
    return zel::gen::openMapFile(*file, *mapping, path);
  });
}

NV_ENTRY int32_t GenCloseMapFile(HANDLE file, HANDLE mapping, const char* path, int32_t remove) {
  return plat::guardedEntry(int32_t(-1), [&] { return zel::gen::closeMapFile(file, mapping, path ? path : "", remove != 0); });
}
