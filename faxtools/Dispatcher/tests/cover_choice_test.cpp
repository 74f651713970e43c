// The send panel's cover sheet on real sheets written by CoverletFormat
// and checked by SheetKit: the choice in the list by keys and its
// transitions, the boxes following the sheet's frames, the font dialog
// writing the work copy, and the comment refused when it outgrows its
// frame, typed or pasted.
#include "panel_fixture.h"
#include "support.h"

#include <dispatcher/panel/send_panel.h>
#include <dispatcher/startup.h>

#include <coverlet/cover_sheet.h>

#include <plat/path.h>
#include <plat/profile.h>
#include <plat/ui/commands.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace dispatcher {
namespace {

using plat::ui::script::Script;
namespace pn = panel;

class CoverChoiceTest : public testing::PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    setOptions({{"CrossFile", ""}, {"CrossAddition", "2"}, {"CrossAdditionSec", "1"}});
    // Offer: a subject and a one-line comment; Plain: a subject alone.
    writeSheet("Offer.psf", 40);
    writeSheet("Plain.psf", 0);
    sql("INSERT INTO datCoverlet VALUES (1, 'Offer.psf', 1, ''), (2, 'Plain.psf', 1, '')");
  }
  void openChoicePanel(int fontSwitch = 0) {
    openPanel([&] { s.settings.fontSwitch = fontSwitch; });
    panel->cover().showCoverSheetOption = [this] { ++optionShown; };
  }
  template <class W>
  W* control(int id) {
    return panel->findChild<W*>(QString::number(id));
  }
  // The list's entry chosen by one key (Down, Up, Home).
  void press(Qt::Key key, int expect) {
    auto* list = control<QComboBox>(pn::kCombo1);
    list->setFocus();
    QTest::keyClick(list, key);
    ASSERT_EQ(list->currentIndex(), expect);
  }
  bool fontItemEnabled(int which) {
    plat::ui::CommandUi ui(pn::kMenu333 + which, plat::ui::CommandUi::Place::Query);
    panel->commands().update(ui);
    return ui.enabled().value_or(false);
  }
  std::string work(const char* section, const char* key) {
    return plat::profile::getText(section, key, "", s.settings.workCoverSheet);
  }
  QPlainTextEdit* comment() { return control<QPlainTextEdit>(pn::kText3); }

  int optionShown = 0;
};

TEST_F(CoverChoiceTest, ChoicesSetTheModeTheSheetTheBoxesAndTheFontItems) {
  openChoicePanel();
  EXPECT_EQ(panel->options().crossAddition, kCoverNone);
  EXPECT_FALSE(panel->textBoxUsable(0));
  struct Step {
    Qt::Key key;
    int entry;
    int32_t mode;
    const char* sheet;
    bool subject, comment;
  };
  // None, Offer, Plain, none, Offer: a sheet after none gives mode 1 back.
  for (const Step& st : {Step{Qt::Key_Down, 1, 1, "Offer.psf", true, true}, Step{Qt::Key_Down, 2, 1, "Plain.psf", true, false},
                         Step{Qt::Key_Home, 0, kCoverNone, "", false, false}, Step{Qt::Key_Down, 1, 1, "Offer.psf", true, true}}) {
    const int shownBefore = optionShown;
    press(st.key, st.entry);
    SCOPED_TRACE(st.entry);
    EXPECT_EQ(panel->options().crossAddition, st.mode);
    EXPECT_EQ(panel->chosenCoverSheet(), st.sheet);
    EXPECT_EQ(panel->textBoxUsable(0), st.subject);
    EXPECT_EQ(panel->textBoxUsable(1), st.comment);
    EXPECT_EQ(fontItemEnabled(0), st.subject);
    EXPECT_EQ(fontItemEnabled(1), st.comment);
    EXPECT_EQ(optionShown - shownBefore, 2);  // the state before, then the new one
    EXPECT_FALSE(panel->coverSyncBusy());
    if (st.entry != 0) {
      EXPECT_EQ(work("SUBJECT", "FONTNAME0"), "DejaVu Sans");  // the work copy of the sheet
    }
  }
  // A choice in the preview window (its list's handling, then the shared
  // one) selects the same entry here without passing it back.
  int previewAsked = 0;
  panel->cover().selectInPreview = [&] { ++previewAsked; };
  panel->setFontData(2, "Plain.psf");
  s.settings.coverSheetName = "Plain.psf";
  panel->applyCoverChoice();
  EXPECT_EQ(control<QComboBox>(pn::kCombo1)->currentIndex(), 2);
  EXPECT_EQ(previewAsked, 0);
  EXPECT_FALSE(panel->textBoxUsable(1));
  // A name not in the list leaves the selection.
  s.settings.coverSheetName = "Gone.psf";
  panel->selectChosenCoverSheet();
  EXPECT_EQ(control<QComboBox>(pn::kCombo1)->currentIndex(), 2);
}

TEST_F(CoverChoiceTest, TheFontDialogWritesTheWorkCopyAndTheBoxesTakeFaceNotSize) {
  for (int fontSwitch : {0, 1}) {
    openChoicePanel(fontSwitch);
    press(Qt::Key_Down, 1);
    const QFont before = control<QLineEdit>(pn::kText2)->font();
    Script script;
    plat::ui::FontChoice choice;
    choice.face = "DejaVu Serif";
    choice.pointTenths = 125;  // 12.5 points: 12, ties to even
    choice.weight = 400;
    choice.italic = true;
    script.font(choice);
    panel->command(pn::kMenu333 + 0);
    EXPECT_EQ(work("SUBJECT", "FONTNAME0"), "DejaVu Serif");
    EXPECT_EQ(work("SUBJECT", "FONTSIZE0"), "12");
    EXPECT_EQ(work("SUBJECT", "FONTITALIC0"), "-1");
    EXPECT_EQ(work("SUBJECT", "FONTBOLD0"), "0");
    EXPECT_EQ(work("COMMENT", "FONTNAME0"), "DejaVu Sans");  // the other frame as the sheet has it
    const QFont after = control<QLineEdit>(pn::kText2)->font();
    EXPECT_EQ(after.family() == "DejaVu Serif", fontSwitch == 1) << fontSwitch;
    EXPECT_EQ(after.italic(), fontSwitch == 1) << fontSwitch;
    EXPECT_EQ(after.pointSize(), before.pointSize());
    // Cancel gives back what the dialog was given.
    script.font(std::nullopt);
    panel->command(pn::kMenu333 + 0);
    EXPECT_EQ(work("SUBJECT", "FONTNAME0"), "DejaVu Serif");
    EXPECT_EQ(script.unanswered(), 0u);
    panel.reset();
  }
}

TEST_F(CoverChoiceTest, ACommentThatOutgrowsItsFrameIsRefusedAsAWhole) {
  openChoicePanel();
  press(Qt::Key_Down, 1);
  QPlainTextEdit* box = comment();
  box->setFocus();
  box->clear();
  // Typed: the growth that does not fit is refused, key by key.
  std::string typed;
  for (int i = 0; i < 200 && box->toPlainText().size() == static_cast<int>(typed.size()); ++i) {
    QTest::keyClick(box, Qt::Key_W, Qt::NoModifier);
    typed += 'W';
  }
  const QString full = box->toPlainText();
  ASSERT_LT(full.size(), 200) << "the one-line frame never filled";
  ASSERT_GT(full.size(), 0);
  // Pasted in the middle: refused as a whole, the caret at the end of the replaced part.
  QTextCursor at = box->textCursor();
  at.setPosition(2);
  box->setTextCursor(at);
  QApplication::clipboard()->setText(QString(30, 'M'));
  QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(box->toPlainText(), full);
  EXPECT_EQ(box->textCursor().position(), 2);
  // Deleting is always allowed, and so is the growth that fits.
  QTest::keyClick(box, Qt::Key_Backspace);
  EXPECT_EQ(box->toPlainText().size(), full.size() - 1);
  QTest::keyClick(box, Qt::Key_I);
  EXPECT_EQ(box->toPlainText().size(), full.size());

  // A larger comment font makes the comment too long: the box says so and keeps it.
  Script script;
  plat::ui::FontChoice large;
  large.face = "DejaVu Sans";
  large.pointTenths = 240;
  script.font(large);
  script.messageBox(plat::ui::id::Ok, s.labels.get("Message72"));
  panel->command(pn::kMenu333 + 1);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(box->toPlainText().size(), full.size());
  EXPECT_EQ(QApplication::focusWidget(), box);
  // Shortening still goes, though the rest does not fit either.
  QTest::keyClick(box, Qt::Key_Backspace);
  EXPECT_EQ(box->toPlainText().size(), full.size() - 1);
}

}  // namespace
}  // namespace dispatcher
