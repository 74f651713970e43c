// qtxrzers on the sample device PPD and small PPDs, with a spooler printer
// for the printer-data, forms, driver and INI queries.
#include <plat/path.h>
#include <plat/profile.h>
#include <qtxrzers/qtxrzers.h>
#include <rqtnsettings/driver_settings.h>

#include <cstring>

#include <testkit/spool_fixture.h>

namespace {

// Lets unique_ptr release an image through PpdDelete. unique_ptr does not call the deleter for
// null, so a failed PpdCreate needs no special handling.
struct ImageFree {
  void operator()(BPDIMAGE* i) const { PpdDelete(i); }
};
using Image = std::unique_ptr<BPDIMAGE, ImageFree>;

class Qtxrzers : public spooltest::SpoolTest {
 protected:
  // Writes the text under root() and parses it from there. Loads with the same name overwrite one
  // file, so a test that needs two images gives each its own name. The result may be null; callers
  // assert it before use.
  Image load(const std::string& text, const std::string& name = "Q.PPD") {
    const std::string ppd = plat::path::join(root(), name);
    EXPECT_TRUE(testkit::writeFile(ppd, text));
    return Image(PpdCreate(ppd.c_str(), nullptr, 0));
  }
  // The driver, printer and handle are set up on the first call and the same handle is returned
  // afterwards, so tests that only read a PPD do not pay for them. Callers must not close it;
  // TearDown does.
  plat::spool::Handle printer() {
    if (!h_) {
      addDriver();
      addPrinter("Query Printer");
      EXPECT_EQ(plat::spool::openPrinter("Query Printer", h_), 0u);
    }
    return h_;
  }
  // The handle is closed before the base class tears down, while the fixture it was opened under
  // still stands.
  void TearDown() override {
    if (h_) plat::spool::closePrinter(h_);
    spooltest::SpoolTest::TearDown();
  }
  plat::spool::Handle h_ = nullptr;
};

// Splits a packed array of fixed-width names: name i starts at i * width, so with width 64 the
// second starts at byte 64. The last byte of each slot must be 0, which shows that the name ended
// inside its slot.
std::vector<std::string> slots(const std::vector<char>& names, size_t width, uint32_t n) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < n; ++i) {
    const char* s = names.data() + i * width;
    EXPECT_EQ(s[width - 1], 0);
    out.emplace_back(s);
  }
  return out;
}

TEST(QtxrzersCopy, CopyStringCutsAndFills) {
  // Filled with 'x' so that a zero found afterwards must have been written by CopyString.
  char small[4] = {'x', 'x', 'x', 'x'};
  // The size includes the terminator: 4 leaves room for "abc" and a zero.
  CopyString(small, "abcdef", 4);
  EXPECT_EQ(std::memcmp(small, "abc\0", 4), 0);
  char big[10];
  std::memset(big, 'x', sizeof big);
  // All the remaining room is cleared, not just one terminator: six letters and then four zeros
  // make up the 10 bytes.
  CopyString(big, "abcdef", 10);
  EXPECT_EQ(std::memcmp(big, "abcdef\0\0\0\0", 10), 0);
  EXPECT_EQ(CopyString(big, "abc", 0), 0u);
}

TEST_F(Qtxrzers, SampleFeaturesAndCodes) {
  auto image = load(testkit::readFile(PPD_SAMPLE));
  ASSERT_TRUE(image);
  EXPECT_EQ(PpdSupportDuplex(image.get()), 1u);
  EXPECT_EQ(PpdSupportDuplexUnit(image.get()), 1u);
  EXPECT_EQ(PpdSupportFinisherUnit(image.get()), 1u);
  EXPECT_EQ(PpdSupportFinisher(image.get()), 2u);
  EXPECT_EQ(PpdSupportMemOption(image.get()), 1u);
  EXPECT_STREQ(PpdSupportPassword(image.get()), "1B0500500000");
  EXPECT_STREQ(PpdFindCollateCode(image.get(), 1), "1B0300730100");
  EXPECT_STREQ(PpdFindReverseOrderCode(image.get(), 0), "1B0300740000");
  EXPECT_EQ(PpdFindStapleCode(image.get(), 1), nullptr);  // Staple has None and Single
  EXPECT_EQ(PpdFindBindingCode(image.get(), 1), nullptr);
  EXPECT_EQ(PpdDuplexAvailable(image.get(), "A4"), 1u);
  EXPECT_EQ(PpdDuplexAvailable(image.get(), "US Letter"), 1u);
  EXPECT_EQ(PpdDuplexAvailable(image.get(), "A5"), 0u);
  // Paper names are matched by exact case, so "a4" is not found although "A4" is.
  EXPECT_EQ(PpdDuplexAvailable(image.get(), "a4"), 0u);
  // A null buffer only counts. The second call fills 64 bytes per name, here 2 * 64 = 128.
  const uint32_t n = PsEnumMemOption(nullptr, image.get());
  std::vector<char> names(64 * n);
  ASSERT_EQ(PsEnumMemOption(names.data(), image.get()), n);
  EXPECT_EQ(slots(names, 64, n), (std::vector<std::string>{"64 MB", "128 MB"}));
  std::vector<uint16_t> idx(2);
  ASSERT_EQ(PsEnumFinisher(idx.data(), image.get()), 2u);
  EXPECT_EQ(idx, (std::vector<uint16_t>{0, 1}));
  // A null path and a path with no file both give a null image.
  EXPECT_EQ(PpdCreate(nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(PpdCreate(plat::path::join(root(), "none.ppd").c_str(), nullptr, 0), nullptr);
}

TEST_F(Qtxrzers, PaperSizesMatchTranslationThenKeyword) {
  auto image = load("*PageSize Letter/A4: \"x\"\n*PageSize A4/ISO A4: \"y\"\n*PageSize B5: \"z\"\n");
  ASSERT_TRUE(image);
  char a4[] = "A4", a4lower[] = "a4", b5[] = "B5", legal[] = "Legal";
  // Four forms, of which two should survive: Legal is not in the PPD, and "a4" differs from A4 in
  // case.
  const NvFormInfo1 forms[] = {{0, legal, 215900, 355600, 0, 0, 0, 0},
                               {0, a4, 210000, 297000, 0, 0, 0, 0},
                               {0, a4lower, 210000, 297000, 0, 0, 0, 0},
                               {0, b5, 182099, 257000, 0, 0, 0, 0}};
  ASSERT_EQ(PsEnumPaperSizes(image.get(), forms, 4, nullptr, nullptr, nullptr, nullptr), 2u);
  std::vector<char> names(128);
  uint16_t numbers[2], codes[2];
  int32_t sizes[4];
  ASSERT_EQ(PsEnumPaperSizes(image.get(), forms, 4, names.data(), numbers, sizes, codes), 2u);
  EXPECT_EQ(slots(names, 64, 2), (std::vector<std::string>{"A4", "B5"}));
  // Paper numbers are one-based positions in the forms array, counting skipped forms too: A4 at
  // index 1 gives 2, B5 at index 3 gives 4.
  EXPECT_EQ(numbers[0], 2);
  EXPECT_EQ(numbers[1], 4);
  EXPECT_EQ(codes[0], 0);  // the option translated "A4", not the one named A4
  EXPECT_EQ(codes[1], 2);
  // Sizes come out as width, height pairs, in units 100 times coarser than the form's: 210000
  // becomes 2100. The division cuts rather than rounds, so B5's 182099 gives 1820, not 1821.
  EXPECT_EQ(sizes[0], 2100);
  EXPECT_EQ(sizes[1], 2970);
  EXPECT_EQ(sizes[2], 1820);
  EXPECT_EQ(PsEnumPaperSizes(image.get(), forms, 0, nullptr, nullptr, nullptr, nullptr), 0u);
}

TEST_F(Qtxrzers, BinsCountFixedAndInstalledTrays) {
  const std::string slotsText =
      "*FixedBins: 1\n*InputSlot Upper/Top Tray: \"1\"\n*InputSlot Lower: \"2\"\n*InputSlot Middle: \"3\"\n";
  auto withManual = load(slotsText + "*ManualFeed True: \"m\"\n*ManualFeed False: \"n\"\n", "M.PPD");
  auto without = load(slotsText, "N.PPD");
  ASSERT_TRUE(withManual && without);
  auto h = printer();
  // The count is FixedBins plus the printer's InputSlotNum. With the value absent that is 1 + 0.
  EXPECT_EQ(PsEnumBins(nullptr, without.get(), h), 1u);  // no InputSlotNum yet
  const uint32_t one = 1;
  ASSERT_EQ(plat::spool::setPrinterData(h, "InputSlotNum", 4, &one, 4), 0u);
  std::vector<uint16_t> codes(3);
  // One fixed and one installed tray make two slots, and the PPD's ManualFeed adds a third entry
  // at the end. The slots get 256 plus their index; manual feed gets 4.
  ASSERT_EQ(PsEnumBins(codes.data(), withManual.get(), h), 3u);
  EXPECT_EQ(codes, (std::vector<uint16_t>{256, 257, 4}));
  std::vector<char> names(24 * 3);
  ASSERT_EQ(PsEnumBinNames(names.data(), withManual.get(), h), 3u);
  // Names take the translation where there is one ("Top Tray") and otherwise the keyword
  // ("Lower"), in 24-byte slots in the same order as the codes.
  EXPECT_EQ(slots(names, 24, 3), (std::vector<std::string>{"Top Tray", "Lower", "Manual Feed"}));
  EXPECT_EQ(PsEnumBins(nullptr, without.get(), h), 2u);
  // 1 + 9 would be 10 bins, but the PPD lists only three slots.
  const uint32_t many = 9;
  ASSERT_EQ(plat::spool::setPrinterData(h, "InputSlotNum", 4, &many, 4), 0u);
  EXPECT_EQ(PsEnumBins(nullptr, without.get(), h), 3u);  // stops at the end of the list
}

TEST_F(Qtxrzers, GlyphPreferenceFromPrinterData) {
  auto h = printer();
  EXPECT_EQ(GetOutGlyPreferOption(h), 0);
  rqtn::PrinterData d{};
  d.version = 0x0207;
  d.size = 136;
  d.optionWord = 1;
  ASSERT_TRUE(rqtn::writePair(h, 2, &d, sizeof d));
  EXPECT_EQ(GetOutGlyPreferOption(h), 1);
  // Only the version changes; optionWord is still 1. The result falls back to 0, so the stored
  // option counts only when the version is accepted.
  d.version = 0x0100;
  ASSERT_TRUE(rqtn::writePair(h, 2, &d, sizeof d));
  EXPECT_EQ(GetOutGlyPreferOption(h), 0);
}

TEST_F(Qtxrzers, SpoolerQueries) {
  auto h = printer();
  uint32_t count = 0;
  NvFormInfo1* forms = GetDatabaseForms(h, &count);
  ASSERT_TRUE(forms);
  ASSERT_GT(count, 0u);
  bool a4 = false;
  for (uint32_t i = 0; i < count; ++i)
    if (std::string(forms[i].pName) == "A4") a4 = forms[i].cx == 210000 && forms[i].cy == 297000;
  EXPECT_TRUE(a4);
  // The caller owns the returned array and frees it with std::free; the driver info below is
  // handled the same way. Its strings are read before that.
  std::free(forms);
  auto* info = static_cast<NvDriverInfo3*>(MyGetPrinterDriver(h, 2));
  ASSERT_TRUE(info);
  EXPECT_STREQ(info->pName, "Norvalent Test");
  EXPECT_NE(std::string(info->pDataFile).find("NVTEST.PPD"), std::string::npos);
  std::free(info);
  // An unsupported level gives null, not an empty structure.
  EXPECT_EQ(MyGetPrinterDriver(h, 7), nullptr);
}

TEST_F(Qtxrzers, UiStringsFromTheDriverIni) {
  auto h = printer();
  plat::spool::DriverInfo d;
  ASSERT_EQ(plat::spool::getPrinterDriver(h, 3, d), 0u);
  // The INI file has to lie in the driver directory's subfolder named after the driver version,
  // because GetUiString is given only a file name and the printer handle.
  const std::string dir = plat::path::join(plat::spool::printerDriverDirectory(), std::to_string(d.version));
  plat::path::ensureFolder(dir);
  ASSERT_TRUE(testkit::writeFile(plat::path::join(dir, "NVUI.INI"),
                                 "[LangID]\n49=DialogStringGERMAN\n[DialogStringENGLISH]\n100=Paper\n101=" +
                                     std::string(200, 'L') + "\n[DialogStringGERMAN]\n100=Papier\n"));
  NvUiDataHead ui{};
  ui.hPrinter = h;
  // The buffer works both ways: it carries the file name in and the text out. It must therefore be
  // refilled before every call, or the previous text would be taken as the file name.
  char buf[80] = "\\NVUI.INI";
  EXPECT_EQ(GetUiString(100, buf, &ui), 5u);
  EXPECT_STREQ(buf, "Paper");
  std::strcpy(buf, "\\NVUI.INI");
  // The 200-character text is cut to 79 characters plus the terminator.
  EXPECT_EQ(GetUiString(101, buf, &ui), 79u);  // cut to the 80-byte buffer
  EXPECT_EQ(buf[79], 0);
  std::strcpy(buf, "\\NVUI.INI");
  // An unknown id returns 0 and also clears the buffer, so the file name is not left behind as if
  // it were the text.
  EXPECT_EQ(GetUiString(999, buf, &ui), 0u);
  EXPECT_STREQ(buf, "");
  // The country code is looked up in [LangID]: 49 leads to DialogStringGERMAN, where text 100 is
  // "Papier", six characters.
  ASSERT_TRUE(plat::profile::writeString("intl", "iCountry", "49", "win.ini"));
  std::strcpy(buf, "\\NVUI.INI");
  EXPECT_EQ(GetUiString(100, buf, &ui), 6u);
  EXPECT_STREQ(buf, "Papier");
  // A name that climbs out of the folder with ".." gives 0, the same result as a file that does
  // not exist.
  std::strcpy(buf, "\\..\\NVUI.INI");
  EXPECT_EQ(GetUiString(100, buf, &ui), 0u);
  std::strcpy(buf, "\\MISSING.INI");
  EXPECT_EQ(GetUiString(100, buf, &ui), 0u);
}

}  // namespace
