#pragma once
// The driver loaded as the engine loads it, with a file printer, the sample
// PPD and the job stream read back from the printer sink.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jobstream/jobstream.h>
#include <plat/path.h>
#include <plat/spool.h>
#include <plat/spool_dc.h>
#include <plat/spool_ddi.h>
#include <ppd/bpd.h>
#include <rqtnsettings/driver_settings.h>
#include <testkit/fixture.h>
#include <testkit/pages.h>

#include "compose.h"
#include "device.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace ddi = plat::ddi;

std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string samplePpd(std::string_view codec, bool faxWhite, bool colourDevice = false) {
  std::string ppd = testkit::readFile(PPD_SAMPLE);
  auto swap = [&](std::string_view from, std::string_view to) {
    auto at = ppd.find(from);
    if (at != std::string::npos) ppd.replace(at, from.size(), to);
  };
  // MH and MR through the Codec value with the Compression option taken out;
  // MMR and JBIG through that option's pseudo record.
  if (codec == "MH" || codec == "MR") {
    swap("*Codec: JBIG", std::string("*Codec: ") + std::string(codec));
    const auto from = ppd.find("*OpenUI *Compression"), to = ppd.find("*CloseUI: *Compression");
    ppd.erase(from, to + std::strlen("*CloseUI: *Compression") - from);
  } else if (codec == "MMR") {
    swap("*DefaultCompression: JBIG", "*DefaultCompression: MMR");
  }
  if (!faxWhite) swap("*AddFaxWhite: True", "*AddFaxWhite: False");
  if (colourDevice) swap("*ColorDevice: False", "*ColorDevice: True");
  return ppd;
}

struct Job {
  std::vector<uint8_t> bytes;
  std::unique_ptr<jobstream::Reader> reader;  // holds the bytes the items' spans show
  std::vector<jobstream::Item> items;
  std::vector<uint8_t> letters() const {
    std::vector<uint8_t> l;
    for (const auto& i : items)
      if (i.kind == jobstream::Item::Kind::Record) l.push_back(i.letter);
    return l;
  }
};

class RendererDriverTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    testkit::SuiteRootTest::SetUp();
    driverPath_ = RENDERER_DRIVER;
    // The codec images stay loaded for the whole run: loading and unloading
    // them for every page of every test runs out of the loader's static TLS
    // room for the libraries they pull in.
    static const bool codecsKept = [this] {
      const std::string folder = std::filesystem::path(driverPath_).parent_path().string();
      for (const char* name : {"/Pack32.so", "/QTXJBIG.so"})
        if (!dlopen((folder + name).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) return false;
      return true;
    }();
    ASSERT_TRUE(codecsKept) << dlerror();
    module_ = dlopen(driverPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    auto enable = reinterpret_cast<ddi::PFN_DrvEnableDriver>(dlsym(module_, "DrvEnableDriver"));
    ASSERT_NE(enable, nullptr);
    ASSERT_TRUE(enable(ddi::kEngineVersion, sizeof data_, &data_));
    plat::spool::FilePrinter fp;
    fp.name = "Renderer Printer";
    fp.output = rootPath("out.pdf");
    ASSERT_EQ(plat::spool::addFilePrinter(fp), 0u);
    ASSERT_EQ(plat::spool::openPrinter(fp.name, printer_), 0u);
    ddi::engBindPrinter(printer_, [this](std::span<const uint8_t> b) -> uint32_t {
      if (refuseAfter_ == 0) return 0;
      --refuseAfter_;
      stream_.insert(stream_.end(), b.begin(), b.end());
      return uint32_t(b.size());
    });
    usePpd("MH", false);
  }
  void TearDown() override {
    ddi::engBindPrinter(printer_, {});
    if (printer_) plat::spool::closePrinter(printer_);
    if (module_) dlclose(module_);
    testkit::SuiteRootTest::TearDown();
  }

  void usePpd(std::string_view codec, bool faxWhite, bool colourDevice = false) {
    writePpd(samplePpd(codec, faxWhite, colourDevice));
    engine_.driverName = wide(driverPath_);
    engine_.dataFile = wide(rootPath("NVMF4000.PPD"));
  }
  // A BPD compiled from the last PPD can carry the same file time as this
  // one, and an equal time counts as fresh: it goes, so this PPD is compiled.
  void writePpd(const std::string& text) {
    ASSERT_TRUE(testkit::writeFile(rootPath("NVMF4000.PPD"), text));
    std::filesystem::remove(rootPath("NVMF4000.BPD"));
  }

  template <class F>
  F fn(uint32_t index) {
    return reinterpret_cast<F>(data_.pdrvfn[index].pfn);
  }

  ddi::DHPDEV enablePdev(const rqtn::RQTN_DevMode* dm, ddi::GDIINFO& gi, ddi::DEVINFO& di) {
    return fn<ddi::PFN_DrvEnablePDEV>(ddi::INDEX_DrvEnablePDEV)(dm, nullptr, 0, nullptr, sizeof gi, &gi, sizeof di, &di,
                                                                &engine_, u"Renderer Printer", printer_);
  }

  // A DEVMODE as a program would pass it: the driver's defaults for the
  // sample PPD, changed by `edit`.
  rqtn::RQTN_DevMode devmode(uint16_t dpi, bool landscape, int16_t copies = 1) {
    rqtn::RQTN_DevMode dm{};
    dm.dm.dmSpecVersion = rqtn::kSpecVersion;
    dm.dm.dmSize = sizeof dm.dm;
    dm.dm.dmDriverExtra = sizeof dm.priv;
    dm.dm.dmFields = rqtn::DM_ORIENTATION | rqtn::DM_COPIES | rqtn::DM_PAPERSIZE;
    dm.dm.dmOrientation = landscape ? 2 : 1;
    dm.dm.dmCopies = copies;
    dm.dm.dmPaperSize = rqtn::DMPAPER_A4;
    dm.dm.dmPrintQuality = int16_t(dpi);
    dm.priv.signature = 0;  // no private part: the driver's own defaults apply
    return dm;
  }

  // The driver's own DEVMODE for the sample PPD (public and private part).
  rqtn::RQTN_DevMode fullDevmode(uint16_t dpi) {
    auto image = ppd::loadOrCompileBpd(rootPath("NVMF4000.PPD"), nullptr, 0, renderer::kPpdVariant);
    EXPECT_TRUE(image);
    rqtn::RQTN_DevMode dm =
        image ? rqtn::defaultDevMode(rqtn::factsOf(*image), rqtn::kPdMetric, 1252) : rqtn::RQTN_DevMode{};
    dm.priv.resolution = dpi;
    return dm;
  }

  // One document of `pages` pages, each drawn by `draw` into the surface;
  // the drawn pages (1 black) are kept.
  // `tweak` changes the device's state before the document starts.
  Job print(const rqtn::RQTN_DevMode* dm, int pages, const std::function<void(ddi::SURFOBJ&, int)>& draw,
            std::vector<testkit::Page>* drawn = nullptr,
            const std::function<void(renderer::RendererDevice&)>& tweak = {}) {
    ddi::GDIINFO gi{};
    ddi::DEVINFO di{};
    ddi::DHPDEV dev = enablePdev(dm, gi, di);
    EXPECT_NE(dev, nullptr);
    if (!dev) return {};
    if (tweak) tweak(*static_cast<renderer::RendererDevice*>(dev));
    fn<ddi::PFN_DrvCompletePDEV>(ddi::INDEX_DrvCompletePDEV)(dev, &engine_);
    auto* so = static_cast<ddi::SURFOBJ*>(fn<ddi::PFN_DrvEnableSurface>(ddi::INDEX_DrvEnableSurface)(dev));
    EXPECT_NE(so, nullptr);
    if (!so) return {};
    EXPECT_TRUE(fn<ddi::PFN_DrvStartDoc>(ddi::INDEX_DrvStartDoc)(so, u"doc", 1));
    for (int p = 0; p < pages; ++p) {
      EXPECT_TRUE(fn<ddi::PFN_DrvStartPage>(ddi::INDEX_DrvStartPage)(so));
      draw(*so, p);
      if (drawn) {
        testkit::Page page = testkit::blankPage(so->sizlBitmap.cx, so->sizlBitmap.cy);
        for (int y = 0; y < page.height; ++y)
          for (size_t x = 0; x < page.rowBytes(); ++x)
            page.row(y)[x] = uint8_t(~static_cast<uint8_t*>(so->pvScan0)[size_t(y) * size_t(so->lDelta) + x]);
        if (page.width % 8)
          for (int y = 0; y < page.height; ++y)
            page.row(y)[page.rowBytes() - 1] &= uint8_t(0xFF << (8 - page.width % 8));
        drawn->push_back(std::move(page));
      }
      ddi::POINTL origin{};
      EXPECT_TRUE(fn<ddi::PFN_DrvStartBanding>(ddi::INDEX_DrvStartBanding)(so, &origin));
      EXPECT_TRUE(fn<ddi::PFN_DrvNextBand>(ddi::INDEX_DrvNextBand)(so, &origin));
      EXPECT_EQ(origin.x, -1);
    }
    EXPECT_TRUE(fn<ddi::PFN_DrvEndDoc>(ddi::INDEX_DrvEndDoc)(so, 0));
    fn<ddi::PFN_DrvDisableSurface>(ddi::INDEX_DrvDisableSurface)(dev);
    fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(dev);
    return takeJob();
  }

  // The bytes the printer sink received so far, read into items.
  Job takeJob() {
    Job job;
    job.bytes = std::move(stream_);
    stream_.clear();
    job.reader = std::make_unique<jobstream::Reader>();
    job.reader->feed(job.bytes);
    job.reader->finish();
    while (auto item = job.reader->next()) job.items.push_back(*item);
    return job;
  }

  // The images of the job: the g sizes and the joined h data of each page.
  struct Coded {
    int width, height;
    std::vector<uint8_t> data;
    std::vector<uint8_t> flags;
  };
  static std::vector<Coded> images(const Job& job) {
    std::vector<Coded> out;
    for (const auto& i : job.items) {
      if (i.kind != jobstream::Item::Kind::Record) continue;
      if (i.letter == 'g' && i.data.size() == 4)
        out.push_back({i.data[0] | i.data[1] << 8, i.data[2] | i.data[3] << 8, {}, {}});
      if (i.letter == 'h' && !out.empty() && !i.data.empty()) {
        out.back().flags.push_back(i.data[0]);
        out.back().data.insert(out.back().data.end(), i.data.begin() + 1, i.data.end());
      }
    }
    return out;
  }

  // A page of text-like marks and a frame, drawn as the engine would (0 black).
  static void drawMarks(ddi::SURFOBJ& so, int seed) {
    testkit::Page marks = testkit::textPage({so.sizlBitmap.cx, so.sizlBitmap.cy}, uint32_t(seed + 7));
    auto* bits = static_cast<uint8_t*>(so.pvScan0);
    for (int y = 0; y < so.sizlBitmap.cy; ++y)
      for (size_t x = 0; x < marks.rowBytes(); ++x)
        bits[size_t(y) * size_t(so.lDelta) + x] &= uint8_t(~marks.row(y)[x]);
    for (int x = 0; x < so.sizlBitmap.cx; ++x) bits[x / 8] &= uint8_t(~(0x80 >> (x % 8)));  // top edge
  }

  std::string driverPath_;
  void* module_ = nullptr;
  ddi::DRVENABLEDATA data_{};
  plat::spool::Handle printer_ = nullptr;
  ddi::ENGDEVICE engine_;
  std::vector<uint8_t> stream_;
  long refuseAfter_ = -1;
};

}  // namespace
