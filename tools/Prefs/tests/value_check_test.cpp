/*
 * Pins which texts each named value check accepts, and how the validator built on those checks
 * picks a message and refuses to run inside itself. The first tests call the check directly with a
 * text, a type name, a size and a need flag. The fixture's tests run whole lists of checks against
 * the texts of a [Check] section, with the answer to an expected message box queued in a script
 * before the call that shows it. The busy flag belongs to no object, so a test that sets it has to
 * clear it again.
 */
#include "prefs_fixture.h"

#include <plat/ui/message_box.h>
#include <prefs/value_check.h>

namespace sc = plat::ui::script;
using prefs::CMfpItemValidator;
using prefs::CMfpValueCheck;
using prefs_test::PrefsFixture;

TEST(ValueCheck, TypeNamesAreExact) {
  EXPECT_TRUE(CMfpValueCheck::IsTypeName("FIND_CHAR_JPN_OR_JIS8"));
  EXPECT_TRUE(CMfpValueCheck::IsTypeName("JIS8ANK"));
  // Names match with case and blanks intact: neither lower case nor a trailing blank is forgiven.
  EXPECT_FALSE(CMfpValueCheck::IsTypeName("digit"));
  EXPECT_FALSE(CMfpValueCheck::IsTypeName("DIGIT "));
  EXPECT_FALSE(CMfpValueCheck::IsTypeName(""));
}

TEST(ValueCheck, EachTypeOnPassingAndFailingValues) {
  struct Case {
    const char* type;
    const char* value;
    bool passes;
  } cases[] = {
      {"ALPHA", "abcXYZ", true},      {"ALPHA", "ab1", false},        {"ALPHA", "ｶ", false},
      {"ALPHA", "", true},            {"C6226", "漢字", true},         {"C6226", "漢a", false},
      {"C6226", "ｶ", false},          {"CHAR_ID", "A1ｶ", true},        {"CHAR_ID", "A-1", false},
      {"DDHHMM", "31:23:59", true},   {"DDHHMM", "00:12:00", false},  {"DDHHMM", "05:1230", false},
      {"DDHHMM", "32:00:00", false},  {"DIAL", "03-1234 #*/", true},  {"DIAL", "03,1234", false},
      {"DIGIT", "0123", true},        {"DIGIT", "12a", false},        {"DIGIT", "１", false},
      {"FLOAT", "-1.2.3", true},      {"FLOAT", "+.5", true},         {"FLOAT", "1e3", false},
      {"HHMM", "23:59", true},        {"HHMM", "24:00", false},       {"HHMM", "9:05", false},
      {"HHMM", "12:60", false},       {"HHMM", "1230", false},        {"JIS7", "a~ !", true},
      {"JIS7", "ｶ", false},           {"JIS7AN", "a1", true},         {"JIS7AN", "a 1", false},
      {"JIS8", "aｶ!", true},          {"JIS8", "a漢", false},          {"JIS8ANK", "ｶ1", true},
      {"JIS8ANK", "ｶ!", false},       {"JIS8_OR_C6226", "abc", true}, {"JIS8_OR_C6226", "漢字", true},
      {"JIS8_OR_C6226", "a漢", false}, {"NUMBER", "-", true},          {"NUMBER", "+12", true},
      {"NUMBER", "1-2", false},       {"NUMBER_ID", "+81 3", true},   {"NUMBER_ID", "81-3", false},
      {"PB_CODE", "12*#", true},      {"PB_CODE", "12-", false},      {"FIND_CHAR_JPN", "あわ", true},
      {"FIND_CHAR_JPN", "を", false},  {"FIND_CHAR_JPN", "a", false},  {"FIND_CHAR_JPN_OR_JIS8", "abc", true},
      {"FIND_CHAR_JPN_OR_JIS8", "漢", false},                          {"FIND_CHAR_1", "a", true},
      {"FIND_CHAR_1", "漢", true},    {"FIND_CHAR_1", "ab", false},   {"FIND_CHAR_1", "", false},
      {"IP_ADDRESS", "192.168.0.1", true},                            {"IP_ADDRESS", "999.1.1.1", true},
      {"IP_ADDRESS", "192.168.1", false},                             {"IP_ADDRESS", "1.2.3.1234", false},
      {"IP_ADDRESS", "1..3.4", false},                                {"IP_ADDRESS", " 1 .2.3.4", true},
      {"MIN_MAX", "anything", true},  {"UNKNOWN", "anything", true},
  };
  // Every row runs with size 10 and the need flag set, yet the empty ALPHA value passes: refusing
  // empty text is left to NEED. FIND_CHAR_1 does refuse it, since it wants exactly one character.
  for (const Case& c : cases)
    EXPECT_EQ(CMfpValueCheck::Check(c.value, c.type, 10, 1) != 0, c.passes) << c.type << " \"" << c.value << "\"";
}

TEST(ValueCheck, NeedAndFullSizeUseTheirArguments) {
  // The third argument is the size and the fourth the need flag; NEED refuses empty text only
  // while that flag is 1.
  EXPECT_FALSE(CMfpValueCheck::Check("", "NEED", 0, 1));
  EXPECT_TRUE(CMfpValueCheck::Check("", "NEED", 0, 0));
  EXPECT_TRUE(CMfpValueCheck::Check("x", "NEED", 0, 1));
  EXPECT_TRUE(CMfpValueCheck::Check("1234", "FULL_SIZE", 4, 0));
  // Empty text counts as not filled in, so FULL_SIZE lets it pass although its length is 0 and not
  // 4.
  EXPECT_TRUE(CMfpValueCheck::Check("", "FULL_SIZE", 4, 0));
  EXPECT_FALSE(CMfpValueCheck::Check("123", "FULL_SIZE", 4, 0));
  EXPECT_TRUE(CMfpValueCheck::Check("漢字", "FULL_SIZE", 4, 0)) << "double-byte characters count two bytes";
}

namespace {

class Validator : public PrefsFixture {
 protected:
  void SetUp() override {
    PrefsFixture::SetUp();
    // Only DIGIT and NEED get a text here; the ALPHA case below depends on having none.
    setting.ReadLines({"[Check]", "DIGIT=\"Enter digits only.\"", "NEED=\"Enter a value.\""});
  }
  bool validate(std::string_view value, std::vector<std::string> checks, int need, bool show = true) {
    return CMfpItemValidator::CheckValue(setting, value, checks, 10, need, show, "Editor");
  }
};

}  // namespace

TEST_F(Validator, FirstFailingCheckShowsItsConfiguredText) {
  sc::Script script;
  EXPECT_TRUE(validate("anything", {}, 1));
  EXPECT_TRUE(validate("123", {"NEED", "DIGIT"}, 1));
  script.messageBox(plat::ui::id::Ok, "Enter a value.");
  EXPECT_FALSE(validate("", {"NEED", "DIGIT"}, 1));
  EXPECT_TRUE(validate("", {"NEED", "DIGIT"}, 0)) << "NEED applies only with the flag";
  script.messageBox(plat::ui::id::Ok, "Enter digits only.");
  // With the flag at 0 NEED passes, then DIGIT fails on the x and ends the run: HHMM would fail
  // too, but only one box is answered here.
  EXPECT_FALSE(validate("12x", {"NEED", "DIGIT", "HHMM"}, 0));
  // A known check without a [Check] text refuses without a box, as does a hidden check.
  EXPECT_FALSE(validate("12x", {"ALPHA"}, 0));
  EXPECT_FALSE(validate("12x", {"DIGIT"}, 0, false));
  // Five of the calls that ran could not add a box, so the count stays at the two scripted ones.
  EXPECT_EQ(script.asked().size(), 2u);
  EXPECT_EQ(script.asked()[0].caption, "Editor");
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(Validator, AValidationAskedForDuringAnotherIsSkipped) {
  EXPECT_EQ(CMfpItemValidator::IsBusy(), 0);
  sc::Script script;
  script.messageBox(plat::ui::id::Ok, "Enter digits only.");
  // The result has three states: true and false are verdicts, while an empty optional means that
  // no check was made.
  EXPECT_EQ(CMfpItemValidator::ValidateOnce(setting, "x", {"DIGIT"}, 10, 0, "Editor"), std::optional<bool>(false));
  EXPECT_EQ(CMfpItemValidator::IsBusy(), 0) << "the flag is cleared after each validation";
  CMfpItemValidator::SetBusy(1);  // as while the first validation's box is open
  EXPECT_EQ(CMfpItemValidator::ValidateOnce(setting, "x", {"DIGIT"}, 10, 0, "Editor"), std::nullopt);
  // Cleared by hand, because the skipped call does not do it; left at 1, the next call would be
  // skipped as well.
  CMfpItemValidator::SetBusy(0);
  EXPECT_EQ(CMfpItemValidator::ValidateOnce(setting, "1", {"DIGIT"}, 10, 0, "Editor"), std::optional<bool>(true));
  // The single box came from the first call: the skipped one showed none, though its value would
  // have failed.
  EXPECT_EQ(script.asked().size(), 1u);
}
