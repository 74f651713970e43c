// Documents from images in memory: the page a DIB becomes (its rules as a
// table, and the DIBs that are refused before anything is read), and a
// real acquisition from the source manager's fake source through the
// common sub-routine library into the document area.
#include <adjunct/twap.h>
#include <paperdesk/app.h>
#include <plat/crash_point.h>
#include <plat/global_memory.h>
#include <plat/message.h>
#include <plat/registry.h>
#include <plat/twain.h>
#include <plat/ui/script.h>
#include <testkit/message_wait.h>
#include <testkit/crash_steps.h>
#include <testkit/twain_fake_source.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "dib_pages.h"
#include "view_fixture.h"

namespace pdtest {
namespace {

using paperdesk::DocumentNo;

struct Rgb {
  uint8_t r, g, b;
};

// A packed DIB: the 40-byte header, `table` (as red, green, blue), and
// rows of `fill` bytes (row i holding i + fill).
std::vector<uint8_t> dib(uint16_t bits, int32_t width, int32_t height, int32_t ppm, std::vector<Rgb> table = {},
                         uint32_t compression = 0, uint32_t used = 0) {
  const uint32_t stride = (uint32_t(width) * bits + 31) / 32 * 4;
  const uint32_t rows = uint32_t(height < 0 ? -height : height);
  std::vector<uint8_t> out(40 + 4 * table.size() + size_t(stride) * rows);
  const auto put32 = [&](size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
  put32(0, 40);
  put32(4, uint32_t(width));
  put32(8, uint32_t(height));
  out[12] = 1;
  out[14] = uint8_t(bits);
  put32(16, compression);
  put32(24, uint32_t(ppm));
  put32(28, uint32_t(ppm));
  put32(32, used);
  for (size_t i = 0; i < table.size(); ++i) {
    out[40 + 4 * i] = table[i].b;
    out[40 + 4 * i + 1] = table[i].g;
    out[40 + 4 * i + 2] = table[i].r;
  }
  uint8_t* bits0 = out.data() + 40 + 4 * table.size();
  for (uint32_t r = 0; r < rows; ++r) std::memset(bits0 + size_t(r) * stride, int(r + 1), stride);
  return out;
}

std::vector<Rgb> greys(int n) {
  std::vector<Rgb> t;
  for (int i = 0; i < n; ++i) t.push_back({uint8_t(i * 255 / (n - 1)), uint8_t(i * 255 / (n - 1)), uint8_t(i * 255 / (n - 1))});
  return t;
}
std::vector<Rgb> withEntry(std::vector<Rgb> t, Rgb e) {
  t[1] = e;
  return t;
}

TEST(DibPages, TheRulesAsATable) {
  const struct {
    const char* what;
    std::vector<uint8_t> dib;
    uint32_t type, bpp, lineBytes, dpi;
  } rows[] = {
      {"1 bit, 0 per metre", dib(1, 100, 3, 0, greys(2)), 0, 1, 16, 72},
      {"24 bits, 7874 per metre", dib(24, 100, 3, 7874), 6, 24, 300, 200},
      {"8-bit grey", dib(8, 10, 2, 3937, greys(256)), 2, 8, 12, 100},
      {"8 bits with (200, 10, 30)", dib(8, 10, 2, 3937, withEntry(greys(256), {200, 10, 30})), 5, 8, 12, 100},
      {"8 bits with (0, 0, 255): colour", dib(8, 10, 2, 3937, withEntry(greys(256), {0, 0, 255})), 5, 8, 12, 100},
      {"8 bits with (9, 9, 0): colour", dib(8, 10, 2, 3937, withEntry(greys(256), {9, 9, 0})), 5, 8, 12, 100},
      {"4-bit grey", dib(4, 9, 2, 11811, greys(16)), 1, 4, 8, 300},
      {"4 bits with colour", dib(4, 9, 2, 11811, withEntry(greys(16), {1, 2, 3})), 4, 4, 8, 300},
  };
  for (const auto& r : rows) {
    std::string why;
    II_PGIMGINFO* p = paperdesk::pageImageFromDib(r.dib.data(), r.dib.size(), &why);
    ASSERT_NE(p, nullptr) << r.what << ": " << why;
    EXPECT_EQ(p->dwImgType, r.type) << r.what;
    EXPECT_EQ(p->dwBpp, r.bpp) << r.what;
    EXPECT_EQ(p->dwLineBytes, r.lineBytes) << r.what;
    EXPECT_EQ(p->dwXRes, r.dpi) << r.what;
    EXPECT_EQ(p->dwYRes, r.dpi) << r.what;
    EXPECT_EQ(p->wNumColors, r.bpp <= 8 ? 1u << r.bpp : 0u) << r.what;
    EXPECT_EQ(p->dwChannelOrder, 1u);
    EXPECT_EQ(p->dwBottomUp, 1u);
    EXPECT_EQ(p->dwImgSize, p->dwLineBytes * p->dwNumLines);
    EXPECT_EQ(p->dwSize, p->dwImgSize + 823);
    // The bits as they stand, bottom line first as in the DIB.
    const size_t bitsAt = r.dib.size() - p->dwImgSize;
    EXPECT_EQ(std::memcmp(iiPageBits(p), r.dib.data() + bitsAt, p->dwImgSize), 0) << r.what;
    if (r.bpp == 8) {
      EXPECT_EQ(p->byPalette[3 * 1], r.dib[40 + 4 * 1 + 2]) << r.what;  // red of entry 1
    }
    iiGlobalFree(p);
  }
  EXPECT_EQ(paperdesk::dotsPerInch(-5), 72u);
  EXPECT_EQ(paperdesk::dotsPerInch(1), 72u);  // would round to no resolution
}

TEST(DibPages, DeeperAndTopDownDibsBecomeFullColourInRowOrder) {
  // 32 bits, top-down, two rows of one pixel: red above, blue below.
  std::vector<uint8_t> d32 = dib(32, 1, -2, 0);
  const uint32_t red = 0xFF0000, blue = 0x0000FF;
  std::memcpy(d32.data() + 40, &red, 4);
  std::memcpy(d32.data() + 44, &blue, 4);
  II_PGIMGINFO* p = paperdesk::pageImageFromDib(d32.data(), d32.size());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->dwImgType, 6u);
  EXPECT_EQ(p->dwNumVPxl, 2u);
  // Stored bottom-up, blue-green-red: the first line is the bottom (blue) one.
  EXPECT_EQ(std::vector<uint8_t>(iiPageBits(p), iiPageBits(p) + 3), (std::vector<uint8_t>{255, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(iiPageBits(p) + 4, iiPageBits(p) + 7), (std::vector<uint8_t>{0, 0, 255}));
  iiGlobalFree(p);
  // 16 bits, five of each: pure green.
  std::vector<uint8_t> d16 = dib(16, 2, 1, 0);
  const uint16_t green = 0x03E0;
  std::memcpy(d16.data() + 40, &green, 2);
  p = paperdesk::pageImageFromDib(d16.data(), d16.size());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(iiPageBits(p), iiPageBits(p) + 3), (std::vector<uint8_t>{0, 255, 0}));
  iiGlobalFree(p);
}

TEST(DibPages, ADibThatDoesNotFitItsBlockIsRefusedBeforeAnyRead) {
  std::vector<uint8_t> good = dib(8, 10, 4, 0, greys(256));
  const auto refused = [](std::vector<uint8_t> d, size_t size, const char* what) {
    std::string why;
    EXPECT_EQ(paperdesk::pageImageFromDib(d.data(), size, &why), nullptr) << what;
    EXPECT_FALSE(why.empty()) << what;
  };
  refused(good, good.size() - 1, "one byte of the bits missing");
  refused(good, 39, "no whole header");
  refused(good, 40 + 1000, "the colour table cut");
  std::vector<uint8_t> d = good;
  d[0] = 200;  // a header larger than the block's start
  refused(d, 100, "header beyond the block");
  refused(dib(8, 0, 4, 0, greys(256)), good.size(), "no width");
  refused(dib(2, 10, 4, 0, greys(4)), good.size(), "two bits a pixel");
  refused(dib(8, 10, 4, 0, greys(256), 1), good.size(), "run-length bits");
  refused(dib(8, 10, 4, 0, greys(256), 0, 300), good.size(), "a table beyond 256 entries");
  d = good;
  const int32_t huge = 0x7FFFFFFF;
  std::memcpy(d.data() + 4, &huge, 4);
  refused(d, d.size(), "a width far beyond the block");
  EXPECT_EQ(paperdesk::pageImageFromDib(nullptr, 0), nullptr);
}

// A real acquisition: the fake source through TWAIN_32 and Adjunct's
// TWAP functions, with the application's message loop handing every
// message to the library first.
class TwainImport : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    plat::registry::Key key;
    ASSERT_EQ(
        plat::registry::Key::create(plat::registry::Hive::LocalMachine, "SOFTWARE\\Norvalent\\Platform\\TWAIN", key),
        plat::registry::Result::Ok);
    ASSERT_EQ(key.setString("Source Folders", fakesource::sourcesFolder()), plat::registry::Result::Ok);
    open(kDesk);
  }
  // Runs a scan by `script` to the source's close: the frame's message
  // filter offers each message to the source first; the source's messages
  // and the notices all go to the frame's window.
  void scan(const std::string& script) {
    ASSERT_TRUE(fakesource::writeScript("FakeSourceA", script));
    fakesource::clearRecord("FakeSourceA");
    ASSERT_EQ(frame().StartTwainAcquire(false), 1);
    const auto offer = [this](const plat::message::Msg& m) { return frame().OfferMessageToTwain(m); };
    ASSERT_TRUE(testkit::pumpUntil(
        [] {
          QApplication::processEvents();
          return !fakesource::recordOf("FakeSourceA", "IDENTITY CLOSEDS").empty();
        },
        std::chrono::seconds(20), offer));
    // What the close posted goes through as well.
    testkit::pumpUntil([] { return true; }, std::chrono::milliseconds(0), offer);
    QApplication::processEvents();
  }
  std::vector<DocumentNo> documents() {
    std::vector<DocumentNo> out;
    for (int r = 0; r < area().rowCount(); ++r) out.push_back(area().tileOfRow(r)->GetDocumentNo());
    return out;
  }
};

TEST_F(TwainImport, AFeederScanOfThreeImagesIsOneDocumentOfThreePages) {
  plat::ui::script::Script noBoxes;
  scan("notice enable xferready\nnotice end closedsreq\n"
       "image 1 64 32 200 set done\nimage 8 48 20 300 set done\nimage 24 30 30 100 set done\n");
  ASSERT_EQ(documents().size(), 1u);
  CFdrDocCtrl* t = area().tileOfRow(0);
  EXPECT_EQ(t->GetNumberOfPages(), 3u);
  std::string name;
  t->GetDocumentName(name);
  EXPECT_EQ(name, "Untitled");
  EXPECT_EQ(selectedDocuments(), documents());
  // The pages in scanning order, each as the DIB gave it.
  const uint32_t types[] = {0, 2, 6}, widths[] = {64, 48, 30};
  for (uint32_t p = 1; p <= 3; ++p) {
    II_PGINFO* page = nullptr;
    ASSERT_EQ(t->GetPageInformation(&page, p, false, true), 1) << p;
    auto* image = static_cast<II_PGIMGINFO*>(paperdesk::GetMemoryBlockPointer(&page->PgImg));
    EXPECT_EQ(image->dwImgType, types[p - 1]) << p;
    EXPECT_EQ(image->dwNumHPxl, widths[p - 1]) << p;
    paperdesk::FreeOfPageInformation(&page);
  }
  EXPECT_EQ(frame().twainAcquisition().count, 0u);
  EXPECT_EQ(frame().twainAcquisition().documents, 0u);
  EXPECT_TRUE(noBoxes.asked().empty());
}

TEST_F(TwainImport, ACancelAfterTwoSheetsKeepsTheTwoAsOneDocument) {
  plat::ui::script::Script noBoxes;
  scan("notice enable xferready\nnotice end closedsreq\n"
       "image 8 40 20 200 set done\nimage 8 40 20 200 set done\nimage 8 40 20 200 set cancel\n");
  ASSERT_EQ(documents().size(), 1u);
  EXPECT_EQ(area().tileOfRow(0)->GetNumberOfPages(), 2u);
  EXPECT_EQ(selectedDocuments(), documents());
  EXPECT_EQ(frame().twainAcquisition().count, 0u);
  EXPECT_TRUE(noBoxes.asked().empty());
}

TEST_F(TwainImport, TheDatePictureNamesASinglePageScan) {
  {
    // Into the section the shipped file already holds, as a user would.
    std::ifstream in(app().GetConfigFilePath(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string section = "[Twain Interface Information]\r\n";
    const size_t at = text.find(section);
    const std::string line = "DefaultDocumentName='Scan 'yyyy\r\n";
    if (at == std::string::npos) text += "\r\n" + section + line;
    else text.insert(at + section.size(), line);
    std::ofstream(app().GetConfigFilePath(), std::ios::binary | std::ios::trunc) << text;
  }
  plat::ui::script::Script noBoxes;
  scan("notice enable xferready\nnotice end closedsreq\nimage 8 16 16 200 set done\n");
  ASSERT_EQ(documents().size(), 1u);
  std::string name;
  area().tileOfRow(0)->GetDocumentName(name);
  EXPECT_EQ(name.substr(0, 5), "Scan ");
  EXPECT_EQ(name.size(), 9u);
  EXPECT_EQ(area().tileOfRow(0)->GetNumberOfPages(), 1u);
  // An end call after an acquisition that stored nothing.
  paperdesk::TwainAcquisition nothing;
  EXPECT_EQ(area().ImportDocumentFromTwain(&nothing), 0);
  EXPECT_EQ(nothing.count, 0u);
  EXPECT_EQ(documents().size(), 1u);
}

// The document an image of a scan becomes, made with the import killed at
// each step from its start (NORVALENT_CRASH_AT, in a child process), each
// from the folder as it was: the folder's next open finds no document or
// the whole one, never a number without its document.
TEST_F(TwainImport, AnImageImportKilledAtEachStepLeavesNoDocumentOrAWholeOne) {
  const KeptDirectory desk(folders[kDesk].path);
  // Each listed document's pages, then the names of the folder's files
  // but its list (read above) and a write's temporary file (removed once
  // it is old).
  const auto found = [&] {
    std::ostringstream out;
    out << recoveredDocuments(kDesk, [](CFdrDocCtrl& t, std::ostream& line) {
      line << "document " << t.GetDocumentNo() << " pages " << t.GetNumberOfPages();
      II_PGIMGINFO* image = nullptr;
      if (t.GetPageImage(&image, 1) && image) line << " " << image->dwNumHPxl << "x" << image->dwNumVPxl;
      if (image) iiGlobalFree(image);
    });
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(desk.path())) {
      const std::string name = e.path().filename().string();
      const bool temporary = (name.starts_with(".") || name.starts_with("~")) && name.ends_with(".tmp");
      if (!name.starts_with("dfdocs") && !temporary) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) out << name << "\n";
    return out.str();
  };
  const std::string none = found();
  // The import in a child process killed at `step` (0: never); -1 when
  // killed, else its exit status.
  const auto importIn = [&](int step) {
    desk.putBack();
    return testkit::inChildProcess([&] {
      // The child has no painting threads: the frame paints nothing there.
      frame().setUpdatesEnabled(false);
      uint8_t* info = imageInformation("Scan", {nullptr, pixelPage(1, {0, 48, 20, 200, 48, 20})});
      const size_t bytes = paperdesk::imageInformationHead(info)->totalSize;
      const plat::memory::Global held = plat::memory::globalAlloc(bytes);
      std::memcpy(plat::memory::globalLock(held), info, bytes);
      if (step) ::setenv("NORVALENT_CRASH_AT", std::to_string(step).c_str(), 1);
      plat::crashCountFromHere();
      DocumentNo made = 0;
      return area().ImportDocumentFromImageInformation(held, 0, &made) == 1 ? 0 : 4;
    });
  };
  ASSERT_EQ(importIn(0), 0);
  const std::string whole = found();
  ASSERT_EQ(whole.substr(0, whole.find('\n') + 1), "document 1 pages 1 48x20\n");
  EXPECT_GT(testkit::expectNoneOrWholeAtEachStep(importIn, found, none, whole), 10);
}

}  // namespace
}  // namespace pdtest
