// A TIFF file of several pages as a PDF of the same pages, for the print
// system, whose image filters print the first page of a TIFF alone.
#include <plat/bytes.h>
#include "tiff_pages_pdf.h"

#include <plat/imagekit.h>

#include <plat/gfx/cairo_library.h>

#include <memory>
#include <vector>

namespace plat::spool::detail {

namespace {

struct SurfaceGone {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextGone {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceGone>;
using Context = std::unique_ptr<cairo_t, ContextGone>;

// Page `page` as a cairo image, and its size in points.
bool pageImage(const std::string& tiff, uint32_t page, plat::memory::BlockBytes& fileBytes, Surface& image,
               double& widthPt, double& heightPt) {
  plat::imagekit::Probe probe;
  if (plat::imagekit::probe(tiff, page, probe) != plat::imagekit::Status::Ok) return false;
  const uint32_t w = probe.page.width, h = probe.page.height;
  if (w == 0 || h == 0) return false;
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * 3 * h);
  plat::imagekit::Rows rows;
  rows.bits = rgb.data();
  rows.stride = static_cast<uint64_t>(w) * 3;
  rows.lines = h;
  rows.bottomUp = false;
  rows.rgb = true;
  uint32_t xDpi = 0, yDpi = 0;
  if (plat::imagekit::loadInto(tiff, page, rows, {}, fileBytes, xDpi, yDpi) != plat::imagekit::Status::Ok)
    return false;
  image.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h)));
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) return false;
  cairo_surface_flush(image.get());
  uint8_t* out = cairo_image_surface_get_data(image.get());
  const int stride = cairo_image_surface_get_stride(image.get());
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* from = rgb.data() + static_cast<size_t>(y) * w * 3;
    auto* to = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * stride);
    for (uint32_t x = 0; x < w; ++x, from += 3) to[x] = plat::bytes::be24(from);
  }
  cairo_surface_mark_dirty(image.get());
  widthPt = w * 72.0 / (xDpi != 0 ? xDpi : 72);
  heightPt = h * 72.0 / (yDpi != 0 ? yDpi : 72);
  return true;
}

}  // namespace

uint32_t tiffPageCount(const std::string& path) {
  plat::imagekit::Probe probe;
  if (plat::imagekit::probe(path, 1, probe) != plat::imagekit::Status::Ok) return 0;
  return probe.kind == plat::imagekit::Kind::Tiff ? probe.pages : 0;
}

bool writeTiffPagesAsPdf(const std::string& tiff, uint32_t pages, const std::string& pdf) {
  Surface document(cairo_pdf_surface_create(pdf.c_str(), 612, 792));
  if (cairo_surface_status(document.get()) != CAIRO_STATUS_SUCCESS) return false;
  Context cr(cairo_create(document.get()));
  plat::memory::BlockBytes fileBytes;
  for (uint32_t page = 1; page <= pages; ++page) {
    Surface image;
    double widthPt = 0, heightPt = 0;
    if (!pageImage(tiff, page, fileBytes, image, widthPt, heightPt)) return false;
    cairo_pdf_surface_set_size(document.get(), widthPt, heightPt);
    cairo_save(cr.get());
    cairo_scale(cr.get(), widthPt / cairo_image_surface_get_width(image.get()),
                heightPt / cairo_image_surface_get_height(image.get()));
    cairo_set_source_surface(cr.get(), image.get(), 0, 0);
    cairo_paint(cr.get());
    cairo_restore(cr.get());
    cairo_show_page(cr.get());
  }
  cr.reset();
  cairo_surface_finish(document.get());
  return cairo_surface_status(document.get()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace plat::spool::detail
