// The preview renderers: bitmap files checked byte for byte and read back
// with netpbm, the fault rules as tables, the field texts from the fax
// database, and the drawing against the page that SheetKit sends.
#include <gtest/gtest.h>

#include <coverlet/preview_render.h>
#include <plat/bytes.h>
#include <plat/db.h>
#include <plat/library.h>
#include <sheetkit/sheetkit.h>
#include <plat/path.h>
#include <testkit/fixture.h>
#include <testkit/pages.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <cstdlib>
#include <filesystem>

namespace coverlet {
namespace {

namespace fs = std::filesystem;
namespace db = plat::db;

// Renders cover sheets to bitmap files and checks the result by bytes, by counts of black pixels
// and against the page that SheetKit produces. A test writes a sheet text to the common folder,
// fills the database rows it needs, and calls sheetBitmap; fieldBitmap then adds one recipient's
// fields to the picture that the first call left in the work folder, so that order matters. The
// files are converted with bmptopnm and measured as pages. The fixture's setting and database are
// shared by these steps, and tests that loop over cases delete the rows of the case before.
constexpr const char* kName = "O'Brien sheet.psf";  // an apostrophe, as users name sheets

// A sheet file: [FILEINFO] with the size, then the given sections.
std::string sheetText(const std::string& size, const std::string& rest = "") {
  return "[FILEINFO]\r\ntifffile=\r\nSize=" + size + "\r\n" + rest;
}

// One text frame of a section, index i.
std::string frame(int i, int top, int left, int width, int height, const std::string& extra = "") {
  // The index ends each key, so frame(3, ...) writes TOP3, LEFT3 and so on. Text given as extra
  // must carry its own index and line ends, because it is appended as it stands.
  const std::string n = std::to_string(i);
  return "TOP" + n + "=" + std::to_string(top) + "\r\nLEFT" + n + "=" + std::to_string(left) + "\r\nWIDTH" + n + "=" +
         std::to_string(width) + "\r\nHEIGHT" + n + "=" + std::to_string(height) + "\r\nFONTNAME" + n +
         "=DejaVu Sans\r\nFONTSIZE" + n + "=14\r\n" + extra;
}

uint32_t le32(const std::string& b, size_t at) { return plat::bytes::le32(b.data() + at); }

// The start values describe no ink at all: the first black pixel replaces all four edges. Without
// one, left stays huge and right stays -1, so checks on the edges mean something only when count
// is above zero.
struct Ink {
  int count = 0, left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
// Counts black pixels in a rectangle whose right and bottom edges are excluded, clipped to the
// page. The edges in the result are inclusive page coordinates, so a height is bottom - top + 1.
Ink inkIn(const testkit::Page& p, int x0, int y0, int x1, int y1) {
  Ink k;
  for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x)
      if (p.black(x, y)) {
        ++k.count;
        k.left = std::min(k.left, x), k.right = std::max(k.right, x);
        k.top = std::min(k.top, y), k.bottom = std::max(k.bottom, y);
      }
  return k;
}

class PreviewRenderTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    testkit::SuiteRootTest::SetUp();
    setting.programFolder = rootPath("prog");
    setting.commonFolder = rootPath("prog/common");
    setting.workFolder = rootPath("work");
    setting.databasePath = rootPath("prog/DeDid.mdb");
    // A fixed day keeps date fields the same on whatever day the tests run.
    setting.today = std::chrono::year_month_day{std::chrono::year{2026}, std::chrono::month{12}, std::chrono::day{16}};
    // Creating prog/common also creates prog, which the database file created below needs as its
    // folder.
    for (const auto& f : {setting.commonFolder, setting.workFolder}) fs::create_directories(f);
    using db::Column;
    auto t = [](const char* n) { return Column::text(n, 64); };
    // The rows are inserted without column names, so this order is binding: sheet number, side,
    // then twelve flags. A flag's place among the twelve is also the index of its frame in a
    // section: 0 the name, 1 the company, 3 the department, 11 the honorific.
    std::vector<Column> flags{Column::integer("coverletno"), t("hassinck")};
    for (const char* c : {"nameflg", "comflg", "addflg", "syozokuflg", "yakuflg", "ntelflg", "gtelflg", "nfaxflg",
                          "gfaxflg", "mailaddflg", "countryflg", "keisyouflg"})
      flags.push_back(t(c));
    // addEntry binds its thirteen values in this column order, so a column added or moved here has
    // to be changed there as well.
    std::vector<Column> book{Column::integer("tourokuid")};
    for (const char* c : {"name", "companyname", "address", "syozoku", "yakusyoku", "naisentel", "gaisentel",
                          "naisenfax", "gaisenfax", "mailaddress", "keisyou"})
      book.push_back(t(c));
    book.push_back(Column::integer("countryno"));
    db::Schema schema{{db::Table{"datCoverlet", {Column::integer("coverletno"), t("psfname"), Column::integer("foldaid"), t("syurui")}, {}},
                       db::Table{"datHyouji", flags, {}}, db::Table{"datPhonebook", book, {}},
                       db::Table{"mstDate",
                                 {Column::integer("dateno"), Column::dateTime("sdate"), Column::dateTime("edate"),
                                  t("fmt1"), t("fmt2"), t("fmt3"), t("st1"), t("st2"), t("st3"), t("st4")},
                                 {}}}};
    ASSERT_EQ(db::Database::create(setting.databasePath, schema), db::Result::Ok);
    ASSERT_EQ(db::Database::open(setting.databasePath, d), db::Result::Ok);
  }
  // The connection is given up before the base class tears down the test's root folder, in which
  // the database file lies.
  void TearDown() override {
    d = db::Database();
    testkit::SuiteRootTest::TearDown();
  }

  void writeSheet(const std::string& text, const std::string& name = kName) {
    ASSERT_TRUE(testkit::writeFile(plat::path::join(setting.commonFolder, name), text));
  }
  // The sheet registered with flag rows: sender and recipient flags as
  // twelve characters of '1' and '2'.
  void registerSheet(const std::string& sender, const std::string& recipient, const std::string& name = kName) {
    // The name is bound as a parameter because the apostrophe in kName would end a quoted SQL
    // text. The sheet number 7 ties this row to the two flag rows below.
    ASSERT_EQ(d.execute("INSERT INTO datCoverlet VALUES (7, ?, 0, NULL)", {name}), db::Result::Ok);
    for (const auto& [side, f] : {std::pair{"0", sender}, std::pair{"1", recipient}}) {
      // Side 0 is the sender and side 1 the recipient. With the sheet number and the side, the
      // twelve flag characters make up the fourteen values of the statement.
      db::Params p{int32_t(7), std::string(side)};
      for (char c : f) p.push_back(std::string(1, c));
      ASSERT_EQ(d.execute("INSERT INTO datHyouji VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)", p), db::Result::Ok);
    }
  }
  // A null department or honorific is stored as a database Null, not as an empty text, so that
  // both can be tested. The telephone, fax and mail columns are Null in each entry.
  void addEntry(int id, const std::string& name, const std::string& company, const char* department = "Sales",
                const char* honorific = "Ms") {
    db::Params p{int32_t(id), name, company, std::string("1 Road"),
                 department ? db::Value(std::string(department)) : db::Value(), std::string("Boss"),
                 db::Value(), db::Value(), db::Value(), db::Value(), db::Value(),
                 honorific ? db::Value(std::string(honorific)) : db::Value(), int32_t(44)};
    ASSERT_EQ(d.execute("INSERT INTO datPhonebook VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)", p), db::Result::Ok);
  }
  // Leaves the converted page beside the bitmap with .pbm added to its name. Failures are reported
  // with EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value;
  // the caller then gets an unfilled page.
  testkit::Page readBack(const std::string& bmp) {
    const std::string pbm = bmp + ".pbm";
    const testkit::ToolRun r = testkit::runTool({"bmptopnm", bmp}, pbm);
    EXPECT_TRUE(r.ok()) << r.err;
    testkit::Page p;
    EXPECT_TRUE(testkit::readPnm(pbm, p)) << bmp;
    return p;
  }
  std::string sheetBitmap() { return renderSheetBitmap(setting, kName); }
  std::string fieldBitmap(int16_t id) { return renderFieldBitmap(setting, kName, id); }

  PreviewSetting setting;
  db::Database d;
};

TEST_F(PreviewRenderTest, EmptySheetsGiveWhitePagesByteForByte) {
  // The first character of Size is the paper code and sets the width: 0 and 3 give 1728 dots, 1
  // gives 2048. The rest is the height, where halves go to the even number: 2340.5 gives 2340 and
  // 2341.5 gives 2342. A row of 1728 dots takes 216 bytes, so 2340 rows and 62 bytes of headers
  // make 505502.
  const struct {
    const char* size;
    int width, height;
    uint32_t bytes;
  } cases[] = {{"02340", 1728, 2340, 505502}, {"12780", 2048, 2780, 711742}, {"02340.5", 1728, 2340, 505502},
               {"02341.5", 1728, 2342, 62 + 2342 * 216}, {"3 2848", 1728, 2848, 62 + 2848 * 216}};
  for (const auto& c : cases) {
    writeSheet(sheetText(c.size));
    const std::string out = sheetBitmap();
    ASSERT_EQ(out, plat::path::join(setting.workFolder, kSheetBitmap)) << c.size;
    const std::string b = testkit::readFile(out);
    ASSERT_EQ(b.size(), c.bytes) << c.size;
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(le32(b, 2), c.bytes);
    // The pixels start behind 14 bytes of file header, 40 of information header and two palette
    // entries of four bytes.
    EXPECT_EQ(le32(b, 10), 62u);
    EXPECT_EQ(le32(b, 14), 40u);
    EXPECT_EQ(le32(b, 18), uint32_t(c.width));
    EXPECT_EQ(le32(b, 22), uint32_t(c.height));
    EXPECT_EQ(le32(b, 26), 0x00010001u);  // one plane, one bit
    // These are the six remaining header fields, from the compression to the count of important
    // colours, all written as zero.
    for (size_t at = 30; at < 54; at += 4) EXPECT_EQ(le32(b, at), 0u) << at;
    EXPECT_EQ(le32(b, 54), 0u);           // colour 0 black
    EXPECT_EQ(le32(b, 58), 0x00FFFFFFu);  // colour 1 white
    // White is palette entry 1, so a white dot is a set bit. Both widths are multiples of 32, so
    // the rows have no padding whose zero bits would disturb this search.
    EXPECT_EQ(b.find_first_not_of('\xFF', 62), std::string::npos) << "all white: " << c.size;
    const testkit::Page p = readBack(out);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(inkIn(p, 0, 0, p.width, p.height).count, 0);

    // The recipient's picture of the same sheet, with nobody's fields.
    const std::string fields = fieldBitmap(0);
    ASSERT_EQ(fields, plat::path::join(setting.workFolder, kFieldBitmap));
    // Entry 0 adds no fields, so the result must equal the sheet picture byte for byte.
    EXPECT_EQ(testkit::readFile(fields), b) << c.size;
  }
}

TEST_F(PreviewRenderTest, RowsArePaddedToFourBytesWithZeroBits) {
  // A page 1729 dots wide, black on its last column and its first row.
  plat::gfx::Surface page = plat::gfx::Surface::create(1729, 3, plat::gfx::PixelFormat::Mono1);
  for (int y = 0; y < 3; ++y) page.setPixel(1728, y, plat::gfx::kBlack);
  for (int x = 0; x < 1729; ++x) page.setPixel(x, 0, plat::gfx::kBlack);
  const std::string path = plat::path::join(setting.workFolder, "wide.bmp");
  ASSERT_TRUE(writeMonoBitmap(path, page));
  const std::string b = testkit::readFile(path);
  // 1729 dots need 217 bytes, which are rounded up to 220 for each row.
  ASSERT_EQ(b.size(), 62u + 3 * 220);
  // The row at y = 2 is black only at x = 1728. Its first 216 bytes are therefore all ones, and
  // byte 216 holds that black dot in its top bit, with seven padding bits after it.
  const std::string bottom = b.substr(62, 220);  // the bottom row first
  EXPECT_EQ(bottom.substr(0, 216), std::string(216, '\xFF'));
  EXPECT_EQ(uint8_t(bottom[216]), 0x00) << "the last dot black, the padding bits zero";
  EXPECT_EQ(bottom.substr(217), std::string(3, '\0'));
  const testkit::Page p = readBack(path);
  ASSERT_EQ(p.width, 1729);
  EXPECT_EQ(inkIn(p, 0, 0, 1729, 1).count, 1729) << "the top row";
  EXPECT_EQ(inkIn(p, 0, 1, 1729, 3).count, 2);
  // A missing folder makes the write fail; the folder is not created on the way.
  EXPECT_FALSE(writeMonoBitmap(plat::path::join(setting.workFolder, "none/x.bmp"), page));
  EXPECT_FALSE(fs::exists(plat::path::join(setting.workFolder, "none")));
}

TEST_F(PreviewRenderTest, FaultsGiveFalseAndWhatIsMerelyMissingDoesNot) {
  const std::string sender = "[H_SEL]\r\n" + frame(0, 100, 100, 600, 60);
  // 99999 lies above 32767, the largest signed 16-bit number.
  const std::string numbers16 = "[LINE]\r\nSX0=99999\r\nEX0=10\r\nSY0=10\r\nEY0=10\r\nWIDTH0=1\r\nSTYLE0=1\r\n"
                                "[OBJCOUNT]\r\nLinect=1\r\n";
  // Each number fits in 16 bits by itself, but the right edge, 32000 + 1000 = 33000, does not. A
  // Shapect of 0 still has figure 0 read, so the fault is found.
  const std::string wideShape = "[SHAPE]\r\nTop0=10\r\nLeft0=32000\r\nWidth0=1000\r\nHeight0=10\r\nStyle0=0\r\n"
                                "[OBJCOUNT]\r\nShapect=0\r\n";
  // The file begins with the letters of a bitmap, so it takes more than a look at the signature to
  // find that it cannot be loaded.
  ASSERT_TRUE(testkit::writeFile(plat::path::join(setting.programFolder, "junk.bmp"), "BM not a picture"));
  const struct {
    const char* what;
    std::string sheet;
    bool registered;
    const char* comment;  // cmtfile.txt, null for none
    bool ok;
  } cases[] = {
      {"no Size", "[FILEINFO]\r\ntifffile=\r\n", true, nullptr, false},
      {"Size without a height", sheetText("0"), true, nullptr, false},
      {"empty Size", sheetText(""), true, nullptr, false},
      {"Size not a number", sheetText("0abc"), true, nullptr, false},
      {"paper code 4", sheetText("42340"), true, nullptr, false},
      {"paper code not a digit", sheetText("A2340"), true, nullptr, false},
      {"sender frames without a datCoverlet row", sheetText("02340", sender), false, nullptr, false},
      {"a number outside 16 bits", sheetText("02340", numbers16), true, nullptr, false},
      {"a rectangle's right outside 16 bits", sheetText("02340", wideShape), true, nullptr, false},
      {"an empty comment file", sheetText("02340", "[Comment]\r\n" + frame(0, 10, 10, 100, 100)), true, "", false},
      {"a picture that cannot be loaded",
       sheetText("02340", "[IMAGE]\r\nTOP0=10\r\nLEFT0=10\r\nWIDTH0=50\r\nHEIGHT0=50\r\nBMFILE0=junk.bmp\r\n"), true,
       nullptr, false},
      {"a background that cannot be loaded", "[FILEINFO]\r\ntifffile=junk.bmp\r\nSize=02340\r\n", true, nullptr, false},
      {"missing pictures", "[FILEINFO]\r\ntifffile=gone.bmp\r\nSize=02340\r\n[IMAGE]\r\nTOP0=10\r\nBMFILE0=gone.bmp\r\n",
       true, nullptr, true},
      {"no comment file", sheetText("02340", "[Comment]\r\n" + frame(0, 10, 10, 100, 100)), true, nullptr, true},
      {"no own entry", sheetText("02340", sender), true, nullptr, true},
      {"a date format without a row",
       sheetText("02340", "[DATESEL]\r\n" + frame(0, 10, 10, 300, 40, "DATESTYLE0=77\r\n") + "[OBJCOUNT]\r\nDateselct=1\r\n"),
       true, nullptr, true},
  };
  // Each case starts without registration rows and without a comment file, so nothing is left from
  // the case before. An empty comment file is a fault while an absent one is not, which is why the
  // table tells an empty string from a null pointer.
  for (const auto& c : cases) {
    d.execute("DELETE FROM datCoverlet");
    d.execute("DELETE FROM datHyouji");
    if (c.registered) registerSheet("111111111112", "111111111111");
    const std::string comment = plat::path::join(setting.programFolder, "cmtfile.txt");
    fs::remove(comment);
    if (c.comment) testkit::writeFile(comment, c.comment);
    writeSheet(c.sheet);
    const std::string out = sheetBitmap();
    EXPECT_EQ(out != kRenderFailed, c.ok) << c.what << ": " << out;
  }
  // The name is a plain name of the common folder, nothing else.
  writeSheet(sheetText("02340"));
  // The first name leads back to the sheet just written, so it is refused for its form and not
  // because the file is absent.
  for (const char* name : {"../prog/common/O'Brien sheet.psf", "/etc/passwd", "", "missing.psf"}) {
    EXPECT_EQ(renderSheetBitmap(setting, name), kRenderFailed) << name;
    EXPECT_EQ(renderFieldBitmap(setting, name, 0), kRenderFailed) << name;  // no TEST4 either: none was made
  }
  // An unreadable database fails both.
  setting.databasePath = rootPath("prog/none/DeDid.mdb");
  // The sheet is blank and needs no field text, yet rendering still fails when the database cannot
  // be opened.
  EXPECT_EQ(sheetBitmap(), kRenderFailed);
}

TEST_F(PreviewRenderTest, FieldsShowTheEntryByTheirFlagsAndANullColumnAsEmpty) {
  // Sender: name (flag 1) and company (flag 2).  Recipient: name, company,
  // department and honorific, all flag 1.
  writeSheet(sheetText("02340", "[H_SEL]\r\n" + frame(0, 100, 100, 600, 60) + frame(1, 200, 100, 600, 60) +
                                    "[S_SEL]\r\n" + frame(0, 400, 100, 600, 60) + frame(1, 500, 100, 600, 60) +
                                    frame(3, 600, 100, 600, 60) + frame(11, 700, 100, 600, 60)));
  // The second sender flag is 2, which hides the company although entry 0 has one. Without a
  // company in the entry, the empty frame checked below would prove nothing about the flag.
  registerSheet("121111111112", "111111111111");
  // Entry 0 of the phone book is the sender's own, and the sheet picture takes its texts from
  // there.
  addEntry(0, "Own Name", "Own Company");
  addEntry(5, "Jane", "Acme", nullptr, nullptr);  // Null department and honorific: drawn empty
  ASSERT_NE(sheetBitmap(), kRenderFailed);
  const testkit::Page sheet = readBack(plat::path::join(setting.workFolder, kSheetBitmap));
  EXPECT_GT(inkIn(sheet, 100, 100, 700, 160).count, 30) << "the own name";
  EXPECT_EQ(inkIn(sheet, 100, 200, 700, 260).count, 0) << "flag 2: nothing";
  EXPECT_EQ(inkIn(sheet, 0, 300, 1728, 2340).count, 0) << "no recipient yet";

  ASSERT_NE(fieldBitmap(5), kRenderFailed);
  const testkit::Page fields = readBack(plat::path::join(setting.workFolder, kFieldBitmap));
  // The field picture starts from the finished sheet picture, so the sender's name must still be
  // in it.
  EXPECT_GT(inkIn(fields, 100, 100, 700, 160).count, 30) << "the sheet's own content stays";
  EXPECT_GT(inkIn(fields, 100, 400, 700, 460).count, 30);
  EXPECT_GT(inkIn(fields, 100, 500, 700, 560).count, 30);
  EXPECT_EQ(inkIn(fields, 100, 600, 700, 660).count, 0) << "a Null department";
  EXPECT_EQ(inkIn(fields, 100, 700, 700, 760).count, 0) << "a Null honorific";

  // No phone-book row: every frame empty.  Entry 0 searches nothing, so an
  // unregistered name works; any other number needs the registration.
  ASSERT_NE(fieldBitmap(9), kRenderFailed);
  // The recipient's frames lie below row 300. No ink there shows that an entry without a row
  // leaves them empty while the rendering itself succeeds.
  EXPECT_EQ(inkIn(readBack(plat::path::join(setting.workFolder, kFieldBitmap)), 0, 300, 1728, 2340).count, 0);
  d.execute("DELETE FROM datCoverlet");
  EXPECT_NE(fieldBitmap(0), kRenderFailed);
  EXPECT_EQ(fieldBitmap(5), kRenderFailed);
  // A registered sheet without its recipient flag row, with an entry.
  registerSheet("121111111112", "111111111111");
  // The flag rows of the first registration were still there, so this takes away two recipient
  // rows. The sheet itself and the sender's rows stay, which leaves the recipient's missing flags
  // as the only reason to fail.
  d.execute("DELETE FROM datHyouji WHERE hassinck = '1'");
  EXPECT_EQ(fieldBitmap(5), kRenderFailed);
  // No sheet picture to add to.
  fs::remove(plat::path::join(setting.workFolder, kSheetBitmap));
  // Entry 0 needs no registration, so the missing sheet picture is what makes this call fail.
  EXPECT_EQ(fieldBitmap(0), kRenderFailed);
}

TEST_F(PreviewRenderTest, TextKeepsToItsFrameByItsStyleAndFont) {
  // Each case one recipient frame (S_SEL 0, the name) at 100,100 of 800 x 200.
  const struct {
    // At 200 dots per inch, 14 points are about 39 dots, so one line of text stays within 40. The
    // frame reaches from 100 to 900 across with its middle at 500, around which the limits 420 and
    // 580 lie evenly.
    const char* what;
    std::string keys;  // beyond the position and the font name
    std::string text;
    int minLeft, maxRight;  // where the ink may lie across
    int maxHeight;          // the ink's height at most
  } cases[] = {
      {"left by default", "FONTSIZE0=14\r\n", "Name", 100, 250, 40},
      {"STYLE 1 centres", "FONTSIZE0=14\r\nSTYLE0=1\r\n", "Name", 420, 580, 40},
      {"STYLE 2 right-aligns", "FONTSIZE0=14\r\nSTYLE0=2\r\n", "Name", 750, 900, 40},
      {"STYLE 5 right-aligns", "FONTSIZE0=14\r\nSTYLE0=5\r\n", "Name", 750, 900, 40},
      {"no FONTSIZE: 2 points", "", "Name", 100, 120, 4},
      {"words wrap, the rest is cut", "FONTSIZE0=40\r\n",
       "one two three four five six seven eight nine ten eleven twelve", 100, 900, 200},
  };
  for (const auto& c : cases) {
    writeSheet(sheetText("02340", "[S_SEL]\r\nTOP0=100\r\nLEFT0=100\r\nWIDTH0=800\r\nHEIGHT0=200\r\n"
                                  "FONTNAME0=DejaVu Sans\r\n" + c.keys));
    d.execute("DELETE FROM datCoverlet");
    d.execute("DELETE FROM datHyouji");
    d.execute("DELETE FROM datPhonebook");
    // All sender flags are 2, so the only ink on the page comes from the recipient's frame.
    registerSheet("222222222222", "111111111111");
    addEntry(3, c.text, "");
    ASSERT_NE(sheetBitmap(), kRenderFailed);
    ASSERT_NE(fieldBitmap(3), kRenderFailed) << c.what;
    const testkit::Page p = readBack(plat::path::join(setting.workFolder, kFieldBitmap));
    const Ink all = inkIn(p, 0, 0, p.width, p.height);
    const Ink inside = inkIn(p, 100, 100, 900, 300);
    // Without ink the limits on the edges and the height below would hold by themselves, so this
    // check gives them their meaning.
    EXPECT_GT(all.count, 0) << c.what;
    // Equal counts for the whole page and for the frame mean that no pixel fell outside it.
    EXPECT_EQ(all.count, inside.count) << c.what << ": ink outside the frame";
    EXPECT_GE(all.left, c.minLeft) << c.what;
    EXPECT_LE(all.right, c.maxRight) << c.what;
    EXPECT_LE(all.bottom - all.top + 1, c.maxHeight) << c.what;
  }
}

TEST_F(PreviewRenderTest, FontSizesReadAsWholeNumbersAndAnAmpersandUnderlines) {
  // Draws the text as the recipient's company, frame index 1, with an empty name, and returns the
  // whole file so that two results can be compared byte for byte. Entry 3 is replaced on each
  // call. The sheet must be registered before the first call, since entry 3 is not found without
  // it.
  auto render = [&](const std::string& size, const std::string& company) {
    writeSheet(sheetText("02340", "[S_SEL]\r\nTOP1=100\r\nLEFT1=100\r\nWIDTH1=1000\r\nHEIGHT1=200\r\n"
                                  "FONTNAME1=DejaVu Sans\r\nFONTSIZE1=" + size + "\r\n"));
    d.execute("DELETE FROM datPhonebook");
    addEntry(3, "", company);
    EXPECT_NE(sheetBitmap(), kRenderFailed);
    EXPECT_NE(fieldBitmap(3), kRenderFailed);
    return testkit::readFile(plat::path::join(setting.workFolder, kFieldBitmap));
  };
  registerSheet("222222222222", "111111111111");
  EXPECT_EQ(render("10.5", "Acme Ltd"), render("10", "Acme Ltd")) << "10.5 draws at 10 points";
  EXPECT_NE(render("12", "Acme Ltd"), render("10", "Acme Ltd"));
  const std::string regular = render("20", "Acme Ltd");
  // This sheet differs from the last one only by FONTBOLD1. Entry 3 still holds the company from
  // the last render call, so both pictures show the same words.
  writeSheet(sheetText("02340", "[S_SEL]\r\nTOP1=100\r\nLEFT1=100\r\nWIDTH1=1000\r\nHEIGHT1=200\r\n"
                                "FONTNAME1=DejaVu Sans\r\nFONTSIZE1=20\r\nFONTBOLD1=1\r\n"));
  ASSERT_NE(sheetBitmap(), kRenderFailed);
  ASSERT_NE(fieldBitmap(3), kRenderFailed);
  const testkit::Page bold = readBack(plat::path::join(setting.workFolder, kFieldBitmap));
  testkit::Page plainPage;
  // The bold picture has overwritten the field bitmap, so the earlier bytes go to a file of their
  // own to be converted.
  ASSERT_TRUE(testkit::writeFile(rootPath("regular.bmp"), regular));
  plainPage = readBack(rootPath("regular.bmp"));
  // Bold has to give more than a tenth more ink, so a stray pixel of difference does not pass for
  // a bold font.
  EXPECT_GT(inkIn(bold, 0, 0, 1728, 2340).count, inkIn(plainPage, 0, 0, 1728, 2340).count * 11 / 10)
      << "bold frames draw bold";
  // "Tom&Jerry" draws "TomJerry" with the J underlined: the same ink above
  // the underline, a short bar below the letters.
  render("20", "TomJerry");
  const testkit::Page plain = readBack(plat::path::join(setting.workFolder, kFieldBitmap));
  render("20", "Tom&Jerry");
  const testkit::Page prefixed = readBack(plat::path::join(setting.workFolder, kFieldBitmap));
  const Ink a = inkIn(plain, 0, 0, 1728, 2340), b = inkIn(prefixed, 0, 0, 1728, 2340);
  EXPECT_EQ(a.left, b.left);
  // A drawn ampersand would push the letters behind it to the right by far more than one dot.
  EXPECT_LE(std::abs(a.right - b.right), 1) << "no ampersand drawn";
  EXPECT_GT(b.count, a.count) << "the underline";
}

TEST_F(PreviewRenderTest, FreeTextLinesDatesAndTheComment) {
  // The quotes belong to the file's format; the text between them is what the Comment frame shows.
  ASSERT_TRUE(testkit::writeFile(plat::path::join(setting.programFolder, "cmtfile.txt"), "\"Please call\"\r\n"));
  ASSERT_EQ(d.execute("INSERT INTO mstDate VALUES (21, '1900-01-01 00:00:00', '2099-12-31 00:00:00', 'yyyy', 'mm', "
                      "'dd', '', '/', '/', '')"),
            db::Result::Ok);
  // Renders a sheet of standard size with the given sections and returns its page. No sheet is
  // registered in this test, so the sections used here must not be sender frames.
  auto ink = [&](const std::string& rest) {
    writeSheet(sheetText("02340", rest));
    EXPECT_NE(sheetBitmap(), kRenderFailed) << rest;
    return readBack(plat::path::join(setting.workFolder, kSheetBitmap));
  };
  // TEXT_C 2: "abc  " and an empty line draw abc on the first line only.
  const std::string freeText = "[FREESEL]\r\n" + frame(0, 100, 100, 800, 300, "TEXT_C0=2\r\nTEXT00=abc  \r\nTEXT01=\r\n") +
                               "[OBJCOUNT]\r\nFreeselct=1\r\n";
  const Ink lines = inkIn(ink(freeText), 0, 0, 1728, 2340);
  EXPECT_GT(lines.count, 0);
  EXPECT_LT(lines.bottom, 100 + 30) << "one line of text";
  EXPECT_EQ(inkIn(ink("[FREESEL]\r\n" + frame(0, 100, 100, 800, 300, "TEXT_C0=0\r\nTEXT00=abc\r\n") +
                      "[OBJCOUNT]\r\nFreeselct=1\r\n"),
                  0, 0, 1728, 2340)
                .count,
            0)
      << "TEXT_C 0 draws nothing";
  // DATESTYLE0 names the dateno of the row inserted above.
  EXPECT_GT(inkIn(ink("[DATESEL]\r\n" + frame(0, 100, 100, 400, 40, "DATESTYLE0=21\r\n") + "[OBJCOUNT]\r\nDateselct=1\r\n"),
                  100, 100, 500, 140)
                .count,
            0);
  // The Comment frame is drawn without a count in OBJCOUNT.
  EXPECT_GT(inkIn(ink("[Comment]\r\n" + frame(0, 100, 100, 400, 40)), 100, 100, 500, 140).count, 0);
}

TEST_F(PreviewRenderTest, FigureAndLineStylesDrawWhatTheirCodesSay) {
  // One figure at 200,200 of 300 x 200 or one line from 200,200 to 500,200.
  auto shape = [](int index, int style, int lstyle, int fstyle, int count) {
    // The index is a parameter of its own, apart from the count, so that a figure can lie at the
    // edge of the range that Shapect covers or just beyond it.
    const std::string n = std::to_string(index);
    return "[SHAPE]\r\nTop" + n + "=200\r\nLeft" + n + "=200\r\nWidth" + n + "=300\r\nHeight" + n +
           "=200\r\nStyle" + n + "=" + std::to_string(style) + "\r\nLwidth" + n + "=2\r\nLstyle" + n + "=" +
           std::to_string(lstyle) + "\r\nFstyle" + n + "=" + std::to_string(fstyle) + "\r\n[OBJCOUNT]\r\nShapect=" +
           std::to_string(count) + "\r\n";
  };
  // The style comes as a whole line of the sheet, so an empty string leaves the key out
  // altogether.
  auto line = [](const char* style) {
    return std::string("[LINE]\r\nSX0=200\r\nEX0=500\r\nSY0=200\r\nEY0=200\r\nWIDTH0=3\r\n") + style +
           "[OBJCOUNT]\r\nLinect=1\r\n";
  };
  const struct {
    const char* what;
    std::string keys;
    int minInk, maxInk;
  } cases[] = {
      {"a rectangle's outline", shape(0, 0, 1, 1, 0), 1900, 2100},
      {"Style 1 draws nothing", shape(0, 1, 1, 0, 0), 0, 0},
      {"Style 3 draws nothing", shape(0, 3, 1, 0, 0), 0, 0},
      {"Style 5 draws nothing", shape(0, 5, 1, 0, 0), 0, 0},
      {"no outline and no fill leaves the page", shape(0, 0, 0, 1, 0), 0, 0},
      {"Fstyle 0 fills black", shape(0, 0, 0, 0, 0), 59000, 60000},
      {"an ellipse's outline", shape(0, 2, 1, 1, 0), 1200, 1700},
      {"index 3 is probed with Shapect 3", shape(3, 0, 1, 1, 3), 1900, 2100},
      {"but not with Shapect 2", shape(3, 0, 1, 1, 2), 0, 0},
      {"a line of STYLE 1", line("STYLE0=1\r\n"), 890, 910},
      {"STYLE 6 draws solid", line("STYLE0=6\r\n"), 890, 910},
      {"STYLE 0 draws nothing", line("STYLE0=0\r\n"), 0, 0},
      {"a missing STYLE draws nothing", line(""), 0, 0},
  };
  for (const auto& c : cases) {
    writeSheet(sheetText("02340", c.keys));
    ASSERT_NE(sheetBitmap(), kRenderFailed) << c.what;
    const int ink = inkIn(readBack(plat::path::join(setting.workFolder, kSheetBitmap)), 0, 0, 1728, 2340).count;
    EXPECT_GE(ink, c.minInk) << c.what;
    EXPECT_LE(ink, c.maxInk) << c.what;
  }
}

// A 1-bit page as a bitmap file.
std::string bmpFile(const testkit::Page& page) {
  const std::vector<uint8_t> dib = testkit::packedDib(page, 96, 96);
  std::string file = "BM";
  // The three numbers are the file size, the reserved field and the offset of the pixels, 62. They
  // are written byte by byte with the lowest first, so the result does not depend on the machine's
  // byte order.
  for (uint32_t v : {uint32_t(14 + dib.size()), 0u, 14u + 40u + 8u})
    for (int k = 0; k < 4; ++k) file += char((v >> (8 * k)) & 0xFF);
  return file + std::string(dib.begin(), dib.end());
}

// Pixels of `a` that have no pixel of the same colour in `b` within one
// dot, over the rows both pages have.
int unmatched(const testkit::Page& a, const testkit::Page& b) {
  int n = 0;
  // Pages of different height are compared over their common part only, so rows beyond the shorter
  // page do not count.
  const int h = std::min(a.height, b.height), w = std::min(a.width, b.width);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int u = x + dx, v = y + dy;
          // The bounds are checked before the pixel is read, so at the page's edge the search
          // simply covers fewer neighbours. Both colours are compared, which means that a white
          // dot needs a white neighbour as well.
          found = u >= 0 && v >= 0 && u < w && v < h && b.black(u, v) == a.black(x, y);
        }
      n += !found;
    }
  return n;
}

TEST_F(PreviewRenderTest, FiguresAgreeWithThePageThatIsSentAndTheBackgroundIsCut) {
  // A framed page, an ellipse, a rounded rectangle whose corners are 25 x
  // 25 by both rules, a filled box, a thick and a slanting line, a picture.
  testkit::Page logo = testkit::blankPage(120, 80, 1, 4);
  // A chequerboard with fields of ten dots, so a shifted, mirrored or inverted picture shows up in
  // the comparison.
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) logo.setBlack(x, y, (x / 10 + y / 10) % 2 == 0);
  const std::string logoPath = rootPath("prog/logo.bmp");
  ASSERT_TRUE(testkit::writeFile(logoPath, bmpFile(logo)));
  std::string shapes = "[SHAPE]\r\n";
  // The numbers of a row follow the order of kKeys below: Top, Left, Width, Height, Style, Lwidth,
  // Lstyle, Fstyle. The last figure has Fstyle 0 and is filled.
  const int figures[][8] = {{40, 40, 1640, 2200, 0, 4, 1, 1},  {300, 300, 400, 200, 2, 2, 1, 1},
                            {150, 150, 100, 100, 4, 1, 1, 1},  {600, 900, 200, 100, 0, 1, 1, 0}};
  for (int i = 0; i < 4; ++i) {
    static constexpr const char* kKeys[] = {"Top", "Left", "Width", "Height", "Style", "Lwidth", "Lstyle", "Fstyle"};
    for (int k = 0; k < 8; ++k) shapes += kKeys[k] + std::to_string(i) + "=" + std::to_string(figures[i][k]) + "\r\n";
  }
  const std::string sheet =
      sheetText("02287", shapes +
                             "[LINE]\r\nSX0=80\r\nEX0=1640\r\nSY0=1000\r\nEY0=1000\r\nWIDTH0=4\r\nSTYLE0=1\r\n"
                             "SX1=100\r\nEX1=800\r\nSY1=1100\r\nEY1=1500\r\nWIDTH1=1\r\nSTYLE1=1\r\n"
                             "[IMAGE]\r\nTOP0=1700\r\nLEFT0=300\r\nWIDTH0=240\r\nHEIGHT0=160\r\nBMFILE0=" + logoPath +
                             "\r\n[OBJCOUNT]\r\nShapect=4\r\nLinect=2\r\nImagect=1\r\nDateselct=0\r\nFreeselct=0\r\n");
  writeSheet(sheet);
  ASSERT_NE(sheetBitmap(), kRenderFailed);
  const testkit::Page ours = readBack(plat::path::join(setting.workFolder, kSheetBitmap));

  const char* dir = std::getenv("NORVALENT_PROGRAM_DIR");
  plat::Library kit = plat::Library::load(plat::path::join(dir ? dir : ".", "SheetKit.so"));
  // The type comes from the declaration in the header, so the call is checked by the compiler
  // although the function is looked up by name at run time.
  auto render = kit.function<decltype(&ImgPsfToTiff)>("ImgPsfToTiff");
  ASSERT_TRUE(render) << kit.error();
  CoverFieldRecord none{};
  int32_t fit = 0;
  const std::string tif = rootPath("work/sent.tif");
  // Both records are zeroed and both texts empty, so the page that is sent carries the same
  // figures, lines and picture as ours and no field texts.
  ASSERT_EQ(render(plat::path::join(setting.commonFolder, kName).c_str(), tif.c_str(), &none, &none, "", "", &fit), 0);
  ASSERT_TRUE(testkit::runTool({"tifftopnm", tif}, tif + ".pbm").ok());
  testkit::Page sent;
  ASSERT_TRUE(testkit::readPnm(tif + ".pbm", sent));
  ASSERT_EQ(sent.width, ours.width);
  // Two blank pages would agree as well, so the comparison counts only with enough ink on ours.
  EXPECT_GT(inkIn(ours, 0, 0, ours.width, ours.height).count, 20000);
  EXPECT_EQ(unmatched(ours, sent), 0) << "ours against the sent page";
  // Both directions are needed. A lone black dot that only the sent page has goes unnoticed from
  // our side, because the white dot there finds white neighbours; seen from the sent page, the
  // black dot finds no match.
  EXPECT_EQ(unmatched(sent, ours), 0) << "the sent page against ours";

  // The background: not stretched, its own width, cut at the page's bottom.
  testkit::Page tall = testkit::blankPage(300, 3000, 1, 4);
  // One black dot in each row, moving right and starting again after 300 rows, gives each row a
  // known position.
  for (int y = 0; y < 3000; ++y) tall.setBlack(y % 300, y);
  ASSERT_TRUE(testkit::writeFile(rootPath("prog/back.bmp"), bmpFile(tall)));
  writeSheet("[FILEINFO]\r\ntifffile=back.bmp\r\nSize=02340\r\n");
  ASSERT_NE(sheetBitmap(), kRenderFailed);
  const testkit::Page back = readBack(plat::path::join(setting.workFolder, kSheetBitmap));
  ASSERT_EQ(back.height, 2340);
  // One dot for each of the 2340 rows shows that the background is neither scaled nor repeated
  // across, and that its last 660 rows are cut.
  EXPECT_EQ(inkIn(back, 0, 0, 1728, 2340).count, 2340);
  EXPECT_EQ(inkIn(back, 300, 0, 1728, 2340).count, 0);
  // The samples are the first row, the end of the first diagonal and the last row of the page,
  // where 2339 % 300 puts the dot at 239. They would miss if the picture were upside down or
  // moved.
  for (int y : {0, 299, 2339}) EXPECT_TRUE(back.black(y % 300, y)) << y;
}

}  // namespace
}  // namespace coverlet
