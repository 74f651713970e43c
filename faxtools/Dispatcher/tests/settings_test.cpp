// Labels, Dedid.cfg and the registry values, the check order of the
// settings, and the dial prefixes and PIN.
#include "support.h"

#include <faxtools/dial_prefix.h>
#include <dispatcher/labels.h>
#include <dispatcher/messages.h>
#include <dispatcher/settings_box.h>
#include <faxtools/settings.h>

#include <plat/profile.h>
#include <plat/registry.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>
#include <testkit/suite_root.h>

#include <gtest/gtest.h>

namespace dispatcher {
namespace {

using testing::Keys;
using testing::Values;

// GoogleTest builds a new fixture for every test, so no test sees the settings of another. SetUp
// only fills in the program paths; a test that needs Dedid.cfg or registry values has to write
// them itself before it reads.
class SettingsTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    SuiteRootTest::SetUp();
    folder = rootPath("prog");
    setProgramPaths(s, folder);
  }
  std::string folder;
  DispatcherSettings s;
};

// The length limit counts bytes of the label's code page, not of the file's UTF-8. The character
// takes three bytes in UTF-8 and two in code page 932, so 511 bytes hold "a" and 255 of them,
// where a limit counted in UTF-8 would stop after 170.
TEST_F(SettingsTest, LabelsReadLossForMissingKeysAndAreCutAtACharacter) {
  const std::string ini = rootPath("Language.ini");
  std::string japanese;
  for (int i = 0; i < 300; ++i) japanese += "日";
  ASSERT_TRUE(testkit::writeFile(ini, "[DedidLabelName]\nPlain=   Text with blanks \nLong=a" + japanese +
                                          "\nLatin=" + std::string(600, 'b') + "\n"));
  Labels latin(ini, 1252), kana(ini, 932);
  // Blanks around the value are dropped, those between its words stay.
  EXPECT_EQ(latin.get("Plain"), "Text with blanks");
  EXPECT_EQ(latin.get("Absent"), "LOSS");
  // A key enters missing() when get fails to find it, so this check has to follow the lookup
  // above.
  EXPECT_EQ(latin.missing().count("Absent"), 1u);
  EXPECT_EQ(latin.get("Latin"), std::string(511, 'b'));
  // "a" and 255 characters of two bytes: 511 bytes; never half a character.
  std::string cut = "a";
  for (int i = 0; i < 255; ++i) cut += "日";
  EXPECT_EQ(kana.get("Long"), cut);
  // A file that does not exist reads like one without the key, with no error of its own.
  EXPECT_EQ(Labels(rootPath("none.ini"), 1252).get("Plain"), "LOSS");
}

// Each row breaks one setting of a complete installation; the checks run
// in order and stop at the first failure.
TEST_F(SettingsTest, ChecksRunInOrderAndStopAtTheFirstFailure) {
  struct Case {
    // For example, "fax:OBJECT NAME=-" has its "=" at index 15, so the name is the 11 characters
    // from index 4 and the value is "-". Deleting works for registry values only; a Dedid.cfg key
    // can merely be emptied or changed.
    const char* change;  // "Section/key=value" of Dedid.cfg, "fax:Name=v" or "mfp:Name=v" ("-" deletes)
    const char* message;
    const char* what;
  } cases[] = {
      {"", "", ""},
      {"Initialization/fax_subkey=", "Message50", "fax_subkey"},
      {"Initialization/mfp_subkey=", "Message50", "mfp_subkey"},
      {"Initialization/CountryCode=", "Message50", "CountryCode"},
      {"Initialization/CountryCode=0", "Message50", "CountryCode"},
      {"Initialization/CountryCode=44", "Message50", "CountryCode"},
      {"device_com/retry=0", "Message50", "retry"},
      {"device_com/interval=", "Message50", "interval"},
      {"fax:SOFTWARE NAME=-", "Message51", "SOFTWARE NAME"},
      {"fax:TIFFFILE NAME=", "Message51", "TIFFFILE NAME"},
      {"fax:Mfp Data Path=-", "Message51", "Mfp Data Path"},
      {"fax:PRINTER DRIVER NAME=-", "Message51", "PRINTER DRIVER NAME"},
      {"fax:OBJECT NAME=-", "Message51", "OBJECT NAME"},
      {"fax:TIFFFILE TIME OUT=#0", "Message51", "TIFFFILE TIME OUT"},
      {"fax:Connected Form=-", "Message51", "Connected Form"},
      {"mfp:Out Data Path=-", "Message51", "Out Data Path"},
      {"mfp:Directory Path=", "Message51", "Directory Path"},
  };
  for (const Case& c : cases) {
    // Every row starts again from complete defaults, so the one changed setting is the only
    // possible cause of its failure.
    Keys dedid = testing::defaultDedid();
    Values fax = testing::defaultFaxValues(root()), mfp = testing::defaultMfpValues(root());
    const std::string change = c.change;
    // The first row has no "=", which leaves eq at npos; neither branch below uses it then, and
    // the installation stays complete.
    const size_t eq = change.find('=');
    if (change.rfind("fax:", 0) == 0 || change.rfind("mfp:", 0) == 0) {
      Values& v = change[0] == 'f' ? fax : mfp;
      const std::string name = change.substr(4, eq - 4), value = change.substr(eq + 1);
      if (value == "-") v.erase(name);
      else v[name] = value;
    } else if (!change.empty()) {
      dedid[change.substr(0, eq)] = change.substr(eq + 1);
    }
    // The rows share one folder and one registry. A "-" row can only fail as expected if install
    // also clears away the value that the row before had written.
    testing::install(folder, dedid, fax, mfp);
    // A new object instead of the fixture's s, so that a value read for an earlier row cannot hide
    // one that is missing now.
    DispatcherSettings settings;
    setProgramPaths(settings, folder);
    const SettingsCheck check = checkSettings(settings);
    // An empty message marks the row that must pass; its textKey and what have to be empty too.
    EXPECT_EQ(check.ok, *c.message == 0) << change;
    EXPECT_EQ(check.textKey, c.message) << change;
    EXPECT_EQ(check.what, c.what) << change;
    if (*c.message) {
      // The string_view makes this a comparison of characters; two plain const char pointers would
      // be compared by address. Dedid.cfg failures take the first caption, registry failures the
      // second.
      EXPECT_EQ(check.captionKey, std::string_view(c.message) == "Message50" ? "MessageCaption13" : "MessageCaption18");
    }
  }
}

TEST_F(SettingsTest, ACompleteInstallationIsReadWithItsDefaults) {
  Values fax = testing::defaultFaxValues(root());
  // The "#" has install store a number rather than a text. An explicit 0 must survive as 0, while
  // a missing or textual value would read as 10.
  fax["PORTCTRL STARTED START"] = "#0";
  testing::install(folder, testing::defaultDedid(), fax, testing::defaultMfpValues(root()));
  // The script has to exist before readSettings runs, since it records the boxes asked for and
  // supplies their answers.
  plat::ui::script::Script script;
  const Messages messages(testing::shippedLabels());
  ASSERT_EQ(readSettings(s, messages), 0);
  EXPECT_TRUE(script.asked().empty());
  EXPECT_EQ(s.countryCode, 1);
  EXPECT_EQ(s.fontSwitch, 0);
  EXPECT_EQ(s.retry, 2);
  EXPECT_EQ(s.interval, 50);
  EXPECT_EQ(s.tiffTimeout, 2000u);
  EXPECT_EQ(s.portctrlStartedStart, 0u);
  EXPECT_EQ(s.portctrlSendStart, 10u);  // missing: the port controller is not started before a send
  EXPECT_EQ(s.objectName, "Norvalent.FaxDocument");
  EXPECT_EQ(s.documentTiff(), root() + "/spool/FaxDoc.tif");

  // A failed check shows its box with the critical icon.
  testing::install(folder, {}, fax, testing::defaultMfpValues(root()));
  // The answer is queued before the call that shows the box. The successful read above asked
  // nothing, so the count of one below belongs to this failure alone.
  script.messageBox(plat::ui::id::Ok);
  EXPECT_EQ(readSettings(s, messages), -1);
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, messages.labels().get("Message50"));
  EXPECT_EQ(script.asked()[0].caption, messages.labels().get("MessageCaption13"));
  EXPECT_EQ(script.asked()[0].style, plat::ui::mb::IconError);
}

TEST_F(SettingsTest, RegistryTextsEndAtTheirFirstNulAndNumbersDefaultToTen) {
  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, testing::kFaxKey, key),
            plat::registry::Result::Ok);
  // The length is given because a string built from the literal alone would end at the first NUL:
  // 6 characters of path, 3 NULs and 4 of "junk" make 13.
  const std::string padded("C:\\Fax\0\0\0junk", 13);
  key.setString("SOFTWARE NAME", padded);
  key.setString("Long", std::string(300, 'x'));
  key.setDword("Number", 7);
  EXPECT_EQ(readRegistryString(testing::kFaxKey, "SOFTWARE NAME"), "C:\\Fax");
  // A text of 300 characters comes back cut to 259, without an error.
  EXPECT_EQ(readRegistryString(testing::kFaxKey, "Long").size(), 259u);
  EXPECT_EQ(readRegistryString(testing::kFaxKey, "Missing"), "");
  EXPECT_EQ(readRegistryString("SOFTWARE\\Nowhere", "SOFTWARE NAME"), "");
  EXPECT_EQ(readRegistryDword(testing::kFaxKey, "Number"), 7u);
  EXPECT_EQ(readRegistryDword(testing::kFaxKey, "Missing"), 10u);
  EXPECT_EQ(readRegistryDword(testing::kFaxKey, "SOFTWARE NAME"), 10u);  // a text is no number
  EXPECT_EQ(readRegistryDword("SOFTWARE\\Nowhere", "Number"), 10u);
}

TEST_F(SettingsTest, DedidNumbersThatAreNoWholeNumberTakeTheDefault) {
  const std::string cfg = rootPath("Dedid.cfg");
  // The section is written in lower case and looked up in other spellings, so these reads also
  // show that case does not matter for sections or keys.
  ASSERT_TRUE(testkit::writeFile(cfg, "[initialization]\nA=  250 \nB=12abc\nC=\nD=-3\nE=2.5\n"));
  EXPECT_EQ(readDedidNumber(cfg, "Initialization", "A", 1000), 250);
  // A number is taken whole or not at all: "12abc" gives the default, not 12, just as "2.5" below
  // does not become 2.
  EXPECT_EQ(readDedidNumber(cfg, "Initialization", "B", 1000), 1000);
  EXPECT_EQ(readDedidNumber(cfg, "Initialization", "C", 1000), 1000);
  // A negative number is a whole number and is passed on; the reader applies no lower bound.
  EXPECT_EQ(readDedidNumber(cfg, "Initialization", "D", 1000), -3);
  EXPECT_EQ(readDedidNumber(cfg, "Initialization", "E", 1000), 1000);
  EXPECT_EQ(readDedidNumber(cfg, "Initialization", "Missing", 1000), 1000);
  EXPECT_EQ(readDedidCfg(cfg, "INITIALIZATION", "a"), "250");
}

TEST_F(SettingsTest, WorkFilesAndTheSortColumn) {
  setTempFileNames(s, "Sheet.psf");
  EXPECT_EQ(s.commonFolder, folder + "/common");
  EXPECT_EQ(s.workCoverSheet, folder + "/common/CStmp.psf");
  EXPECT_EQ(s.renderedCoverSheet, folder + "/common/coverlettmp.tif");
  EXPECT_EQ(s.previewTif, folder + "/common/Preview.tif");
  EXPECT_EQ(s.coverSheetName, "Sheet.psf");
  s.countryCode = 81;
  // The column follows the country code at the time of the call, so it must be set again after the
  // code changes: 81 gives "kananame", 1 gives "name".
  setNameSortColumn(s);
  EXPECT_EQ(s.nameSortColumn, "kananame");
  s.countryCode = 1;
  setNameSortColumn(s);
  EXPECT_EQ(s.nameSortColumn, "name");
  readComputerName(s);
  EXPECT_FALSE(s.computerName.empty());
  EXPECT_LE(s.computerName.size(), 31u);
}

// The dial string of a job, by the PIN setting, Handoff.ini and line kind.
TEST_F(SettingsTest, DialPrefixesAndThePinFrame) {
  const std::string cfg = rootPath("Dedid.cfg"), handoff = rootPath("Handoff.ini");
  struct Case {
    std::string pinOn;    // Dedid.cfg PinCode ("" missing)
    std::string handoff;  // [Setteidata] lines
    std::string kind;
    std::string expected;
  } cases[] = {
      {"", "localghassinno=0\nPinCode=1234\nPinCodeflg=1", "1", "0" "0312345"},
      {"", "localghassinno=0", "0", "0312345"},
      {"", "localghassinno=0", "", "0312345"},
      {"", "localghassinno=0", "7", "0312345"},
      {"", "", "2", "0312345"},  // a missing prefix key: no prefix
      {"", "longghassinno=  9,", "2", "9,0312345"},
      {"", "nhassinno=8", "3", "80312345"},
      {"0", "PinCode=1234\nPinCodeflg=1", "0", "0312345"},
      {"1", "PinCode=1234", "0", "P1234N0312345"},  // the flag missing: in front
      {"1", "PinCode=1234\nPinCodeflg=2", "0", "0312345P1234N"},
      {"1", "PinCode=1234\nPinCodeflg=0", "0", "0312345"},
      {"1", "PinCodeflg=1", "0", "PN0312345"},  // an empty PIN still frames
      {"1", "PinCode=1234\nPinCodeflg=5", "0", "P1234N0312345"},  // unknown flag: as the default
      {"1", "localghassinno=0\nPinCode=" + std::string(40, '7') + "\nPinCodeflg=2", "1",
       "00312345P" + std::string(35, '7') + "N"},
  };
  for (const Case& c : cases) {
    // With an empty pinOn the line becomes "x=", so the PinCode key is really absent and not just
    // empty.
    ASSERT_TRUE(testkit::writeFile(cfg, std::string("[Initialization]\n") + (c.pinOn.empty() ? "x=" : "PinCode=") + c.pinOn +
                                            "\n"));
    ASSERT_TRUE(testkit::writeFile(handoff, std::string("[Setteidata]\n") + c.handoff + "\n"));
    EXPECT_EQ(jobDialString(cfg, handoff, c.kind, "0312345"), c.expected) << c.pinOn << " / " << c.handoff;
  }
}

}  // namespace
}  // namespace dispatcher
