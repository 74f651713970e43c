// The start-up's settings check, the sort column and the texts.
#include "support.h"

#include <plat/registry.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace phonebook::testing {
namespace {

using plat::ui::script::Script;

class SettingsTest : public PhonebookTest {};

// Each case starts from the working fixture, makes one change and runs the check. Label 0 means
// the settings pass; 129 and 130 are the labels the check returns for a failure.
TEST_F(SettingsTest, UnusableSettingsStopTheStartWithTheirLabel) {
  struct Case {
    const char* what;
    std::function<void(SettingsTest&)> change;
    int label;
    const char* sortColumn;
  };
  // The sort column follows the country: 1 gives name, 81 gives kananame. "81 (Japan)" passes
  // because its leading digits are read. 65617 is 65536 + 81, so cutting it to 16 bits would yield
  // the usable 81; the case proves it is refused instead.
  const std::vector<Case> cases = {
      {"country code 1", [](SettingsTest&) {}, 0, "name"},
      {"country code 81", [](SettingsTest& t) { t.setDedid("CountryCode", "81"); }, 0, "kananame"},
      {"leading digits", [](SettingsTest& t) { t.setDedid("CountryCode", "81 (Japan)"); }, 0, "kananame"},
      {"no fax_subkey", [](SettingsTest& t) { t.setDedid("fax_subkey", ""); }, 129, ""},
      {"no CountryCode", [](SettingsTest& t) { t.setDedid("CountryCode", ""); }, 129, ""},
      {"CountryCode 0", [](SettingsTest& t) { t.setDedid("CountryCode", "0"); }, 129, ""},
      {"CountryCode not a number", [](SettingsTest& t) { t.setDedid("CountryCode", "one"); }, 129, ""},
      {"a country without folders", [](SettingsTest& t) { t.setDedid("CountryCode", "49"); }, 129, ""},
      {"beyond 16 bits", [](SettingsTest& t) { t.setDedid("CountryCode", "65617"); }, 129, ""},
      {"an empty SOFTWARE NAME", [](SettingsTest& t) { t.setFaxValue("SOFTWARE NAME", ""); }, 130, ""},
      {"no fax program key",
       [](SettingsTest&) { plat::registry::deleteTree(plat::registry::Hive::LocalMachine, kFaxKey); }, 130, ""},
  };
  for (const Case& c : cases) {
    // Writes every setting afresh, so a change such as the deleted registry key does not reach the
    // next case.
    SetUp();
    c.change(*this);
    // SetUp has already run the check with country 1; without this clearing, a failing case would
    // still show that column instead of the empty one expected.
    s.nameSortColumn.clear();
    EXPECT_EQ(check(), c.label) << c.what;
    EXPECT_EQ(s.nameSortColumn, c.sortColumn) << c.what;
    TearDown();
  }
  // Pairs with the TearDown that the test framework runs after the body, since the loop ended with
  // its own.
  SetUp();
}

TEST_F(SettingsTest, TheFailureBoxShowsTheLabelUnderErrorWithTheStopIcon) {
  testkit::qtApp();
  setDedid("CountryCode", "");
  Script script;
  script.messageBox(plat::ui::id::Ok);
  // True means the check failed and its box was shown; false means the start may go on.
  EXPECT_TRUE(checkFaxSettings(s, labels));
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].text, labels.get(129));
  EXPECT_EQ(script.asked()[0].caption, "ERROR");
  EXPECT_EQ(script.asked()[0].style, plat::ui::mb::Ok | plat::ui::mb::IconError);
  setDedid("CountryCode", "1");
  EXPECT_FALSE(checkFaxSettings(s, labels));
  // Still one box: the passing check asked nothing.
  EXPECT_EQ(script.asked().size(), 1u);
}

TEST_F(SettingsTest, LabelsAreKeysFromName1000AndLossWithoutTheFile) {
  EXPECT_EQ(labelKey(0), "name1000");
  EXPECT_EQ(labelKey(129), "name1129");
  EXPECT_EQ(labelKey(130), "name1130");
  // Every label the program shows is in the shipped file (the fixture
  // fails on a key it lacks), the separator with its blank.
  for (int n : {0, 1, 2, 3, 4, 5, 6, 8, 9, 100, 110, 111, 129, 130, 131, 132, 133, 135, 142, 143}) EXPECT_NE(labels.get(n), "LOSS");
  // The results are dropped on purpose: get records a key it cannot find, and TearDown fails the
  // test for it.
  for (int n = 20; n <= 41; ++n)
    if (n != 33) labels.get(n);
  for (int n : {60, 61, 62, 63, 64, 65, 80, 81}) labels.get(n);
  for (int n = 112; n <= 128; ++n) labels.get(n);
  EXPECT_EQ(labels.get(100), ": ");

  // A separate object, so its missing key stays out of the fixture's labels and does not fail
  // TearDown.
  const Labels none(rootPath("nowhere/CoverletLabel.ini"));
  EXPECT_EQ(none.get(0), "LOSS");
  EXPECT_EQ(none.missing(), (std::set<std::string, std::less<>>{"name1000"}));
}

}  // namespace
}  // namespace phonebook::testing
