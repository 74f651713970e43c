#pragma once
// Composition tests of both builds: small synthetic pages, each with its own
// pattern, printed under one DEVMODE or a DEVMODE of their own each, and the
// composed sides read back.
#include <libtiff_fax.h>

#include <functional>
#include <string>
#include <vector>

#include "driver_fixture.h"

namespace {

// Pages of the composition tests: page k (from 1) blackens rows y % 8 < k of
// a block at the top left of the area the engine draws into at the device's
// reduction, so that each page has its own number of black pixels however
// it is turned.  A composed side is read back as the page found in each of
// its halves or quadrants.
class RendererCompositionTest : public RendererDriverTest {
 protected:
  void useTurningPpd(bool duplexTurn) {
    std::string ppd = samplePpd("MMR", false);
    if (duplexTurn) ppd.replace(ppd.find("*DuplexTurn: False"), 18, "*DuplexTurn: True");
    ASSERT_TRUE(testkit::writeFile(rootPath("NVMF4000.PPD"), ppd));
    engine_.driverName = wide(driverPath_);
    engine_.dataFile = wide(rootPath("NVMF4000.PPD"));
  }

  rqtn::RQTN_DevMode layout(uint16_t nUp, int16_t duplex, bool landscape, uint16_t dpi = 300) {
    auto dm = fullDevmode(dpi);
    if (nUp) dm.priv.flags |= rqtn::kPrivNUp;
    dm.priv.nUp = nUp;
    dm.dm.dmFields |= rqtn::DM_DUPLEX | rqtn::DM_ORIENTATION;
    dm.dm.dmDuplex = duplex;
    dm.dm.dmOrientation = landscape ? 2 : 1;
    return dm;
  }

  void drawPage(ddi::SURFOBJ& so, int page) {
    const int k = page + 1;
    const int w = int(int64_t(so.sizlBitmap.cx) * percent_ / 100 * 9 / 10);
    const int h = int(int64_t(so.sizlBitmap.cy) * percent_ / 100 * 9 / 10);
    auto* bits = static_cast<uint8_t*>(so.pvScan0);
    int64_t count = 0;
    for (int y = 0; y < h; ++y) {
      if (y % 8 >= k) continue;
      for (int x = 0; x < w; ++x) bits[size_t(y) * size_t(so.lDelta) + size_t(x / 8)] &= uint8_t(~(0x80 >> (x % 8)));
      count += w;
    }
    if (counts_.size() < size_t(k)) counts_.resize(k);
    counts_[k - 1] = count;
  }

  // The device's reduction, read when the device is made.
  std::function<void(renderer::RendererDevice&)> readPercent() {
    return [this](renderer::RendererDevice& d) { percent_ = d.nupPercent; };
  }

  // Page k under dms[k], the device reset to the next DEVMODE between pages
  // as a program's ResetDC does.
  Job printUnder(const std::vector<rqtn::RQTN_DevMode>& dms) {
    counts_.clear();
    ddi::GDIINFO gi{};
    ddi::DEVINFO di{};
    ddi::POINTL origin{};
    ddi::DHPDEV dev = nullptr;
    ddi::SURFOBJ* so = nullptr;
    for (size_t k = 0; k < dms.size(); ++k) {
      ddi::DHPDEV next = enablePdev(&dms[k], gi, di);
      EXPECT_NE(next, nullptr);
      if (!next) break;
      if (dev) {
        EXPECT_TRUE(fn<ddi::PFN_DrvResetPDEV>(ddi::INDEX_DrvResetPDEV)(dev, next));
        fn<ddi::PFN_DrvDisableSurface>(ddi::INDEX_DrvDisableSurface)(dev);
        fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(dev);
      }
      dev = next;
      percent_ = static_cast<renderer::RendererDevice*>(dev)->nupPercent;
      so = static_cast<ddi::SURFOBJ*>(fn<ddi::PFN_DrvEnableSurface>(ddi::INDEX_DrvEnableSurface)(dev));
      EXPECT_NE(so, nullptr);
      if (!so) break;
      EXPECT_TRUE(fn<ddi::PFN_DrvStartDoc>(ddi::INDEX_DrvStartDoc)(so, u"doc", 1));
      EXPECT_TRUE(fn<ddi::PFN_DrvStartPage>(ddi::INDEX_DrvStartPage)(so));
      drawPage(*so, int(k));
      EXPECT_TRUE(fn<ddi::PFN_DrvNextBand>(ddi::INDEX_DrvNextBand)(so, &origin));
    }
    if (so) {
      EXPECT_TRUE(fn<ddi::PFN_DrvEndDoc>(ddi::INDEX_DrvEndDoc)(so, 0));
    }
    if (dev) {
      fn<ddi::PFN_DrvDisableSurface>(ddi::INDEX_DrvDisableSurface)(dev);
      fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(dev);
    }
    return takeJob();
  }

  struct Side {
    testkit::Page image;
    bool hasImage = false;
  };
  static std::vector<Side> sides(const Job& job) {
    std::vector<Side> out;
    int width = 0, height = 0;
    std::vector<uint8_t> data;
    bool open = false;
    for (const auto& i : job.items) {
      if (i.kind != jobstream::Item::Kind::Record) continue;
      if (i.letter == 'p') {
        open = true;
        out.emplace_back();
        data.clear();
        width = 0;
      } else if (i.letter == 'g' && open && i.data.size() == 4) {
        width = i.data[0] | i.data[1] << 8;
        height = i.data[2] | i.data[3] << 8;
      } else if (i.letter == 'h' && open && !i.data.empty()) {
        data.insert(data.end(), i.data.begin() + 1, i.data.end());
      } else if (i.letter == 'q' && open) {
        open = false;
        if (width) {
          reference::FaxStream fs;
          fs.coding = reference::FaxCoding::kMMR;
          fs.lsbFirst = true;
          out.back().hasImage = reference::libtiffDecode(data, width, height, fs, out.back().image);
          EXPECT_TRUE(out.back().hasImage);
        }
      }
    }
    EXPECT_FALSE(open) << "a side was not closed";
    return out;
  }

  std::string pageIn(const testkit::Page& img, int x0, int y0, int x1, int y1) const {
    int64_t n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += img.black(x, y);
    if (n == 0) return "0";
    for (size_t k = 0; k < counts_.size(); ++k)
      if (counts_[k] == n) return std::to_string(k + 1);
    return "?" + std::to_string(n);
  }

  // Each side as "" (blank, no image), a page number, or the pages of its
  // halves ("top|bottom" or "left|right") or quadrants, 0 for an empty one.
  std::string describe(const Job& job, int regions) const { return describe(job, std::to_string(regions)); }
  // The regions of each side in turn, one digit a side (the last digit for
  // the sides beyond).
  std::string describe(const Job& job, std::string_view regionsOfSides) const {
    std::string all;
    size_t index = 0;
    for (const auto& s : sides(job)) {
      const int regions = regionsOfSides[std::min(index++, regionsOfSides.size() - 1)] - '0';
      all += "[";
      if (s.hasImage) {
        const auto& im = s.image;
        const int W = im.width, H = im.height;
        if (regions == 1) {
          all += pageIn(im, 0, 0, W, H);
        } else if (regions == 2 && H > W) {
          all += pageIn(im, 0, 0, W, H / 2) + "|" + pageIn(im, 0, H / 2, W, H);
        } else if (regions == 2) {
          all += pageIn(im, 0, 0, W / 2, H) + "|" + pageIn(im, W / 2, 0, W, H);
        } else {
          all += pageIn(im, 0, 0, W / 2, H / 2) + "|" + pageIn(im, W / 2, 0, W, H / 2) + "|" +
                 pageIn(im, 0, H / 2, W / 2, H) + "|" + pageIn(im, W / 2, H / 2, W, H);
        }
      }
      all += "]";
    }
    return all;
  }

  // Pages printed each under a DEVMODE of its own, the device reset between
  // them.  The first build ends a sheet or side when the N-up, resolution,
  // orientation or paper change and keeps the duplex of the first page; the
  // colour build reacts only to orientation or paper and takes N-up,
  // resolution and duplex from each page's DEVMODE, its counter running on.
  void checkDevmodesChangedBetweenPages() {
    struct Layout {
      uint16_t nUp;
      int16_t duplex;
      bool landscape;
      uint16_t dpi;
      int16_t width = 0, length = 0;  // paper by size (tenths of a millimetre), else A4 by code
    };
    struct Case {
      const char* name;
      bool turn;
      std::vector<Layout> pages;
      const char* regions;  // of each side
      const char* first;
      const char* colour;
    };
    const Case cases[] = {
        {"two on one from the second page", false, {{0, 1, false, 300}, {1, 1, false, 300}}, "12", "[1][2|0]",
         "[1][0|2]"},
        {"two on one, then four on one", false, {{1, 1, false, 300}, {2, 1, false, 300}}, "24", "[1|0][2|0|0|0]",
         "[1|0][0|2|0|0]"},
        // The colour build never drops the open sheet's pages nor mixes
        // layouts or sizes on one sheet.
        {"two on one, then none", false, {{1, 1, false, 300}, {0, 1, false, 300}}, "21", "[1|0][2]", "[1|0][2]"},
        {"two on one, a new resolution", false, {{1, 1, false, 300}, {1, 1, false, 600}}, "2", "[1|0][2|0]",
         "[1|0][0|2]"},
        {"two on one, a new orientation", false, {{1, 1, false, 300}, {1, 1, true, 300}}, "2", "[1|0][2|0]",
         "[1|0][2|0]"},
        {"duplex from the second page", true, {{0, 1, false, 300}, {0, 2, false, 300}, {0, 2, false, 300}}, "1",
         "[1][2][3]", "[1][2][][3]"},
        // Paper by size: the first build takes only paper codes and prints both on its default.
        {"two on one, A4 then A5 by size", false, {{1, 1, false, 300, 2100, 2970}, {1, 1, false, 300, 1480, 2100}},
         "2", "[1|2]", "[1|0][2|0]"},
        // A front held for a back that no longer comes goes out behind a blank back.
        {"duplex left after a held front", true, {{0, 2, false, 300}, {0, 1, false, 300}}, "1", "[2][1]",
         "[][1][2]"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      useTurningPpd(c.turn);
      std::vector<rqtn::RQTN_DevMode> dms;
      for (const auto& l : c.pages) {
        dms.push_back(layout(l.nUp, l.duplex, l.landscape, l.dpi));
        if (l.width) {
          auto& dm = dms.back().dm;
          dm.dmFields = (dm.dmFields & ~(rqtn::DM_PAPERSIZE | rqtn::DM_FORMNAME)) | rqtn::DM_PAPERWIDTH |
                        rqtn::DM_PAPERLENGTH;
          dm.dmPaperWidth = l.width;
          dm.dmPaperLength = l.length;
        }
      }
      const Job job = printUnder(dms);
      EXPECT_EQ(describe(job, c.regions), renderer::kColourBuild ? c.colour : c.first);
      EXPECT_EQ(job.letters().back(), 'D');
    }
  }

  uint32_t percent_ = 100;
  std::vector<int64_t> counts_;
};

}  // namespace
