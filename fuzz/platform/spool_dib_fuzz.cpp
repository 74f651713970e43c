// Device-independent bitmaps from outside handed to the printer context's
// transfers: header, colour table, coordinates and bits all come from the
// input; nothing may be read outside the given spans.
#include <plat/spool_dc.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

plat::spool::PrinterDC* printerContext() {
  static std::unique_ptr<plat::spool::PrinterDC> dc = [] {
    plat::spool::FilePrinter p;
    p.name = "Fuzz";
    const char* root = std::getenv("NORVALENT_ROOT");
    p.output = std::string(root ? root : "/tmp") + "/fuzz.pdf";
    p.xDpi = p.yDpi = 50;
    plat::spool::addFilePrinter(p);
    plat::spool::DevSettings s;
    s.paperId = plat::spool::kPaperUser;
    s.paperWidth = s.paperLength = 254;  // one inch: 50 x 50 pixels
    std::unique_ptr<plat::spool::PrinterDC> made;
    plat::spool::PrinterDC::create("Fuzz", &s, made);
    if (made) {
      made->startDoc({"fuzz", "", ""});
      made->startPage();
    }
    return made;
  }();
  return dc.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::spool::PrinterDC* dc = printerContext();
  if (!dc || size < 40 + 16 + 16) return 0;
  plat::spool::Dib dib;
  std::memcpy(&dib.header, data, 40);
  // Keep the work per input small.
  if (dib.header.biWidth > 4096 || dib.header.biHeight > 4096 || dib.header.biHeight < -4096) return 0;
  std::vector<plat::spool::RgbQuad> colours(4);
  std::memcpy(colours.data(), data + 40, 16);
  int16_t v[8];
  std::memcpy(v, data + 56, 16);
  std::vector<uint8_t> bits(data + 72, data + size);
  dib.colours = colours;
  dib.bits = bits;
  dc->stretchDIBits(v[0] % 64, v[1] % 64, v[2] % 128, v[3] % 128, v[4], v[5], v[6] % 256, v[7] % 256, dib);
  dc->setDIBitsToDevice(v[0] % 64, v[1] % 64, v[2] % 128, v[3] % 128, v[4], v[5], uint16_t(v[6]), uint16_t(v[7]) % 512,
                        dib);
  plat::gfx::Surface s = dc->createDIBitmap(dib);
  if (s.valid()) {
    auto mem = dc->createCompatibleDC();
    mem->select(std::move(s));
    dc->bitBlt(v[0] % 64, v[1] % 64, 50, 50, *mem, v[4] % 64, v[5] % 64);
  }
  return 0;
}
