/*
 * Runs values through lists of named checks and compares both the verdict and the message boxes
 * raised. Each test queues the expected boxes in a script before the call that raises them, then
 * counts what was asked. The second test also drives the static busy flag by hand.
 */
#include "prefs_fixture.h"

#include <plat/ui/message_box.h>

namespace sc = plat::ui::script;
using prefs::CMfpItemValidator;
using prefs_test::PrefsFixture;

namespace {

class Validator : public PrefsFixture {
 protected:
  void SetUp() override {
    PrefsFixture::SetUp();
    // Only these two checks get a text, which is what leaves ALPHA without one below.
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
  // "12x" gets past NEED and stops at DIGIT, so HHMM adds no second box.
  EXPECT_FALSE(validate("12x", {"NEED", "DIGIT", "HHMM"}, 0));
  // A known check without a [Check] text refuses without a box, as does a hidden check.
  EXPECT_FALSE(validate("12x", {"ALPHA"}, 0));
  EXPECT_FALSE(validate("12x", {"DIGIT"}, 0, false));
  // Four calls were refused, but only the empty value and the first "12x" raised a box.
  EXPECT_EQ(script.asked().size(), 2u);
  EXPECT_EQ(script.asked()[0].caption, "Editor");
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(Validator, AValidationAskedForDuringAnotherIsSkipped) {
  EXPECT_EQ(CMfpItemValidator::IsBusy(), 0);
  sc::Script script;
  script.messageBox(plat::ui::id::Ok, "Enter digits only.");
  EXPECT_EQ(CMfpItemValidator::ValidateOnce(setting, "x", {"DIGIT"}, 10, 0, "Editor"), std::optional<bool>(false));
  EXPECT_EQ(CMfpItemValidator::IsBusy(), 0) << "the flag is cleared after each validation";
  CMfpItemValidator::SetBusy(1);  // as while the first validation's box is open
  // nullopt means no verdict, as distinct from false for a refused value.
  EXPECT_EQ(CMfpItemValidator::ValidateOnce(setting, "x", {"DIGIT"}, 10, 0, "Editor"), std::nullopt);
  // The flag belongs to no fixture object; left at 1, it would make the next call skip too.
  CMfpItemValidator::SetBusy(0);
  EXPECT_EQ(CMfpItemValidator::ValidateOnce(setting, "1", {"DIGIT"}, 10, 0, "Editor"), std::optional<bool>(true));
  EXPECT_EQ(script.asked().size(), 1u);
}
