// The small windows as real widgets on the offscreen platform, worked with
// real clicks and keys.
#include <paperdesk/progress_dlg.h>
#include <paperdesk/rename_edit.h>
#include <plat/ui/beep.h>
#include <plat/ui/dialog_template.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "shell_fixture.h"
#include "splash_dlg.h"
#include "version_dlg.h"

namespace {

namespace script = plat::ui::script;
using paperdesk::CProgressDlg;
using paperdesk::CRenameEdit;
using paperdesk::CSplashDlg;
using paperdesk::CVersionDialog;

class Windows : public pdtest::ShellTest {
 protected:
  void SetUp() override {
    testkit::qtApp();
    ShellTest::SetUp();
    app();
  }
};

TEST_F(Windows, SplashShowsTheMessageAskedFor) {
  // Texts shorter than the logo less ten cells.
  writeConfig("[Document Manager]\r\nCaption=PD\r\n[Version Dialog]\r\nCopyright=(C)\r\n"
              "[Splash Dialog]\r\nInitialMessage3=Reading\r\nInitialMessage5=Samples\r\n");
  app().CreateSplash();
  CSplashDlg* splash = app().splash();
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_EQ(splash->width(), 256);
  const paperdesk::CharCell c = splash->cell();
  EXPECT_EQ(splash->height(), c.height / 2 + 96 + 5 * c.height);
  struct Row {
    unsigned n;
    const char* text;
  };
  for (const Row& r : {Row{3, "Reading"}, Row{0, ""}, Row{5, "Samples"}, Row{6, ""}, Row{1, ""}}) {
    EXPECT_EQ(app().SetSplashMessage(r.n), 1);
    EXPECT_EQ(splash->GetDlgItemText(CSplashDlg::IdMessage), r.text) << r.n;
  }
  // The logo is drawn with its grey transparent: the window stays white there.
  const QImage shot = splash->grab().toImage();
  EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::white));
  app().DestroySplash();
  EXPECT_EQ(app().SetSplashMessage(3), 0);
}

TEST_F(Windows, AboutBoxSizesItselfToItsTexts) {
  replaceLine("Information1=", "Information1=First line");
  replaceLine("Information3=", "Information3=Third line");
  script::Script s;
  s.dialog("About Digital Paperdesk", [](script::DialogDriver& d) {
    auto* dlg = static_cast<CVersionDialog*>(d.dialog());
    EXPECT_EQ(dlg->informationLines(), 2);
    EXPECT_TRUE(d.visible(CVersionDialog::IdInformation));
    EXPECT_EQ(d.text(CVersionDialog::IdInformation), "First line\nThird line\n");
    EXPECT_EQ(dlg->size(), dlg->layout().client);
    EXPECT_EQ(dlg->GetDlgItem(CVersionDialog::IdOk)->geometry(), dlg->layout().ok);
    d.click(CVersionDialog::IdOk);
  });
  app().ShowVersionDialog();
  EXPECT_EQ(s.unanswered(), 0u);

  s.dialog("About Digital Paperdesk", [](script::DialogDriver& d) {
    EXPECT_FALSE(d.visible(CVersionDialog::IdInformation));
    d.press(plat::ui::vk::Escape);
  });
  replaceLine("Information1=First line", "Information1=");
  replaceLine("Information3=Third line", "Information3=");
  app().ShowVersionDialog();
  EXPECT_EQ(s.unanswered(), 0u);
}

TEST_F(Windows, ProgressCancelIsKeptUntilTheOwnerEnds) {
  CProgressDlg dlg;
  dlg.SetCaption("Copying documents");
  dlg.SetCancelButtonText("&Cancel");
  dlg.SetMessage("Copying...");
  EXPECT_EQ(dlg.CheckCancel(), 1);  // no window yet
  ASSERT_TRUE(dlg.Create(nullptr, true));
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(dlg.GetDlgItem(CProgressDlg::IdBar)->isVisible());
  dlg.SetProgress(150);
  EXPECT_EQ(dlg.GetDlgItem<QProgressBar>(CProgressDlg::IdBar)->value(), 100);
  dlg.SetProgress(0);
  EXPECT_EQ(dlg.GetDlgItem<QProgressBar>(CProgressDlg::IdBar)->value(), 0);
  dlg.SetMessage("Copying document 2...");
  EXPECT_EQ(dlg.GetDlgItemText(CProgressDlg::IdMessage), "Copying document 2...");
  EXPECT_EQ(dlg.CheckCancel(), 1);
  script::findDialog("Copying documents").click(CProgressDlg::IdCancel);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dlg.CheckCancel(), 0);
  EXPECT_TRUE(dlg.isVisible());
  dlg.SetCaption("Changed");
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Copying documents");
}

TEST_F(Windows, ProgressWithoutTheBarCentresItsLine) {
  CProgressDlg dlg;
  dlg.SetCaption("Converting");
  dlg.SetCancelButtonText("&Cancel");
  dlg.SetMessage("Waiting for the printer");
  ASSERT_TRUE(dlg.Create(nullptr, false));
  EXPECT_FALSE(dlg.GetDlgItem(CProgressDlg::IdBar)->isVisible());
  EXPECT_FALSE(dlg.GetDlgItem(CProgressDlg::IdBar)->isEnabled());
  const QRect message = dlg.GetDlgItem(CProgressDlg::IdMessage)->geometry();
  const QRect button = dlg.GetDlgItem(CProgressDlg::IdCancel)->geometry();
  EXPECT_EQ(button.center().x(), message.center().x());
  EXPECT_TRUE(dlg.GetDlgItem<QLabel>(CProgressDlg::IdMessage)->alignment() & Qt::AlignHCenter);
}

// A tile hosting the edit: the notifications it heard, and a second
// widget to click.
class RenameTest : public Windows {
 protected:
  void SetUp() override {
    Windows::SetUp();
    ASSERT_EQ(app().LoadSettings(), 1);  // the caption of the refusal box
    app().DestroySplash();
    tile_ = std::make_unique<QWidget>();
    tile_->resize(300, 100);
    other_ = new QPushButton("other", tile_.get());
    other_->setGeometry(0, 60, 80, 30);
    edit_ = new CRenameEdit;
    edit_->Create({10, 10, 200, 22}, tile_.get(), 7, [this](uint32_t w, intptr_t l) {
      EXPECT_EQ(w & 0xFFFF, 7u);
      EXPECT_EQ(l, 0);
      heard_.push_back(uint16_t(w >> 16));
    });
    tile_->show();
    edit_->show();
    QApplication::setActiveWindow(tile_.get());
    edit_->setFocus();
    QApplication::processEvents();
  }
  void typeAndEnter(const QString& name) {
    edit_->setText(name);
    QTest::keyClick(edit_, Qt::Key_Return);
  }

  // Declared before the tile so that it outlives it: the edit still
  // reports losing the focus as the tile goes.
  std::vector<uint16_t> heard_;
  std::unique_ptr<QWidget> tile_;
  QPushButton* other_ = nullptr;
  CRenameEdit* edit_ = nullptr;
};

TEST_F(RenameTest, EnterAcceptsANameOfAllowedCharacters) {
  for (const char* name : {"Report 2002", "   ", "表示"}) {  // "表" is 0x95 0x5C in Shift-JIS
    heard_.clear();
    typeAndEnter(QString::fromUtf8(name));
    EXPECT_EQ(heard_, std::vector<uint16_t>{CRenameEdit::kAccept}) << name;
  }
}

TEST_F(RenameTest, AnEmptyNameBeeps) {
  const uint32_t beeps = plat::ui::beepCount();
  typeAndEnter("");
  EXPECT_TRUE(heard_.empty());
  EXPECT_EQ(plat::ui::beepCount(), beeps + 1);
}

TEST_F(RenameTest, ARefusedCharacterIsReportedOnceAndTheEditingGoesOn) {
  script::Script s;
  s.messageBox(plat::ui::IDOK, "The following character cannot be used for a document name.\n\\ / : , ; * ? \" < > |");
  typeAndEnter("what? <now>");
  EXPECT_TRUE(heard_.empty());
  ASSERT_EQ(s.asked().size(), 1u);
  EXPECT_EQ(s.asked()[0].caption, "Digital Paperdesk");
  EXPECT_EQ(edit_->selectedText(), "what? <now>");
  EXPECT_TRUE(edit_->hasFocus());
  QTest::keyClicks(edit_, "fixed");
  EXPECT_EQ(edit_->text(), "fixed");
  QTest::keyClick(edit_, Qt::Key_Return);
  EXPECT_EQ(heard_, std::vector<uint16_t>{CRenameEdit::kAccept});
}

TEST_F(RenameTest, EscapeCancelsOnPressAndAgainOnRelease) {
  QTest::keyPress(edit_, Qt::Key_Escape);
  EXPECT_EQ(heard_, std::vector<uint16_t>{CRenameEdit::kCancel});
  QTest::keyRelease(edit_, Qt::Key_Escape);
  EXPECT_EQ(heard_, (std::vector<uint16_t>{CRenameEdit::kCancel, CRenameEdit::kCancel}));
}

TEST_F(RenameTest, ClickingElsewhereCancels) {
  ASSERT_TRUE(edit_->hasFocus());
  QTest::mouseClick(other_, Qt::LeftButton);
  EXPECT_EQ(heard_, std::vector<uint16_t>{CRenameEdit::kCancel});
}

}  // namespace
