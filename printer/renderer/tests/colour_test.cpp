// The colour build driven as the engine drives it: on a colour device the
// pages go out raw through the band writer (24-bit bands when colour is
// asked, one-bit rows otherwise); a device without colour prints as the
// monochrome build does.  Paper may be asked by size, and the BPD beside the
// PPD is read in its version 3 layout.
#include "compose_fixture.h"
#include "driver_fixture.h"

#include <ppd/ppd_model.h>

namespace {

class RendererColourTest : public RendererDriverTest {
 protected:
  rqtn::RQTN_DevMode colourDevmode(uint16_t dpi, bool colour) {
    rqtn::RQTN_DevMode dm = devmode(dpi, false);
    dm.dm.dmFields |= rqtn::DM_COLOR | rqtn::DM_PRINTQUALITY;
    dm.dm.dmColor = colour ? 2 : 1;
    return dm;
  }

  // One page drawn band by band: each band gets bytes of its own (the band
  // number and the byte's position), kept in `drawn` as the whole page.
  struct Banded {
    Job job;
    std::vector<uint8_t> drawn;
    std::vector<int32_t> origins;  // the origins NextBand answered
    uint32_t format = 0, stride = 0, bandHeight = 0, width = 0;
  };
  // `viaSendPage`: the page is sent with DrvSendPage instead of its bands.
  Banded printBanded(const rqtn::RQTN_DevMode& dm, bool viaSendPage = false) {
    Banded out;
    ddi::GDIINFO gi{};
    ddi::DEVINFO di{};
    ddi::DHPDEV dev = enablePdev(&dm, gi, di);
    EXPECT_NE(dev, nullptr);
    if (!dev) return out;
    fn<ddi::PFN_DrvCompletePDEV>(ddi::INDEX_DrvCompletePDEV)(dev, &engine_);
    auto* so = static_cast<ddi::SURFOBJ*>(fn<ddi::PFN_DrvEnableSurface>(ddi::INDEX_DrvEnableSurface)(dev));
    EXPECT_NE(so, nullptr);
    if (!so) return out;
    out.format = so->iBitmapFormat;
    out.stride = uint32_t(so->lDelta);
    out.bandHeight = uint32_t(so->sizlBitmap.cy);
    out.width = uint32_t(so->sizlBitmap.cx);
    EXPECT_TRUE(fn<ddi::PFN_DrvStartDoc>(ddi::INDEX_DrvStartDoc)(so, u"doc", 1));
    EXPECT_TRUE(fn<ddi::PFN_DrvStartPage>(ddi::INDEX_DrvStartPage)(so));
    ddi::POINTL origin{};
    EXPECT_TRUE(fn<ddi::PFN_DrvStartBanding>(ddi::INDEX_DrvStartBanding)(so, &origin));
    const uint32_t pageHeight = gi.ulVertRes;
    for (int band = 0; band < 16 && origin.y >= 0; ++band) {
      auto* bits = static_cast<uint8_t*>(so->pvScan0);
      // Every fresh band starts white.
      EXPECT_TRUE(std::all_of(bits, bits + so->cjBits, [](uint8_t b) { return b == 0xFF; })) << band;
      for (size_t i = 0; i < so->cjBits; ++i) bits[i] = uint8_t(band * 37 + i * 7);
      const uint32_t rows = std::min<uint32_t>(uint32_t(so->sizlBitmap.cy), pageHeight - uint32_t(origin.y));
      out.drawn.insert(out.drawn.end(), bits, bits + size_t(rows) * out.stride);
      if (viaSendPage) {
        EXPECT_TRUE(fn<ddi::PFN_DrvSendPage>(ddi::INDEX_DrvSendPage)(so));
        origin.y = -1;
      } else {
        EXPECT_TRUE(fn<ddi::PFN_DrvNextBand>(ddi::INDEX_DrvNextBand)(so, &origin));
      }
      out.origins.push_back(origin.y);
    }
    EXPECT_TRUE(fn<ddi::PFN_DrvEndDoc>(ddi::INDEX_DrvEndDoc)(so, 0));
    fn<ddi::PFN_DrvDisableSurface>(ddi::INDEX_DrvDisableSurface)(dev);
    fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(dev);
    out.job = takeJob();
    return out;
  }

  static std::vector<uint8_t> recordData(const Job& job, uint8_t letter) {
    for (const auto& i : job.items)
      if (i.kind == jobstream::Item::Kind::Record && i.letter == letter)
        return std::vector<uint8_t>(i.data.begin(), i.data.end());
    return {};
  }
  static size_t recordCount(const Job& job, uint8_t letter) {
    const auto letters = job.letters();
    return size_t(std::count(letters.begin(), letters.end(), letter));
  }
};

TEST_F(RendererColourTest, DevicesAndColourChoicesGiveTheirRecordsAndBands) {
  struct Case {
    const char* name;
    bool colourDevice, colour;
    uint16_t dpi;
    uint32_t format;
    uint8_t mode, compression;
    bool defaultSource;
    size_t bands;
  };
  const Case cases[] = {
      // A4 at 300 dpi in 24 bits is more than one band of 16 MiB can hold.
      {"colour", true, true, 300, ddi::BMF_24BPP, 0x04, 0, false, 2},
      {"colour 600 dpi", true, true, 600, ddi::BMF_24BPP, 0x04, 0, false, 6},
      {"colour device, mono", true, false, 300, ddi::BMF_1BPP, 0x10, 0, false, 1},
      {"mono device", false, true, 300, ddi::BMF_1BPP, 0x10, 1, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    usePpd("MH", false, c.colourDevice);
    const Banded b = printBanded(colourDevmode(c.dpi, c.colour));
    ASSERT_FALSE(b.job.items.empty());
    EXPECT_EQ(b.format, c.format);
    EXPECT_EQ(recordData(b.job, 'j'), std::vector<uint8_t>{c.mode});
    EXPECT_EQ(recordData(b.job, 'd'), std::vector<uint8_t>{c.compression});
    EXPECT_EQ(recordData(b.job, 'l').empty(), !c.defaultSource);
    EXPECT_EQ(b.origins.size(), c.bands);
    EXPECT_EQ(b.origins.back(), -1);
    if (c.format == ddi::BMF_24BPP) {
      EXPECT_LE(uint64_t(b.stride) * b.bandHeight, 16777216u);
      EXPECT_EQ(b.stride % 4, 0u);
      for (size_t i = 0; i + 1 < b.origins.size(); ++i) EXPECT_EQ(b.origins[i], int32_t((i + 1) * b.bandHeight));
    }
    if (!c.colourDevice) {
      // Compressed as the monochrome build compresses: one g and h records.
      EXPECT_EQ(recordCount(b.job, 'g'), 1u);
      continue;
    }
    // Raw rows: the records joined are the page as drawn, each record at
    // most a block, flagged first, middle and last.
    const auto pages = images(b.job);
    ASSERT_EQ(pages.size(), 1u);
    const auto g = recordData(b.job, 'g');
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(uint32_t(pages[0].height) * b.stride, b.drawn.size());
    EXPECT_TRUE(pages[0].data == b.drawn);
    const auto& flags = pages[0].flags;
    ASSERT_GE(flags.size(), 2u);
    EXPECT_EQ(flags.front(), 0x02);
    EXPECT_EQ(flags.back(), 0x01);
    EXPECT_TRUE(std::all_of(flags.begin() + 1, flags.end() - 1, [](uint8_t f) { return f == 0; }));
    for (const auto& i : b.job.items) {
      if (i.kind == jobstream::Item::Kind::Record && i.letter == 'h') {
        EXPECT_LE(i.data.size(), 65533u + 1);
      }
    }
    const auto letters = b.job.letters();
    auto pos = [&](uint8_t l) { return std::find(letters.begin(), letters.end(), l) - letters.begin(); };
    EXPECT_LT(pos('p'), pos('g'));
    EXPECT_EQ(letters[letters.size() - 2], 'q');
    EXPECT_EQ(letters.back(), 'D');
  }
}

TEST_F(RendererColourTest, ASmallPageIsOneBlockFlaggedFirstAndLast) {
  usePpd("MH", false, true);
  // 5 x 5 cm at 300 dpi in monochrome: well under one block.
  rqtn::RQTN_DevMode dm = colourDevmode(300, false);
  dm.dm.dmFields = (dm.dm.dmFields & ~rqtn::DM_PAPERSIZE) | rqtn::DM_PAPERWIDTH | rqtn::DM_PAPERLENGTH;
  dm.dm.dmPaperWidth = 500;
  dm.dm.dmPaperLength = 500;
  // Sent through its band or with DrvSendPage: the rows go out raw either way.
  for (bool viaSendPage : {false, true}) {
    SCOPED_TRACE(viaSendPage);
    const Banded b = printBanded(dm, viaSendPage);
    const auto pages = images(b.job);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].flags, std::vector<uint8_t>{0x03});
    EXPECT_TRUE(pages[0].data == b.drawn);
    const auto letters = b.job.letters();
    EXPECT_EQ(std::string(letters.end() - 3, letters.end()), "hqD");
  }
}

TEST_F(RendererColourTest, FaxWhiteCentresTheBandsOnTheFaxPage) {
  struct Case {
    const char* name;
    bool colour;
    const char* faxA4;  // the A4 FAXDimension: 200 dpi pair, then the higher one
    uint32_t W, H;      // 0: the page goes out as drawn
  };
  const Case cases[] = {
      // 24-bit A4 at 300 dpi comes in two bands.
      {"colour", true, "1728 2292 2560 3600", 2560, 3600},
      {"colour device, mono", false, "1728 2292 2563 3601", 2563, 3601},
      {"fax page narrower than the page", true, "1728 2292 2000 3600", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ppd = samplePpd("MH", true, true);
    const std::string from = "*FAXDimension A4: \"1728 2292 0 0\"";
    ppd.replace(ppd.find(from), from.size(), std::string("*FAXDimension A4: \"") + c.faxA4 + "\"");
    writePpd(ppd);
    const Banded b = printBanded(colourDevmode(300, c.colour));
    const auto pages = images(b.job);
    ASSERT_EQ(pages.size(), 1u);
    const uint32_t w = b.width, h = uint32_t(b.drawn.size() / b.stride);
    if (!c.W) {
      EXPECT_EQ(pages[0].width, int(w));
      EXPECT_EQ(pages[0].height, int(h));
      EXPECT_TRUE(pages[0].data == b.drawn);
      continue;
    }
    if (c.colour) {
      EXPECT_GE(b.origins.size(), 2u);
    }
    EXPECT_EQ(pages[0].width, int(c.W));
    EXPECT_EQ(pages[0].height, int(c.H));
    // The fax page, white, with the drawn rows at the byte-aligned centre.
    const uint32_t stride = c.colour ? (c.W * 3 + 3) / 4 * 4 : (c.W + 31) / 32 * 4;
    const uint32_t x = ((c.W - w) / 2 + 7) / 8 * 8, y = ((c.H - h) / 2 + 7) / 8 * 8;
    std::vector<uint8_t> want(size_t(stride) * c.H, 0xFF);
    for (uint32_t r = 0; r < h; ++r) {
      const uint8_t* from = b.drawn.data() + size_t(r) * b.stride;
      uint8_t* to = want.data() + size_t(y + r) * stride;
      if (c.colour) {
        std::memcpy(to + 3 * x, from, 3 * size_t(w));
      } else {
        for (uint32_t i = 0; i < w; ++i)
          if (!(from[i / 8] & (0x80 >> (i % 8)))) to[(x + i) / 8] &= uint8_t(~(0x80 >> ((x + i) % 8)));
      }
    }
    ASSERT_EQ(pages[0].data.size(), want.size());
    size_t wrong = 0;
    for (size_t i = 0; i < want.size(); ++i) wrong += pages[0].data[i] != want[i];
    EXPECT_EQ(wrong, 0u);
    // Blocks over the fax page's bytes: first, middles, last.
    const auto& flags = pages[0].flags;
    ASSERT_GE(flags.size(), 2u);
    EXPECT_EQ(flags.front(), 0x02);
    EXPECT_EQ(flags.back(), 0x01);
    EXPECT_TRUE(std::all_of(flags.begin() + 1, flags.end() - 1, [](uint8_t f) { return f == 0; }));
  }
}

TEST_F(RendererColourTest, ColourDevicesSendEachPageOnItsOwnAndRestateTheModeAfterAReset) {
  usePpd("MH", false, true);
  // Page 1 in monochrome on A4 asking for two on one and duplex; page 2 in
  // colour on A5 after a reset.  Nothing is composed or held, and the
  // colour mode is written again before the resolution, with no default
  // paper source.
  rqtn::RQTN_DevMode first = colourDevmode(300, false);
  first.priv = fullDevmode(300).priv;
  first.priv.flags |= rqtn::kPrivNUp;
  first.priv.nUp = 1;
  first.dm.dmFields |= rqtn::DM_DUPLEX;
  first.dm.dmDuplex = 2;
  rqtn::RQTN_DevMode second = colourDevmode(300, true);
  second.dm.dmPaperSize = 11;  // A5
  ddi::GDIINFO gi{};
  ddi::DEVINFO di{};
  ddi::DHPDEV dev = nullptr;
  ddi::SURFOBJ* so = nullptr;
  std::vector<std::vector<uint8_t>> drawn;
  for (const auto* dm : {&first, &second}) {
    ddi::DHPDEV next = enablePdev(dm, gi, di);
    ASSERT_NE(next, nullptr);
    if (dev) {
      ASSERT_TRUE(fn<ddi::PFN_DrvResetPDEV>(ddi::INDEX_DrvResetPDEV)(dev, next));
      fn<ddi::PFN_DrvDisableSurface>(ddi::INDEX_DrvDisableSurface)(dev);
      fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(dev);
    }
    dev = next;
    // Drawn at full size: no page is reduced onto a shared sheet.
    EXPECT_EQ(gi.ulLogPixelsX, 300u);
    so = static_cast<ddi::SURFOBJ*>(fn<ddi::PFN_DrvEnableSurface>(ddi::INDEX_DrvEnableSurface)(dev));
    ASSERT_NE(so, nullptr);
    ASSERT_TRUE(fn<ddi::PFN_DrvStartDoc>(ddi::INDEX_DrvStartDoc)(so, u"doc", 1));
    ASSERT_TRUE(fn<ddi::PFN_DrvStartPage>(ddi::INDEX_DrvStartPage)(so));
    ddi::POINTL origin{};
    ASSERT_TRUE(fn<ddi::PFN_DrvStartBanding>(ddi::INDEX_DrvStartBanding)(so, &origin));
    auto* bits = static_cast<uint8_t*>(so->pvScan0);
    for (size_t i = 0; i < so->cjBits; ++i) bits[i] = uint8_t(i * 13 + drawn.size());
    drawn.emplace_back(bits, bits + so->cjBits);
    ASSERT_TRUE(fn<ddi::PFN_DrvNextBand>(ddi::INDEX_DrvNextBand)(so, &origin));
    EXPECT_EQ(origin.y, -1);  // A5 in colour is one band
  }
  ASSERT_TRUE(fn<ddi::PFN_DrvEndDoc>(ddi::INDEX_DrvEndDoc)(so, 0));
  fn<ddi::PFN_DrvDisableSurface>(ddi::INDEX_DrvDisableSurface)(dev);
  fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(dev);
  const Job job = takeJob();
  std::string letters;
  std::vector<uint8_t> modes, sheets;
  for (const auto& i : job.items) {
    if (i.kind != jobstream::Item::Kind::Record || i.letter == 'h') continue;
    letters += char(i.letter);
    if (i.letter == 'j' && i.data.size() == 1) modes.push_back(i.data[0]);
    if (i.letter == 'M' && i.data.size() == 1) sheets.push_back(i.data[0]);
  }
  EXPECT_EQ(letters.substr(letters.find('q') + 1), "jabkmMpgqD");
  EXPECT_EQ(modes, (std::vector<uint8_t>{0x10, 0x04}));
  // Portrait sheets both: the two on one asked for page 1 does not turn it.
  EXPECT_EQ(sheets, (std::vector<uint8_t>{0x00, 0x00}));
  const auto pages = images(job);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(pages[0].data == drawn[0]);
  EXPECT_TRUE(pages[1].data == drawn[1]);
}

TEST_F(RendererColourTest, PaperAskedBySizeTakesAFormWithinAMillimetreOrACustomSize) {
  struct Case {
    int16_t width, length;  // tenths of a millimetre
    bool custom;
    const char* form;
  };
  const Case cases[] = {
      {2159, 2794, false, "Letter"},
      {2165, 2788, false, "Letter"},  // 0.6 mm off each way
      {2100, 2970, false, "A4"},
      {2100, 2000, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    rqtn::RQTN_DevMode dm = colourDevmode(300, false);
    dm.dm.dmFields = (dm.dm.dmFields & ~rqtn::DM_PAPERSIZE) | rqtn::DM_PAPERWIDTH | rqtn::DM_PAPERLENGTH;
    dm.dm.dmPaperWidth = c.width;
    dm.dm.dmPaperLength = c.length;
    ddi::GDIINFO gi{};
    ddi::DEVINFO di{};
    ddi::DHPDEV handle = enablePdev(&dm, gi, di);
    ASSERT_NE(handle, nullptr);
    auto& dev = *static_cast<renderer::RendererDevice*>(handle);
    EXPECT_EQ(dev.customPaper, c.custom);
    EXPECT_EQ(std::u16string(dev.paper.formName), wide(c.form));
    if (c.custom) {
      // The whole sheet of 210 x 200 mm is imageable.
      EXPECT_EQ(gi.ulHorzRes, uint32_t(renderer::toPixels(renderer::fromMicrometres(210000), 300)));
      EXPECT_EQ(gi.ulVertRes, uint32_t(renderer::toPixels(renderer::fromMicrometres(200000), 300)));
    }
    fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(handle);
  }
}

TEST_F(RendererColourTest, ReadsTheVersionThreeBpdBesideThePpd) {
  const std::string ppdPath = rootPath("NVMF4000.PPD");
  const std::string marked = samplePpd("MH", false);
  // A BPD of another nickname beside the PPD shows which image was used.
  std::string other = marked;
  other.replace(other.find("*NickName: \""), std::strlen("*NickName: \""), "*NickName: \"Beside ");
  auto model = ppd::parsePpd(reinterpret_cast<const uint8_t*>(other.data()), other.size(), renderer::kPpdVariant);
  ASSERT_TRUE(model);
  for (auto variant : {ppd::PpdVariant::kFirst, renderer::kPpdVariant}) {
    const auto bytes = ppd::buildBpdImage(*model, wide(ppdPath), variant);
    ASSERT_TRUE(testkit::writeFile(ppd::bpdPathFor(ppdPath), std::string(bytes.begin(), bytes.end())));
    rqtn::RQTN_DevMode dm = devmode(300, false);
    ddi::GDIINFO gi{};
    ddi::DEVINFO di{};
    ddi::DHPDEV handle = enablePdev(&dm, gi, di);
    ASSERT_NE(handle, nullptr);
    auto& dev = *static_cast<renderer::RendererDevice*>(handle);
    EXPECT_EQ(dev.bpd->u16(ppd::hdr::kVersion), 3u);
    const char* nick = dev.bpd->string(ppd::hdr::kNickName);
    ASSERT_NE(nick, nullptr);
    // The version 5 image is refused and the PPD compiled in memory.
    EXPECT_EQ(std::string(nick).rfind("Beside ", 0) == 0, variant != ppd::PpdVariant::kFirst);
    fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(handle);
  }
}

// --- Page composition ---------------------------------------------------------------

class RendererColourCompositionTest : public RendererCompositionTest {};

TEST_F(RendererColourCompositionTest, DevmodesChangedBetweenPagesUnderTheColourBuildsRule) {
  checkDevmodesChangedBetweenPages();
}

}  // namespace
