// The line and shape style dialog driven by clicks and keys: what it opens
// with for a line and for each kind of rectangle, the style rule of the
// width box, its arrows and keys, and what OK, Cancel and the close box
// leave for the caller.
#include "support.h"

#include <coverlet/designer/line_style_dialog.h>

#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>

#include <gtest/gtest.h>

namespace coverlet::designer::testing {
namespace {

namespace pu = plat::ui;
using StyleDlg = LineStyleDialog;
using Driver = pu::script::DialogDriver;

class LineStyleDialogTest : public WindowFixture {
 protected:
  void run(LineStyleChoice& choice, std::function<void(Driver&)> drive) {
    pu::script::Script script;
    script.dialog(program.labels.get(50), std::move(drive));
    StyleDlg(program.labels, nullptr).choose(choice);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  static int checkedOf(Driver& d, int first, int count) {
    for (int i = 0; i < count; ++i)
      if (d.checked(first + i) == pu::BST_CHECKED) return i;
    return -1;
  }
  static void key(Driver& d, char c) {
    pu::script::ControlDriver(d.window(), StyleDlg::IdWidth).press(c >= 'a' ? c - 32 : c, false, false, std::string(1, c));
  }
};

TEST_F(LineStyleDialogTest, OpensWithTheFramesValuesAndOkHandsThemBack) {
  struct Case {
    const char* what;
    LineStyleChoice in;
    int style, shapeOption;  // options shown, -1 for none
    const char* width;
    bool widthUsable, shapesUsable;
    LineStyleChoice out;
  };
  const Case cases[] = {
      // A thin solid line divided by the zoom comes as 0 and is raised to
      // 1; a line keeps shape -1, and the unusable fill box still answers.
      {"solid line", {1, 0, -1, -1}, 1, -1, "1", true, false, {1, 1, -1, -1}},
      {"no line, circle", {0, 1, 3, 0}, 0, 1, "1", false, true, {0, 1, 2, 0}},
      {"solid, rounded square", {1, 4, 5, -1}, 1, 2, "4", true, true, {1, 4, 4, -1}},
      {"dash-dot, square", {4, 1, 1, 0}, 4, 0, "1", false, true, {4, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LineStyleChoice choice = c.in;
    run(choice, [&](Driver& d) {
      EXPECT_EQ(checkedOf(d, StyleDlg::IdStyle, 6), c.style);
      EXPECT_FALSE(d.visible(StyleDlg::IdStyle));
      EXPECT_EQ(d.text(StyleDlg::IdWidth), c.width);
      EXPECT_EQ(d.enabled(StyleDlg::IdWidth), c.widthUsable);
      EXPECT_EQ(d.enabled(StyleDlg::IdSpin), c.widthUsable);
      EXPECT_EQ(d.enabled(StyleDlg::IdShape), c.shapesUsable);
      EXPECT_EQ(d.enabled(StyleDlg::IdFill), c.shapesUsable);
      if (c.shapesUsable) {
        EXPECT_EQ(checkedOf(d, StyleDlg::IdShape, 3), c.shapeOption);
      }
      EXPECT_EQ(d.checked(StyleDlg::IdFill), c.in.fill ? pu::BST_CHECKED : pu::BST_UNCHECKED);
      d.click(pu::IDOK);
    });
    EXPECT_EQ(choice.lineStyle, c.out.lineStyle);
    EXPECT_EQ(choice.borderWidth, c.out.borderWidth);
    EXPECT_EQ(choice.shape, c.out.shape);
    EXPECT_EQ(choice.fill, c.out.fill);
  }
}

TEST_F(LineStyleDialogTest, OnlyASolidLineHasAWidthOfOneToNine) {
  LineStyleChoice choice{2, 1, 0, 0};
  run(choice, [&](Driver& d) {
    pu::script::ControlDriver arrows(d.window(), StyleDlg::IdSpin);
    d.click(StyleDlg::IdStyle + 1);
    EXPECT_EQ(d.text(StyleDlg::IdWidth), "1");
    EXPECT_TRUE(d.enabled(StyleDlg::IdWidth));
    EXPECT_TRUE(d.enabled(StyleDlg::IdSpin));
    arrows.spin(-1);
    EXPECT_EQ(d.text(StyleDlg::IdWidth), "1");
    arrows.spin(10);
    EXPECT_EQ(d.text(StyleDlg::IdWidth), "9");
    arrows.spin(-2);
    EXPECT_EQ(d.text(StyleDlg::IdWidth), "7");
    // Focus selects the width: "0" and letters are refused, a digit
    // replaces it, a second digit does not fit.
    d.form()->GotoDlgCtrl(StyleDlg::IdWidth);
    for (char c : {'0', 'x'}) key(d, c);
    EXPECT_EQ(d.text(StyleDlg::IdWidth), "7");
    key(d, '3');
    key(d, '5');
    EXPECT_EQ(d.text(StyleDlg::IdWidth), "3");
    // Another style puts 1 in the box and locks it and the arrows.
    d.click(StyleDlg::IdStyle + 3);
    EXPECT_EQ(d.text(StyleDlg::IdWidth), "1");
    EXPECT_FALSE(d.enabled(StyleDlg::IdWidth));
    EXPECT_FALSE(d.enabled(StyleDlg::IdSpin));
    // Back to solid, the width emptied with Backspace stands for 1.
    d.click(StyleDlg::IdStyle + 1);
    arrows.spin(2);
    d.form()->GotoDlgCtrl(StyleDlg::IdWidth);
    pu::script::ControlDriver(d.window(), StyleDlg::IdWidth).press(pu::vk::Back);
    EXPECT_EQ(d.text(StyleDlg::IdWidth), "");
    d.click(StyleDlg::IdShape + 2).click(StyleDlg::IdFill).click(pu::IDOK);
  });
  EXPECT_EQ(choice.lineStyle, 1);
  EXPECT_EQ(choice.borderWidth, 1);
  EXPECT_EQ(choice.shape, 4);
  EXPECT_EQ(choice.fill, -1);
}

TEST_F(LineStyleDialogTest, CancelAnswersMinusOneAndTheCloseBoxKeepsEverything) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Cancel");
    LineStyleChoice choice{1, 3, 2, 0};
    run(choice, [&](Driver& d) {
      d.click(StyleDlg::IdStyle + 2).click(StyleDlg::IdShape).click(StyleDlg::IdFill);
      if (closeBox) d.window()->close();
      else d.click(pu::IDCANCEL);
    });
    EXPECT_EQ(choice.lineStyle, closeBox ? 1 : -1);
    EXPECT_EQ(choice.borderWidth, 3);
    EXPECT_EQ(choice.shape, 2);
    EXPECT_EQ(choice.fill, 0);
  }
}

}  // namespace
}  // namespace coverlet::designer::testing
