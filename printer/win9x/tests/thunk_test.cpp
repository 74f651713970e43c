// The older-system thunk entries: the connection test's boxes and buffer,
// the byte helpers, the colour library reached by ordinal with repacked
// image areas, and JBIG steps through the library's own work memory,
// against the coder called directly.
#include <gtest/gtest.h>
#include <plat/library.h>
#include <plat/ui/script.h>
#include <qtxjbig/qtxjbig.h>
#include <qtxthk/qtxthk.h>
#include <retouch/ic_functions.h>
#include <testkit/pages.h>
#include <testkit/qt_app.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(Thunk, ConnectionTestChecksAndFillsTheBuffer) {
  testkit::qtApp();
  struct Case {
    uint8_t first;
    size_t boxes;
  } cases[] = {{0xA1, 1}, {0x00, 2}};
  for (const Case& c : cases) {
    std::vector<uint8_t> buf(kThunkTestBytes, 0xA1);
    buf[0] = c.first;
    plat::ui::script::Script s;
    s.messageBox(1, "Thunk1632 in");
    if (c.boxes == 2) s.messageBox(1, "not 0xA1");
    EXPECT_EQ(Thunk1632(buf.data(), uint32_t(buf.size())), 1u);
    EXPECT_EQ(s.asked().size(), c.boxes);
    EXPECT_EQ(s.asked()[0].caption, "QtxThk32");
    EXPECT_EQ(std::count(buf.begin(), buf.end(), 0x06), std::ptrdiff_t(kThunkTestBytes));
  }
  // A buffer smaller than the test writes is refused untouched.
  std::vector<uint8_t> small(1024, 0xA1);
  plat::ui::script::Script s;
  EXPECT_EQ(Thunk1632(small.data(), uint32_t(small.size())), 0u);
  EXPECT_TRUE(s.asked().empty());
  EXPECT_EQ(small[0], 0xA1);
}

TEST(Thunk, ByteHelpersTouchExactlyCountBytes) {
  for (uint32_t count : {0u, 3u, 6u, 9u}) {
    std::vector<uint8_t> a(12, 0x5A), b(12, 0x5A);
    memset1632(a.data(), 0x1FF, count);
    BitInvert1632(b.data(), count);
    for (uint32_t i = 0; i < 12; ++i) {
      EXPECT_EQ(a[i], i < count ? 0xFF : 0x5A) << count << " " << i;
      EXPECT_EQ(b[i], i < count ? 0xA5 : 0x5A) << count << " " << i;
    }
  }
}

IcImage16 greyArea16(uint32_t w, uint32_t h) {
  IcImage16 a{};
  a.wImgType = IC_GRAY256;
  a.dwWidth = w;
  a.dwHeight = h;
  a.lpBits16 = 0xDEADBEEF;  // never read
  a.dwBytesPerLine = w;
  a.dwLines = h;
  return a;
}

TEST(Thunk, ColourLibraryOrdinalsOverRepackedAreas) {
  // Brightness table through ordinal 21, applied through ordinal 9.
  IC_FRACTION bright{1, 4};
  uint8_t table[256], expected[256];
  ASSERT_EQ(icBrightnessReflectionToGammaCorretionTable1632(&bright, table), 0u);
  const IC_FRACTION zero{0, 1};
  const int32_t noInvert = 0;
  ASSERT_EQ(icCreateGammaCorrectionTable(&bright, &zero, &zero, &zero, &zero, &noInvert, expected), 0);
  EXPECT_EQ(std::memcmp(table, expected, 256), 0);

  testkit::Page page = testkit::greyPage(64, 16, 7);
  std::vector<uint8_t> viaThunk = page.bits, direct = page.bits;
  IcImage16 area = greyArea16(64, 16);
  ASSERT_EQ(icGammaCorrection1632(table, &area, viaThunk.data()), 0u);
  IC_MEMINFO m{IC_GRAY256, 0, 0, 0, 0, 64, 16, direct.data(), 64, 16};
  ASSERT_EQ(icGammaCorrection(table, &m, nullptr), 0);
  EXPECT_EQ(viaThunk, direct);
  EXPECT_NE(viaThunk, page.bits);

  // Ordered dither through ordinal 3, with both areas repacked.
  IC_DITHER matrix{};
  matrix.wColumns = matrix.wRows = 2;
  const uint16_t ranks[4] = {0, 128, 192, 64};
  matrix.awMatrix[0] = ranks[0];
  matrix.awMatrix[1] = ranks[1];
  matrix.awMatrix[16] = ranks[2];
  matrix.awMatrix[17] = ranks[3];
  IcImage16 bw{};
  bw.wImgType = IC_BW;
  bw.dwWidth = 64;
  bw.dwHeight = 16;
  bw.dwBytesPerLine = 8;
  bw.dwLines = 16;
  std::vector<uint8_t> outThunk(8 * 16), outDirect(8 * 16);
  int16_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  ASSERT_EQ(icImageTypeConvertToBWDitherHalftone1632(&c1, &r1, &matrix, &area, &bw, page.bits.data(),
                                                     outThunk.data()),
            0u);
  IC_MEMINFO src{IC_GRAY256, 0, 0, 0, 0, 64, 16, page.bits.data(), 64, 16};
  IC_MEMINFO dst{IC_BW, 0, 0, 0, 0, 64, 16, outDirect.data(), 8, 16};
  ASSERT_EQ(icImageTypeConvertToBWDitherHalftone(&c2, &r2, &matrix, &src, &dst, nullptr), 0);
  EXPECT_EQ(outThunk, outDirect);
}

TEST(Thunk, SecondBuildBindsTheSecondColourLibrary) {
  plat::Library lib = plat::Library::load("QtxITh32.dll");
  ASSERT_TRUE(lib) << lib.error();
  EXPECT_EQ(lib.symbol("JbigCodec1632"), nullptr);
  using Table = uint32_t (*)(const void*, uint8_t*);
  auto contrast = lib.function<Table>("icContrastReflectionToGammaCorrectionTable1632");
  ASSERT_NE(contrast, nullptr);
  IC_FRACTION c{1, 2};
  uint8_t a[256], b[256];
  EXPECT_EQ(contrast(&c, a), 0u);
  EXPECT_EQ(icContrastReflectionToGammaCorrectionTable1632(&c, b), 0u);
  EXPECT_EQ(std::memcmp(a, b, 256), 0);
}

// The bitmap conversion through both builds: the 16-bit record's clip
// coordinates arrive sign-extended (-1 stays -1, so the area is empty and
// the file stays), and the record comes back as it went.
TEST(Thunk, BitmapConversionThroughBothBuilds) {
  testkit::qtApp();
  testkit::TempRoot root;
  using Conv = uint32_t (*)(const char*, ConvBitmapRecord16*, uint16_t, uint16_t, uint16_t);
  plat::Library second = plat::Library::load("QtxITh32.dll");
  ASSERT_TRUE(second) << second.error();
  const Conv builds[] = {LEAD_ConvBitmap1632, second.function<Conv>("LEAD_ConvBitmap1632")};
  for (Conv conv : builds) {
    ASSERT_NE(conv, nullptr);
    const std::string file = root.at("page.bmp");
    ASSERT_TRUE(testkit::runTool({CONVERT_TOOL, "-size", "40x30", "xc:red", "BMP3:" + file}).ok());
    const std::string before = testkit::readFile(file);
    ConvBitmapRecord16 r{0, 0, 0, 40, 30, 0, 0, 40, 30, 0, {-100, -100, -1, -1}};
    plat::ui::script::Script s;
    s.messageBox(1, "IsRectEmpty");
    // Format 20 is PNG.
    EXPECT_EQ(conv(file.c_str(), &r, 20, 24, 0), 1u);
    EXPECT_EQ(s.asked().size(), 1u);
    EXPECT_EQ(testkit::readFile(file), before);
    EXPECT_EQ(r.clip[2], -1);
    EXPECT_EQ(r.width, 40);
    // A clip inside the area: the file becomes the clipped part as PNG.
    r.clip[0] = 10, r.clip[1] = 5, r.clip[2] = 30, r.clip[3] = 20;
    EXPECT_EQ(conv(file.c_str(), &r, 20, 24, 0), 1u);
    EXPECT_EQ(testkit::runTool({"/usr/bin/identify", "-format", "%m %w %h", file}).out, "PNG 20 15");
  }
}

struct JbigSink {
  std::vector<uint8_t> out;
};

JbigSink* jbigSinkOf(PACK32CSTR* rec) {
  JbigSink* s;
  std::memcpy(&s, rec->UserData, sizeof s);
  return s;
}

uint32_t thunkFlowTake(PACK32CSTR* rec, uint8_t* coded) {
  JbigSink* s = jbigSinkOf(rec);
  s->out.insert(s->out.end(), coded, coded + rec->lenCBuff);
  return 1;
}
void directFlowTake(PACK32CSTR* rec) { thunkFlowTake(rec, rec->lpCBuff); }

PACK32CSTR jbigStart(const testkit::Page& page, JbigSink* sink) {
  PACK32CSTR rec{};
  rec.Command = CODEC_START;
  rec.CodingMethod = CODEC_JBIG_MSB;
  rec.szCBuff = 512;
  rec.PitchIBuff = uint16_t(page.stride * 8);
  rec.HeightIBuff = uint16_t(page.height);
  rec.ImageWidth = uint16_t(page.width);
  rec.ImageHeight = uint32_t(page.height);
  rec.TemplateLines = 3;
  rec.TypicalPred = 1;
  rec.StripeLines = 64;
  std::memcpy(rec.UserData, &sink, sizeof sink);
  return rec;
}

std::vector<uint8_t> jbigThroughThunk(const testkit::Page& page) {
  JbigSink sink;
  std::vector<uint8_t> coded(512);
  PACK32CSTR rec = jbigStart(page, &sink);
  uint32_t r = JbigCodec1632(&rec, coded.data(), const_cast<uint8_t*>(page.bits.data()), 0x1234, thunkFlowTake);
  EXPECT_EQ(r, CODEC_DONE);
  uint32_t word;
  std::memcpy(&word, rec.UserData + 8, 4);
  EXPECT_EQ(word, 0u);  // the caller's own word stays
  sink.out.insert(sink.out.end(), coded.begin(), coded.begin() + rec.lenCBuff);
  return sink.out;
}

std::vector<uint8_t> jbigDirect(const testkit::Page& page) {
  JbigSink sink;
  std::vector<uint8_t> coded(512), a(8192), b(8192), stats(2048);
  PACK32CSTR rec = jbigStart(page, &sink);
  rec.lpCBuff = coded.data();
  rec.lpIBuff = const_cast<uint8_t*>(page.bits.data());
  rec.lpWork1 = a.data();
  rec.lpWork2 = b.data();
  rec.lpContext = stats.data();
  rec.CallBack = directFlowTake;
  EXPECT_EQ(CMPJDLL(&rec), CODEC_DONE);
  sink.out.insert(sink.out.end(), coded.begin(), coded.begin() + rec.lenCBuff);
  return sink.out;
}

TEST(Thunk, JbigThroughTheLibraryWorkMemoryOneAtATime) {
  testkit::Page p1 = testkit::textPage({1728, 400}, 3), p2 = testkit::noisePage({1728, 300}, 5, 0.1);
  const std::vector<uint8_t> want1 = jbigDirect(p1), want2 = jbigDirect(p2);
  ASSERT_GT(want1.size(), 512u);  // the flow call-back ran
  EXPECT_EQ(jbigThroughThunk(p1), want1);
  // Two threads share the static work memory; each result stays intact.
  std::vector<uint8_t> got1, got2;
  std::thread t1([&] {
    for (int i = 0; i < 4; ++i) got1 = jbigThroughThunk(p1);
  });
  std::thread t2([&] {
    for (int i = 0; i < 4; ++i) got2 = jbigThroughThunk(p2);
  });
  t1.join();
  t2.join();
  EXPECT_EQ(got1, want1);
  EXPECT_EQ(got2, want2);
}

}  // namespace
