// Hostile TIFF files through the TIFF back-end's page decoder, with the
// TIFF and codec libraries bound by name as the library binds them: every
// page either decodes into its buffer or fails cleanly.
#include <scribe/frame.h>
#include "lines.h"
#include "tiff_backend.h"
#include "tiff_state.h"

#include <plat/file.h>
#include <plat/path.h>
#include <scribe/records.h>
#include <scribe/scribe.h>
#include <testkit/suite_root.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

struct Library {
  testkit::TempRoot root;
  bool ok = false;
  Library() {
    std::vector<uint8_t> cfg;
    std::string cfgPath = root.at("Scribe.cfg");
    ok = plat::file::readWhole(plat::path::programFolder() + "/Scribe.cfg", cfg) == plat::file::Status::Ok &&
         plat::file::replaceContent(cfgPath, cfg) == plat::file::Status::Ok && ScribeInit(nullptr, cfgPath.c_str());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Library lib;
  if (!lib.ok) std::abort();
  const scribe::ScribeBindings& b = scribe::frame().bind;
  std::string path = lib.root.at("page.tif");
  if (plat::file::replaceContent(path, {data, size}) != plat::file::Status::Ok) std::abort();
  uint16_t rc = 0;
  TIFHANDLE* h = b.TIFOpen(path.c_str(), TIF_MODE_READ, 0, 0, &rc);
  if (!h) return 0;
  // The pages as the read-open finds them: through the page table, or
  // walked (and decoded strictly) when a page lacks a tag the table needs.
  scribe::tiffio::HandlePages pages(b, h, path);
  if (rc == TIF_OK) {
    // Backwards, so that a walked file is walked again from its first page.
    for (uint32_t p = std::min<uint32_t>(pages.count(), 4); p >= 1; --p) {
      void* buffer = nullptr;
      TIFPAGEATTR a{};
      if (!pages.seek(p, a)) continue;
      uint8_t result = scribe::tiffio::decodeCurrentPage(b, h, a, pages.walked(), buffer);
      if ((result == 0) != (buffer != nullptr)) std::abort();
      if (!buffer) continue;
      // The head describes exactly the lines the buffer holds.
      II_PGIMGINFO* head = scribe::pageBufferHead(buffer);
      if (uint64_t(head->dwLineBytes) * head->dwNumLines != head->dwImgSize ||
          iiGlobalSize(buffer) < head->dwImgSize + scribe::kPageBufferExtra || head->dwLineBytes * 8 < head->dwNumHPxl)
        std::abort();
      iiGlobalFree(buffer);
    }
  }
  b.TIFClose(h, nullptr, nullptr);
  return 0;
}
