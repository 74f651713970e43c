// The numeric edit in a dialog, worked by real keys: ranges in either
// order and their text limits, clamped values set by the program, typing
// filtered to digits and not clamped, pastes keeping only their digits.
#include <gtest/gtest.h>
#include <plat/ui/dialog.h>
#include <plat/ui/script.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include "num_edit.h"
#include "zelmain_test_support.h"

namespace num_edit_test {

namespace script = plat::ui::script;
namespace vk = plat::ui::vk;
namespace ws = plat::ui::ws;
using plat::ui::Ctl;
using plat::ui::Dialog;
using plat::ui::IDOK;
using plat::ui::makeControl;
using zelmain::CZelNumEdit;

enum { IdNumber = 1000 };

class NumberDlg : public Dialog {
 public:
  NumberDlg()
      : Dialog({{"Number", 120, 50},
                {{Ctl::Custom, IdNumber, "", {10, 10, 60, 12}, ws::TabStop, makeControl<CZelNumEdit>},
                 {Ctl::DefPushButton, IDOK, "OK", {10, 30, 50, 14}}}}) {}
  CZelNumEdit* edit() const { return GetDlgItem<CZelNumEdit>(IdNumber); }
};

void paste(QWidget* w, const QString& text) {
  QApplication::clipboard()->setText(text);
  w->setFocus();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "\x16");
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, "\x16");
  QApplication::sendEvent(w, &release);
}

TEST(NumEdit, RangesClampWhatIsSetAndLimitWhatIsTyped) {
  zelmaintest::QtAppFirst app;
  CZelNumEdit e;
  EXPECT_FALSE(e.HasValue());
  EXPECT_EQ(e.Minimum(), 1u);
  EXPECT_EQ(e.Maximum(), UINT32_MAX);
  struct Case {
    uint32_t a, b, set;
    uint32_t min, max;
    int limit;
    const char* shown;
  };
  const Case cases[] = {
      {1, 999, 0, 1, 999, 3, "1"},      {999, 1, 5000, 1, 999, 3, "999"}, {1, 0, 7, 0, 1, 1, "1"},
      {0, 0, 3, 0, 0, 1, "0"},          {1, 99, 42, 1, 99, 2, "42"},
      {0, UINT32_MAX, UINT32_MAX, 0, UINT32_MAX, 10, "4294967295"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b) + " " + std::to_string(c.set));
    e.SetRange(c.a, c.b);
    e.SetValue(c.set);
    EXPECT_EQ(e.Minimum(), c.min);
    EXPECT_EQ(e.Maximum(), c.max);
    EXPECT_EQ(e.maxLength(), c.limit);
    EXPECT_EQ(e.text().toStdString(), c.shown);
    EXPECT_TRUE(e.HasValue());
    EXPECT_EQ(e.Value(), std::stoul(c.shown));
  }
  // A new range clamps the value shown.
  e.SetRange(1, 999);
  e.SetValue(500);
  e.SetRange(10, 99);
  EXPECT_EQ(e.text(), "99");
  EXPECT_EQ(e.Value(), 99u);
}

TEST(NumEdit, TypingKeepsDigitsAndPastesKeepOnlyTheirDigits) {
  zelmaintest::QtAppFirst app;
  NumberDlg d;
  script::Script script;
  script.dialog("Number", [&](script::DialogDriver& dd) {
    CZelNumEdit* e = d.edit();
    e->SetRange(1, 999);
    dd.type(IdNumber, "12a");
    EXPECT_EQ(dd.text(IdNumber), "12");
    EXPECT_EQ(e->Value(), 12u);
    // Typing past the maximum's digits stops; above the maximum is kept as typed.
    dd.type(IdNumber, "98765");
    EXPECT_EQ(dd.text(IdNumber), "987");
    e->SetRange(1, 50);
    dd.type(IdNumber, "77");
    EXPECT_EQ(e->Value(), 77u);
    EXPECT_TRUE(e->HasValue());
    // Everything deleted: no value.
    dd.type(IdNumber, "");
    dd.press(vk::Back);
    EXPECT_EQ(dd.text(IdNumber), "");
    EXPECT_FALSE(e->HasValue());
    EXPECT_EQ(e->Value(), 0u);
    // A paste keeps only its digits, as typing does.
    paste(e, "3 x 4");
    EXPECT_EQ(dd.text(IdNumber), "34");
    EXPECT_EQ(e->Value(), 34u);
    paste(e, "abc");
    EXPECT_EQ(dd.text(IdNumber), "34");
    dd.click(IDOK);
  });
  EXPECT_EQ(d.DoModal(), IDOK);
}

}  // namespace num_edit_test
