// Outside files that SheetKit reads: fax TIFF files (the page chain, the
// check before sending, the rearranging of strip-first pages, the merge
// relocation, the device job and the page decoder) and the monochrome BMP
// pictures of cover sheets.
#include <sheetkit/bmp_reader.h>
#include <job_stream.h>
#include <page_decode.h>
#include <tiff_pages.h>
#include <tiff_read.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using sheetkit::Bytes;

void tiffHelpers(const Bytes& input) {
  int32_t pages = 0;
  sheetkit::countPages(input, pages);
  sheetkit::checkFaxTiff(input);

  Bytes image = input;
  sheetkit::moveStripsBehindDirectories(image);
  Bytes relocated = image;
  sheetkit::MergePlan plan;
  sheetkit::planMerge(relocated, uint32_t(input.size() + 8), 3, plan);

  Bytes job;
  sheetkit::buildDeviceJob(
      image, [] { return std::vector<std::string>{"code"}; }, job);

  for (int32_t page = 1; page <= 3; ++page) {
    sheetkit::IMT_PAGEREC rec;
    rec.pageNumber = page;
    rec.mode = page == 2 ? 402 : 101;
    sheetkit::DecodedPage decoded;
    if (sheetkit::IMTImageDec("fuzz.tif", image, rec, decoded) != 0 || rec.noPage) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The page operations log into the current folder: the run's own root.
  static const bool inRoot = [] {
    const char* root = std::getenv("NORVALENT_ROOT");
    return root && ::chdir(root) == 0;
  }();
  (void)inRoot;
  Bytes input(data, data + size);
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
    plat::gfx::Surface picture;
    sheetkit::readMonoBmp(input, picture);
  } else {
    tiffHelpers(input);
  }
  return 0;
}
