// The driver driven as the engine drives it: loaded by path, devices made
// for a file printer and a PPD, pages drawn into the surface and sent; the
// job stream is read back from the printer sink and every page decoded with
// libtiff or jbigkit.
#include "compose_fixture.h"
#include "driver_fixture.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jbigkit.h>
#include <libtiff_fax.h>
#include <plat/bytes.h>

namespace {


// The two refused calls get their own table d, so data_, filled by SetUp(), still holds the result
// of the accepted call when its entries are checked below.
TEST_F(RendererDriverTest, EnableDriverChecksTheEngineAndHandsTheTable) {
  auto enable = reinterpret_cast<ddi::PFN_DrvEnableDriver>(dlsym(module_, "DrvEnableDriver"));
  ddi::DRVENABLEDATA d{};
  ddi::EngSetLastError(0);
  // 0x1FFFF is one below the 0x20000 that the driver reports as its version. The last error is
  // cleared beforehand, so the 119 read afterwards must come from this call.
  EXPECT_FALSE(enable(0x1FFFF, sizeof d, &d));
  EXPECT_EQ(ddi::EngGetLastError(), 119u);
  // The version is right this time, and the refusal comes from the size: 8 bytes cannot hold the
  // version, the entry count and the table pointer together.
  EXPECT_FALSE(enable(ddi::kEngineVersion, 8, &d));
  ASSERT_EQ(data_.c, 23u);
  EXPECT_EQ(data_.iDriverVersion, 0x20000u);
  // fn() takes an entry by its position and does not search for iFunc. Each entry must therefore
  // sit at its own index, or the other tests would call a different driver function through a
  // wrong signature.
  for (uint32_t i = 0; i < data_.c; ++i) EXPECT_EQ(data_.pdrvfn[i].iFunc, i);
}

// Three devices are made one after another from the same PPD: portrait, landscape and four pages
// on a sheet. Each is disabled before the next is enabled, and gi and di are filled anew by each
// enablePdev() call.
TEST_F(RendererDriverTest, DeviceInformationFromPaperAndResolution) {
  ddi::GDIINFO gi{};
  ddi::DEVINFO di{};
  auto dm = devmode(300, false);
  ddi::DHPDEV dev = enablePdev(&dm, gi, di);
  ASSERT_NE(dev, nullptr);
  // A4 from the forms (210 x 297 mm) narrowed to the PPD's 12 12 583 830 points.
  EXPECT_EQ(gi.ulLogPixelsX, 600u);  // the sample PPD's default resolution wins over dmPrintQuality
  // 210 mm at 600 dpi is 210 * 600 / 25.4 = 4960.6, rounded to 4961. The length is 297 * 600 /
  // 25.4 = 7015.7, rounded to 7016.
  EXPECT_EQ(gi.szlPhysSize.cx, 4961);
  EXPECT_EQ(gi.szlPhysSize.cy, 7016);
  // The left margin of 12 points becomes 12 * 600 / 72 = 100 dots. The right edge at 583 points
  // becomes 4858 dots (4858.3 cut), which leaves 4758 printable dots across.
  EXPECT_EQ(gi.ptlPhysOffset.x, 100);
  EXPECT_EQ(gi.ulHorzRes, uint32_t(4858 - 100));
  EXPECT_EQ(gi.ulTechnology, 2u);
  EXPECT_EQ(gi.flTextCaps, 0x19F7u);
  EXPECT_EQ(gi.ulHTPatternSize, 7u);
  // The diagonal of a square pixel, with 1.414 standing for the square root of two: 600 * 1414 /
  // 1000 is 848 in whole numbers.
  EXPECT_EQ(gi.ulAspectXY, 600u * 1414 / 1000);
  // No halftone setup stored: the default colour information.
  EXPECT_EQ(gi.ciDevice.Red.x, 6380);
  EXPECT_EQ(gi.ciDevice.AlignmentWhite.y, 3290);
  EXPECT_EQ(gi.ciDevice.MagentaInYellowDye, 10000);
  EXPECT_EQ(gi.ulDevicePelsDPI, 0u);
  EXPECT_EQ(di.cxDither, 6);
  EXPECT_EQ(std::u16string(di.lfAnsiVarFont.lfFaceName), u"Helvetica");
  // Ten points at 600 dpi with rounding: -(10 * 600 + 36) / 72 is -83, as integer division cuts
  // towards zero. The negative sign asks for a character height and not a cell height.
  EXPECT_EQ(di.lfDefaultFont.lfHeight, (-36 - 6000) / 72);
  fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(dev);

  auto land = devmode(300, true);
  dev = enablePdev(&land, gi, di);
  ASSERT_NE(dev, nullptr);
  EXPECT_EQ(gi.szlPhysSize.cx, 7016);  // the A4 length
  EXPECT_EQ(gi.szlPhysSize.cy, 4961);
  fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(dev);

  // Four on one sheet at 600 dpi: drawn at 48 percent.
  auto image = ppd::loadOrCompileBpd(rootPath("NVMF4000.PPD"), nullptr, 0, ppd::PpdVariant::kFirst);
  ASSERT_TRUE(image);
  // The N-up settings lie in the private part, so a complete DEVMODE is needed here. The one from
  // devmode() has a zero signature, and the driver would put its own defaults in place of these
  // values.
  rqtn::RQTN_DevMode nup = rqtn::defaultDevMode(rqtn::factsOf(*image), rqtn::kPdMetric, 1252);
  nup.priv.flags |= rqtn::kPrivNUp;
  // nUp is not the number of pages: as the composition cases further down show, 1 puts two pages
  // on a sheet and 2 puts four.
  nup.priv.nUp = 2;
  nup.priv.resolution = 600;
  dev = enablePdev(&nup, gi, di);
  ASSERT_NE(dev, nullptr);
  // 600 * 48 / 100 = 288. The reduction shows in the resolution reported to the program.
  EXPECT_EQ(gi.ulLogPixelsX, 288u);
  fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(dev);
}

// A handle whose record no longer carries its signature must be turned away by the entry points,
// and a PPD that cannot be found must give no device at all.
TEST_F(RendererDriverTest, DamagedDevicesAndMissingPpdsFail) {
  ddi::GDIINFO gi{};
  ddi::DEVINFO di{};
  ddi::DHPDEV dev = enablePdev(nullptr, gi, di);
  ASSERT_NE(dev, nullptr);
  // The handle points straight at the device record, whose first 32-bit word is the start
  // signature. The word is saved, zeroed for the two calls below and then put back.
  auto* raw = static_cast<uint8_t*>(dev);
  // The end signature sits behind the record; damage the start one.
  const uint32_t saved = *reinterpret_cast<uint32_t*>(raw);
  *reinterpret_cast<uint32_t*>(raw) = 0;
  ddi::EngSetLastError(0);
  EXPECT_EQ(fn<ddi::PFN_DrvEnableSurface>(ddi::INDEX_DrvEnableSurface)(dev), nullptr);
  EXPECT_EQ(ddi::EngGetLastError(), 87u);
  // The same damaged record is passed as the old and the new device, so the reset has no valid one
  // to work with.
  EXPECT_FALSE(fn<ddi::PFN_DrvResetPDEV>(ddi::INDEX_DrvResetPDEV)(dev, dev));
  *reinterpret_cast<uint32_t*>(raw) = saved;
  // The signature has to be back before this call: the device can then be recognised and released
  // like an undamaged one.
  fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(dev);

  engine_.dataFile = wide(rootPath("missing.PPD"));
  EXPECT_EQ(enablePdev(nullptr, gi, di), nullptr);
}

// The job is checked in three ways: its first raw bytes, the order of its record letters, and the
// JCL text around the records, which does not appear among the letters.
TEST_F(RendererDriverTest, OnePageJobRecordsInOrder) {
  auto dm = devmode(600, false, 3);
  Job job = print(&dm, 1, [](ddi::SURFOBJ& so, int p) { drawMarks(so, p); });
  ASSERT_GE(job.bytes.size(), 3u);
  EXPECT_EQ(std::vector<uint8_t>(job.bytes.begin(), job.bytes.begin() + 3), (std::vector<uint8_t>{0x1B, 0x27, 0x31}));
  const auto letters = job.letters();
  ASSERT_GE(letters.size(), 2u);
  EXPECT_EQ(letters[0], 'c');
  EXPECT_EQ(letters[1], 'j');
  // An absent letter gives letters.size(), which is not less than any other position. Each
  // comparison below thus also demands that its left letter is present. Only the first occurrence
  // of a letter counts.
  auto pos = [&](uint8_t l) { return std::find(letters.begin(), letters.end(), l) - letters.begin(); };
  EXPECT_LT(pos('o'), pos('d'));
  EXPECT_LT(pos('d'), pos('m'));
  EXPECT_LT(pos('m'), pos('M'));
  EXPECT_LT(pos('M'), pos('C'));
  EXPECT_LT(pos('C'), pos('p'));
  EXPECT_LT(pos('p'), pos('g'));
  EXPECT_EQ(letters.back(), 'D');
  // The page is closed by q and the document by D, so with a single page these two must be the
  // last records.
  EXPECT_EQ(letters[letters.size() - 2], 'q');
  EXPECT_TRUE(std::any_of(job.items.begin(), job.items.end(), [](const jobstream::Item& i) {
    return i.kind == jobstream::Item::Kind::Record && i.letter == 'o' && i.data.size() == 1 && i.data[0] == 3;
  }));
  // The sample PPD speaks PJL: its JCL text opens and closes the job.
  const std::string text(job.bytes.begin(), job.bytes.end());
  EXPECT_NE(text.find("@PJL JOB"), std::string::npos);
  EXPECT_NE(text.find("@PJL ENTER LANGUAGE = POSTSCRIPT"), std::string::npos);
  EXPECT_NE(text.rfind("@PJL EOJ"), std::string::npos);
  // The length 3 is given because the text holds NUL bytes, at which a plain literal would be cut.
  // These three bytes end the records, and the closing JCL must come after them.
  EXPECT_GT(text.rfind("@PJL EOJ"), text.find(std::string("\x1B\x00\x00", 3)));
}

// Each codec is taken through the whole path: the drawn surface is kept, the h data of each page
// is joined, an independent decoder unpacks it, and the result must match the surface bit for bit.
// The landscape case adds the turn that the driver makes before coding.
TEST_F(RendererDriverTest, PagesDecodeToTheDrawnSurface) {
  struct Case {
    const char* codec;
    bool landscape;
    uint8_t code;
  } cases[] = {{"MH", false, 1}, {"MR", false, 2}, {"MMR", false, 3}, {"JBIG", false, 4}, {"MMR", true, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.codec) + (c.landscape ? " landscape" : ""));
    // The codec is chosen in the PPD and not in the DEVMODE, so each case writes a new PPD before
    // its device is made.
    usePpd(c.codec, false);
    auto dm = devmode(300, c.landscape);
    std::vector<testkit::Page> drawn;
    Job job = print(
        &dm, 2, [](ddi::SURFOBJ& so, int p) { drawMarks(so, p); }, &drawn);
    const auto coded = images(job);
    for (const auto& i : job.items)
      if (i.kind == jobstream::Item::Kind::Record && i.letter == 'd') {
        // The d record names the coding by number, and the table above holds the number expected
        // for each codec.
        EXPECT_EQ(i.data[0], c.code);
      }
    ASSERT_EQ(coded.size(), 2u);
    for (size_t p = 0; p < coded.size(); ++p) {
      const auto& img = coded[p];
      ASSERT_FALSE(img.flags.empty());
      // images() splits the first byte of each h record off as its flags. A page can take several
      // h records: bit 0x02 marks the first of them and bit 0x01 the last.
      EXPECT_TRUE(img.flags.front() & 0x02);
      EXPECT_TRUE(img.flags.back() & 0x01);
      testkit::Page want = drawn[p];
      if (c.landscape) {
        // Turned clockwise: the top of the page lands at the right edge.
        testkit::Page turned = testkit::blankPage(img.width, img.height);
        for (int y = 0; y < want.height; ++y)
          for (int x = 0; x < want.width; ++x)
            if (want.black(x, y)) turned.setBlack(img.width - 1 - y, x);
        want = turned;
        EXPECT_EQ(img.width, (drawn[p].height + 7) / 8 * 8);
      } else {
        EXPECT_EQ(img.width, want.width);
        EXPECT_EQ(img.height, want.height);
      }
      testkit::Page got;
      if (std::string(c.codec) == "JBIG") {
        // A JBIG stream carries its own width and height, so they are not passed in. The fax
        // codings have no such header, and libtiff has to be told the size from the g record.
        ASSERT_TRUE(reference::jbigkitDecode(img.data, got));
      } else {
        reference::FaxStream fs;
        fs.coding = std::string(c.codec) == "MH"   ? reference::FaxCoding::kMH
                    : std::string(c.codec) == "MR" ? reference::FaxCoding::kMR
                                                   : reference::FaxCoding::kMMR;
        // The fax data is packed with the first pixel's code in the lowest bit of each byte. Read
        // in the other bit order, the same bytes would decode to garbage or not at all.
        fs.lsbFirst = true;
        ASSERT_TRUE(reference::libtiffDecode(img.data, img.width, img.height, fs, got));
      }
      // The sizes must agree before the rows are compared, as memcmp reads want.rowBytes() from
      // both pages.
      ASSERT_EQ(got.width, want.width);
      ASSERT_EQ(got.height, want.height);
      int diff = 0;
      // Whole rows are compared, including the spare bits in the last byte when the width is not a
      // multiple of 8. That works because print() clears those bits in the pages it keeps.
      for (int y = 0; y < want.height; ++y) diff += std::memcmp(got.row(y), want.row(y), want.rowBytes()) != 0;
      EXPECT_EQ(diff, 0) << "rows differ on page " << p;
    }
  }
}

// Three settings that change the job around the page and not the page itself, so the pages are
// left undrawn. Each block starts from a fresh fullDevmode(), and no change carries over to the
// next.
TEST_F(RendererDriverTest, JobControlManualFeedAndCollate) {
  auto has = [](const Job& job, uint8_t letter, std::vector<uint8_t> data) {
    // The record must match in letter and in its complete data. A record with the same letter but
    // more bytes does not count.
    return std::any_of(job.items.begin(), job.items.end(), [&](const jobstream::Item& i) {
      return i.kind == jobstream::Item::Kind::Record && i.letter == letter &&
             std::vector<uint8_t>(i.data.begin(), i.data.end()) == data;
    });
  };
  auto blank = [](ddi::SURFOBJ&, int) {};
  {
    SCOPED_TRACE("no job control");
    auto dm = fullDevmode(300);
    // With this private flag the PJL text at both ends disappears, while the records between them
    // still run from c to D.
    dm.priv.flags |= 0x4000;
    Job job = print(&dm, 1, blank);
    const std::string text(job.bytes.begin(), job.bytes.end());
    EXPECT_EQ(text.find("@PJL"), std::string::npos);
    EXPECT_EQ(job.letters().front(), 'c');
    EXPECT_EQ(job.letters().back(), 'D');
  }
  {
    SCOPED_TRACE("manual feed");
    auto dm = fullDevmode(300);
    dm.dm.dmFields |= rqtn::DM_DEFAULTSOURCE;
    dm.dm.dmDefaultSource = rqtn::DMBIN_MANUAL;
    Job job = print(&dm, 1, blank);
    const std::string text(job.bytes.begin(), job.bytes.end());
    const auto on = text.find("%%BeginFeature: *ManualFeed True\n");
    const auto off = text.find("%%BeginFeature: *ManualFeed False\n");
    const auto end = text.find(std::string("\x1B\x00\x00", 3));
    ASSERT_NE(on, std::string::npos);
    ASSERT_NE(off, std::string::npos);
    // Manual feed is switched on ahead of the byte sequence that ends the records and off again
    // behind it, so the setting does not stay in the printer after the job.
    EXPECT_LT(on, end);
    EXPECT_GT(off, end);
    // The default-source record would contradict the manual feed. The collate case below shows it
    // present when no source is named.
    EXPECT_FALSE(has(job, 'l', {0x80}));
  }
  {
    SCOPED_TRACE("collate only with copies");
    auto dm = fullDevmode(300);
    dm.dm.dmFields |= rqtn::DM_COLLATE;
    dm.dm.dmCollate = 1;
    Job one = print(&dm, 1, blank);
    // Collating a single copy has no effect, so the s record is left out although dmCollate is
    // set. With dmCopies at 2 the same DEVMODE brings it, together with the copy count in o.
    EXPECT_FALSE(has(one, 's', {0x01, 0x00}));
    EXPECT_TRUE(has(one, 'l', {0x80}));  // no tray: the default source
    dm.dm.dmCopies = 2;
    Job two = print(&dm, 1, blank);
    EXPECT_TRUE(has(two, 's', {0x01, 0x00}));
    EXPECT_TRUE(has(two, 'o', {0x02}));
  }
}

TEST_F(RendererDriverTest, FaxWhitePagesAreCentredOnTheFaxPage) {
  // Fax white makes the driver place the page on the larger fax page. The sample PPD has zeros for
  // that size, so the A4 entry is rewritten to 2560 x 3600 before the device is made.
  usePpd("MMR", true);
  std::string ppd = testkit::readFile(rootPath("NVMF4000.PPD"));
  const std::string from = "*FAXDimension A4: \"1728 2292 0 0\"";
  ppd.replace(ppd.find(from), from.size(), "*FAXDimension A4: \"1728 2292 2560 3600\"");
  writePpd(ppd);
  // The resolution has to be really 300 here, which takes the private part of a full DEVMODE. At
  // the PPD's default of 600 dpi the page would be 4758 dots wide and could not fit into 2560.
  auto dm = fullDevmode(300);
  std::vector<testkit::Page> drawn;
  Job job = print(
      &dm, 1, [](ddi::SURFOBJ& so, int p) { drawMarks(so, p); }, &drawn);
  const auto coded = images(job);
  ASSERT_EQ(coded.size(), 1u);
  ASSERT_EQ(coded[0].width, 2560);
  ASSERT_EQ(coded[0].height, 3600);
  const testkit::Page& page = drawn[0];
  // Half the free space on each side, rounded up to a multiple of 8 so that the page starts on a
  // byte. For a page 2379 dots wide: 2560 - 2379 = 181, half is 90, and the offset becomes 96. The
  // rows are treated alike.
  const int x0 = ((2560 - page.width) / 2 + 7) / 8 * 8, y0 = ((3600 - page.height) / 2 + 7) / 8 * 8;
  testkit::Page want = testkit::blankPage(2560, 3600);
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.black(x, y)) want.setBlack(x0 + x, y0 + y);
  reference::FaxStream fs;
  fs.coding = reference::FaxCoding::kMMR;
  fs.lsbFirst = true;
  testkit::Page got;
  ASSERT_TRUE(reference::libtiffDecode(coded[0].data, 2560, 3600, fs, got));
  int diff = 0;
  for (int y = 0; y < want.height; ++y) diff += std::memcmp(got.row(y), want.row(y), want.rowBytes()) != 0;
  EXPECT_EQ(diff, 0);
}

// The engine changes settings by making a second device and handing the running document over to
// it. Device a sends one portrait page, b takes over through DrvResetPDEV and sends a landscape
// one, and both must form a single job in stream_.
TEST_F(RendererDriverTest, SettingsChangedInTheMiddleOfADocument) {
  auto portrait = devmode(300, false);
  auto landscape = devmode(300, true);
  ddi::GDIINFO gi{};
  ddi::DEVINFO di{};
  ddi::DHPDEV a = enablePdev(&portrait, gi, di);
  ASSERT_NE(a, nullptr);
  auto* sa = static_cast<ddi::SURFOBJ*>(fn<ddi::PFN_DrvEnableSurface>(ddi::INDEX_DrvEnableSurface)(a));
  ASSERT_TRUE(fn<ddi::PFN_DrvStartDoc>(ddi::INDEX_DrvStartDoc)(sa, u"doc", 1));
  ASSERT_TRUE(fn<ddi::PFN_DrvStartPage>(ddi::INDEX_DrvStartPage)(sa));
  ddi::POINTL origin{};
  ASSERT_TRUE(fn<ddi::PFN_DrvNextBand>(ddi::INDEX_DrvNextBand)(sa, &origin));
  ddi::DHPDEV b = enablePdev(&landscape, gi, di);
  ASSERT_NE(b, nullptr);
  // The hand-over comes after a has sent its page and before a is disabled. What b needs to
  // continue the document, such as the fact that the header is already out, has to pass from a to
  // b here.
  ASSERT_TRUE(fn<ddi::PFN_DrvResetPDEV>(ddi::INDEX_DrvResetPDEV)(a, b));
  fn<ddi::PFN_DrvDisableSurface>(ddi::INDEX_DrvDisableSurface)(a);
  fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(a);
  auto* sb = static_cast<ddi::SURFOBJ*>(fn<ddi::PFN_DrvEnableSurface>(ddi::INDEX_DrvEnableSurface)(b));
  // The engine starts the document again on the new surface. After a reset this must not open a
  // second job, which the count of c records below confirms.
  ASSERT_TRUE(fn<ddi::PFN_DrvStartDoc>(ddi::INDEX_DrvStartDoc)(sb, u"doc", 1));
  ASSERT_TRUE(fn<ddi::PFN_DrvStartPage>(ddi::INDEX_DrvStartPage)(sb));
  ASSERT_TRUE(fn<ddi::PFN_DrvNextBand>(ddi::INDEX_DrvNextBand)(sb, &origin));
  ASSERT_TRUE(fn<ddi::PFN_DrvEndDoc>(ddi::INDEX_DrvEndDoc)(sb, 0));
  fn<ddi::PFN_DrvDisableSurface>(ddi::INDEX_DrvDisableSurface)(b);
  fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(b);
  jobstream::Reader reader;
  reader.feed(stream_);
  reader.finish();
  std::string letters, feedAndSheet;
  while (auto item = reader.next()) {
    // The h records are left out because their number depends on how the image data is cut up.
    // That would make the expected letter string unpredictable.
    if (item->kind != jobstream::Item::Kind::Record || item->letter == 'h') continue;
    letters += char(item->letter);
    if ((item->letter == 'm' || item->letter == 'M') && item->data.size() == 1)
      feedAndSheet += char(item->letter) + std::to_string(item->data[0]);
  }
  // One job header; the second page repeats resolution, feed and sheet
  // orientation (the paper is the same A4), and no second first-page record.
  const auto second = letters.find('q') + 1;
  // Both letters occur once over the two pages: c from the job header and C from the records of
  // the first page.
  EXPECT_EQ(std::count(letters.begin(), letters.end(), 'c'), 1);
  EXPECT_EQ(std::count(letters.begin(), letters.end(), 'C'), 1);
  EXPECT_EQ(letters.substr(second), "abmMpgqD");
  // The feed follows the A4 form as defined, the sheet the new orientation.
  EXPECT_EQ(feedAndSheet, "m1M0m1M1");
}

// A codec that cannot be loaded must cost only the image: the page is still opened with p and
// closed with q, the job ends with D, and neither a g nor an h record is sent.
TEST_F(RendererDriverTest, MissingCodecImageKeepsThePageRecords) {
  // The driver alone in a folder: no Pack32 beside it.
  const std::string lone = rootPath("lone/QTXNTRZM.so");
  std::filesystem::create_directories(rootPath("lone"));
  std::filesystem::copy_file(driverPath_, lone);
  // The driver that runs is still the one SetUp() loaded. Only the path it is told changes, and
  // that path decides the folder in which it looks for its codecs.
  engine_.driverName = wide(lone);
  auto dm = devmode(300, false);
  Job job = print(&dm, 1, [](ddi::SURFOBJ& so, int p) { drawMarks(so, p); });
  const auto letters = job.letters();
  EXPECT_NE(std::find(letters.begin(), letters.end(), 'p'), letters.end());
  EXPECT_NE(std::find(letters.begin(), letters.end(), 'q'), letters.end());
  EXPECT_EQ(std::find(letters.begin(), letters.end(), 'g'), letters.end());
  EXPECT_EQ(std::find(letters.begin(), letters.end(), 'h'), letters.end());
  EXPECT_EQ(letters.back(), 'D');
}

// First a job with one copy, for which no o record is written, then a job whose output is refused.
// print() empties stream_ through takeJob(), so the second part starts with nothing received.
TEST_F(RendererDriverTest, CopiesAndARefusedWriteStopTheJob) {
  auto one = devmode(300, false, 1);
  Job job = print(&one, 1, [](ddi::SURFOBJ&, int) {});
  const auto letters = job.letters();
  EXPECT_EQ(std::find(letters.begin(), letters.end(), 'o'), letters.end());

  // The spooler refuses the first write: the job stops, the next page is refused.
  ddi::GDIINFO gi{};
  ddi::DEVINFO di{};
  ddi::DHPDEV dev = enablePdev(&one, gi, di);
  ASSERT_NE(dev, nullptr);
  auto* so = static_cast<ddi::SURFOBJ*>(fn<ddi::PFN_DrvEnableSurface>(ddi::INDEX_DrvEnableSurface)(dev));
  ASSERT_NE(so, nullptr);
  // From now on the sink answers 0 for every write. The member starts at -1, and counting down
  // from there does not reach 0, so by default nothing is refused.
  refuseAfter_ = 0;
  ASSERT_TRUE(fn<ddi::PFN_DrvStartDoc>(ddi::INDEX_DrvStartDoc)(so, u"doc", 1));
  EXPECT_TRUE(fn<ddi::PFN_DrvStartPage>(ddi::INDEX_DrvStartPage)(so));  // still buffered
  ddi::POINTL origin{};
  EXPECT_TRUE(fn<ddi::PFN_DrvNextBand>(ddi::INDEX_DrvNextBand)(so, &origin));  // image data goes out directly
  // The refusal shows up here and not in the DrvNextBand call that met it: that call still reports
  // success, and the failed state is remembered until the next page is asked for.
  EXPECT_FALSE(fn<ddi::PFN_DrvStartPage>(ddi::INDEX_DrvStartPage)(so));
  EXPECT_TRUE(fn<ddi::PFN_DrvEndDoc>(ddi::INDEX_DrvEndDoc)(so, 0));
  // Even the buffered header must not arrive later: DrvEndDoc succeeds but sends nothing more.
  EXPECT_TRUE(stream_.empty());
  fn<ddi::PFN_DrvDisableSurface>(ddi::INDEX_DrvDisableSurface)(dev);
  fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(dev);
  EXPECT_EQ(ddi::engPoolBlocks(0x68737044), 0u);  // the device's memory went with it
}

// A Type 1 metrics file: the PFM header with its device and face names.
std::string pfmFile(std::string_view device, std::string_view face, uint16_t weight) {
  // The fixed header takes 117 bytes, zeroed so that fields not set below read as 0. The two names
  // follow it, each ended by a NUL.
  std::string f(117, '\0');
  // The address is taken anew on each call, since appending the names can move the string's
  // memory.
  auto put16 = [&](size_t at, uint16_t v) { plat::bytes::putLe16(&f[at], v); };
  put16(0, 0x100);
  put16(83, weight);
  put16(91, 480);
  // The offset of the device name is the length so far, read before the name is appended: 117. For
  // "PostScript" with its NUL, 11 bytes, the face offset below becomes 128.
  put16(101, uint16_t(f.size()));
  f += std::string(device) + '\0';
  put16(105, uint16_t(f.size()));
  f += std::string(face) + '\0';
  return f;
}

// Fonts come from three places: the PPD and the remote Type 1 fonts end up in deviceFonts, the
// machine's own Type 1 fonts in type1Fonts. The last part damages a font in the compiled BPD, so
// it runs after the devices above are gone.
TEST_F(RendererDriverTest, DeviceFontRecordsAndTrueTypeSubstitutes) {
  ddi::GDIINFO gi{};
  ddi::DEVINFO di{};
  // The machine's own Type 1 fonts (one made for another device), and one remote.
  ASSERT_TRUE(testkit::writeFile(rootPath("gara.pfm"), pfmFile("PostScript", "Garamond", 700)));
  ASSERT_TRUE(testkit::writeFile(rootPath("pcl.pfm"), pfmFile("PCL", "Other", 400)));
  // The device name is in capitals on purpose: this font is accepted below, so the comparison with
  // "PostScript" ignores case.
  ASSERT_TRUE(testkit::writeFile(rootPath("far.pfm"), pfmFile("POSTSCRIPT", "Far Font", 400)));
  ddi::engSetType1Fonts({{wide(rootPath("gara.pfm")), u"gara.pfb", false},
                         {wide(rootPath("far.pfm")), u"far.pfb", true},
                         {wide(rootPath("pcl.pfm")), u"pcl.pfb", false}});
  ddi::DHPDEV a = enablePdev(nullptr, gi, di);
  ddi::DHPDEV b = enablePdev(nullptr, gi, di);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const auto& da = *static_cast<renderer::RendererDevice*>(a);
  const auto& db = *static_cast<renderer::RendererDevice*>(b);
  // The sample PPD's seven fonts, then the remote Type 1 font.
  ASSERT_EQ(da.deviceFonts.size(), 8u);
  EXPECT_EQ(std::u16string(da.deviceFonts[0].face), u"Courier");
  EXPECT_EQ(da.deviceFonts[0].id, ppd::standardFontId("Courier"));
  // The low two bits hold the pitch, and 1 means fixed pitch, as fits Courier.
  EXPECT_EQ(da.deviceFonts[0].pitchAndFamily & 3, 1);
  EXPECT_EQ(da.deviceFonts[1].weight, 700);
  EXPECT_EQ(std::u16string(da.deviceFonts[7].face), u"Far Font");
  EXPECT_TRUE(da.deviceFonts[7].remote);
  // The machine's own records are shared, and made again when the list changes.
  ASSERT_TRUE(da.type1Fonts);
  // One of the three fonts is left: the one for PCL belongs to another kind of printer, and the
  // remote one is already in deviceFonts.
  ASSERT_EQ(da.type1Fonts->size(), 1u);
  EXPECT_EQ(std::u16string((*da.type1Fonts)[0].face), u"Garamond");
  EXPECT_EQ((*da.type1Fonts)[0].weight, 700);
  // The pointers are compared and not the contents: both devices use the very same list, so it is
  // not read from the metrics files again for b.
  EXPECT_EQ(da.type1Fonts, db.type1Fonts);
  ddi::engSetType1Fonts({});
  ddi::DHPDEV c = enablePdev(nullptr, gi, di);
  ASSERT_NE(c, nullptr);
  const auto& dc = *static_cast<renderer::RendererDevice*>(c);
  // An empty font list still gives a list object. The older devices keep theirs, so replacing the
  // fonts must not free or alter what a and b are using.
  EXPECT_TRUE(dc.type1Fonts && dc.type1Fonts->empty());
  EXPECT_EQ(da.type1Fonts->size(), 1u);
  // No table in the printer data: the driver's list, "!" where the PPD lacks the font.
  auto sub = [&](std::u16string_view face) {
    // The fallback text is returned for a face without an entry, so a failed comparison shows that
    // the entry is absent and not merely different.
    for (const auto& [f, d] : dc.fontSubstitutions)
      if (f == face) return d;
    return std::u16string(u"(none)");
  };
  EXPECT_EQ(sub(u"Arial"), u"Helvetica");
  EXPECT_EQ(sub(u"Times New Roman"), u"Times-Roman");
  EXPECT_EQ(sub(u"Book Antiqua"), u"!Palatino-Roman");
  for (auto* d : {a, b, c}) fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(d);

  // A BPD font that the driver's table does not know fails the device.
  auto image = ppd::loadOrCompileBpd(rootPath("NVMF4000.PPD"), nullptr, 0, ppd::PpdVariant::kFirst);
  ASSERT_TRUE(image);
  ASSERT_FALSE(image->fonts().empty());
  std::string bpd = testkit::readFile(rootPath("NVMF4000.BPD"));
  // The file has the same size as the image in memory, and the offsets taken from the image below
  // are used directly as positions in the file.
  ASSERT_EQ(bpd.size(), image->size());
  const uint32_t id = image->fonts()[2] + ppd::font::kId;
  // The two bytes are written low byte first: 0x03E7 is 999, an id the driver's font table does
  // not hold. The PPD is left alone, so the changed BPD counts as fresh and is used without being
  // compiled again.
  bpd[id] = char(0xE7);
  bpd[id + 1] = char(0x03);
  ASSERT_TRUE(testkit::writeFile(rootPath("NVMF4000.BPD"), bpd));
  EXPECT_EQ(enablePdev(nullptr, gi, di), nullptr);
}

// First the constraint and order functions are asked directly about a compiled BPD, then the
// driver chooses the defaults of the installable options under three sets of constraints.
TEST_F(RendererDriverTest, ConstraintsOrderAndInstallableDefaults) {
  const std::string base = testkit::readFile(rootPath("NVMF4000.PPD"));
  // Each call starts from the unchanged text in base, so constraints of earlier cases do not pile
  // up. The compiled image is returned in memory and stays usable after the BPD file is removed.
  auto withLines = [&](const std::string& lines) {
    std::string ppd = base;
    ppd.insert(ppd.find("*JobPatchFile 1"), lines);
    EXPECT_TRUE(testkit::writeFile(rootPath("NVMF4000.PPD"), ppd));
    // No BPD beside it: the driver would take even a stale one.
    auto image = ppd::loadOrCompileBpd(rootPath("NVMF4000.PPD"), nullptr, 0, ppd::PpdVariant::kFirst);
    std::filesystem::remove(rootPath("NVMF4000.BPD"));
    return image;
  };
  {
    auto bpd = withLines("*UIConstraints: *Tray2Unit *VMOption 64MB\n");
    ASSERT_TRUE(bpd);
    // The constraint functions take features by their position in the BPD and options by their
    // index within the feature. For the tray, index 0 is "False" and 1 is "True"; for the memory
    // option, index 0 is 64MB.
    const int tray = renderer::positionOf(*bpd, bpd->findFeature("Tray2Unit"));
    const int mem = renderer::positionOf(*bpd, bpd->predefined(ppd::kVmOption));
    const int size = renderer::positionOf(*bpd, bpd->predefined(ppd::kPageSize));
    // Any option of Tray2Unit, but never its "False".
    EXPECT_FALSE(renderer::constraintHit(*bpd, tray, 0, mem, 0));
    EXPECT_TRUE(renderer::constraintHit(*bpd, tray, 1, mem, 0));
    // The constraint names 64MB, so another memory option does not hit it, even with the tray
    // installed.
    EXPECT_FALSE(renderer::constraintHit(*bpd, tray, 1, mem, 1));
    EXPECT_FALSE(renderer::constraintHit(*bpd, mem, 0, tray, 1));  // only the order written
    EXPECT_TRUE(renderer::optionIsOff(*bpd, tray, 0));
    const uint32_t order = renderer::orderDependency(*bpd, size, 3);
    // The result is an offset into the BPD, with 0 for an option that has no order dependency, as
    // the tray shows below. It must be checked before anything is read relative to it.
    ASSERT_NE(order, 0u);
    // The order number is stored multiplied by 256, so an order of 10 reads as 2560.
    EXPECT_EQ(bpd->u32(order + 4), 10u * 256);
    EXPECT_EQ(bpd->u16(order + 8), 32);
    EXPECT_EQ(renderer::orderDependency(*bpd, tray, 0), 0u);
  }
  // Installable features: Tray2Unit (True), VMOption (64MB) and InstalledMemory.
  struct Case {
    const char* lines;
    // One option index per installable feature, in the order given above: {1, 0, 0} means Tray 2
    // present, 64MB and the first InstalledMemory option.
    std::vector<uint8_t> want;
  } cases[] = {
      {"", {1, 0, 0}},
      // 64MB is blocked by Tray 2: the next free memory option.
      {"*UIConstraints: *Tray2Unit True *VMOption 64MB\n", {1, 1, 0}},
      // Every memory option is blocked: Tray 2 moves to its first option that frees 64MB.
      {"*UIConstraints: *Tray2Unit True *VMOption\n", {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    ASSERT_TRUE(withLines(c.lines));
    ddi::GDIINFO gi{};
    ddi::DEVINFO di{};
    ddi::DHPDEV dev = enablePdev(nullptr, gi, di);
    ASSERT_NE(dev, nullptr);
    // This is a reference into the device's own record, so the options have to be compared before
    // the device is disabled below.
    const auto& pd = static_cast<renderer::RendererDevice*>(dev)->printerData;
    EXPECT_EQ(std::vector<uint8_t>(pd.installables, pd.installables + pd.installableCount), c.want);
    fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(dev);
  }
}

// The start of the job is compared byte by byte, because the order of its parts matters: the fixed
// start, then a PIN, job control, the patches from the PPD, and the feature records. Each case
// edits the PPD, the private flags or the device's state, and changes one of these parts.
TEST_F(RendererDriverTest, JobHeaderBytesOverPpdVariants) {
  const std::string base = testkit::readFile(rootPath("NVMF4000.PPD"));
  // Three opening bytes and two records of five bytes each. A record is ESC, a 16-bit length with
  // the low byte first, the letter and its data, and the length counts the letter too: 02 00
  // covers the letter and one data byte.
  const std::string start = std::string("\x1B\x27\x31\x1B\x02\x00\x63\x01\x1B\x02\x00\x6A\x10", 13);
  // The JCL option (economy mode off) goes out as its text.
  const std::string pjlBegin = "\x1B%-12345X@PJL JOB\n", economy = "@PJL SET ECONOMODE=OFF\n",
                    toPs = "@PJL ENTER LANGUAGE = POSTSCRIPT\n";
  auto feature = [](const std::string& head, const std::string& body) {
    return "[{\n%%BeginFeature: *" + head + body + "\n%%EndFeature\n} stopped cleartomark\n";
  };
  const std::string patches = feature("JobPatchFile 1\n", "1B0200420001") + feature("JobPatchFile 2\n", "1B0200420002");
  const std::string a4Record = std::string("\x1B\x02\x00\x6B\x04", 5);  // the PageSize option first
  // The same 600 twice, for the two directions: 58 02 with the low byte first is 0x0258. The
  // length is 3 for a letter and two data bytes.
  const std::string res600 = std::string("\x1B\x03\x00\x61\x58\x02\x1B\x03\x00\x62\x58\x02", 12);
  const std::string sic = std::string(
      "\x1B\x5B\x4B\x18\x00\x06\x31\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x04\x1B\x5B\x4B\x03\x00"
      "\x06\x31\x08\x04",
      31);
  // Length 5 covers the letter and the four digits.
  const std::string pin = std::string("\x1B\x05\x00\x50", 4) + "1234";
  // The number behind each name is its place among the values written ahead of the command. Height
  // has 1 and Width has 2, so the height is written first although Width stands first in this
  // text.
  const std::string customParams =
      "*ParamCustomPageSize Width: 2 points 1 1000\n*ParamCustomPageSize Height: 1 points 1 1000\n"
      "*ParamCustomPageSize WidthOffset: 3 points 0 0\n*ParamCustomPageSize HeightOffset: 4 points 0 0\n"
      "*ParamCustomPageSize Orientation: 5 int 0 3\n*CustomPageSize True: \"setcustom\"\n";
  struct Case {
    const char* name;
    // The edits are applied in order. A later one works on the text that the earlier ones left.
    std::vector<std::pair<std::string, std::string>> edits;  // PPD text replaced
    uint32_t privFlags;
    std::function<void(renderer::RendererDevice&)> tweak;
    std::string want;  // the job from its start, or text it holds
    // True compares the start of the job with want. False looks for want anywhere, for parts that
    // come after records of no interest to the case.
    bool prefix;
  };
  auto security = [](uint32_t pdFlags) {
    // The flags are captured by value because the returned function is called by print() long
    // after security() has returned.
    return [pdFlags](renderer::RendererDevice& d) {
      d.printerData.flags |= pdFlags;
      std::strcpy(d.printerData.pin, "1234");
    };
  };
  auto custom = [](renderer::RendererDevice& d) { d.customPaper = true; };
  const std::string a4 = "595.273 841.887 ";  // width then height, in points
  // With the height first, this is the upright page. If the media allows 1000 points across, the
  // 841.887 side fits and the page is turned: 595.273 comes first and the orientation is 0. If it
  // allows only 800, the page cannot be turned, stays as it is here, and the orientation becomes
  // 1.
  const std::string a4Turned = "841.887 595.273 ";
  // A PIN takes three things together: the private flag 0x10000 and both 0x40 and 0x80 in the
  // printer data; the two cases with one of the latter missing send none. Where the resolution
  // goes out as JCL or through *SetResolution, the a and b records are gone and the PageSize
  // record follows directly. Without its JCL texts the PPD gets the driver's own, told apart by
  // the missing spaces around the equals sign.
  const Case cases[] = {
      {"PJL", {}, 0, {}, start + pjlBegin + economy + toPs + patches + res600, true},
      {"PJL without its texts",
       {{"*JCLBegin: \"<1B>%-12345X@PJL JOB<0A>\"\n", ""},
        {"*JCLToPSInterpreter: \"@PJL ENTER LANGUAGE = POSTSCRIPT<0A>\"\n", ""}},
       0,
       {},
       start + "\x1B%-12345X" + economy + "@PJL ENTER LANGUAGE=POSTSCRIPT\n" + patches + res600,
       true},
      {"JCL resolution",
       {{"*CloseUI: *Resolution", "*JCLResolution 600dpi: \"@PJL SET RESOLUTION=600<0A>\"\n*CloseUI: *Resolution"}},
       0,
       {},
       start + pjlBegin + "@PJL SET RESOLUTION=600\n" + economy + toPs + patches + a4Record,
       true},
      {"SIC", {{"*Protocols: PJL", "*Protocols: SIC"}}, 0, {}, start + sic + patches + res600, true},
      {"Ctrl-D", {{"*Protocols: PJL", "*Protocols: BCP"}}, 0x800, {}, start + "\x04" + patches + res600, true},
      {"no job control", {}, 0x4000, {}, start + patches + res600, true},
      {"PIN", {}, 0x10000, security(0x40 | 0x80), start + pin + pjlBegin, true},
      {"PIN without security print", {}, 0x10000, security(0x80), start + pjlBegin, true},
      {"PIN with memory options not installed", {}, 0x10000, security(0x40), start + pjlBegin, true},
      {"SetResolution",
       {{"*CloseUI: *Resolution", "*SetResolution 600dpi: \"600 setres\"\n*CloseUI: *Resolution"}},
       0,
       {},
       start + pjlBegin + economy + toPs + patches +
           "%%BeginExitServer: 1B0500500000\n%%Resolution: 600\n1B0500500000\n600 setres\n%%EndExitServer\n" + a4Record,
       true},
      {"custom size with hardware margins",
       {{"*JobPatchFile 1", customParams + "*JobPatchFile 1"}},
       0,
       custom,
       feature("CustomPageSize\n", a4Turned + "0 0 0 setcustom\n"),
       false},
      {"custom size turned to fit",
       {{"*HWMargins: 12 12 12 12\n", "*MaxMediaWidth: \"1000\"\n*MaxMediaHeight: \"1000\"\n"},
        {"*JobPatchFile 1", customParams + "*JobPatchFile 1"}},
       0,
       custom,
       feature("CustomPageSize\n", a4 + "0 0 0 setcustom\n"),
       false},
      {"custom size too long for the media",
       {{"*HWMargins: 12 12 12 12\n", "*MaxMediaWidth: \"800\"\n*MaxMediaHeight: \"1000\"\n"},
        {"*JobPatchFile 1", customParams + "*JobPatchFile 1"}},
       0,
       custom,
       feature("CustomPageSize\n", a4Turned + "0 0 1 setcustom\n"),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ppd = base;
    for (const auto& [from, to] : c.edits) {
      const auto at = ppd.find(from);
      // If the sample PPD no longer holds the text to be replaced, the case stops here. Otherwise
      // it would run on the unedited PPD and report a misleading difference.
      ASSERT_NE(at, std::string::npos) << from;
      ppd.replace(at, from.size(), to);
    }
    writePpd(ppd);
    // This comes after writePpd() because the defaults are taken from the PPD on disk, which
    // differs from case to case.
    auto dm = fullDevmode(600);
    dm.priv.flags |= c.privFlags;
    Job job = print(
        &dm, 1, [](ddi::SURFOBJ&, int) {}, nullptr, c.tweak);
    const std::string bytes(job.bytes.begin(), job.bytes.end());
    if (c.prefix) EXPECT_EQ(bytes.substr(0, c.want.size()), c.want);
    else EXPECT_NE(bytes.find(c.want), std::string::npos) << bytes;
  }
}

}  // namespace

// --- Page composition ---------------------------------------------------------------

TEST_F(RendererCompositionTest, SheetsAndSidesOverLayouts) {
  // In sides, each pair of brackets is one side in the order sent, with the page number found in
  // each region. A 0 is a region left empty and [] a blank side. With turned duplex the back goes
  // first: three pages give [2][1][][3], where page 3 has no partner and gets a blank back ahead
  // of it.
  struct Case {
    const char* name;
    uint16_t nUp;
    int16_t duplex;
    bool turn, landscape;
    int pages, regions;
    const char* sides;
  } cases[] = {
      {"two on one, three pages", 1, 1, false, false, 3, 2, "[1|2][3|0]"},
      {"two on one landscape", 1, 1, false, true, 2, 2, "[1|2]"},
      {"four on one", 2, 1, false, false, 4, 4, "[1|2|3|4]"},
      {"four on one landscape", 2, 1, false, true, 4, 4, "[3|1|4|2]"},
      {"four on one, two pages", 2, 1, false, false, 2, 4, "[1|2|0|0]"},
      {"duplex turned", 0, 2, true, false, 3, 1, "[2][1][][3]"},
      {"duplex in order", 0, 2, false, false, 3, 1, "[1][2][3][]"},
      {"duplex short edge turned, even pages", 0, 3, true, false, 4, 1, "[2][1][4][3]"},
      {"two on one duplex turned", 1, 2, true, false, 3, 2, "[3|0][1|2]"},
      {"two on one duplex turned, front sheet open", 1, 2, true, false, 1, 2, "[][1|0]"},
      {"two on one duplex in order", 1, 2, false, false, 3, 2, "[1|2][3|0]"},
      {"two on one duplex in order, front sheet open", 1, 2, false, false, 1, 2, "[1|0][]"},
      {"four on one duplex turned", 2, 2, true, false, 5, 4, "[5|0|0|0][1|2|3|4]"},
      {"simplex mode with the duplex field", 0, 1, true, false, 2, 1, "[1][2]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    useTurningPpd(c.turn);
    // The fixture outlives a case, so what it counted for the previous document is dropped before
    // the next one.
    counts_.clear();
    auto dm = layout(c.nUp, c.duplex, c.landscape);
    Job job = print(
        &dm, c.pages, [this](ddi::SURFOBJ& so, int p) { drawPage(so, p); }, nullptr, readPercent());
    EXPECT_EQ(describe(job, c.regions), c.sides);
    EXPECT_EQ(job.letters().back(), 'D');
  }
}

TEST_F(RendererCompositionTest, FourOnOneGapsAndTurnedHalves) {
  useTurningPpd(false);
  auto dm = layout(2, 1, false);
  Job job = print(
      &dm, 4, [this](ddi::SURFOBJ& so, int p) { drawPage(so, p); }, nullptr, readPercent());
  auto all = sides(job);
  ASSERT_EQ(all.size(), 1u);
  const auto& im = all[0].image;
  const int r = int(renderer::reducedRows(percent_, uint32_t(im.height)));
  const int b = int(renderer::reducedRowBytes(percent_, uint32_t(im.width)));
  // Bytes per row with rows padded to 32 bits. A width of 4760 dots gives (4760 + 31) / 32 = 149
  // words, or 596 bytes.
  const int stride = (im.width + 31) / 32 * 4;
  // The first black row and byte of each page: row 0 of every page is black.
  int top = -1, left = -1;
  for (int y = 0; y < im.height && top < 0; ++y)
    for (int x = 0; x < im.width; ++x)
      if (im.black(x, y)) {
        top = y;
        break;
      }
  for (int x = 0; x < im.width && left < 0; ++x)
    for (int y = 0; y < im.height; ++y)
      if (im.black(x, y)) {
        left = x;
        break;
      }
  // Two reduced pages stand above each other, and the rows left over are shared equally by three
  // gaps: above, between and below.
  EXPECT_EQ(top, (im.height - 2 * r) / 3);
  // Across, the gap is counted in whole bytes of the padded row and then turned into dots. With a
  // stride of 596 and reduced rows of 286 bytes, 24 are left, 8 for each gap, so the first page
  // starts at dot 64. If nothing is left over, it starts at 0.
  EXPECT_EQ(left, std::max(0, (stride - 2 * b) / 3) * 8);

  // Two on one, portrait: page 1 is turned clockwise, so its black rows
  // (the top of the page) become columns at the right of its half.
  counts_.clear();
  auto two = layout(1, 1, false);
  Job job2 = print(
      &two, 1, [this](ddi::SURFOBJ& so, int p) { drawPage(so, p); }, nullptr, readPercent());
  auto half = sides(job2);
  ASSERT_EQ(half.size(), 1u);
  const auto& s = half[0].image;
  int rightmost = -1;
  for (int x = s.width - 1; x >= 0 && rightmost < 0; --x)
    for (int y = 0; y < s.height / 2; ++y)
      if (s.black(x, y)) {
        rightmost = x;
        break;
      }
  ASSERT_GE(rightmost, 0);
  // Column of page row 0 is black; the column left of it (page row 1) is white for page 1.
  int blackInColumn = 0, blackBeside = 0;
  for (int y = 0; y < s.height / 2; ++y) blackInColumn += s.black(rightmost, y), blackBeside += s.black(rightmost - 1, y);
  EXPECT_GT(blackInColumn, 0);
  EXPECT_EQ(blackBeside, 0);
}

TEST_F(RendererCompositionTest, SettingsChangedInMidDocumentCloseTheSheetOrSide) {
  auto run = [&](const rqtn::RQTN_DevMode& first, const rqtn::RQTN_DevMode& second) {
    // Both settings belong to one document. In the strings below page 1 is printed under the first
    // and page 2 under the second, so a sheet or side left open by page 1 has to be closed before
    // page 2.
    return printUnder({first, second});
  };
  useTurningPpd(false);
  // Two on one, portrait to landscape: page 1's sheet goes out at once.
  EXPECT_EQ(describe(run(layout(1, 1, false), layout(1, 1, true)), 2), "[1|0][2|0]");
  // Duplex kept in order, a new paper orientation after a front: a blank back.
  EXPECT_EQ(describe(run(layout(0, 2, false), layout(0, 2, true)), 1), "[1][][2][]");
  useTurningPpd(true);
  // Duplex turned: the held front goes out behind a blank back.
  EXPECT_EQ(describe(run(layout(0, 2, false), layout(0, 2, true)), 1), "[][1][][2]");
  // Two on one turned: the open front sheet is closed with a blank back first.
  EXPECT_EQ(describe(run(layout(1, 2, false), layout(1, 2, true)), 2), "[][1|0][][2|0]");
}

TEST_F(RendererCompositionTest, DevmodesChangedBetweenPagesUnderTheFirstBuildsRule) {
  checkDevmodesChangedBetweenPages();
}

TEST_F(RendererCompositionTest, MissingSlotOrStoredBuffersDropThePageOnly) {
  useTurningPpd(false);
  auto dm = layout(2, 1, false);
  Job job = print(
      &dm, 4,
      [this](ddi::SURFOBJ& so, int p) {
        drawPage(so, p);
        // This runs inside the draw callback, after the page has started and before its band is
        // sent, so the allocation that fails is one made while page 1 is composed. For later pages
        // -1 switches the failure off again.
        ddi::engFailAllocAfter(p == 0 ? 0 : -1);  // the slots of page 1 cannot be had
      },
      nullptr, readPercent());
  ddi::engFailAllocAfter(-1);
  // Page 1 leaves its region empty, and the other pages keep the places they would have had.
  EXPECT_EQ(describe(job, 4), "[0|2|3|4]");
  EXPECT_EQ(job.letters().back(), 'D');

  // Duplex turned: the front of page 1 cannot be stored, so page 2 goes out
  // alone and the sides stay paired.
  useTurningPpd(true);
  counts_.clear();
  auto duplex = layout(0, 2, false);
  Job paired = print(
      &duplex, 3,
      [this](ddi::SURFOBJ& so, int p) {
        drawPage(so, p);
        ddi::engFailAllocAfter(p == 0 ? 0 : -1);
      },
      nullptr, readPercent());
  ddi::engFailAllocAfter(-1);
  // With all memory available the sides would be [2][1][][3]. Only the side of page 1 is missing,
  // and page 3 still gets its blank back.
  EXPECT_EQ(describe(paired, 1), "[2][][3]");
}

// --- Drawing calls -----------------------------------------------------------------

class RendererDrawingTest : public RendererDriverTest {
 protected:
  // Opens a device and its surface without a document, enough for the drawing calls. The asserts
  // leave only this function, so a test wraps the call in ASSERT_NO_FATAL_FAILURE to stop as well.
  void open(const rqtn::RQTN_DevMode& dm) {
    ddi::GDIINFO gi{};
    ddi::DEVINFO di{};
    dev_ = enablePdev(&dm, gi, di);
    ASSERT_NE(dev_, nullptr);
    so_ = static_cast<ddi::SURFOBJ*>(fn<ddi::PFN_DrvEnableSurface>(ddi::INDEX_DrvEnableSurface)(dev_));
    ASSERT_NE(so_, nullptr);
    // A set bit is white on this surface, so this gives an empty page.
    std::memset(so_->pvBits, 0xFF, so_->cjBits);
  }
  // The surface goes before its device, and both before the base class unloads the driver whose
  // functions are called here.
  void TearDown() override {
    if (dev_) {
      fn<ddi::PFN_DrvDisableSurface>(ddi::INDEX_DrvDisableSurface)(dev_);
      fn<ddi::PFN_DrvDisablePDEV>(ddi::INDEX_DrvDisablePDEV)(dev_);
    }
    RendererDriverTest::TearDown();
  }
  uint8_t byteAt(int x8, int y) const { return static_cast<uint8_t*>(so_->pvScan0)[y * so_->lDelta + x8]; }
  // Counts the set bits in the top left w x h dots. The highest bit of a byte is its leftmost dot.
  int whiteIn(int w, int h) const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += (byteAt(x / 8, y) >> (7 - x % 8)) & 1;
    return n;
  }
  // An 8 x 8 24-bit image of one colour.
  static ddi::SURFOBJ* colourImage(uint32_t rgb) {
    // The caller owns the bitmap and has to give it back with EngDeleteSurface.
    ddi::SURFOBJ* s = ddi::EngCreateBitmap({8, 8}, ddi::BMF_24BPP);
    auto* b = static_cast<uint8_t*>(s->pvBits);
    for (int i = 0; i < 64; ++i) {
      const int y = i / 8, x = i % 8;
      uint8_t* p = b + y * s->lDelta + 3 * x;
      // The bytes are stored as blue, green, red: 0x123456 is written as 56 34 12.
      p[0] = uint8_t(rgb), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb >> 16);
    }
    return s;
  }
  // The operation is given twice in rop4, once for each half, as no mask is used. 0xCCCC copies
  // the source, 0xF0F0 fills with the brush, and 0x8888 combines source and destination with AND.
  int bitBlt(ddi::SURFOBJ* src, ddi::BRUSHOBJ* brush, uint32_t rop4) {
    ddi::RECTL r{0, 0, 8, 8};
    ddi::POINTL at{0, 0};
    return fn<ddi::PFN_DrvBitBlt>(ddi::INDEX_DrvBitBlt)(so_, src, nullptr, nullptr, nullptr, &r, &at, nullptr, brush,
                                                        nullptr, rop4);
  }
  ddi::DHPDEV dev_ = nullptr;
  ddi::SURFOBJ* so_ = nullptr;
};

TEST_F(RendererDrawingTest, SourceCopyIsHalftonedWithTheJobsColourAdjustment) {
  auto dm = fullDevmode(300);
  ASSERT_NO_FATAL_FAILURE(open(dm));
  ddi::SURFOBJ* grey = colourImage(0x808080);
  ASSERT_TRUE(bitBlt(grey, nullptr, 0xCCCC));
  EXPECT_EQ(whiteIn(8, 8), 32);  // half the ordered-dither cells
  ddi::RECTL r{0, 0, 8, 8};
  ddi::POINTL at{0, 0};
  // The page is made white again, so the count after DrvCopyBits shows its own work and not what
  // the blit left.
  std::memset(so_->pvBits, 0xFF, so_->cjBits);
  ASSERT_TRUE(fn<ddi::PFN_DrvCopyBits>(ddi::INDEX_DrvCopyBits)(so_, grey, nullptr, nullptr, &r, &at));
  EXPECT_EQ(whiteIn(8, 8), 32);
  // The adjustment is part of the DEVMODE a device is made from, so a second device is needed. The
  // fixture is taken down and set up again by hand; dev_ is cleared so that a failure before the
  // next open() does not release the old device twice.
  TearDown();
  dev_ = nullptr;

  // The DEVMODE's colour adjustment darkens the same grey to black.
  dm.priv.colorAdjustment.caSize = 24;
  dm.priv.colorAdjustment.caRedGamma = dm.priv.colorAdjustment.caGreenGamma = dm.priv.colorAdjustment.caBlueGamma =
      10000;
  dm.priv.colorAdjustment.caReferenceWhite = 10000;
  dm.priv.colorAdjustment.caBrightness = -100;
  SetUp();
  ASSERT_NO_FATAL_FAILURE(open(dm));
  ASSERT_TRUE(bitBlt(grey, nullptr, 0xCCCC));
  EXPECT_EQ(whiteIn(8, 8), 0);
  // A stretch with its own adjustment uses that one.
  ddi::COLORADJUSTMENT bright;
  bright.caBrightness = 100;
  ddi::RECTL s{0, 0, 8, 8};
  ASSERT_TRUE(fn<ddi::PFN_DrvStretchBlt>(ddi::INDEX_DrvStretchBlt)(so_, grey, nullptr, nullptr, nullptr, &bright,
                                                                    nullptr, &r, &s, nullptr, 3));
  // All 64 dots are white, so the +100 replaces the job's -100. Were the two added up, they would
  // cancel and give 32 again.
  EXPECT_EQ(whiteIn(8, 8), 64);
  ddi::EngDeleteSurface(grey);
}

TEST_F(RendererDrawingTest, RasterOperationsTakeTheirPaths) {
  ASSERT_NO_FATAL_FAILURE(open(fullDevmode(300)));
  // A pattern fill reads no source: the engine's blit, black brush.
  ddi::BRUSHOBJ black;
  ASSERT_TRUE(bitBlt(nullptr, &black, 0xF0F0));
  EXPECT_EQ(whiteIn(8, 8), 0);
  // Source and destination with a colour source: halftoned first, then
  // combined with the page (white here), so the halftone shows.
  std::memset(so_->pvBits, 0xFF, so_->cjBits);
  ddi::SURFOBJ* grey = colourImage(0x404040);
  ASSERT_TRUE(bitBlt(grey, nullptr, 0x8888));
  // 0x40 is a quarter of full brightness, so a quarter of the dots is white: every second dot in
  // row 0 and none in row 1.
  EXPECT_EQ(byteAt(0, 0), 0xAA);
  EXPECT_EQ(byteAt(0, 1), 0x00);
  // ...and on a page already black in its left half the result stays black there.
  for (int y = 0; y < 8; ++y) static_cast<uint8_t*>(so_->pvScan0)[y * so_->lDelta] = 0x0F;
  ASSERT_TRUE(bitBlt(grey, nullptr, 0x8888));
  // 0xAA from the halftone AND 0x0F on the page gives 0x0A.
  EXPECT_EQ(byteAt(0, 0), 0x0A);
  // A one-bit source goes to the engine as it is.
  ddi::SURFOBJ* mono = ddi::EngCreateBitmap({8, 8}, ddi::BMF_1BPP);
  std::memset(mono->pvBits, 0xF0, mono->cjBits);
  std::memset(so_->pvBits, 0xFF, so_->cjBits);
  ASSERT_TRUE(bitBlt(mono, nullptr, 0x8888));
  // The source byte arrives unchanged, 0xF0 AND 0xFF, which shows that no halftone was applied to
  // it.
  EXPECT_EQ(byteAt(0, 3), 0xF0);
  ddi::EngDeleteSurface(mono);
  ddi::EngDeleteSurface(grey);
}

TEST_F(RendererDrawingTest, BusyStretchIsRefusedAndBrushesAreRealized) {
  ASSERT_NO_FATAL_FAILURE(open(fullDevmode(300)));
  auto& rd = *static_cast<renderer::RendererDevice*>(dev_);
  ASSERT_NE(rd.halftone, nullptr);
  ddi::SURFOBJ* grey = colourImage(0x808080);
  ddi::RECTL r{0, 0, 8, 8};
  auto stretch = [&] {
    return fn<ddi::PFN_DrvStretchBlt>(ddi::INDEX_DrvStretchBlt)(so_, grey, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                                 &r, &r, nullptr, 3);
  };
  // Setting busy by hand stands for a halftone already in progress on this device. A stretch in
  // that state has to be refused and not share the same working data.
  rd.halftone->busy = 1;
  EXPECT_FALSE(stretch());
  rd.halftone->busy = 0;
  EXPECT_TRUE(stretch());
  // The call must give busy back when it is done, or each later stretch on the device would be
  // refused.
  EXPECT_EQ(rd.halftone->busy, 0);
  ddi::EngDeleteSurface(grey);

  // A 16-bit pattern (5-6-5) becomes 24-bit, marked converted; the colour
  // table follows the bitmap at its recorded offset.
  ddi::SURFOBJ* pat = ddi::EngCreateBitmap({3, 2}, ddi::BMF_16BPP);
  auto* p = static_cast<uint8_t*>(pat->pvBits);
  // The 16-bit values are stored low byte first: 0xF800 has the five red bits set, and 0x07E0
  // below the six green ones.
  p[0] = 0x00, p[1] = 0xF8;  // pure red
  p[2] = 0xE0, p[3] = 0x07;  // pure green
  const uint32_t table[2] = {0x123456, 0x654321};
  ddi::XLATEOBJ xlate{2, table};
  ddi::BRUSHOBJ brush;
  ASSERT_TRUE(fn<ddi::PFN_DrvRealizeBrush>(ddi::INDEX_DrvRealizeBrush)(&brush, so_, pat, nullptr, &xlate, 6));
  ASSERT_NE(brush.pvRbrush, nullptr);
  // The realized brush starts with seven 32-bit words, 28 bytes, and the pattern's rows follow
  // directly behind them.
  uint32_t head[7];
  std::memcpy(head, brush.pvRbrush, sizeof head);
  EXPECT_EQ(head[0], 3u);
  EXPECT_EQ(head[1], 2u);
  EXPECT_EQ(head[2], ddi::BMF_24BPP);
  EXPECT_EQ(head[3] & 1, 1u);
  EXPECT_EQ(head[4], 2u);
  // The rows take 24 bytes from offset 28 and end at 52, while the colour table starts at 56. It
  // therefore has to be found through this recorded offset and not by adding up the sizes.
  EXPECT_EQ(head[5], 2u * 12 + 32);  // rows of 9 bytes padded to 12
  EXPECT_EQ(head[6], 6u);
  const auto* bits = static_cast<const uint8_t*>(brush.pvRbrush) + 28;
  EXPECT_EQ(bits[2], 0xFF);  // red of the first pixel (blue, green, red)
  EXPECT_EQ(bits[0], 0x00);
  // Pixels are three bytes each, so the second one starts at index 3 and its green is at 4.
  EXPECT_EQ(bits[4], 0xFF);  // green of the second
  uint32_t first = 0;
  std::memcpy(&first, static_cast<const uint8_t*>(brush.pvRbrush) + head[5], 4);
  EXPECT_EQ(first, 0x123456u);
  // An 8-bit pattern keeps its depth and is not marked.
  ddi::SURFOBJ* eight = ddi::EngCreateBitmap({4, 1}, ddi::BMF_8BPP);
  // The brush object is used again, so the header has to be copied anew from pvRbrush. No colour
  // table is passed this time.
  ASSERT_TRUE(fn<ddi::PFN_DrvRealizeBrush>(ddi::INDEX_DrvRealizeBrush)(&brush, so_, eight, nullptr, nullptr, 7));
  std::memcpy(head, brush.pvRbrush, sizeof head);
  EXPECT_EQ(head[2], ddi::BMF_8BPP);
  EXPECT_EQ(head[3] & 1, 0u);
  // No device behind the target: refused with error 87.
  ddi::SURFOBJ stray{};
  ddi::EngSetLastError(0);
  EXPECT_FALSE(fn<ddi::PFN_DrvRealizeBrush>(ddi::INDEX_DrvRealizeBrush)(&brush, &stray, eight, nullptr, nullptr, 7));
  EXPECT_EQ(ddi::EngGetLastError(), 87u);
  ddi::EngDeleteSurface(eight);
  ddi::EngDeleteSurface(pat);
}
