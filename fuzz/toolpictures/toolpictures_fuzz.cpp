// One input read as a bitmap file and as an icon file: the readers must take
// any bytes, and what they accept must decode within its own bytes.
#include <toollib/dib.h>
#include <toollib/pictures.h>

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  toollib::Dib dib;
  if (toollib::ReadDIBBytes(bytes, dib)) {
    const QImage image = toollib::DIBToImage(dib);
    if (image.isNull() || image.width() != toollib::DIBWidth(dib)) std::abort();
    toollib::CreateDIBPalette(dib);
  }
  std::vector<toollib::CIcon::Image> images;
  std::string why;
  if (toollib::ReadIconBytes(bytes, images, why))
    for (const toollib::CIcon::Image& image : images) {
      const QImage icon = toollib::CIcon::MakeIcon(image);
      if (!icon.isNull() && (icon.width() != image.width || icon.height() != image.height)) std::abort();
    }
  return 0;
}
