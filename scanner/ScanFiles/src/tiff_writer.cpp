// TIFF pages through libtiff, one scanline at a time: black and white in
// CCITT group 4, everything else LZW.  The photometric interpretation
// follows the colour map, which comes after the lines: the directory is
// rewritten at the end when the map asks for another one than the first.
#include "writers.h"

#include <tiffio.h>

#include <cstring>
#include <vector>

namespace scanfiles {

namespace {

class TiffWriter final : public ImageWriter {
 public:
  TiffWriter(const PageShape& s) : shape_(s) {}
  ~TiffWriter() override {
    if (tif_) TIFFClose(tif_);
  }

  bool open(const std::string& path, OpenError& error) {
    error = OpenError::Failed;
    if (!part_.create(path)) return false;
    tif_ = TIFFFdOpen(part_.release(), part_.path().c_str(), "w");
    if (!tif_) return false;
    const bool colour = shape_.bits == 24;
    TIFFSetField(tif_, TIFFTAG_IMAGEWIDTH, shape_.width);
    TIFFSetField(tif_, TIFFTAG_IMAGELENGTH, shape_.height);
    TIFFSetField(tif_, TIFFTAG_BITSPERSAMPLE, colour ? 8 : shape_.bits);
    TIFFSetField(tif_, TIFFTAG_SAMPLESPERPIXEL, colour ? 3 : 1);
    TIFFSetField(tif_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif_, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif_, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif_, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif_, TIFFTAG_XRESOLUTION, static_cast<float>(shape_.xDpi));
    TIFFSetField(tif_, TIFFTAG_YRESOLUTION, static_cast<float>(shape_.yDpi));
    if (shape_.bits == 1) {
      TIFFSetField(tif_, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
      TIFFSetField(tif_, TIFFTAG_ROWSPERSTRIP, shape_.height);
    } else {
      TIFFSetField(tif_, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
      TIFFSetField(tif_, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif_, 0));
    }
    lineBytes_ = (uint64_t{shape_.width} * shape_.bits + 7) / 8;
    try {
      line_.assign(lineBytes_, 0);
    } catch (const std::bad_alloc&) {
      error = OpenError::NoMemory;
      return false;
    }
    error = OpenError::None;
    return true;
  }

  bool writeLines(const uint8_t* lines, uint32_t count, uint32_t stride) override {
    if (!tif_ || stride < lineBytes_ || count > shape_.height - next_) return false;
    for (uint32_t k = 0; k < count; ++k) {
      std::memcpy(line_.data(), lines + size_t(k) * stride, lineBytes_);  // the coder may use it as scratch
      if (TIFFWriteScanline(tif_, line_.data(), next_, 0) != 1) return false;
      ++next_;
    }
    return true;
  }

  bool setColourMap(const ColourMap& map) override {
    if (shape_.bits == 24 || map.count > (1u << shape_.bits)) return map.count == 0;
    map_ = map;
    return true;
  }

  bool finish() override {
    if (!tif_) return false;
    // Lines that never came are written as zero bytes, so the file is whole.
    std::memset(line_.data(), 0, line_.size());
    while (next_ < shape_.height)
      if (TIFFWriteScanline(tif_, line_.data(), next_++, 0) != 1) return false;
    TIFFClose(tif_);
    tif_ = nullptr;
    return rewriteForMap() && part_.commit();
  }

  void discard() override {
    if (tif_) TIFFClose(tif_);
    tif_ = nullptr;
    part_.remove();
  }

 private:
  bool rewriteForMap() {
    if (shape_.bits == 24 || map_.count == 0 || map_.rampOf(shape_.bits, true)) return true;
    TIFF* t = TIFFOpen(part_.path().c_str(), "r+");
    if (!t) return false;
    bool ok = true;
    if (map_.rampOf(shape_.bits, false)) {
      ok = TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) == 1;
    } else {
      const size_t n = size_t{1} << shape_.bits;
      std::vector<uint16_t> r(n, 0), g(n, 0), b(n, 0);
      for (size_t k = 0; k < map_.count; ++k) {
        r[k] = uint16_t(map_.entries[k][0] * 257);
        g[k] = uint16_t(map_.entries[k][1] * 257);
        b[k] = uint16_t(map_.entries[k][2] * 257);
      }
      ok = TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE) == 1 &&
           TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data()) == 1;
    }
    ok = ok && TIFFRewriteDirectory(t) == 1;
    TIFFClose(t);
    return ok;
  }

  PageShape shape_;
  TIFF* tif_ = nullptr;
  PartFile part_;
  uint64_t lineBytes_ = 0;
  std::vector<uint8_t> line_;
  uint32_t next_ = 0;
  ColourMap map_;
};

}  // namespace

std::unique_ptr<ImageWriter> openTiff(const std::string& path, const PageShape& shape, OpenError& error) {
  auto w = std::make_unique<TiffWriter>(shape);
  if (!w->open(path, error)) return nullptr;
  return w;
}

}  // namespace scanfiles
