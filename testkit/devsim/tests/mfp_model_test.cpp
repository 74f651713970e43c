// The model DevSim plays on its "@MFP" side, the "@MFP" lines of its fault
// plan over time, the page its scanner draws from a scan's settings, and
// the program's own options.
#include <devsim/mfp_model.h>
#include <devsim/scanner.h>

#include <mfp/command_block.h>
#include <plat/bytes.h>

#include <plat/path.h>
#include <testkit/fixture.h>
#include <testkit/suite_root.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

TEST(MfpFaultPlan, TakesItsLinesAndLeavesTheLinksLinesWhereTheyWere) {
  std::string text =
      "any direct\nstatus paper-out after 100 for 200  # tray 1\nstatus cover-open\nmfp late 900 after 50\n"
      "frame 9 explode\n";
  devsim::MfpFaultPlan plan;
  std::string error;
  ASSERT_TRUE(devsim::MfpFaultPlan::take(text, plan, error)) << error;
  EXPECT_EQ(text, "any direct\n\n\n\nframe 9 explode\n");
  devsim::FaultPlan link;
  EXPECT_FALSE(devsim::FaultPlan::parse(text, link, error));
  EXPECT_NE(error.find("line 5"), std::string::npos) << "the link's rules keep their line numbers: " << error;

  const struct {
    uint32_t at;
    std::string codes;
    uint32_t late;
  } times[] = {{0, "M2200", 0}, {60, "M2200", 900}, {150, "M3101 M2200", 900}, {300, "M2200", 900}};
  for (const auto& t : times) {
    bool online = false;
    std::string codes;
    for (const devsim::MfpStatusCode& c : plan.statusAt(t.at, online)) codes += (codes.empty() ? "" : " ") + c.code;
    EXPECT_EQ(codes, t.codes) << t.at;
    EXPECT_TRUE(online);
    EXPECT_EQ(plan.lateAt(t.at), t.late) << t.at;
  }

  std::string offline = "status offline\n";
  ASSERT_TRUE(devsim::MfpFaultPlan::take(offline, plan, error));
  bool online = true;
  const std::vector<devsim::MfpStatusCode> status = plan.statusAt(0, online);
  EXPECT_EQ(devsim::MfpStatusLines(status, online), "CODE=M1000\r\nDISPLAY=\"READY\"\r\nONLINE=FALSE\r\n");

  for (const char* bad : {"status", "status smoke", "status cover-open after", "status cover-open soon 5",
                          "mfp late", "mfp early 5", "mfp late x"}) {
    std::string plan2 = std::string("any direct\n") + bad + "\n";
    EXPECT_FALSE(devsim::MfpFaultPlan::take(plan2, plan, error)) << bad;
    EXPECT_NE(error.find("line 2"), std::string::npos) << bad << ": " << error;
  }
}

TEST(MfpFaultPlan, ACodeRuleRefusesItsObjectWhileActive) {
  std::string text = "mfp code ADDRESS M2001 after 100 for 200\n";
  devsim::MfpFaultPlan plan;
  std::string error;
  ASSERT_TRUE(devsim::MfpFaultPlan::take(text, plan, error)) << error;
  devsim::Device device(devsim::DeviceProfile{}, devsim::FaultPlan{});
  devsim::FaxDevice fax(device);
  devsim::MfpDevice mfp(fax, 1024);
  devsim::ShowModel(mfp);
  mfp.with([](devsim::MfpDeviceState& s) { s.objectCodes["FAX"] = "M1234"; });  // a test's own stays
  for (const auto& [at, code] : std::vector<std::pair<uint32_t, std::string>>{{0, ""}, {150, "M2001"}, {400, ""}}) {
    devsim::ApplyMfpFaults(mfp, plan, at);
    mfp.with([&](devsim::MfpDeviceState& s) {
      EXPECT_EQ(s.objectCodes.count("ADDRESS") ? s.objectCodes["ADDRESS"] : "", code) << at;
      EXPECT_EQ(s.objectCodes["FAX"], "M1234") << at;
    });
  }
  for (const char* bad : {"mfp code", "mfp code ADDRESS", "mfp code ADDRESS M2001 after"}) {
    std::string plan2 = bad;
    EXPECT_FALSE(devsim::MfpFaultPlan::take(plan2, plan, error)) << bad;
  }
}

TEST(MfpFaultPlan, ValueRulesSetTheStartingObjects) {
  std::string text =
      "mfp value FAX RESOLUTION=7\nmfp value FAX NEW=1\nmfp value JOURNAL\nmfp value EXTRA A=B\n"
      "mfp value ABBR_DIAL NO=001\\tNAME=F|K\\\\tNAME_TYPE=8\n";
  devsim::MfpFaultPlan plan;
  std::string error;
  ASSERT_TRUE(devsim::MfpFaultPlan::take(text, plan, error)) << error;
  devsim::Device device(devsim::DeviceProfile{}, devsim::FaultPlan{});
  devsim::FaxDevice fax(device);
  devsim::MfpDevice mfp(fax, 1024);
  devsim::ShowModel(mfp);
  devsim::ApplyMfpValues(mfp, plan);
  mfp.with([](devsim::MfpDeviceState& s) {
    EXPECT_EQ(s.textObjects["FAX"],
              "STATION_ID=OFFICE1\r\nSTATION_ID_LEN=7\r\nSTATION_ID_TYPE=0\r\nRING_COUNT=4\r\nECM=1\r\nRESOLUTION=7\r\n"
              "NEW=1\r\n");
    EXPECT_EQ(s.textObjects["JOURNAL"], "");
    EXPECT_EQ(s.textObjects["EXTRA"], "A=B\r\n");
    EXPECT_EQ(s.textObjects["ABBR_DIAL"], "NO=001\tNAME=F|K\\\tNAME_TYPE=8\r\n") << "the line of NO= replaced";
  });
  for (const char* bad : {"mfp value", "mfp value FAX RESOLUTION", "mfp value FAX A=1 B=2"}) {
    std::string plan2 = bad;
    EXPECT_FALSE(devsim::MfpFaultPlan::take(plan2, plan, error)) << bad;
  }
}

class DevSimProgram : public testkit::SuiteRootTest {
 protected:
  // The exit code of DevSim with `arguments`, its output in `output`.
  int run(const std::string& arguments, std::string& output) {
    const std::string file = rootPath("out.txt");
    const int status =
        std::system((plat::path::join(plat::path::programFolder(), "DevSim") + " " + arguments + " >" + file + " 2>&1").c_str());
    output = testkit::readFile(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(DevSimProgram, HelpTellsTheOptionsAndThePlanAndBadOptionsEndWithAMessage) {
  std::string out;
  EXPECT_EQ(run("--help", out), 0);
  for (const char* part : {"--port NAME", "--faults FILE", "--scanner FILE", "status CONDITION", "paper-out",
                           "memory-full", "mfp late MS", "mfp code OBJECT CODE", "late-answer MS", "NORVALENT MFP", "other-job K", "free K"})
    EXPECT_NE(out.find(part), std::string::npos) << part;
  EXPECT_EQ(run("--port COM7 --colour", out), 2);
  EXPECT_NE(out.find("unknown argument --colour"), std::string::npos) << out;
  ASSERT_TRUE(testkit::writeFile(rootPath("plan.txt"), "any direct\nstatus smoke\n"));
  EXPECT_EQ(run("--port COM7 --faults " + rootPath("plan.txt"), out), 2);
  EXPECT_NE(out.find("line 2: unknown condition: smoke"), std::string::npos) << out;
}

// The scan-job words of a scan: resolution, length, width, coding, image
// type bits and the area.
std::vector<uint8_t> ScanParams(int dpi, int x, int y, int width, int length, uint16_t coding, uint16_t types) {
  std::vector<uint8_t> p(58, 0);
  const auto put = [&](size_t word, int v) { plat::bytes::putLe16(&p[2 * word], static_cast<uint16_t>(v)); };
  put(0, mfp::CfpResolutionCode(dpi, dpi));
  put(1, 0x8000 | length);
  put(2, 0x8000 | width);
  put(3, coding);
  put(14, types);
  put(16, x);
  put(17, y);
  put(18, width);
  put(19, length);
  return p;
}

TEST(DrawnScan, APreviewAndAnAreaShowTheSameSheetAtTheirOwnSizes) {
  devsim::ScanSetup drawn;
  drawn.drawn = true;
  const auto dots = [](double mm, int dpi) { return static_cast<int>(mm * dpi / 25.4); };
  // A grey preview of the whole A4 sheet at 75 dpi, and a 300 dpi area
  // inside the red square (60 to 78 mm across, 32 to 40 mm down).
  const devsim::ScanSetup preview = devsim::ScanOfRequest(drawn, ScanParams(75, 0, 0, 620, 876, 0x0800, 128));
  const devsim::ScanSetup area =
      devsim::ScanOfRequest(drawn, ScanParams(300, dots(60, 300), dots(32, 300), 212, 94, 0x0800, 128));
  EXPECT_EQ(preview.width, 620);
  EXPECT_EQ(preview.height, 876);
  EXPECT_EQ(preview.dpi, 75);
  EXPECT_EQ(area.dpi, 300);
  EXPECT_EQ(area.imageType, 7);
  size_t stride = 0;
  const std::vector<uint8_t> whole = devsim::expectedLines(preview, 0, stride);
  ASSERT_EQ(whole.size(), stride * 876);
  const auto at = [&](double xMm, double yMm) { return whole[size_t(dots(yMm, 75)) * stride + size_t(dots(xMm, 75))]; };
  const uint8_t red = at(70, 36);
  EXPECT_LT(red, 128);
  EXPECT_EQ(at(5, 145), 255) << "white outside the frame";
  EXPECT_EQ(at(100, 5), 255);
  const std::vector<uint8_t> part = devsim::expectedLines(area, 0, stride);
  ASSERT_EQ(part.size(), stride * 94);
  for (uint8_t v : part) ASSERT_EQ(v, red) << "the area lies inside the square";
  // A set-up that is not drawn keeps its own page whatever the scan asks.
  const devsim::ScanSetup fixed = devsim::ScanOfRequest(devsim::ScanSetup{}, ScanParams(75, 0, 0, 620, 876, 0x0800, 128));
  EXPECT_EQ(fixed.width, devsim::ScanSetup{}.width);
}

// The tone table after the scan words (256 bytes for every channel, 768 a
// table for each) maps every sample of a drawn page; word 7's halftone bit
// turns a black-and-white or 8-colour page into error diffusion (0x02) or
// an ordered dither (0x20) of the toned levels, where a page without it is
// a threshold at 128.  A scan without a table, or with the neutral one,
// gets the page as it was.
TEST(DrawnScan, TheToneTableAndTheHalftoneOfTheScanShapeThePage) {
  devsim::ScanSetup drawn;
  drawn.drawn = true;
  const auto dots = [](double mm, int dpi) { return static_cast<int>(mm * dpi / 25.4); };
  // 300 dpi, 64 x 64 dots inside the red square (40 mm across, 40 down).
  const auto request = [&](uint16_t types, uint16_t word9, uint16_t halftoneBit, const std::vector<uint8_t>& table) {
    std::vector<uint8_t> p = ScanParams(300, dots(40, 300), dots(40, 300), 64, 64, 0x0800, types);
    plat::bytes::putLe16(&p[2 * 9], word9);
    plat::bytes::putLe16(&p[2 * 7], halftoneBit);
    p.insert(p.end(), table.begin(), table.end());
    return devsim::ScanOfRequest(drawn, p);
  };
  const auto lines = [](const devsim::ScanSetup& s) {
    size_t stride = 0;
    return devsim::expectedLines(s, 0, stride);
  };
  std::vector<uint8_t> neutral(256), inverse(256), lighter(256), noRed(768);
  for (int v = 0; v < 256; ++v) {
    neutral[v] = static_cast<uint8_t>(v);
    inverse[v] = static_cast<uint8_t>(255 - v);
    lighter[v] = static_cast<uint8_t>(std::min(255, v + 100));
    noRed[256 + v] = noRed[512 + v] = static_cast<uint8_t>(v);  // red 0, green and blue neutral
  }
  const std::vector<uint8_t> grey = lines(request(128, 96, 0, {}));
  ASSERT_EQ(grey.size(), 64u * 64u);
  const uint8_t red = grey[0];  // the red square's grey, 86
  EXPECT_EQ(lines(request(128, 96, 0, neutral)), grey);
  EXPECT_EQ(lines(request(128, 96, 0x02, neutral)), grey) << "a grey scan has no halftone";
  for (uint8_t v : lines(request(128, 96, 0, inverse))) ASSERT_EQ(v, 255 - red);
  for (uint8_t v : lines(request(128, 96, 0, lighter))) ASSERT_EQ(v, red + 100);
  // Three tables: each channel its own.
  const std::vector<uint8_t> colour = lines(request(128, 80, 0, noRed));
  ASSERT_EQ(colour.size(), 64u * 64u * 3u);
  EXPECT_EQ(colour[0], 0);
  EXPECT_EQ(colour[1], 30);
  EXPECT_EQ(colour[2], 30);

  // Black and white: the share of white dots (bit 1 in the caller's lines).
  const auto whiteShare = [&](const devsim::ScanSetup& s) {
    int white = 0;
    for (uint8_t b : lines(s)) white += __builtin_popcount(b);
    return white / (64.0 * 64.0);
  };
  struct Case {
    uint16_t halftoneBit;
    const std::vector<uint8_t>* table;
    double share;  // about red / 255, or red + 100 for the lighter table
  };
  const Case cases[] = {{0, nullptr, 0.0},          {0, &lighter, 1.0},   {0, &inverse, 1.0},
                        {0x02, nullptr, 86 / 255.0}, {0x02, &lighter, 186 / 255.0},
                        {0x20, nullptr, 5 / 16.0},  {0x20, &lighter, 12 / 16.0}, {0x20, &inverse, 11 / 16.0}};
  for (const Case& c : cases) {
    const devsim::ScanSetup s = request(1, 96, c.halftoneBit, c.table ? *c.table : std::vector<uint8_t>{});
    EXPECT_NEAR(whiteShare(s), c.share, 0.03) << c.halftoneBit << " " << (c.table == &lighter);
  }
  EXPECT_EQ(request(1, 96, 0x02, {}).halftone, 7);
  EXPECT_EQ(request(1, 96, 0x20, {}).halftone, 1);

  // 8 colours by error diffusion, each channel on its own: red (220) nearly
  // always on, green and blue (30) seldom.
  size_t stride = 0;
  const std::vector<uint8_t> eight = devsim::expectedLines(request(1, 80, 0x02, {}), 0, stride);
  int on[3] = {0, 0, 0};
  for (uint8_t b : eight)
    for (uint8_t nibble : {uint8_t(b >> 4), uint8_t(b & 15)})
      for (int c = 0; c < 3; ++c) on[c] += (nibble >> c) & 1;
  EXPECT_NEAR(on[0] / 4096.0, 220 / 255.0, 0.03);
  EXPECT_NEAR(on[1] / 4096.0, 30 / 255.0, 0.03);
  EXPECT_NEAR(on[2] / 4096.0, 30 / 255.0, 0.03);
}

// The scan words that choose the page: the image type bits name 256 greys
// and 16M colours alike (and black and white and 8 colours alike), word 9
// tells colour (80) from the others (96); the resolution code gives the
// pair in dots per inch, dots per millimetre converted.
TEST(DrawnScan, TheScanWordsChooseTheColourModeAndTheResolution) {
  devsim::ScanSetup drawn;
  drawn.drawn = true;
  struct Mode {
    uint16_t types, word9, coding;
    int imageType;
    devsim::ScanCoding expected;
  };
  const Mode modes[] = {
      {128, 96, 0x8001, 7, devsim::ScanCoding::Raw},   {128, 80, 0x8001, 22, devsim::ScanCoding::Raw},
      {1, 96, 0x8001, 0, devsim::ScanCoding::JBIG},    {1, 80, 0x8001, 8, devsim::ScanCoding::JBIG},
      {75, 96, 0x2000, 7, devsim::ScanCoding::JPEG},   {75, 80, 0x2000, 22, devsim::ScanCoding::JPEG},
  };
  for (const Mode& m : modes) {
    std::vector<uint8_t> p = ScanParams(300, 0, 0, 100, 50, m.coding, m.types);
    plat::bytes::putLe16(&p[2 * 9], m.word9);
    const devsim::ScanSetup s = devsim::ScanOfRequest(drawn, p);
    EXPECT_EQ(s.imageType, m.imageType) << m.types << " " << m.word9;
    EXPECT_EQ(s.coding, m.expected) << m.types << " " << m.word9;
  }
  struct Resolution {
    uint16_t code;
    double x, y;
  };
  const Resolution resolutions[] = {{0x0004, 300, 300},         {0x0001, 200, 100}, {0x8080, 200, 400},
                                    {0xC002, 600, 600},         {0x8004, 75, 75},   {0x0020, 203.2, 195.58},
                                    {0x0080, 406.4, 391.16}};
  for (const Resolution& r : resolutions) {
    double x = 0, y = 0;
    ASSERT_TRUE(devsim::ResolutionOfCode(r.code, x, y)) << r.code;
    EXPECT_NEAR(x, r.x, 1e-9) << r.code;
    EXPECT_NEAR(y, r.y, 1e-9) << r.code;
  }
  double x = 0, y = 0;
  EXPECT_FALSE(devsim::ResolutionOfCode(0, x, y));
}

}  // namespace
