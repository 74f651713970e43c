// Fuzz target of the viewer's own file readers and of the pictures built
// from RawPage files.  The first byte picks what the rest is: 0 a TIFF file,
// 1 a BMP file, 2 a test image, 3 a RawPage file (16-bit width and height,
// a rotation byte, then the lines).  Message boxes are answered at once.
#include <plat/ui/script.h>
#include <testkit/suite_root.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "codec.h"
#include "page_files.h"
#include "picture.h"

using pageglass::Boxes;
using pageglass::BuildBilevelView;
using pageglass::BuildGreyView;
using pageglass::FileContext;
using pageglass::FileKind;
using pageglass::Libraries;
using pageglass::PageFacts;
using pageglass::Picture;
using pageglass::PictureSource;
using pageglass::ReadResult;

namespace {

struct Setup {
  Libraries libraries;
  plat::ui::script::Script script;
  Boxes boxes;
  testkit::TempFolder dir;
  std::string input = dir.at("input");
  std::string raw = dir.at("page.raw");
  Setup() {
    std::string error;
    if (!libraries.load(error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    plat::ui::script::setFailureHandler([](const std::string&) {});  // every box is cancelled
  }
};

// Pictures of a page, kept small so that a run stays quick.
void buildPictures(Setup& s, const PageFacts& page, int rotation) {
  if (uint64_t(page.width) * page.height > (1u << 22)) return;
  PictureSource src{s.libraries.codec(), s.libraries.toneFit(), s.boxes, s.raw, page, rotation, rotation / 90 % 3};
  Picture picture;
  BuildBilevelView(src, picture);
  BuildGreyView(src, 2 + rotation / 90 * 3, picture);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup s;
  if (size < 1) return 0;
  const uint8_t kind = data[0] % 4;
  ++data, --size;
  if (kind == 3) {
    if (size < 5) return 0;
    PageFacts page;
    page.width = uint16_t(1 + (data[0] | data[1] << 8) % 2048);
    page.height = uint16_t(1 + (data[2] | data[3] << 8) % 2048);
    page.xResolution = page.yResolution = page.displayedResolution = 200;
    const int rotation = data[4] % 4 * 90;
    testkit::writeFile(s.raw, std::string(reinterpret_cast<const char*>(data + 5), size - 5));
    buildPictures(s, page, rotation);
    return 0;
  }
  testkit::writeFile(s.input, std::string(reinterpret_cast<const char*>(data), size));
  FileContext ctx{s.libraries.codec(), s.boxes, 0};
  const FileKind kinds[3] = {FileKind::Tiff, FileKind::Bmp, FileKind::TestImage};
  ReadResult r = readPage(ctx, kinds[kind], s.input, 1 + (size % 3 == 0), s.raw);
  if (r.ok()) buildPictures(s, r.facts, int(size % 4) * 90);
  return 0;
}
