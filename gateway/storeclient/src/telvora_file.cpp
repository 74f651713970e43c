// The test whether a page file that a driver writes is complete: it opens
// only when it exists and nobody holds it for writing.
#include <plat/file.h>
#include <plat/path.h>

#include "storeclient/StoreClient.h"

TelvoraFile::TelvoraFile() = default;
TelvoraFile::~TelvoraFile() = default;

int TelvoraFile::OpenFileTest(const char* path) {
  try {
    if (path == nullptr || path[0] == '\0') return 0;
    std::string native = plat::path::isWindowsPath(path) ? plat::path::fromWindows(path) : std::string(path);
    plat::file::File f;
    return f.open(native, plat::file::kRead, plat::file::kShareRead, plat::file::Create::OpenExisting) ==
                   plat::file::Status::Ok
               ? 1
               : 0;
  } catch (...) {
    return 0;
  }
}
