// Cover-sheet preparation on sheets written by CoverletFormat, rendered by
// SheetKit and checked with tiffinfo.
#include "support.h"

#include <dispatcher/cover_prep.h>
#include <faxtools/fax_database.h>
#include <dispatcher/messages.h>
#include <faxtools/settings.h>
#include <faxtools/sheetkit_api.h>

#include <coverlet/cover_sheet.h>

#include <plat/imagekit.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace dispatcher {
namespace {

namespace kit = plat::imagekit;
using plat::ui::script::Script;

class FakePanel : public CoverPanel {
 public:
  std::string subjectText() const override { return subject; }
  std::string commentText() const override { return comment; }
  void showFont(int which, const TextFont& font) override { shown[which] = font; }
  void disableTextBoxes() override { ++disabled; }
  std::string subject, comment;
  TextFont shown[2];
  int disabled = 0;
};

// Each test gets its own root with a database, two registered-looking sheets in the common folder
// and a CoverSheetWork wired to the fake panel. The tests steer the work object by changing the
// settings, the panel texts and the cover mode between calls.
class CoverTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    std::string why;
    ASSERT_TRUE(kit_.load(why)) << why;
    setProgramPaths(settings_, rootPath("prog"));
    setTempFileNames(settings_, "Offer.psf");
    ASSERT_TRUE(plat::path::ensureFolder(settings_.commonFolder));
    ASSERT_TRUE(writeFaxDatabaseTemplate(settings_.database, why)) << why;
    // Entry 0 of the phonebook is the user's own entry. The sender fields are read from it, so the
    // names set here are the ones the rendering test expects in the sender record.
    ASSERT_EQ(executeSql(settings_.database, "UPDATE datPhonebook SET name = ?, companyname = ? WHERE tourokuid = 0",
                         {"Own Sender", "Own Company"}),
              plat::db::Result::Ok);
    coverlet::CoverSheet sheet;
    sheet.sender[coverlet::kFieldName] = testing::textFrame(100);
    sheet.recipient[coverlet::kFieldName] = testing::textFrame(300);
    sheet.recipient[coverlet::kFieldExtensionFax] = testing::textFrame(400);
    sheet.subject = testing::textFrame(600);
    // The height of 40 leaves room for one line: "Hello" fits, while the 400 letters used in the
    // failure test do not.
    sheet.comment = testing::textFrame(800, 40);  // one line
    ASSERT_EQ(coverlet::writeCoverSheet(sheetPath("Offer.psf"), sheet), coverlet::WriteStatus::Ok);
    // Plain.psf is the same sheet without the comment frame, so a difference between the two
    // sheets comes from that frame alone.
    sheet.comment.reset();
    ASSERT_EQ(coverlet::writeCoverSheet(sheetPath("Plain.psf"), sheet), coverlet::WriteStatus::Ok);
    panel_.subject = "Quarterly offer";
    panel_.comment = "Hello";
  }
  std::string sheetPath(const char* name) const { return plat::path::join(settings_.commonFolder, name); }
  // The page's pixels, to compare renderings.
  std::vector<uint8_t> pixels(const std::string& tif) {
    kit::Bitmap bm;
    EXPECT_EQ(kit::load(tif, 1, 1, bm), kit::Status::Ok);
    return std::vector<uint8_t>(bm.data(), bm.data() + bm.size());
  }

  SheetKitApi kit_;
  DispatcherSettings settings_;
  Messages messages_{testing::shippedLabels()};
  // The work object shares this variable instead of keeping its own mode. A test changes it to
  // choose the next rendering, and the work object sets it to kCoverNone when it gives up on the
  // cover sheet.
  int32_t crossAddition_ = kCoverPerRecipient;
  FakePanel panel_;
  // This must stay below the members it is built from, because C++ initialises members in the
  // order of their declaration.
  CoverSheetWork work_{settings_, kit_, messages_, crossAddition_, panel_};
  coverlet::RecipientRow row_{"Ann Example", "Example Ltd.", "Sales", "Ms.", "Head", "1 Road", "0123", "45", "0999"};
};

TEST_F(CoverTest, ASheetIsRenderedWithTheSenderAndTheRecipient) {
  Script script;
  // This writes the work copy of the chosen sheet, which the rendering then reads. Without it
  // there is no work sheet, and rendering ends as in the failure test below, with no cover page.
  ASSERT_TRUE(work_.savePsfTextFonts());
  const std::string target = rootPath("cover.tif");
  ASSERT_TRUE(work_.makeCoverSheetTiff(&row_, target, 1));
  EXPECT_TRUE(work_.rendered);
  EXPECT_TRUE(script.asked().empty());
  const testkit::ToolRun info = testkit::runTool({"tiffinfo", target});
  EXPECT_NE(info.out.find("Image Width: 1728 Image Length: 2287"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Resolution: 200, 200 pixels/inch"), std::string::npos) << info.out;
  EXPECT_EQ(kit_.tiffCheck(target.c_str()), 1);
  EXPECT_EQ(coverlet::fieldText(work_.sender, coverlet::kFieldName), "Own Sender");
  EXPECT_EQ(coverlet::fieldText(work_.sender, coverlet::kFieldCompany), "Own Company");
  // fieldBytes gives the whole fixed-width field, so zero bytes (never filled) can be told from
  // spaces (deliberately blanked), which a comparison of the text might not show.
  EXPECT_EQ(coverlet::fieldBytes(work_.sender, coverlet::kFieldCountry), std::string(4, '\0'));  // -1 stays empty
  EXPECT_EQ(coverlet::fieldText(work_.recipient, coverlet::kFieldOutsideFax), "0999");

  // A sample rendering fills the extension fax; a real one after it
  // leaves that field empty, since the recipient row has none.
  ASSERT_TRUE(work_.makeCoverSheetTiff(nullptr, target, 0));
  EXPECT_EQ(coverlet::fieldText(work_.recipient, coverlet::kFieldExtensionFax), messages_.labels().get("DefaultRec8"));
  EXPECT_EQ(coverlet::fieldText(work_.sender, coverlet::kFieldName), messages_.labels().get("DefaultSnd9"));
  ASSERT_TRUE(work_.makeCoverSheetTiff(&row_, target, 1));
  EXPECT_EQ(coverlet::fieldBytes(work_.recipient, coverlet::kFieldExtensionFax), std::string(64, '\0'));
  EXPECT_EQ(coverlet::fieldText(work_.recipient, coverlet::kFieldName), "Ann Example");

  // A common sheet carries blank recipient fields, after a filled one too.
  crossAddition_ = kCoverCommon;
  ASSERT_TRUE(work_.makeCoverSheetTiff(&row_, target, 1));
  // Blanked means 32 spaces here, unlike the zero bytes of a field the recipient row does not
  // supply.
  EXPECT_EQ(coverlet::fieldBytes(work_.recipient, coverlet::kFieldName), std::string(32, ' '));
  EXPECT_EQ(coverlet::fieldBytes(work_.recipient, coverlet::kFieldHonorific), std::string(32, ' '));
}

TEST_F(CoverTest, TheDefaultTextsCountAsNoneOnlyWhileSending) {
  ASSERT_TRUE(work_.savePsfTextFonts());
  const std::string a = rootPath("a.tif"), b = rootPath("b.tif"), c = rootPath("c.tif");
  panel_.subject = messages_.labels().get("DefaultSubject");
  panel_.comment = messages_.labels().get("DefaultComment");
  // Three pages are compared: a has the default texts while sending, c the same texts while not
  // sending, and b no texts at all. So a must equal b, and c must differ from it.
  work_.sending = true;
  ASSERT_TRUE(work_.makeCoverSheetTiff(&row_, a, 1));
  work_.sending = false;
  ASSERT_TRUE(work_.makeCoverSheetTiff(&row_, c, 1));
  panel_.subject.clear();
  panel_.comment.clear();
  ASSERT_TRUE(work_.makeCoverSheetTiff(&row_, b, 1));
  EXPECT_EQ(pixels(a), pixels(b));  // sending: rendered without subject and comment
  EXPECT_NE(pixels(c), pixels(b));  // the preview shows the texts
}

TEST_F(CoverTest, FailedRenderingsSwitchToNoCoverSheetAndSayItOnce) {
  const std::string target = rootPath("cover.tif");
  ASSERT_TRUE(work_.savePsfTextFonts());
  Script script;
  // A comment too long for its one-line frame, with the check on.
  script.messageBox(plat::ui::id::Ok);
  panel_.comment = std::string(400, 'W');
  // A comment that is too long is the user's to shorten: the call fails, writes no page and leaves
  // the cover mode alone, unlike the missing work sheet below.
  EXPECT_FALSE(work_.makeCoverSheetTiff(&row_, target, 1));
  EXPECT_FALSE(plat::path::exists(target));
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, messages_.labels().get("Message72"));
  EXPECT_EQ(crossAddition_, kCoverPerRecipient);

  // No work sheet: the send goes on without a cover sheet, Message55 once.
  std::filesystem::remove(settings_.workCoverSheet);
  script.messageBox(plat::ui::id::Ok);
  // True here means that the send may go on, not that a page exists; callers have to look at
  // rendered for that. The second call fails to render as well but asks nothing, so one scripted
  // answer is enough for both.
  EXPECT_TRUE(work_.makeCoverSheetTiff(&row_, target, 1));
  EXPECT_TRUE(work_.makeCoverSheetTiff(&row_, target, 1));
  ASSERT_EQ(script.asked().size(), 2u);
  EXPECT_EQ(script.asked()[1].text, messages_.labels().get("Message55"));
  EXPECT_EQ(script.asked()[1].caption, messages_.labels().get("MessageCaption6"));
  EXPECT_EQ(crossAddition_, kCoverNone);
  EXPECT_FALSE(work_.rendered);
  EXPECT_EQ(panel_.disabled, 2);
  // A success lets the next failure speak again.
  panel_.comment = "Hi";
  // The failure switched the mode to none and the work copy was deleted, so both have to be
  // restored before a rendering can succeed and clear failureReported.
  crossAddition_ = kCoverPerRecipient;
  ASSERT_TRUE(work_.savePsfTextFonts());
  EXPECT_TRUE(work_.makeCoverSheetTiff(&row_, target, 1));
  EXPECT_FALSE(work_.failureReported);
}

// Only a sheet SheetKit can draw counts as one; the trial page goes again.
TEST_F(CoverTest, ASheetIsDrawableOnlyWhenSheetKitDrawsIt) {
  std::string noise(3000, '\0');
  // The bytes follow a formula (7, 138, 18 and so on, repeating after 251), so the file is
  // senseless as a sheet but the same in every run.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 131 + 7) % 251);
  ASSERT_TRUE(testkit::writeFile(sheetPath("Noise.psf"), noise));
  ASSERT_TRUE(testkit::writeFile(sheetPath("Empty.psf"), ""));
  // A sheet with no frames at all is still valid and draws as an empty page, which sets it apart
  // from the zero-length file above.
  ASSERT_EQ(coverlet::writeCoverSheet(sheetPath("Blank.psf"), coverlet::CoverSheet{}), coverlet::WriteStatus::Ok);
  ASSERT_TRUE(testkit::writeFile(sheetPath("Cut.psf"), testkit::readFile(sheetPath("Offer.psf")).substr(0, 40)));
  const std::string scratch = rootPath("check.tif");
  for (const auto& [name, drawable] : {std::pair{"Offer.psf", true}, std::pair{"Plain.psf", true}, std::pair{"Blank.psf", true},
                                       std::pair{"Noise.psf", false}, std::pair{"Empty.psf", false},
                                       std::pair{"Cut.psf", false}, std::pair{"Missing.psf", false}}) {
    EXPECT_EQ(sheetDrawable(kit_, sheetPath(name), scratch), drawable) << name;
    // The trial page must be gone after a refusal as well as after a success; a leftover would
    // also spoil the check for the next sheet.
    EXPECT_FALSE(plat::path::exists(scratch)) << name;
  }
}

TEST_F(CoverTest, FontsComeFromTheSheetAndGoIntoTheWorkCopy) {
  settings_.fontSwitch = 1;
  work_.loadPsfTextFont(0, "Offer.psf");
  // After name and size the flags begin with italic, bold and underline, as the keys written
  // further down show.
  EXPECT_EQ(work_.subjectFont, (TextFont{"DejaVu Sans", 11, false, true, false, false}));  // 10.5 rounds up
  EXPECT_EQ(panel_.shown[0], work_.subjectFont);
  EXPECT_TRUE(work_.psfHasTextFrame(1, "Offer.psf"));
  EXPECT_FALSE(work_.psfHasTextFrame(1, "Plain.psf"));

  // Both fonts are set by hand to values the sheet does not have, so whatever appears in the work
  // copy must come from these members.
  work_.subjectFont = {"Serif Face", 14, true, false, true, false};
  work_.commentFont = {"Other", 9, false, false, false, true};
  settings_.coverSheetName = "Plain.psf";
  ASSERT_TRUE(work_.savePsfTextFonts());
  const std::string& w = settings_.workCoverSheet;
  EXPECT_EQ(plat::profile::getText("SUBJECT", "FONTNAME0", "", w), "Serif Face");
  EXPECT_EQ(plat::profile::getText("SUBJECT", "FONTSIZE0", "", w), "14");
  // Flags are stored as -1 for true and 0 for false.
  EXPECT_EQ(plat::profile::getText("SUBJECT", "FONTITALIC0", "", w), "-1");
  EXPECT_EQ(plat::profile::getText("SUBJECT", "FONTBOLD0", "", w), "0");
  EXPECT_EQ(plat::profile::getText("SUBJECT", "FONTUNDER0", "", w), "-1");
  // The key must be absent, not merely empty: saving the comment font must not create a frame
  // section the sheet never had.
  EXPECT_FALSE(plat::profile::value("COMMENT", "FONTNAME0", w));  // a sheet without a comment frame

  // No cover sheet: no fonts, no frames.
  crossAddition_ = kCoverNone;
  work_.loadPsfTextFont(0, "Offer.psf");
  // Loading in this mode neither reads the sheet, which would give "DejaVu Sans", nor clears the
  // font, so the value set by hand survives.
  EXPECT_EQ(work_.subjectFont.name, "Serif Face");
  EXPECT_FALSE(work_.psfHasTextFrame(0, "Offer.psf"));

  Script script;
  script.messageBox(plat::ui::id::Ok);
  settings_.coverSheetName = "Gone.psf";
  // The mode is still none at this point, yet a named sheet that does not exist makes the save
  // fail with a message.
  EXPECT_FALSE(work_.savePsfTextFonts());
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, messages_.labels().get("Message16"));
}

TEST(CoverNumbers, RoundNumberText) {
  struct Case {
    const char* text;
    const char* rounded;
  } cases[] = {{"10.5", "11"}, {"10.4", "10"}, {"12", "12"}, {"9.99", "10"}, {"7.", "7"}, {"x.7", "x"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(roundNumberText(c.text), c.rounded) << c.text;
}

TEST_F(CoverTest, TheListOfRegisteredSheets) {
  // The spaces around the first name are deliberate; the list below must show it trimmed.
  for (const auto& [no, name] : {std::pair{0, " Offer.psf "}, std::pair{1, "Plain.psf"}})
    ASSERT_EQ(executeSql(settings_.database, "INSERT INTO datCoverlet VALUES (?, ?, 1, '')", {no, name}),
              plat::db::Result::Ok);
  CoverSheetList list = work_.coverSheetList("Plain.psf");
  ASSERT_TRUE(list.ok);
  // Entry 0 stands for no cover sheet and is not a database row, so registered sheets start at 1
  // and Plain.psf is selected as 2.
  EXPECT_EQ(list.entries, (std::vector<std::string>{messages_.labels().get("CrossSelect2"), "Offer.psf", "Plain.psf"}));
  EXPECT_EQ(list.selected, 2);
  EXPECT_EQ(crossAddition_, kCoverPerRecipient);
  // A name that is not listed gives -1, which must not be confused with 0, the entry for no cover
  // sheet.
  EXPECT_EQ(work_.coverSheetList("Missing.psf").selected, -1);
  EXPECT_EQ(work_.coverSheetList("").selected, 0);
  EXPECT_EQ(crossAddition_, kCoverNone);

  std::filesystem::remove(settings_.database);
  Script script;
  script.messageBox(plat::ui::id::Ok);
  EXPECT_FALSE(work_.coverSheetList("Plain.psf").ok);
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text,
            messages_.labels().get("Message11") + "\n" + messages_.labels().get("Message27"));
  // The own entry cannot be read either: an empty sender and Message54.
  script.messageBox(plat::ui::id::Ok);
  // The record comes back with zero bytes when the database cannot be read, so a caller gets an
  // unfilled sender, not an error value; the message box is the sign of the failure.
  EXPECT_EQ(coverlet::fieldBytes(work_.readOwnSenderRecord(), coverlet::kFieldName), std::string(32, '\0'));
  EXPECT_EQ(script.asked().back().text, messages_.labels().get("Message54"));
}

}  // namespace
}  // namespace dispatcher
