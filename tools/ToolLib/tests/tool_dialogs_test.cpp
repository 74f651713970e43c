#include <toollib/tool_dialogs.h>
#include <toollib/tool_start.h>

#include <plat/ui/beep.h>
#include <plat/ui/screen.h>
#include <plat/ui/script.h>

#include <testkit/editor_run.h>
#include <testkit/qt_app.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace {

using toollib::CMfpDevice;
using toollib::CMfpFileChooser;
using toollib::CNoReplyDlg;
using toollib::MfpHelpFile;
using toollib::MfpInstanceName;
using toollib::MfpWindowCaption;
namespace sc = plat::ui::script;

struct Geometry {
  QRect message, retry, ok;
  QSize size;
};

Geometry NoReplyLayout(const std::string& message, int choice, const std::string& title = "Title") {
  Geometry g;
  sc::Script script;
  script.dialog(title, [&](sc::DialogDriver& d) {
    EXPECT_EQ(d.checked(choice == CNoReplyDlg::Exit ? CNoReplyDlg::kExitId : CNoReplyDlg::kRetryId),
              plat::ui::BST_CHECKED);
    QWidget* w = d.dialog();
    g = {w->findChild<QWidget*>(QString::number(CNoReplyDlg::kMessageId))->geometry(),
         w->findChild<QWidget*>(QString::number(CNoReplyDlg::kRetryId))->geometry(),
         w->findChild<QWidget*>(QString::number(plat::ui::IDOK))->geometry(), w->size()};
    d.click(CNoReplyDlg::kOfflineId).click(plat::ui::IDOK);
  });
  CNoReplyDlg dlg({title, message, "Retry", "Work offline", "Exit", "OK"}, nullptr, choice);
  dlg.DoModal();
  EXPECT_EQ(dlg.GetChoice(), CNoReplyDlg::Offline);
  return g;
}

TEST(NoReplyDialog, ATwoLineMessageGrowsTheTextAndMovesTheButtonsWhateverItsLineEnds) {
  testkit::qtApp();
  const Geometry one = NoReplyLayout("The device does not answer.", CNoReplyDlg::Retry);
  const Geometry crlf = NoReplyLayout("The device does not answer.\r\nCheck it.", CNoReplyDlg::Exit);
  const Geometry lf = NoReplyLayout("The device does not answer.\nCheck it.", CNoReplyDlg::Retry);
  EXPECT_GT(crlf.message.height(), one.message.height());
  const int grown = crlf.message.height() - one.message.height();
  EXPECT_EQ(crlf.retry.top() - one.retry.top(), grown);
  EXPECT_EQ(crlf.ok.top() - one.ok.top(), grown);
  EXPECT_EQ(crlf.size.height() - one.size.height(), grown);
  EXPECT_EQ(lf.message, crlf.message);
  EXPECT_EQ(lf.ok, crlf.ok);
  // The buttons are centred in the window.
  EXPECT_LE(std::abs(crlf.ok.center().x() - crlf.size.width() / 2), 1);
}

// A title longer than the texts widens the window: the fitted message and
// buttons stay centred across it, moved once, not twice.
TEST(NoReplyDialog, ALongTitleWidensTheWindowAndItsControlsStayCentred) {
  testkit::qtApp();
  const std::string title = "Device Settings of the second floor's copier - no answer from the device";
  const struct {
    const char* message;
  } cases[] = {{"The device does not answer."}, {"The device does not answer.\r\nCheck it."}};
  for (const auto& c : cases) {
    const Geometry g = NoReplyLayout(c.message, CNoReplyDlg::Retry, title);
    EXPECT_GE(g.size.width(), plat::ui::titleBarWidth(title)) << c.message;
    EXPECT_LE(std::abs(g.ok.center().x() - g.size.width() / 2), 1) << c.message;
    EXPECT_LE(std::abs(g.retry.center().x() - g.size.width() / 2), 1) << c.message;
    // The message's margins either side differ by the rounding of its units.
    EXPECT_LE(std::abs(g.message.left() - (g.size.width() - 1 - g.message.right())), 4) << c.message;
  }
}

// A logout while the start's no-reply question is open: no one chose, so
// the answer is Exit, not the preset Retry that would try the device again.
TEST(NoReplyDialog, ALogoutWhileItIsOpenAnswersExit) {
  testkit::qtApp();
  testkit::SignalledProgram program;
  sc::Script script;
  // The signal ends the dialog's loop once the driver has returned to it.
  script.dialog("No reply", [](sc::DialogDriver&) {
    ::raise(SIGTERM);
    EXPECT_TRUE(testkit::waitUntil([] {
      QCoreApplication::processEvents();
      return plat::ui::Application::endSignalled();
    }));
  });
  EXPECT_EQ(toollib::MfpAskNoReply({"No reply", "The device does not answer.", "Retry", "Work offline", "Exit", "OK"}),
            CNoReplyDlg::Exit);
  EXPECT_EQ(script.unanswered(), 0u);
}

// The start-up message window, centred on the screen, would show only its
// white margins round a box centred there too: it steps aside while a modal
// box is up and comes back, painted, once the last one has gone; a window
// that is not modal leaves it in place.
TEST(StartUpMessage, StepsAsideWhileAModalBoxIsUpAndComesBackPainted) {
  testkit::qtApp();
  toollib::CSplashMessageDlg splash("Starting the editor.\r\nPlease wait...", "");
  ASSERT_TRUE(splash.isVisible());
  ASSERT_TRUE(splash.windowHandle() && splash.windowHandle()->isExposed());
  QWidget modeless;
  modeless.show();
  EXPECT_TRUE(splash.isVisible());
  modeless.hide();
  std::vector<bool> shownUnderBox;
  sc::Script script;
  for (int round = 0; round < 2; ++round)
    script.dialog("Title", [&](sc::DialogDriver& d) {
      shownUnderBox.push_back(splash.isVisible());
      d.click(plat::ui::IDOK);
    });
  for (int round = 0; round < 2; ++round) {
    CNoReplyDlg ask({"Title", "The device does not answer.", "Retry", "Work offline", "Exit", "OK"});
    ask.DoModal();
  }
  EXPECT_EQ(shownUnderBox, std::vector<bool>({false, false}));
  QApplication::processEvents();
  EXPECT_TRUE(splash.isVisible());
  // Painted: the text is drawn on the white.
  const QImage grabbed = splash.grab().toImage().convertToFormat(QImage::Format_RGB32);
  bool inked = false;
  for (int y = 0; y < grabbed.height() && !inked; ++y)
    for (int x = 0; x < grabbed.width() && !inked; ++x) inked = grabbed.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_TRUE(inked);
}

TEST(ToolStart, TheInstanceNameOfADevice) {
  CMfpDevice net{"MFP", 2, "NET1", "10.0.0.5"};
  EXPECT_EQ(MfpInstanceName("P", &net), "P.00000002.10.0.0.5.NET1");
  EXPECT_EQ(MfpInstanceName("P", nullptr), "P.00000001..LPT1:");
}

TEST(ToolStart, TheHelpFileJoinsTheProgramFolderThePathAndTheFile) {
  struct Case {
    const char* path;
    const char* file;
    const char* expected;
  };
  const Case cases[] = {
      {"HELP", "BOOK.HLP", "/p/HELP/BOOK.HLP"},   {"\\HELP\\", "BOOK.HLP", "/p/HELP\\BOOK.HLP"},
      {"/HELP", "", "/p/HELP/Tool.HLP"},         {"", "", "/p/Tool.HLP"},
      {"A\\B", "X.HLP", "/p/A\\B/X.HLP"},
  };
  for (const Case& c : cases) EXPECT_EQ(MfpHelpFile("/p/", c.path, c.file, "Tool.HLP"), c.expected) << c.path;
}

TEST(ToolDialogs, TheCaptionNamesTheDeviceOrOnlineItsIdentifier) {
  struct Case {
    const char* name;
    bool online;
    const char* id;
    const char* expected;
  };
  const Case cases[] = {{"MFP", true, "NORVALENT MFP", "MFP - Book"}, {"MFP", false, "X", "MFP - Book"},
                        {"", true, "NORVALENT MFP", "NORVALENT MFP - Book"}, {"", true, "", "Book"},
                        {"", false, "MODEL", "Book"}};
  for (const Case& c : cases) EXPECT_EQ(MfpWindowCaption(c.name, c.online, c.id, "Book"), c.expected) << c.name;
}

TEST(ToolDialogs, TheFileDialogsFilterAndTheFolderTheyRemember) {
  CMfpFileChooser files;
  const CMfpFileChooser::Texts texts{"Open", "Address files", "DAT"};
  plat::ui::FileDialog d = files.Request(texts, "/cfg/MODEL/");
  EXPECT_EQ(d.filter, "Address files(*.DAT)|*.DAT||");
  EXPECT_EQ(d.defaultExtension, "DAT");
  EXPECT_EQ(d.fileName, "*.DAT");
  EXPECT_EQ(d.folder, "/cfg/MODEL/");
  EXPECT_EQ(d.caption, "Open");
  files.Remember("/home/u/books/office.DAT");
  d = files.Request({"Save", "Address files", "DAT"}, "/cfg/MODEL/");
  EXPECT_EQ(d.fileName, "office.DAT");
  EXPECT_EQ(d.folder, "/home/u/books/");

  // Through a scripted dialog: a cancelled one remembers nothing.
  testkit::qtApp();
  sc::Script script;
  script.saveFile(std::nullopt).openFile("/other/x.DAT");
  std::string path = "unchanged";
  EXPECT_EQ(files.Choose(nullptr, false, texts, "/cfg/", path), 0);
  EXPECT_EQ(path, "unchanged");
  EXPECT_EQ(files.Request(texts, "/cfg/").folder, "/home/u/books/");
  EXPECT_EQ(files.Choose(nullptr, true, texts, "/cfg/", path), 1);
  EXPECT_EQ(path, "/other/x.DAT");
  EXPECT_EQ(files.Request(texts, "/cfg/").folder, "/other/");
}

// The edits of values that go to the device count bytes of its code page
// (a double-byte character two, never half of one) and take no character
// it has no code for; a longer text the program showed may still shrink.
TEST(ToolDialogs, EditsTakeOnlyTextTheDeviceCanHold) {
  testkit::qtApp();
  QLineEdit edit;
  edit.setValidator(new toollib::CCodePageValidator(&edit, 5));
  const auto typed = [&](const QString& keys) {
    edit.clear();
    for (QChar c : keys) edit.insert(QString(c));
    return edit.text();
  };
  const struct {
    const char* keys;
    const char* kept;
  } cases[] = {
      {"abcde", "abcde"},
      {"abcdef", "abcde"},
      {"ab日本", "ab日"},    // the second kanji would need bytes 6 and 7
      {"abcd日ｱ", "abcdｱ"},  // half-width kana take one byte
      {"aé①b", "a①b"},      // no code for the accented letter
  };
  for (const auto& c : cases) EXPECT_EQ(typed(QString::fromUtf8(c.keys)).toStdString(), c.kept) << c.keys;
  edit.clear();
  edit.insert(QString::fromUtf8("abc日本"));
  EXPECT_EQ(edit.text(), QString()) << "a paste past the limit is refused whole";

  edit.setText(QString::fromUtf8("日本日本"));  // shown from the device, 8 bytes
  edit.end(false);
  edit.backspace();
  EXPECT_EQ(edit.text(), QString::fromUtf8("日本日"));
  edit.insert("x");
  EXPECT_EQ(edit.text(), QString::fromUtf8("日本日"));

  QLineEdit digits;
  digits.setValidator(new toollib::CCodePageValidator(&digits, 0, QStringLiteral("[0-9]*")));
  digits.insert("12");
  digits.insert("a");
  EXPECT_EQ(digits.text(), "12");
}

// A key or paste the edit refuses beeps once, as a limited edit does; keys
// it takes, and a text the program shows, do not.
TEST(ToolDialogs, ARefusedKeyBeeps) {
  testkit::qtApp();
  QLineEdit edit;
  edit.setValidator(new toollib::CCodePageValidator(&edit, 4, QStringLiteral("[0-9a-z\\x{00e9}]*")));
  edit.setMaxLength(32767);
  edit.show();
  edit.activateWindow();
  edit.setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
  ASSERT_TRUE(edit.hasFocus());
  const struct {
    const char* keys;
    uint32_t beeps;
  } cases[] = {
      {"12ab", 0},
      {"12abc", 1},  // past the limit
      {"1A2", 1},    // not in the pattern
      {"1\xc3\xa9", 1},  // in the pattern, but no code in the device's code page
  };
  for (const auto& c : cases) {
    edit.clear();
    const uint32_t before = plat::ui::beepCount();
    for (QChar key : QString::fromUtf8(c.keys)) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
      QApplication::sendEvent(&edit, &press);
    }
    EXPECT_EQ(plat::ui::beepCount() - before, c.beeps) << c.keys;
  }
  edit.clearFocus();
  const uint32_t before = plat::ui::beepCount();
  edit.setText(QString::fromUtf8("caf\xc3\xa9 au lait"));
  EXPECT_EQ(plat::ui::beepCount(), before);
}

}  // namespace
