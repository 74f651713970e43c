// The colour build's drawing calls on a colour device: with colour asked,
// images reach the 24-bit band in colour through the job's colour
// adjustment and raster operations go to the engine as they are; in
// monochrome the page is halftoned as the monochrome build does it.
#include "driver_fixture.h"

namespace {

class RendererColourDrawTest : public RendererDriverTest {
 protected:
  void TearDown() override {
    closeDevice();
    RendererDriverTest::TearDown();
  }

  // The driver's own DEVMODE for a colour device, colour or monochrome.
  rqtn::RQTN_DevMode colourJob(bool colour, void (*edit)(rqtn::ColorAdjustment&) = nullptr) {
    usePpd("MH", false, true);
    rqtn::RQTN_DevMode dm = fullDevmode(300);
    dm.dm.dmFields |= rqtn::DM_COLOR;
    dm.dm.dmColor = colour ? 2 : 1;
    if (edit) edit(dm.priv.colorAdjustment);
    return dm;
  }
  void open(const rqtn::RQTN_DevMode& dm) {
    ddi::GDIINFO gi{};
    ddi::DEVINFO di{};
    dev_ = enablePdev(&dm, gi, di);
    ASSERT_NE(dev_, nullptr);
    fn<ddi::PFN_DrvCompletePDEV>(ddi::INDEX_DrvCompletePDEV)(dev_, &engine_);
    so_ = static_cast<ddi::SURFOBJ*>(fn<ddi::PFN_DrvEnableSurface>(ddi::INDEX_DrvEnableSurface)(dev_));
    ASSERT_NE(so_, nullptr);
    std::memset(so_->pvBits, 0xFF, so_->cjBits);
  }
  void closeDevice() {
    if (!dev_) return;
    fn<ddi::PFN_DrvDisableSurface>(ddi::INDEX_DrvDisableSurface)(dev_);
    fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(dev_);
    dev_ = nullptr;
    so_ = nullptr;
  }
  renderer::RendererDevice& device() const { return *static_cast<renderer::RendererDevice*>(dev_); }

  uint32_t pixel(int x, int y) const {
    const uint8_t* p = static_cast<const uint8_t*>(so_->pvScan0) + ptrdiff_t(y) * so_->lDelta + 3 * x;
    return uint32_t(p[0] | p[1] << 8 | p[2] << 16);
  }
  // The colours of a rectangle of the page, row by row.
  std::vector<uint32_t> pixels(const ddi::RECTL& r) const {
    std::vector<uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) out.push_back(pixel(x, y));
    return out;
  }

  // A 24-bit image whose pixels are `colours`, row by row.
  static ddi::SURFOBJ* image(int w, int h, const std::vector<uint32_t>& colours) {
    ddi::SURFOBJ* s = ddi::EngCreateBitmap({w, h}, ddi::BMF_24BPP);
    for (int i = 0; i < w * h; ++i) {
      uint8_t* p = static_cast<uint8_t*>(s->pvScan0) + ptrdiff_t(i / w) * s->lDelta + 3 * (i % w);
      const uint32_t c = colours[size_t(i) % colours.size()];
      p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
    }
    return s;
  }
  int bitBlt(ddi::SURFOBJ* src, ddi::RECTL r, ddi::BRUSHOBJ* brush, uint32_t rop4, ddi::SURFOBJ* mask = nullptr) {
    ddi::POINTL at{0, 0};
    return fn<ddi::PFN_DrvBitBlt>(ddi::INDEX_DrvBitBlt)(so_, src, mask, nullptr, nullptr, &r, &at, nullptr, brush,
                                                        nullptr, rop4);
  }

  ddi::DHPDEV dev_ = nullptr;
  ddi::SURFOBJ* so_ = nullptr;
};

const std::vector<uint32_t> kImage = {0x64C828, 0x0A141E, 0xFFFFFF, 0x000000, 0x123456, 0x804040};

TEST_F(RendererColourDrawTest, ImageCopiesTakeTheJobsColourAdjustmentIntoTheBand) {
  struct Case {
    const char* name;
    void (*edit)(rqtn::ColorAdjustment&);
    std::vector<uint32_t> want;
  };
  const Case cases[] = {
      {"the driver's own adjustment copies exactly", nullptr, kImage},
      {"negative", [](rqtn::ColorAdjustment& c) { c.caFlags = 1; },
       {0x9B37D7, 0xF5EBE1, 0x000000, 0xFFFFFF, 0xEDCBA9, 0x7FBFBF}},
      {"darker", [](rqtn::ColorAdjustment& c) { c.caBrightness = -50; },
       {0x248800, 0x000000, 0xBFBFBF, 0x000000, 0x000016, 0x400000}},
  };
  ddi::SURFOBJ* src = image(3, 2, kImage);
  const ddi::RECTL r{2, 1, 5, 3};
  const uint32_t white = 0xFFFFFF;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(open(colourJob(true, c.edit)));
    ASSERT_EQ(so_->iBitmapFormat, ddi::BMF_24BPP);
    // The scratch record holds its colour buffer while colour is printed.
    EXPECT_NE(device().halftone->colourBuffer, nullptr);
    ASSERT_TRUE(bitBlt(src, r, nullptr, 0xCCCC));
    EXPECT_EQ(pixels(r), c.want);
    // Only the rectangle is drawn.
    EXPECT_EQ(pixels({1, 0, 6, 1}), std::vector<uint32_t>(5, white));
    EXPECT_EQ(pixel(1, 1), white);
    EXPECT_EQ(pixel(5, 2), white);
    std::memset(so_->pvBits, 0xFF, so_->cjBits);
    ddi::POINTL at{0, 0};
    ddi::RECTL copy = r;
    ASSERT_TRUE(fn<ddi::PFN_DrvCopyBits>(ddi::INDEX_DrvCopyBits)(so_, src, nullptr, nullptr, &copy, &at));
    EXPECT_EQ(pixels(r), c.want);
    closeDevice();
  }

  // A stretch brings its own adjustment; a masked copy keeps the page where
  // the mask is 0.
  ASSERT_NO_FATAL_FAILURE(open(colourJob(true, [](rqtn::ColorAdjustment& c) { c.caFlags = 1; })));
  ddi::COLORADJUSTMENT darker;
  darker.caBrightness = -50;
  ddi::RECTL d{0, 0, 6, 2}, s{0, 0, 3, 2};
  ASSERT_TRUE(fn<ddi::PFN_DrvStretchBlt>(ddi::INDEX_DrvStretchBlt)(so_, src, nullptr, nullptr, nullptr, &darker,
                                                                    nullptr, &d, &s, nullptr, 3));
  EXPECT_EQ(pixels({0, 0, 6, 1}),
            (std::vector<uint32_t>{0x248800, 0x248800, 0x000000, 0x000000, 0xBFBFBF, 0xBFBFBF}));
  std::memset(so_->pvBits, 0xFF, so_->cjBits);
  ddi::SURFOBJ* mask = ddi::EngCreateBitmap({3, 2}, ddi::BMF_1BPP);
  static_cast<uint8_t*>(mask->pvScan0)[0] = 0x40;  // the middle pixel of the first row
  ASSERT_TRUE(bitBlt(src, {0, 0, 3, 2}, nullptr, 0xCCAA, mask));
  EXPECT_EQ(pixels({0, 0, 3, 2}), (std::vector<uint32_t>{white, 0xF5EBE1, white, white, white, white}));
  ddi::EngDeleteSurface(mask);
  ddi::EngDeleteSurface(src);
}

TEST_F(RendererColourDrawTest, RasterOperationsTakeTheirPathsInColourAndInMonochrome) {
  // In colour a source-and-destination operation combines the raw colours,
  // the job's adjustment (negative here) left out; pattern fills and one-bit
  // sources go to the engine too.
  ASSERT_NO_FATAL_FAILURE(open(colourJob(true, [](rqtn::ColorAdjustment& c) { c.caFlags = 1; })));
  ddi::SURFOBJ* src = image(3, 2, kImage);
  const ddi::RECTL r{0, 0, 3, 2};
  for (int x = 0; x < 3; ++x) {
    uint8_t* p = static_cast<uint8_t*>(so_->pvScan0) + 3 * x;
    p[0] = 0x0F, p[1] = 0xF0, p[2] = 0x3C;  // 0x3CF00F
  }
  ASSERT_TRUE(bitBlt(src, r, nullptr, 0x8888));
  EXPECT_EQ(pixels({0, 0, 3, 1}), (std::vector<uint32_t>{0x24C008, 0x08100E, 0x3CF00F}));
  EXPECT_EQ(pixels({0, 1, 3, 2}), (std::vector<uint32_t>{0x000000, 0x123456, 0x804040}));
  ddi::BRUSHOBJ brush;
  brush.iSolidColor = 0x00C0FFEE;
  ASSERT_TRUE(bitBlt(nullptr, r, &brush, 0xF0F0));
  EXPECT_EQ(pixels(r), std::vector<uint32_t>(6, 0xC0FFEE));
  ddi::SURFOBJ* mono = ddi::EngCreateBitmap({3, 2}, ddi::BMF_1BPP);
  std::memset(mono->pvBits, 0xA0, mono->cjBits);  // white, black, white
  ASSERT_TRUE(bitBlt(mono, r, nullptr, 0x6666));
  EXPECT_EQ(pixels({0, 0, 3, 1}), (std::vector<uint32_t>{0x3F0011, 0xC0FFEE, 0x3F0011}));
  closeDevice();

  // A colour device printing in monochrome: a one-bit page without the
  // colour buffer, where the same operation halftones the source first.
  ASSERT_NO_FATAL_FAILURE(open(colourJob(false)));
  ASSERT_EQ(so_->iBitmapFormat, ddi::BMF_1BPP);
  EXPECT_EQ(device().halftone->colourBuffer, nullptr);
  ddi::SURFOBJ* grey = image(8, 8, {0x404040});
  ASSERT_TRUE(bitBlt(grey, {0, 0, 8, 8}, nullptr, 0x8888));
  const auto* bits = static_cast<const uint8_t*>(so_->pvScan0);
  EXPECT_EQ(bits[0], 0xAA);
  EXPECT_EQ(bits[so_->lDelta], 0x00);
  ddi::EngDeleteSurface(grey);
  ddi::EngDeleteSurface(mono);
  ddi::EngDeleteSurface(src);
}

TEST_F(RendererColourDrawTest, ADrawnImageReachesTheJobsRawRows) {
  // A 5 x 5 cm page in one band: the image copied at (1, 0) is in the image
  // records' first row as blue, green, red bytes, the rest of the row white.
  usePpd("MH", false, true);
  rqtn::RQTN_DevMode dm = devmode(300, false);
  dm.dm.dmFields = (dm.dm.dmFields & ~rqtn::DM_PAPERSIZE) | rqtn::DM_PAPERWIDTH | rqtn::DM_PAPERLENGTH | rqtn::DM_COLOR;
  dm.dm.dmColor = 2;
  dm.dm.dmPaperWidth = 500;
  dm.dm.dmPaperLength = 500;
  uint32_t stride = 0;
  ddi::SURFOBJ* src = image(3, 2, kImage);
  const Job job = print(&dm, 1, [&](ddi::SURFOBJ& so, int) {
    ASSERT_EQ(so.iBitmapFormat, ddi::BMF_24BPP);
    stride = uint32_t(so.lDelta);
    ddi::RECTL r{1, 0, 4, 2};
    ddi::POINTL at{0, 0};
    ASSERT_TRUE(fn<ddi::PFN_DrvBitBlt>(ddi::INDEX_DrvBitBlt)(&so, src, nullptr, nullptr, nullptr, &r, &at, nullptr,
                                                             nullptr, nullptr, 0xCCCC));
  });
  ddi::EngDeleteSurface(src);
  const auto pages = images(job);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_GE(pages[0].data.size(), size_t(stride) * 2);
  const std::vector<uint8_t> row0(pages[0].data.begin(), pages[0].data.begin() + 15);
  EXPECT_EQ(row0, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x28, 0xC8, 0x64, 0x1E, 0x14, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF}));
  const uint8_t* row1 = pages[0].data.data() + stride;
  EXPECT_EQ(std::vector<uint8_t>(row1 + 3, row1 + 12),
            (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x56, 0x34, 0x12, 0x40, 0x40, 0x80}));
}

}  // namespace
