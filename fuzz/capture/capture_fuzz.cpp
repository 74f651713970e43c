// Input: a byte of options (output mode, main and low resolution), a byte
// that seeds the split points, then a job stream.  The stream is fed to the
// parser in pieces cut at random points; every page is written as BMP
// files.  Whatever the stream, no page data file may outlive the job.
#include "capdrvcm.h"
#include "common.h"

#include <plat/folders.h>
#include <plat/path.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

std::string outputFolder() {
  static const std::string folder = [] {
    std::string f = plat::path::join(plat::path::suiteRoot(), "capture_out");
    plat::path::ensureFolder(f);
    // Pages stay small, so that a run stays fast.
    capture::setMaxPageBytes(1u << 20);
    capture::bindIc(plat::path::programFolder(), "Retouch.dll", capture::icTable());
    return f;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string out = outputFolder();
  const uint8_t options = data[0];
  uint64_t seed = data[1] * 0x9E3779B97F4A7C15ull + 1;
  const uint8_t* stream = data + 2;
  const size_t n = size - 2;

  CCDRVHANDLE* rec = capture::newJobRecord();
  if (!rec) return 0;
  static const int32_t modes[] = {1, 2, 3, 999};
  rec->lStatus = CC_STATUS_RUNNING;
  rec->lOutputMode = modes[options & 3];
  rec->lResolution = (options >> 2) & 1 ? 100 : 0;
  rec->lLowResolution = (options >> 3) & 1 ? 72 : 0;
  rec->lExeSw = 2;
  rec->lFormat = 2;
  plat::text::putTerminated(rec->szOutputDir, out);
  plat::text::putTerminated(rec->szOutputFile, "F");
  size_t at = 0;
  while (at < n) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    const size_t piece = std::min<size_t>(n - at, 1 + seed % 97);
    if (capture::ccConvertPrintData(rec, static_cast<uint32_t>(piece), stream + at) != 0) break;
    at += piece;
  }
  capture::closePageFiles(rec);
  capture::freeJobRecord(rec);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(plat::folders::tempFolder(), ec)) {
    if (e.path().filename().string().rfind("~Zel", 0) == 0) std::abort();  // a page file outlived its job
  }
  std::filesystem::remove_all(out, ec);
  std::filesystem::create_directories(out, ec);
  return 0;
}
