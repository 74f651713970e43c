// The write option step and its five dialogs, driven by clicks and keys on
// the dialogs' controls.
#include "dialog_support.h"
#include "dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <plat/ui/window_handle.h>
#include <scribe/scribe.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace {

using scribetest::click;
using scribetest::control;
using scribetest::pagesOf;
using scribetest::whenShown;

// Holds what one call of the step returned and the four bytes it wrote. The bytes start at 0xEE, a
// value that occurs in no expected row, so an output the step leaves untouched fails the
// comparison instead of passing as a zero.
struct Written {
  int result = 0;
  uint8_t compression = 0xEE, quality = 0xEE, annoMode = 0xEE, pageFileMode = 0xEE;
  friend bool operator==(const Written&, const Written&) = default;
};

// GoogleTest prints both sides of a failed comparison through this operator. The bytes go through
// int because a uint8_t would be streamed as a character.
std::ostream& operator<<(std::ostream& o, const Written& w) {
  return o << "{result " << w.result << ", compression " << int(w.compression) << ", quality " << int(w.quality)
           << ", anno " << int(w.annoMode) << ", page files " << int(w.pageFileMode) << "}";
}

using scribetest::kTiffSwitches;
using scribetest::only;
using scribetest::Settings;

// A test first calls start(), then hands whenShown() the clicks for the coming dialog, and only
// then calls run(). The script has to be in place before run(), because the dialog opens and
// closes inside that call.
class OptionStep : public scribetest::DialogTest {
 protected:
  // The settings must be in cfg_ before init() runs. A failed ASSERT here leaves only start(), not
  // the test that called it.
  void start(const Settings& settings) {
    for (const auto& [section, key, value] : settings) cfg_.set(section, key, value);
    ASSERT_EQ(init(), 1u);
  }
  // The four output bytes are passed as members of w, so a test can compare the result and all
  // outputs in one expectation. The pages differ only in what pagesOf() makes of count and bpp,
  // and they live until the call returns.
  Written run(uint8_t format, uint32_t count, uint32_t bpp) {
    auto pages = pagesOf(count, bpp);
    Written w;
    w.result = scribe::fioSelectWriteOption(scribe::frame(), count, pages.data(), format, w.compression, w.quality,
                                            w.annoMode, w.pageFileMode);
    return w;
  }
};

// The list holds codings, then paper sizes, then resolutions. Tests pass it to only() with the
// names to leave on; an empty selection leaves the user one choice of each kind, so no dialog is
// needed.
const std::initializer_list<const char*> kFxSwitches = {
    "MHCompression", "MRCompression", "M2RCompression", "JBIGCompression", "A4Paper",   "LetterPaper",
    "LegalPaper",    "B4Paper",       "A3Paper",        "Standard",        "Fine",      "SemiFine",
    "SuperFine",     "200x100dpi",    "200x200dpi",     "300x300dpi",      "400x400dpi"};
// In the PDF compression byte the low four bits hold the coding for 1-bit pages (1 MH, 2 MR, 3
// M2R) and the high four bits the one for grey and colour (1 Jpeg, 2 ZIP). Zero in either half is
// no compression.
const std::initializer_list<const char*> kPdfSwitches = {"T4MHCompression", "T4MRCompression", "T6M2RCompression",
                                                         "JpegCompression", "ZipCompression"};

// Where the user has no choice no dialog shows, and the step writes the
// configured defaults.
TEST_F(OptionStep, WritesTheDefaultsWhereNoDialogShows) {
  struct Case {
    const char* what;
    Settings settings;
    uint8_t format;
    uint32_t count, bpp;
    // Values stand in the order of Written: result, compression, quality, annotation mode, page
    // files. In this table the last one is 1 where several pages go to a single-page format, such
    // as two pages to BMP, and 0 for one page or a multi-page format.
    Written want;
  } cases[] = {
      {"Original", {}, CFILEFRM_RQTN, 2, 1, {1, 0, 0, 1, 0}},
      {"BMP of 1-bit pages: RLE needs 4 or 8 bits",
       {{"Bitmap", "DefaultCompression", "1"}},
       CFILEFRM_BMP,
       2,
       1,
       {1, 0, 2, 2, 1}},
      {"BMP of 8-bit pages without RLE offered",
       {{"Bitmap", "RLECompression", "0"}, {"Bitmap", "DefaultCompression", "1"}},
       CFILEFRM_BMP,
       1,
       8,
       {1, 1, 2, 2, 0}},
      {"single-page TIFF with an empty mask",
       scribetest::joined(only("Tiff", kTiffSwitches, {}), {{"Tiff", "DefaultCompression", "6"}}),
       CFILEFRM_TIFF,
       2,
       1,
       {1, 6, 2, 2, 1}},
      {"multi-page TIFF with an empty mask",
       only("Tiff", kTiffSwitches, {}),
       CFILEFRM_TIFFMLTPG,
       2,
       1,
       {1, 6, 2, 2, 0}},
      {"TIFF-FX with one choice of each: the defaults packed",
       scribetest::joined(only("Tiff-fx", kFxSwitches, {}), {{"Tiff-fx", "DefaultCompression", "2"},
                                                             {"Tiff-fx", "DefaultResolution", "4"},
                                                             {"Tiff-fx", "DefaultPaperSize", "32"}}),
       CFILEFRM_FxPages,
       3,
       1,
       {1, 38, 2, 2, 1}},
      {"multi-page TIFF-FX with one choice of each",
       only("Tiff-fx", kFxSwitches, {}),
       CFILEFRM_FxPagesMLTPG,
       3,
       1,
       {1, 2 | 4, 2, 2, 0}},
      {"PNG", {}, CFILEFRM_PNG, 3, 24, {1, 0, 0, 2, 1}},
      {"PDF with an empty mask",
       scribetest::joined(only("Adobe Acrobat PDF", kPdfSwitches, {}),
                          {{"Adobe Acrobat PDF", "DefaultCompression", "0"}}),
       CFILEFRM_PDF,
       4,
       1,
       {1, 0, 0, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The restart drops the settings of the preceding row, so each row sees its own settings and
    // the built-in defaults.
    restart();
    start(c.settings);
    EXPECT_EQ(run(c.format, c.count, c.bpp), c.want);
    scribetest::expectNoDialog();
  }
}

TEST_F(OptionStep, RefusesFormatsOutsideTheList) {
  start({});
  // Only the result is compared, because the refused call has no expected output bytes. The cast
  // in the message prints the format as a number.
  for (uint8_t format : {0, 10, 255}) EXPECT_EQ(run(format, 1, 1).result, -1) << int(format);
  scribetest::expectNoDialog();
}

TEST_F(OptionStep, BitmapBoxFollowsTheClick) {
  start({{"Bitmap", "DefaultCompression", "1"}});
  // It starts false and is set inside the script, so the later check also fails if the dialog
  // never showed.
  bool startedChecked = false;
  whenShown([&](QDialog& d) {
    startedChecked = control<QCheckBox>(d, 4100)->isChecked();
    // The box starts checked from the default 1, so a single click clears it and the step writes
    // compression 0. Two pages to BMP also give page file mode 1.
    click(d, 4100);
    click(d, plat::ui::IDOK);
  });
  EXPECT_EQ(run(CFILEFRM_BMP, 2, 8), (Written{1, 0, 2, 2, 1}));
  EXPECT_TRUE(startedChecked);

  // Two clicks bring the box back to where it started. The expected compression 1 therefore also
  // shows that this dialog opened checked again from the configured default, although the previous
  // one was closed with the box cleared.
  whenShown([&](QDialog& d) {
    click(d, 4100);
    click(d, 4100);
    click(d, plat::ui::IDOK);
  });
  EXPECT_EQ(run(CFILEFRM_BMP, 1, 4), (Written{1, 1, 2, 2, 0}));

  // Escape goes to the dialog itself, not to a control, and must give the cancel result.
  whenShown([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
  EXPECT_EQ(run(CFILEFRM_BMP, 1, 8).result, scribe::kOptionCancel);
}

// Mask 0x35 (MH, T.4 MH, T.6 MMR, JPEG) for a colour page with the default
// MH: the fax codings show but are disabled, MH falls back to no
// compression, and JPEG with the slider at its left end is quality 255.
TEST_F(OptionStep, TiffDialogNarrowsTheMaskToThePages) {
  start(scribetest::joined(
      only("Tiff", kTiffSwitches, {"MHCompression", "T4MHCompression", "T6M2RCompression", "JpegYUV444Compression"}),
      {{"Tiff", "DefaultCompression", "1"}}));
  whenShown([](QDialog& d) {
    // These codings are in the mask but cannot hold a 24-bit page, so their buttons stay visible
    // and are greyed out. The two buttons in the next loop are outside the mask and are hidden
    // altogether.
    for (int id : {4202, 4203, 4205}) {
      EXPECT_TRUE(control(d, id)->isVisible()) << id;
      EXPECT_FALSE(control(d, id)->isEnabled()) << id;
    }
    for (int id : {4204, 4206}) EXPECT_FALSE(control(d, id)->isVisible()) << id;
    EXPECT_TRUE(control<QRadioButton>(d, 4201)->isChecked());
    EXPECT_TRUE(control(d, 4207)->isEnabled());
    // The quality controls follow the JPEG button 4207: disabled while no compression is selected,
    // enabled by the click below. That click has to come before the Home key, since a disabled
    // slider ignores keys.
    for (int id : {4208, 4209, 4210, 4211}) EXPECT_FALSE(control(d, id)->isEnabled()) << id;
    click(d, 4207);
    for (int id : {4208, 4209, 4210, 4211}) EXPECT_TRUE(control(d, id)->isEnabled()) << id;
    auto* slider = control<QSlider>(d, 4209);
    EXPECT_EQ(slider->value(), 255);  // quality 2: the right end
    // Home moves the slider to its minimum of 2, and 257 - 2 gives the quality 255 expected below.
    QTest::keyClick(slider, Qt::Key_Home);
    click(d, plat::ui::IDOK);
  });
  EXPECT_EQ(run(CFILEFRM_TIFF, 1, 24), (Written{1, 7, 255, 2, 0}));
}

TEST_F(OptionStep, TiffDialogChoices) {
  struct Case {
    const char* what;
    const char* defaultComp;
    uint32_t count, bpp;
    uint8_t format;
    int startsOn;
    // Buttons clicked in turn before OK. A click on a disabled button changes nothing: the grey
    // page row clicks 4202 and 4203 and still writes compression 0.
    std::vector<int> clicks;
    // Quality is 2 in the row that ends on JPEG and 0 in the rows that end on another coding, even
    // where the dialog started on JPEG.
    Written want;
  } cases[] = {
      {"fax pages: JPEG disabled, the default MMR kept", "6", 2, 1, CFILEFRM_TIFF, 4205, {4206}, {1, 2, 0, 2, 1}},
      {"a JPEG sub-sampling default starts on JPEG and writes 4:4:4",
       "8",
       1,
       8,
       CFILEFRM_TIFF,
       4207,
       {},
       {1, 7, 2, 2, 0}},
      {"JPEG not allowed for 1-bit pages: the default falls back",
       "9",
       3,
       1,
       CFILEFRM_TIFFMLTPG,
       4201,
       {},
       {1, 0, 0, 2, 0}},
      {"a fax coding not allowed for grey pages falls back",
       "3",
       1,
       8,
       CFILEFRM_TIFF,
       4201,
       {4202, 4203},
       {1, 0, 0, 2, 0}},
      {"JPEG, then PackBits: no quality", "7", 1, 24, CFILEFRM_TIFF, 4207, {4206}, {1, 2, 0, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    start({{"Tiff", "DefaultCompression", c.defaultComp}});
    // Zero is no button's id, so the check against startsOn fails if no dialog showed or no button
    // was checked.
    int started = 0;
    whenShown([&](QDialog& d) {
      for (int id = 4201; id <= 4207; ++id) {
        if (control<QRadioButton>(d, id)->isChecked()) started = id;
      }
      // This is tested before the clicks, so it covers the state the dialog opens in: the slider
      // is enabled exactly when the default selected JPEG.
      bool jpegQuality = started == 4207;
      EXPECT_EQ(control(d, 4209)->isEnabled(), jpegQuality);
      for (int id : c.clicks) click(d, id);
      click(d, plat::ui::IDOK);
    });
    EXPECT_EQ(run(c.format, c.count, c.bpp), c.want);
    EXPECT_EQ(started, c.startsOn);
  }
}

// Returns the entries from top to bottom as std::string, so a comparison covers their order as
// well as their text and GoogleTest can print them.
std::vector<std::string> itemsOf(QComboBox* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->itemText(i).toStdString());
  return out;
}

// Defaults MMR, Fine and Letter: the byte 2 + 4 + 32 = 38, the lists start
// on them, and the paper list puts the American sizes first.
TEST_F(OptionStep, TiffFxDialogBuildsTheByteFromTheLists) {
  start({{"Tiff-fx", "DefaultCompression", "2"},
         {"Tiff-fx", "DefaultResolution", "4"},
         {"Tiff-fx", "DefaultPaperSize", "32"}});
  struct Case {
    const char* what;
    // Pairs of list id and key: 4503 is the coding, 4505 the paper and 4507 the resolution. Down
    // on the paper list goes from Letter to Legal, which adds 64; Up on the resolution goes from
    // Fine to Standard, which adds 0.
    std::vector<std::pair<int, Qt::Key>> keys;
    uint8_t byte;
  } cases[] = {
      {"untouched", {}, 38},
      {"JBIG, A3, 400x400", {{4503, Qt::Key_End}, {4505, Qt::Key_End}, {4507, Qt::Key_End}}, 3 + 128 + 28},
      {"MH, Legal, Standard", {{4503, Qt::Key_Home}, {4505, Qt::Key_Down}, {4507, Qt::Key_Up}}, 0 + 64 + 0},
  };
  // The rows share one start. The checks on the current texts therefore also show that a choice
  // made in one dialog is not carried into the next, which opens on the configured defaults again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    whenShown([&](QDialog& d) {
      EXPECT_EQ(control<QComboBox>(d, 4503)->currentText().toStdString(), "MMR compression");
      EXPECT_EQ(control<QComboBox>(d, 4505)->currentText().toStdString(), "Letter");
      EXPECT_EQ(control<QComboBox>(d, 4507)->currentText().toStdString(), "8x7.7 (dot/mm)");
      EXPECT_EQ(itemsOf(control<QComboBox>(d, 4505)), (std::vector<std::string>{"Letter", "Legal", "A4", "B4", "A3"}));
      for (auto [id, key] : c.keys) QTest::keyClick(control<QComboBox>(d, id), key);
      click(d, plat::ui::IDOK);
    });
    EXPECT_EQ(run(CFILEFRM_FxPagesMLTPG, 2, 1), (Written{1, c.byte, 2, 2, 0}));
  }
  // With an A4 default the European sizes come first.
  restart();
  // With no settings the defaults are MMR, Fine and A4. A4 adds nothing to the byte, so OK without
  // a change gives 2 + 4 = 6.
  start({});
  whenShown([](QDialog& d) {
    EXPECT_EQ(itemsOf(control<QComboBox>(d, 4505)), (std::vector<std::string>{"A4", "B4", "A3", "Letter", "Legal"}));
    click(d, plat::ui::IDOK);
  });
  EXPECT_EQ(run(CFILEFRM_FxPages, 1, 1), (Written{1, 2 + 4, 2, 2, 0}));
}

// The slider runs from 2 to 255 as 257 - quality: the right end is
// quality 2, the left end 255, and every key move counts.
TEST_F(OptionStep, JpegQualityFollowsTheSlider) {
  start({{"Jpeg", "DefaultCompression", "2"}});
  struct Case {
    const char* what;
    std::vector<Qt::Key> keys;
    // For three steps from the right the slider goes from 255 to 252, and 257 - 252 is 5. A page
    // from the left goes from 2 to 12, and 257 - 12 is 245.
    uint8_t quality;
  } cases[] = {
      {"untouched", {}, 2},
      {"right end", {Qt::Key_End}, 2},
      {"left end", {Qt::Key_Home}, 255},
      {"three steps from the right", {Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}, 5},
      {"a page from the left", {Qt::Key_Home, Qt::Key_PageUp}, 255 - 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    whenShown([&](QDialog& d) {
      auto* slider = control<QSlider>(d, 4402);
      EXPECT_EQ(slider->minimum(), 2);
      EXPECT_EQ(slider->maximum(), 255);
      // The page step is set here so that the PageUp row does not depend on the step the dialog
      // gives its slider.
      slider->setPageStep(10);
      for (Qt::Key k : c.keys) QTest::keyClick(slider, k);
      click(d, plat::ui::IDOK);
    });
    EXPECT_EQ(run(CFILEFRM_JPEG, 2, 8), (Written{1, 2, c.quality, 2, 1}));
  }
  // The slider is moved before Escape, so the cancel result has to come through even with a
  // changed value pending.
  whenShown([](QDialog& d) {
    QTest::keyClick(control<QSlider>(d, 4402), Qt::Key_Home);
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  EXPECT_EQ(run(CFILEFRM_JPEG, 1, 24).result, scribe::kOptionCancel);
}

// Mask 0x13 (MH, MR, JPEG) with the default 0x11.
TEST_F(OptionStep, PdfDialogQualityFollowsTheGreyList) {
  // The default 17 is 0x11, MH for 1-bit pages and Jpeg for grey and colour, so both lists open on
  // their second entry.
  start(scribetest::joined(
      only("Adobe Acrobat PDF", kPdfSwitches, {"T4MHCompression", "T4MRCompression", "JpegCompression"}),
      {{"Adobe Acrobat PDF", "DefaultCompression", "17"}}));
  struct Case {
    const char* what;
    std::vector<std::pair<int, Qt::Key>> keys;
    // End on the 1-bit list selects MR, the 2 in 0x12, while Jpeg keeps the 1 in the high half.
    // Quality is 0 once the grey and colour list leaves Jpeg.
    Written want;
  } cases[] = {
      {"no compression for grey and colour", {{4512, Qt::Key_Home}}, {1, 0x01, 0, 2, 0}},
      {"JPEG at the left end, MR", {{4514, Qt::Key_Home}, {4510, Qt::Key_End}}, {1, 0x12, 255, 2, 0}},
      {"no compression at all", {{4510, Qt::Key_Home}, {4512, Qt::Key_Up}}, {1, 0x00, 0, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    whenShown([&](QDialog& d) {
      EXPECT_EQ(itemsOf(control<QComboBox>(d, 4510)),
                (std::vector<std::string>{"No Compression", "ITU-T.4 MH", "ITU-T.4 MR"}));
      EXPECT_EQ(itemsOf(control<QComboBox>(d, 4512)), (std::vector<std::string>{"No Compression", "Jpeg"}));
      EXPECT_EQ(control<QComboBox>(d, 4510)->currentIndex(), 1);
      EXPECT_EQ(control<QComboBox>(d, 4512)->currentIndex(), 1);
      for (int id : {4513, 4514, 4515, 4516}) EXPECT_TRUE(control(d, id)->isEnabled()) << id;
      for (auto [id, key] : c.keys) QTest::keyClick(control(d, id), key);
      // The list is read after the keys, so the loop below checks that the four quality controls
      // were switched along with it, in both directions.
      bool jpeg = control<QComboBox>(d, 4512)->currentIndex() == 1;
      for (int id : {4513, 4514, 4515, 4516}) EXPECT_EQ(control(d, id)->isEnabled(), jpeg) << id;
      click(d, plat::ui::IDOK);
    });
    EXPECT_EQ(run(CFILEFRM_PDF, 3, 24), c.want);
  }
}

// The PDF options' Cancel button, inside the dialog, cancels the step.
TEST_F(OptionStep, PdfDialogCancelWritesNothing) {
  start(scribetest::joined(only("Adobe Acrobat PDF", kPdfSwitches, {"T4MHCompression", "JpegCompression"}),
                           {{"Adobe Acrobat PDF", "DefaultCompression", "17"}}));
  whenShown([](QDialog& d) {
    auto* cancel = control<QPushButton>(d, plat::ui::IDCANCEL);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text().toStdString(), "Cancel");
    // The button's geometry is relative to its parent and the rectangle to the dialog, so this
    // check holds the button, a child of the dialog, to the visible area.
    EXPECT_TRUE(d.rect().contains(cancel->geometry()));
    // A choice is changed first, so that Cancel is pressed on a dialog with something to discard.
    QTest::keyClick(control(d, 4510), Qt::Key_Home);
    click(d, plat::ui::IDCANCEL);
  });
  EXPECT_EQ(run(CFILEFRM_PDF, 1, 24).result, scribe::kOptionCancel);
}

TEST_F(OptionStep, PdfDialogWithoutJpegHasNoQuality) {
  start(scribetest::joined(only("Adobe Acrobat PDF", kPdfSwitches, {"T6M2RCompression", "ZipCompression"}),
                           {{"Adobe Acrobat PDF", "DefaultCompression", "0"}}));
  whenShown([](QDialog& d) {
    EXPECT_EQ(itemsOf(control<QComboBox>(d, 4510)), (std::vector<std::string>{"No Compression", "ITU-T.6 M2R", "ZIP"}));
    EXPECT_EQ(itemsOf(control<QComboBox>(d, 4512)), (std::vector<std::string>{"No Compression", "ZIP"}));
    for (int id : {4513, 4514, 4515, 4516}) {
      EXPECT_FALSE(control(d, id)->isVisible()) << id;
      EXPECT_FALSE(control(d, id)->isEnabled()) << id;
    }
    // Down moves the 1-bit list from no compression to M2R, value 3, and End moves the other list
    // to ZIP, value 2, which together make 0x23. ZIP has no quality, so the controls stay disabled
    // and the byte is 0.
    QTest::keyClick(control(d, 4510), Qt::Key_Down);
    QTest::keyClick(control(d, 4512), Qt::Key_End);
    for (int id : {4513, 4514}) EXPECT_FALSE(control(d, id)->isEnabled()) << id;
    click(d, plat::ui::IDOK);
  });
  EXPECT_EQ(run(CFILEFRM_PDF, 1, 8), (Written{1, 0x23, 0, 2, 0}));
}

// The dialogs are owned by the window given to the library's start.
TEST_F(OptionStep, DialogsBelongToTheStartWindow) {
  QWidget owner;
  owner.resize(600, 400);
  owner.show();
  plat::message::HWND handle = plat::ui::attachWindowHandle(&owner, "ScribeTestOwner");
  ASSERT_NE(handle, 0u);
  // This test calls ScribeInit itself to pass a window handle, so it also has to write the
  // configuration file that the call reads.
  cfg_.write(cfgPath());
  ASSERT_EQ(ScribeInit(reinterpret_cast<void*>(uintptr_t(handle)), cfgPath().c_str()), 1u);
  // The parent is captured while the dialog is open and compared after run(). Null at the start
  // makes the test fail if no dialog showed or if it had no parent.
  QWidget* parent = nullptr;
  whenShown([&](QDialog& d) {
    parent = d.parentWidget();
    scribetest::click(d, plat::ui::IDOK);
  });
  EXPECT_EQ(run(CFILEFRM_JPEG, 1, 8).result, scribe::kOptionOk);
  EXPECT_EQ(parent, &owner);
}

}  // namespace
