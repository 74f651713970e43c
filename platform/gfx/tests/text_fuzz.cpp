// Text from files (cover sheets, annotations) drawn with any format flags
// into a small 1-bit frame, in fonts of any size, width and escapement:
// no input may crash the layout or draw outside.
#include <plat/gfx.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace fonts = plat::gfx::fonts;
using plat::gfx::DeviceContext;
using plat::gfx::Font;
using plat::gfx::PixelFormat;
using plat::gfx::Rect;
using plat::gfx::Surface;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  static bool pinned = fonts::useOnlyFiles({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
  (void)pinned;
  Surface s = Surface::create(96, 64, PixelFormat::Mono1);
  DeviceContext dc(s);
  Font f;
  f.height = int(data[2] % 40) - 8;
  f.underline = data[3] & 1;
  f.strikeOut = data[3] & 2;
  // Now and then a stretched or turned font, as Win32 font records ask.
  if (data[3] & 4) f.width = int(data[1] >> 4) * 3;
  if (data[3] & 8) f.escapement = int(int8_t(data[0])) * 29;
  dc.setFont(f);
  uint32_t format = data[0] | (uint32_t(data[1] & 0x0F) << 8);
  Rect r{int(data[3] % 16) - 4, 2, 8 + int(data[2] % 96), 60};
  std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
  int h = dc.drawText(text, r, format);
  if (h < 0) std::abort();
  dc.textOut(1, 1, text);
  dc.textExtent(text);
  return 0;
}
