// The dialog form: items made from a template in the font's dialog units,
// texts never cut, the Win32 message flow and by-number access, worked
// through the script's dialog driver with real input events.
#include <gtest/gtest.h>
#include <plat/ui/dialog.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

namespace cbn = plat::ui::cbn;
namespace cbs = plat::ui::cbs;
namespace en = plat::ui::en;
namespace es = plat::ui::es;
namespace id = plat::ui::id;
namespace lbn = plat::ui::lbn;
namespace lbs = plat::ui::lbs;
namespace mb = plat::ui::mb;
namespace script = plat::ui::script;
namespace vk = plat::ui::vk;
namespace ws = plat::ui::ws;
using plat::ui::BST_CHECKED;
using plat::ui::BST_INDETERMINATE;
using plat::ui::BST_UNCHECKED;
using plat::ui::controlId;
using plat::ui::Ctl;
using plat::ui::Dialog;
using plat::ui::DialogItem;
using plat::ui::DialogTemplate;
using plat::ui::DialogUnits;
using plat::ui::DlgRect;
using plat::ui::fontDialogUnits;
using plat::ui::IDC_STATIC;
using plat::ui::IDCANCEL;
using plat::ui::IDOK;
using plat::ui::messageBox;
using script::DialogDriver;

// Collects script failures instead of aborting.
struct Failures {
  Failures() {
    script::setFailureHandler([this](const std::string& what) { seen.push_back(what); });
  }
  ~Failures() { script::setFailureHandler({}); }
  std::vector<std::string> seen;
};

const DialogTemplate kProbe{{"Probe", 200, 100},
                            {
                                {Ctl::GroupBox, IDC_STATIC, "Group", {2, 2, 196, 96}},
                                {Ctl::LText, IDC_STATIC, "&Name:", {7, 9, 40, 8}},
                                {Ctl::EditText, 1000, "", {50, 7, 90, 12}, es::Password},
                                {Ctl::EditText, 1001, "fixed", {50, 22, 90, 12}, es::ReadOnly | ws::Disabled},
                                {Ctl::EditText, 1002, "", {50, 37, 90, 30}, es::Multiline},
                                {Ctl::AutoCheckBox, 1003, "&Check", {7, 70, 60, 10}, ws::Hidden},
                                {Ctl::ComboBox, 1004, "", {70, 70, 60, 60}, cbs::DropDown | cbs::Sort},
                                {Ctl::ListBox, 1005, "", {140, 70, 50, 24}, lbs::Sort},
                                {Ctl::DefPushButton, IDOK, "OK", {145, 7, 50, 14}},
                                {Ctl::PushButton, IDCANCEL, "Cancel", {145, 24, 50, 14}},
                            }};

QRect inUnits(const DlgRect& r, DialogUnits u) {
  const int left = int(std::lround(r.x * u.x / 4)), top = int(std::lround(r.y * u.y / 8));
  return QRect(left, top, int(std::lround((r.x + r.cx) * u.x / 4)) - left,
               int(std::lround((r.y + r.cy) * u.y / 8)) - top);
}

TEST(DialogForm, TheTemplateMakesItsItemsInTheFontsUnits) {
  testkit::qtApp();
  Dialog d(kProbe);
  const DialogUnits u = fontDialogUnits(d.font());
  EXPECT_NEAR(u.x, QFontMetrics(d.font()).averageCharWidth(), 2.0);
  EXPECT_EQ(u.y, QFontMetrics(d.font()).height());
  EXPECT_EQ(d.windowTitle(), "Probe");
  EXPECT_EQ(d.size(), inUnits({0, 0, 200, 100}, u).size());
  EXPECT_EQ(d.GetDlgItem(1000)->geometry(), inUnits({50, 7, 90, 12}, u));
  EXPECT_EQ(d.GetDlgItem(IDCANCEL)->geometry(), inUnits({145, 24, 50, 14}, u));

  auto* name = d.GetDlgItem<QLineEdit>(1000);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(d.GetDlgItem<QLineEdit>(1001)->isReadOnly());
  EXPECT_FALSE(d.IsDlgItemEnabled(1001));
  EXPECT_EQ(d.GetDlgItemText(1001), "fixed");
  EXPECT_FALSE(d.IsDlgItemVisible(1003));
  EXPECT_TRUE(d.GetDlgItem<QComboBox>(1004)->isEditable());
  EXPECT_TRUE(d.GetDlgItem<QPushButton>(IDOK)->isDefault());
  EXPECT_EQ(d.GetDefID(), IDOK);
  // The static's mnemonic leads to the edit after it; the group box lies
  // under everything.
  EXPECT_EQ(d.findChild<QLabel*>()->buddy(), name);
  EXPECT_TRUE(qobject_cast<QGroupBox*>(d.children().first()));

  // Multi-line edits speak CR LF.
  d.SetDlgItemText(1002, "one\r\ntwo");
  EXPECT_EQ(d.GetDlgItem<QPlainTextEdit>(1002)->toPlainText(), "one\ntwo");
  EXPECT_EQ(d.GetDlgItemText(1002), "one\r\ntwo");

  // Sorted boxes insert in order, without regard to case; nothing is chosen
  // until the program or the user chooses.
  for (int box : {1004, 1005}) {
    EXPECT_EQ(d.AddString(box, "beta"), 0);
    EXPECT_EQ(d.AddString(box, "Alpha"), 0);
    EXPECT_EQ(d.AddString(box, "gamma"), 2);
    EXPECT_EQ(d.GetCurSel(box), -1) << box;
    EXPECT_EQ(d.GetItemText(box, 1), "beta");
    EXPECT_EQ(d.FindStringExact(box, "BETA"), 1);
    EXPECT_EQ(d.FindStringExact(box, "alpha", 0), 0) << "the search wraps round";
    EXPECT_EQ(d.FindStringExact(box, "delta"), -1);
    d.SetItemData(box, 2, 77);
    EXPECT_EQ(d.GetItemData(box, 2), 77);
    EXPECT_EQ(d.SetCurSel(box, 5), -1);
    EXPECT_EQ(d.SetCurSel(box, 2), 2);
    EXPECT_EQ(d.GetCurSel(box), 2);
    EXPECT_EQ(d.DeleteString(box, 3), -1);
    EXPECT_EQ(d.DeleteString(box, 0), 2);
    EXPECT_EQ(d.GetCount(box), 2);
  }
}

TEST(DialogForm, NumbersReadAsWin32ReadsThem) {
  testkit::qtApp();
  Dialog d(kProbe);
  struct Case {
    const char* text;
    bool isSigned;
    bool translated;
    int value;
  };
  const Case cases[] = {
      {"42", true, true, 42},          {"  42abc", true, true, 42},    {"-17", true, true, -17},
      {"-17", false, false, 0},        {"+5", false, true, 5},         {"", true, false, 0},
      {"x1", true, false, 0},          {"2147483648", true, false, 0}, {"4294967295", false, true, -1},
      {"4294967296", false, false, 0},
  };
  for (const Case& c : cases) {
    d.SetDlgItemText(1000, c.text);
    bool translated = !c.translated;
    EXPECT_EQ(d.GetDlgItemInt(1000, &translated, c.isSigned), c.value) << c.text;
    EXPECT_EQ(translated, c.translated) << c.text;
  }
  d.SetDlgItemInt(1000, -1, false);
  EXPECT_EQ(d.GetDlgItemText(1000), "4294967295");
}

TEST(DialogForm, LongTextsWidenTheFormInsteadOfBeingCut) {
  testkit::qtApp();
  const DialogTemplate t{{"Widths", 120, 60},
                         {
                             {Ctl::LText, 1100, "Short", {5, 5, 40, 8}},
                             {Ctl::PushButton, 1101, "OK", {60, 5, 40, 14}},
                             {Ctl::AutoCheckBox, 1102, "Box", {5, 25, 40, 10}},
                             {Ctl::LText, 1103, "", {5, 40, 100, 16}},
                         }};
  Dialog plain(t);
  plain.Create();
  EXPECT_EQ(plain.units().x, fontDialogUnits(plain.font()).x) << "texts that fit keep the font's units";
  EXPECT_EQ(plain.size(), plain.MapDialogRect({0, 0, 120, 60}).size());
  plain.EndDialog(IDOK);

  // The same template with texts a translation made long.
  Dialog d(t);
  d.SetDlgItemText(1100, "A label that is much longer");
  d.SetDlgItemText(1101, "A button text far too long");
  d.SetDlgItemText(1102, "A check box with a long text");
  d.SetDlgItemText(1103, "Words that wrap onto the two lines this static has room for, and then on.");
  d.placeItem(1100, QRect(3, 3, 20, 10));  // placed by the program: stays
  d.Create();
  const QFontMetrics fm(d.font());
  auto* button = d.GetDlgItem<QPushButton>(1101);
  EXPECT_GE(button->width(), fm.horizontalAdvance(button->text()) + 8);
  auto* box = d.GetDlgItem<QCheckBox>(1102);
  EXPECT_GE(box->width(), fm.horizontalAdvance(box->text()) + 14);
  auto* wrapped = d.GetDlgItem<QLabel>(1103);
  const QRect need = fm.boundingRect(QRect(0, 0, wrapped->width(), 1000), Qt::TextWordWrap, wrapped->text());
  EXPECT_LE(need.height(), wrapped->height());
  EXPECT_EQ(d.GetDlgItem(1100)->geometry(), QRect(3, 3, 20, 10));
  // One scale for the whole form: the places keep their order and the form grew.
  EXPECT_GT(d.units().x, plain.units().x);
  EXPECT_EQ(button->geometry(), d.MapDialogRect({60, 5, 40, 14}));
  EXPECT_EQ(d.size(), d.MapDialogRect({0, 0, 120, 60}).size());
  EXPECT_GT(d.width(), plain.width());
  d.EndDialog(IDOK);
}

// A wrapping text whose lines are wider than the screen wraps within it:
// the form grows no wider than the screen, and higher for the lines.
TEST(DialogForm, AWrappingTextWiderThanTheScreenWrapsWithinIt) {
  testkit::qtApp();
  const DialogTemplate t{{"Notice", 250, 50},
                         {
                             {Ctl::LText, 1100, "", {5, 5, 170, 30}},
                             {Ctl::PushButton, 1101, "OK", {190, 5, 50, 14}},
                         }};
  Dialog d(t);
  std::string line = "Reason:";
  while (line.size() < 400) line += " the page file held no page to send";
  d.SetDlgItemText(1100, "A fax could not be sent.\n" + line + "\nTo: Queued (0123456)");
  d.Create();
  const QRect screen = d.screen()->availableGeometry();
  EXPECT_LE(d.frameGeometry().width(), screen.width());
  auto* label = d.GetDlgItem<QLabel>(1100);
  const QFontMetrics fm(d.font());
  const QRect need = fm.boundingRect(QRect(0, 0, label->width(), 1 << 20), Qt::TextWordWrap, label->text());
  EXPECT_LE(need.width(), label->width());
  EXPECT_LE(need.height(), label->height());
  EXPECT_LE(d.GetDlgItem(1101)->geometry().right(), d.width());
  d.EndDialog(IDOK);
}

// A wrapping text in a form already tall, or in one whose items lie past
// its drawn edge (it grows to hold them), grows it no further than the
// screen: its button stays on the screen.
TEST(DialogForm, AWrappingTextGrowsNoFormPastTheScreen) {
  testkit::qtApp();
  const struct {
    const char* name;
    DlgRect form, label, button;
  } cases[] = {
      {"tall", {0, 0, 250, 200}, {5, 5, 240, 20}, {190, 180, 50, 14}},
      {"button past the edge", {0, 0, 150, 50}, {5, 5, 140, 30}, {300, 5, 50, 14}},
  };
  std::string text = "Reason:";
  while (text.size() < 1500) text += " the page file held no page to send";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog d(DialogTemplate{{"Notice", c.form.cx, c.form.cy},
                            {
                                {Ctl::LText, 1100, "", c.label},
                                {Ctl::PushButton, 1101, "OK", c.button},
                            }});
    d.SetDlgItemText(1100, text);
    d.Create();
    const QRect screen = d.screen()->availableGeometry();
    EXPECT_LE(d.frameGeometry().width(), screen.width());
    EXPECT_LE(d.frameGeometry().height(), screen.height());
    const QRect button = d.GetDlgItem(1101)->geometry();
    EXPECT_LE(button.right(), d.width());
    EXPECT_LE(button.bottom(), d.height());
    d.EndDialog(IDOK);
  }
}

// A dialog that refuses OK until its field holds two characters.
class NameDialog : public Dialog {
 public:
  NameDialog()
      : Dialog({{"Name", 180, 80},
                {
                    {Ctl::LText, IDC_STATIC, "&Name:", {5, 7, 30, 8}},
                    {Ctl::EditText, 1000, "", {40, 5, 80, 12}},
                    {Ctl::PushButton, 1010, "&Pick", {125, 5, 50, 14}},
                    {Ctl::ComboBox, 1020, "", {40, 22, 80, 60}, cbs::DropDownList | cbs::Sort},
                    {Ctl::ListBox, 1030, "", {40, 38, 80, 24}},
                    {Ctl::DefPushButton, IDOK, "OK", {70, 64, 50, 14}},
                    {Ctl::PushButton, IDCANCEL, "Cancel", {125, 64, 50, 14}},
                }}) {
    onCommand(1000, en::Change, [this] { ++changes; });
    onClicked(1010, [this] { SetDlgItemText(1000, "picked"); });
    onCommand(1020, cbn::SelChange, [this] { chosen.push_back("combo " + std::to_string(GetCurSel(1020))); });
    onCommand(1030, lbn::SelChange, [this] { chosen.push_back("list " + std::to_string(GetCurSel(1030))); });
  }
  int inits = 0;
  int changes = 0;
  std::vector<std::string> chosen;

 protected:
  bool OnInitDialog() override {
    ++inits;
    LimitText(1000, 8);
    SetDlgItemText(1000, "x");
    for (const char* s : {"Gamma", "Alpha", "Beta"}) {
      AddString(1020, s);
      AddString(1030, s);
    }
    SetCurSel(1020, 0);  // the program's choices report nothing
    SetCurSel(1030, 0);
    return true;
  }
  void OnOK() override {
    if (GetDlgItemText(1000).size() < 2) {
      messageBox(this, "Too short", "Name", mb::Ok);
      GotoDlgCtrl(1000);
      return;
    }
    EndDialog(IDOK);
  }
};

TEST(DialogForm, AScriptWorksTheMessageFlowWithInput) {
  testkit::qtApp();
  Failures failures;
  NameDialog d;
  script::Script script;
  bool drove = false;
  script
      .dialog("Name",
              [&](DialogDriver& dlg) {
                EXPECT_EQ(dlg.text(1000), "x");
                EXPECT_EQ(dlg.selection(1020), 0);
                dlg.click(IDOK);  // refused, with a box
                EXPECT_TRUE(dlg.isOpen());
                EXPECT_EQ(dlg.focus(), 1000);
                dlg.type(1000, "Ada Lovelace");  // cut at eight
                EXPECT_EQ(dlg.text(1000), "Ada Love");
                dlg.choose(1020, "Gamma").choose(1030, 1);
                EXPECT_EQ(dlg.items(1030), (std::vector<std::string>{"Gamma", "Alpha", "Beta"}));
                dlg.press(vk::Return);  // the default button, from the list box
                drove = true;
              })
      .messageBox(id::Ok, "Too short")
      .dialog("Name", [](DialogDriver& dlg) { dlg.press(vk::Escape); });
  EXPECT_EQ(d.DoModal(), IDOK);
  EXPECT_TRUE(drove);
  EXPECT_EQ(d.GetDlgItemText(1000), "Ada Love");
  // The arrow keys step the combo box through each item on the way.
  EXPECT_EQ(d.chosen, (std::vector<std::string>{"combo 1", "combo 2", "list 1"}));
  EXPECT_GT(d.changes, 2);
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  EXPECT_EQ(d.inits, 1);
  EXPECT_EQ(script.unanswered(), 0u);
  const auto asked = script.asked();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].kind, script::Kind::Dialog);
  EXPECT_EQ(asked[0].caption, "Name");
  EXPECT_EQ(asked[1].kind, script::Kind::MessageBox);
  EXPECT_TRUE(failures.seen.empty()) << failures.seen.front();

  // A title the script does not name opens as for a user, and the
  // script's function waits for its own dialog.
  script.dialog("Other", [](DialogDriver&) {});
  QTimer::singleShot(0, [&] { script::findDialog("Name").click(1010).click(IDOK); });
  EXPECT_EQ(d.DoModal(), IDOK);
  EXPECT_EQ(d.GetDlgItemText(1000), "picked");
  EXPECT_EQ(script.unanswered(), 1u);
}

// A window taken down with the focus in one of its edits: the edit loses
// its focus after the form has gone, and that reaches no handler.
TEST(DialogForm, AFocusedEditDyingWithItsWindowReportsNothing) {
  testkit::qtApp();
  int killed = 0;
  {
    auto d = std::make_unique<NameDialog>();
    d->onCommand(1000, en::KillFocus, [&] { ++killed; });
    d->show();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    d->GetDlgItem(1000)->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), d->GetDlgItem(1000));
    d.reset();
  }
  EXPECT_EQ(killed, 0);
}

// Keys typed ahead act in their order: a caption's key clicks its button
// before the Enter typed right after it ends the dialog.
TEST(DialogForm, ACaptionKeyClicksBeforeTheNextKey) {
  testkit::qtApp();
  Dialog d({{"Keys", 150, 60},
            {
                {Ctl::RadioButton, 1100, "&Portrait", {5, 5, 60, 10}, ws::Group},
                {Ctl::RadioButton, 1101, "&Landscape", {5, 17, 60, 10}},
                {Ctl::AutoCheckBox, 1110, "&Keep", {5, 29, 60, 10}, ws::Group},
                {Ctl::PushButton, 1120, "&Apply", {80, 24, 50, 14}},
                {Ctl::DefPushButton, IDOK, "OK", {80, 5, 50, 14}},
            }});
  int applied = 0;
  d.onClicked(1101, [&] { d.CheckRadioButton(1100, 1101, 1101); });
  d.onClicked(1120, [&] { ++applied; });
  d.Create();
  d.CheckRadioButton(1100, 1101, 1100);
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  for (const Qt::Key k : {Qt::Key_L, Qt::Key_K, Qt::Key_A}) QTest::keyClick(&d, k, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), d.GetDlgItem(1110)) << "a push button's key leaves the focus";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.GetResult(), IDOK);
  EXPECT_EQ(d.IsDlgButtonChecked(1101), BST_CHECKED);
  EXPECT_EQ(d.IsDlgButtonChecked(1110), BST_CHECKED);
  EXPECT_EQ(applied, 1);
}

TEST(DialogForm, ButtonsKeepTheirGroupsAndWhoChecksThem) {
  testkit::qtApp();
  Failures failures;
  Dialog d({{"Buttons", 150, 90},
            {
                {Ctl::AutoRadioButton, 1100, "A", {5, 5, 40, 10}, ws::Group},
                {Ctl::AutoRadioButton, 1101, "B", {5, 17, 40, 10}},
                {Ctl::AutoRadioButton, 1102, "C", {55, 5, 40, 10}, ws::Group},
                {Ctl::AutoRadioButton, 1103, "D", {55, 17, 40, 10}},
                {Ctl::CheckBox, 1110, "Manual", {5, 35, 60, 10}, ws::Group},
                {Ctl::AutoCheckBox, 1111, "Auto", {70, 35, 60, 10}},
                {Ctl::EditText, 1120, "", {5, 50, 60, 12}},
                {Ctl::LText, IDC_STATIC, "Note", {70, 50, 30, 8}},
                {Ctl::EditText, 1121, "", {5, 65, 60, 12}, ws::Disabled},
                {Ctl::AutoCheckBox, 1122, "Last", {70, 65, 60, 10}},
            }});
  int manualClicks = 0;
  d.onClicked(1110, [&] {
    ++manualClicks;
    d.CheckDlgButton(1110, d.IsDlgButtonChecked(1110) ? BST_UNCHECKED : BST_CHECKED);
  });
  d.Create();
  DialogDriver dlg = script::findDialog("Buttons");
  ASSERT_TRUE(dlg);
  EXPECT_FALSE(script::findDialog("Knobs"));

  dlg.click(1100).click(1101).click(1102);
  EXPECT_EQ(dlg.checked(1100), BST_UNCHECKED) << "B cleared its group";
  EXPECT_EQ(dlg.checked(1101), BST_CHECKED) << "C is of another group";
  EXPECT_EQ(dlg.checked(1102), BST_CHECKED);
  dlg.click(1110);
  EXPECT_EQ(manualClicks, 1);
  EXPECT_EQ(dlg.checked(1110), BST_CHECKED) << "checked once, by the program";
  dlg.click(1111);
  EXPECT_EQ(dlg.checked(1111), BST_CHECKED);

  d.CheckDlgButton(1101, BST_UNCHECKED);  // an exclusive group may end with none
  EXPECT_EQ(d.IsDlgButtonChecked(1101), BST_UNCHECKED);
  d.CheckRadioButton(1100, 1103, 1103);
  EXPECT_EQ(d.IsDlgButtonChecked(1102), BST_UNCHECKED);
  EXPECT_EQ(d.IsDlgButtonChecked(1103), BST_CHECKED);
  d.CheckDlgButton(1111, BST_INDETERMINATE);
  EXPECT_EQ(d.IsDlgButtonChecked(1111), BST_INDETERMINATE);

  // The tab order is the template's, past statics and disabled items; the
  // next control after the last is the first.
  d.GotoDlgCtrl(1120);
  dlg.press(vk::Tab);
  EXPECT_EQ(dlg.focus(), 1122);
  d.NextDlgCtrl();
  EXPECT_EQ(dlg.focus() == 1100 || dlg.focus() == 1101 || dlg.focus() == 1103, true) << dlg.focus();

  // Enter without a default button is IDOK.
  d.GotoDlgCtrl(1122);
  dlg.press(vk::Return);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.GetResult(), IDOK);

  // Asking for a control the dialog lacks is a failure.
  d.Create();
  dlg.click(9999);
  ASSERT_EQ(failures.seen.size(), 1u);
  EXPECT_NE(failures.seen[0].find("no control 9999"), std::string::npos) << failures.seen[0];
  d.EndDialog(IDCANCEL);
}

}  // namespace

namespace {

// A dialog of the items given whose initialisation puts the focus on
// `focus` (0: leaves it).
class FocusProbe : public Dialog {
 public:
  FocusProbe(std::vector<DialogItem> items, int focus)
      : Dialog({{"Probe", 180, 60}, std::move(items)}), focus_(focus) {}

 protected:
  bool OnInitDialog() override {
    SetDlgItemText(1000, "New Folder");
    if (focus_) GotoDlgCtrl(focus_);
    return focus_ == 0;
  }

 private:
  int focus_;
};

}  // namespace

// A dialog opens ready to type in: the first field that takes typing has
// the focus with its text selected, even where the dialog put it on a
// button; a field the dialog chose stays; read-only and disabled fields
// are passed over; a dialog without a field keeps its own choice.
TEST(DialogForm, ADialogOpensWithTheFocusInItsFirstField) {
  testkit::qtApp();
  const DialogItem label{Ctl::LText, IDC_STATIC, "&Name:", {5, 7, 30, 8}};
  const DialogItem name{Ctl::EditText, 1000, "", {40, 5, 80, 12}};
  const DialogItem second{Ctl::EditText, 1001, "", {40, 20, 80, 12}};
  const DialogItem shown{Ctl::EditText, 1002, "fixed", {40, 20, 80, 12}, es::ReadOnly};
  const DialogItem ok{Ctl::DefPushButton, IDOK, "OK", {125, 5, 50, 14}};
  const struct Case {
    const char* what;
    std::vector<DialogItem> items;
    int focus;
    int expected;
  } cases[] = {
      {"the dialog chose OK", {label, name, ok}, IDOK, 1000},
      {"the system's choice", {ok, label, name}, 0, 1000},
      {"a field the dialog chose", {label, name, second, ok}, 1001, 1001},
      {"read-only passed over", {shown, label, name, ok}, IDOK, 1000},
      {"no field to type in", {shown, ok}, IDOK, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FocusProbe d(c.items, c.focus);
    d.Create();
    QApplication::processEvents();
    ASSERT_NE(d.focusWidget(), nullptr);
    EXPECT_EQ(controlId(d.focusWidget()), c.expected);
    if (auto* e = qobject_cast<QLineEdit*>(d.focusWidget()); e && c.expected == 1000) {
      EXPECT_EQ(e->selectedText(), "New Folder") << "typing replaces the proposed text";
    }
    d.EndDialog(IDCANCEL);
  }
}
