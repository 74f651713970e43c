// The send worker against a real mail server: recipients, rendering,
// cancelling, refusing and the clean-up of rendered files.
#include <gtest/gtest.h>

#include <testkit/mapi_test_support.h>
#include <plat/mapi_profile.h>
#include <plat/profile.h>
#include <plat/message.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/unsent.h>
#include <telvora/App.h>
#include <telvora/Handoff.h>
#include <telvora/Pages.h>
#include <telvora/SendProgress.h>
#include <telvora/Settings.h>
#include <telvora/SendWorker.h>
#include <vornmapi/VornMapi.h>

#include <testkit/smtp_server.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

telvora::RecipientEntry ifaxEntry(const char* alias, const char* email, bool resolved = true) {
  CVornAddr a;
  a.SetIFaxAddr(email, alias);
  return telvora::RecipientEntry::FromAddress(a, resolved);
}

// The program's application object as a session's end finds it: from its
// start on, SIGTERM closes the window marked as its main one.
struct EndProbe {
  int argc = 1;
  char name[6] = "probe";
  char* argv[2] = {name, nullptr};
  plat::ui::Application app{argc, argv,
                            {.name = "SendEndProbe", .instance = {.later = plat::ui::InstanceRule::Later::End}}};
  explicit EndProbe(QWidget& main) {
    EXPECT_EQ(app.start(), plat::ui::Application::Start::First);
    app.closeOnSignals();
    app.markMainWindow(&main);
  }
  ~EndProbe() { app.markMainWindow(nullptr); }
};

class SendWorkerTest : public mapitest::MailServerTest {
 protected:
  void SetUp() override {
    MailServerTest::SetUp();
    ASSERT_TRUE(plat::mapi::markInstalled());
    std::filesystem::create_directories(tiffDir_);
    plat::profile::writeString("Appinfo", "TIFF-DIR", tiffDir_.c_str(), telvora::HandoffIniPath(true));
    service_ = std::make_unique<CVornMapi>();
  }
  // The hand-off with a printer that writes the document's text as its page.
  telvora::ConvertFunction converter() {
    return [this](const std::string& doc, std::string& tiff) {
      converted_.push_back(doc);
      if (onConvert_) onConvert_(doc);
      return telvora::ConvertAttachmentToTiff(0, doc, tiff, [](auto, const std::string& d, const std::string& t) {
        if (d.find("broken") != std::string::npos) return;
        std::ifstream in(d);
        std::ofstream(t) << "TIFF:" << in.rdbuf();
      });
    };
  }
  telvora::ClientState clientState() {
    telvora::ClientState state;
    state.service = service_.get();
    state.key = telvora::OpenClientKey();
    return state;
  }
  // A fax on the shown page: one recipient, a subject and a comment.
  static void compose(telvora::ClientState& state, telvora::SendFax& page) {
    page.show();
    state.recipients[0].push_back(ifaxEntry("Office", "fax@office.example"));
    page.RefreshRecipientFields({0, 0, 0});
    page.GetDlgItem<QLineEdit>(1009)->setText("Order");
    page.GetDlgItem<QPlainTextEdit>(1010)->setPlainText("Two pages follow.");
  }
  // The fax above with one attachment that converter() renders; its file.
  std::string composeWithLetter(telvora::ClientState& state, telvora::SendFax& page) {
    compose(state, page);
    const std::string letter = files_.at("order.txt");
    testkit::writeFile(letter, "order");
    page.AddAttachments(letter);
    page.converter = converter();
    return letter;
  }
  std::string tiffDir_ = root_.at("rendered");
  std::unique_ptr<CVornMapi> service_;
  std::vector<std::string> converted_;
  std::function<void(const std::string&)> onConvert_;
  telvora::SendShared shared_;
};

TEST_F(SendWorkerTest, RecipientsAndRenderedPagesReachTheMailAndRenderedFilesGo) {
  std::array<telvora::RecipientList, 3> lists;
  lists[0].push_back(ifaxEntry("Office", "fax@office.example"));
  telvora::AutoDialRecipient sales{"Sales", "007", "pw#*007@gw.example", "HQ", {}, {}};
  lists[0].push_back(telvora::RecipientEntry::FromAutoDial(sales));
  lists[0].back().resolved = 1;
  CVornAddr a1, a2, inner;
  a1.SetIFaxAddr("ann@team.example", "Ann");
  a2.SetIFaxAddr("bob@team.example", "Bob");
  inner.SetPDLAddr("Inner", CVornAddrPtrArray{&a1});
  CVornAddr team;
  team.SetPDLAddr("Team", CVornAddrPtrArray{&a1, &inner, &a2});
  lists[1].push_back(telvora::RecipientEntry::FromAddress(team, true));
  lists[2].push_back(ifaxEntry("Nobody", "", false));

  telvora::SendJob job;
  std::vector<std::string> unresolved;
  ASSERT_TRUE(
      telvora::CollectRecipients(lists, service_.get(), job, [&](const std::string& s) { unresolved.push_back(s); }));
  EXPECT_EQ(unresolved, std::vector<std::string>{"Nobody"});
  EXPECT_EQ(job.names[1], (std::vector<std::string>{"Ann", "Bob"}));  // the nested list is left out

  const std::string own = files_.at("scan.TIF"), letter = files_.at("letter.txt");
  testkit::writeFile(own, "OWN-PAGE");
  testkit::writeFile(letter, "Dear sir");
  job.subject = "Quarterly";
  job.comment = "See the pages.";
  job.attachments = {own, letter};
  ASSERT_TRUE(telvora::SendWorker(job, shared_, *service_, 0, converter(), {}));
  EXPECT_TRUE(shared_.contacting);

  const auto stored = server_.messages();
  ASSERT_EQ(stored.size(), 1u);
  const testkit::MailMessage m = testkit::readMail(stored[0]);
  EXPECT_EQ(m.to, "Office <fax@office.example>, Sales <pw#*007@gw.example>");
  EXPECT_EQ(m.cc, "Ann <ann@team.example>, Bob <bob@team.example>");
  EXPECT_EQ(m.subject, "Quarterly");
  EXPECT_EQ(m.body, "See the pages.");
  ASSERT_EQ(m.attachments.size(), 2u);
  EXPECT_EQ(m.attachments[0].data, "OWN-PAGE");
  EXPECT_EQ(m.attachments[1].data, "TIFF:Dear sir");
  EXPECT_TRUE(std::filesystem::is_empty(tiffDir_));
  EXPECT_TRUE(std::filesystem::exists(own));
}

// Fax numbers in lists with no gateway database chosen: one question for
// the whole send, across the fields, and the members left out are told
// together at the end; the Internet-fax member goes.
TEST_F(SendWorkerTest, ListMembersWithoutADatabaseAreAskedAboutOnceAndToldTogether) {
  CVornAddr ann, bob, cy, dan;
  ann.SetG3Addr("49", "89", "1", "Ann", "");
  bob.SetG3Addr("49", "89", "2", "Bob", "");
  cy.SetG3Addr("49", "89", "3", "Cy", "");
  dan.SetIFaxAddr("dan@team.example", "Dan");
  CVornAddr team, more;
  team.SetPDLAddr("Team", CVornAddrPtrArray{&ann, &bob, &dan});
  more.SetPDLAddr("More", CVornAddrPtrArray{&cy});
  std::array<telvora::RecipientList, 3> lists;
  lists[0].push_back(telvora::RecipientEntry::FromAddress(team, true));
  lists[2].push_back(telvora::RecipientEntry::FromAddress(more, true));
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::No, "No gateway database is selected.");
  telvora::SendJob job;
  std::vector<std::vector<std::string>> told;
  ASSERT_TRUE(telvora::CollectRecipients(lists, service_.get(), job, {}, {},
                                         [&](const std::vector<std::string>& names) { told.push_back(names); }));
  EXPECT_EQ(job.names[0], std::vector<std::string>{"Dan"});
  EXPECT_TRUE(job.names[2].empty());
  EXPECT_EQ(told, (std::vector<std::vector<std::string>>{{"Ann", "Bob", "Cy"}}));
  EXPECT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.unanswered(), 0u);
}

TEST_F(SendWorkerTest, CancelFinishesTheCurrentAttachmentAndSendsWhatIsRendered) {
  telvora::SendJob job;
  job.names[0] = {"Office"};
  job.addresses[0] = {"fax@office.example"};
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) {
    testkit::writeFile(files_.at(n), n);
    job.attachments.push_back(files_.at(n));
  }
  onConvert_ = [&](const std::string& doc) {
    if (doc == job.attachments[1]) shared_.stop = true;  // Cancel while the second renders
  };
  ASSERT_TRUE(telvora::SendWorker(job, shared_, *service_, 0, converter(), {}));
  EXPECT_EQ(converted_.size(), 2u);
  EXPECT_EQ(shared_.current, 2);
  const auto m = testkit::readMail(server_.messages().at(0));
  ASSERT_EQ(m.attachments.size(), 2u);
  EXPECT_EQ(m.attachments[1].data, "TIFF:b.txt");
}

TEST_F(SendWorkerTest, AFailedRenderingAsksAndNoCancelsTheMail) {
  telvora::SendJob job;
  job.names[0] = {"Office"};
  job.addresses[0] = {"fax@office.example"};
  for (const char* n : {"broken.doc", "ok.txt"}) {
    testkit::writeFile(files_.at(n), n);
    job.attachments.push_back(files_.at(n));
  }
  std::vector<std::string> asked;
  // Yes: the mail goes without the broken file.
  ASSERT_TRUE(telvora::SendWorker(job, shared_, *service_, 0, converter(), [&](const std::string& a) {
    asked.push_back(telvora::RenderFailedQuestion(a));
    return true;
  }));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Failed to render attachment \"" + job.attachments[0] +
                          "\".\nDo you want to continue?\n\nIf you select Yes, your message would be sent without "
                          "this file.\nSelecting No will cancel the operation.\n");
  EXPECT_EQ(testkit::readMail(server_.messages().at(0)).attachments.size(), 1u);
  // No: nothing is mailed.
  EXPECT_FALSE(telvora::SendWorker(job, shared_, *service_, 0, converter(), [](auto&) { return false; }));
  EXPECT_EQ(server_.messages().size(), 1u);
  // The empty files made for the broken document's pages went too.
  EXPECT_TRUE(std::filesystem::is_empty(tiffDir_));
}

TEST_F(SendWorkerTest, SendFromThePageMailsWhileThePagePumps) {
  telvora::ClientState state = clientState();
  telvora::SendFax page(state);
  compose(state, page);
  const std::string letter = files_.at("order.txt");
  testkit::writeFile(letter, "order");
  const std::string broken = files_.at("broken.doc");
  testkit::writeFile(broken, "?");
  page.AddAttachments(letter + "," + broken);
  page.converter = converter();
  // The worker's question is answered on the page's thread.
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Yes, telvora::RenderFailedQuestion(broken));
  ASSERT_TRUE(page.OnSend());
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(page.Progress(), nullptr);
  EXPECT_TRUE(page.isEnabled());
  const auto m = testkit::readMail(server_.messages().at(0));
  EXPECT_EQ(m.to, "Office <fax@office.example>");
  EXPECT_EQ(m.subject, "Order");
  EXPECT_EQ(m.body, "Two pages follow.");
  ASSERT_EQ(m.attachments.size(), 1u);
  EXPECT_EQ(m.attachments[0].data, "TIFF:order");
}

TEST_F(SendWorkerTest, AFaxTheMailCannotTakeStaysOnThePage) {
  telvora::ClientState state = clientState();
  telvora::SendFax page(state);
  compose(state, page);
  server_.stop();  // the mail server does not answer
  plat::ui::script::Script script;
  script.messageBox(plat::ui::id::Ok);
  EXPECT_FALSE(page.OnSend()) << "the sheet would close and the fax be lost";
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_FALSE(script.asked()[0].text.empty());
  EXPECT_TRUE(page.isEnabled());
  EXPECT_EQ(page.GetDlgItem<QLineEdit>(1009)->text(), "Order");
  EXPECT_EQ(page.GetDlgItem<QPlainTextEdit>(1010)->toPlainText(), "Two pages follow.");
}

// The sheet is disabled while its send runs, and a close of it then does
// nothing, whether the window system's or one another program sends (a
// close message, a Cancel command): a fax the mail server did not take
// stays on the page to be sent again, and the sheet stays open.
TEST_F(SendWorkerTest, AClosedSheetStaysOpenWhileItsSendRuns) {
  namespace msg = plat::message;
  telvora::ClientState state = clientState();
  telvora::NorvalentFax sheet(state);
  sheet.show();
  telvora::SendFax& page = *sheet.SendPage();
  const std::string letter = composeWithLetter(state, page);
  server_.stop();
  const struct {
    const char* how;
    std::function<void()> close;
  } closes[] = {
      {"the window system's close", [&] { EXPECT_FALSE(sheet.close()); }},
      {"a close message", [&] { msg::sendMessage(sheet.Handle(), msg::WM_CLOSE, 0, 0); }},
      {"a Cancel command", [&] { msg::sendMessage(sheet.Handle(), msg::WM_COMMAND, plat::ui::IDCANCEL, 0); }},
  };
  for (const auto& c : closes) {
    SCOPED_TRACE(c.how);
    sheet.show();  // each way on its own
    // The close comes while the attachment renders, and the rendering waits
    // for it.
    std::atomic<bool> asked{false};
    onConvert_ = [&](const std::string&) {
      QMetaObject::invokeMethod(
          &sheet,
          [&] {
            c.close();
            asked = true;
          },
          Qt::QueuedConnection);
      for (int i = 0; i < 1000 && !asked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    plat::ui::script::Script script;
    script.messageBox(plat::ui::id::Ok);
    EXPECT_FALSE(page.OnSend());
    ASSERT_TRUE(asked);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(sheet.isEnabled());
    EXPECT_EQ(page.GetDlgItem<QLineEdit>(1009)->text(), "Order");
    EXPECT_EQ(page.Attachments(), std::vector<std::string>{letter});
  }
  // Once the send is over the sheet closes again.
  EXPECT_TRUE(sheet.close());
}

// A signal that ends the program while a send runs: the sheet stays open
// until the send is over, and closes then without being asked again.
TEST_F(SendWorkerTest, AnEndForcedDuringASendClosesTheSheetOnceTheSendIsOver) {
  telvora::ClientState state = clientState();
  telvora::NorvalentFax sheet(state);
  sheet.show();
  EndProbe probe(sheet);
  telvora::SendFax& page = *sheet.SendPage();
  composeWithLetter(state, page);
  // The signal comes while the attachment renders, and the rendering waits
  // until the sheet has been asked to close.
  struct CloseSeen : QObject {
    std::atomic<bool> seen{false};
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Close) seen = true;
      return false;
    }
  } closeSeen;
  sheet.installEventFilter(&closeSeen);
  onConvert_ = [&](const std::string&) {
    ::raise(SIGTERM);
    for (int i = 0; i < 1000 && !closeSeen.seen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  EXPECT_TRUE(page.OnSend());
  ASSERT_TRUE(closeSeen.seen);
  EXPECT_TRUE(sheet.isVisible()) << "the sheet closed while its send ran";
  EXPECT_EQ(server_.messages().size(), 1u);
  EXPECT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !sheet.isVisible();
  }));
}

// A logout with a fax typed but not sent: the sheet closes without a
// question, and its recipient fields, subject, attachment list and comment
// are kept in a new plain-text file of the unsent folder that stderr
// names.  A page with nothing typed keeps nothing.
TEST_F(SendWorkerTest, ALogoutKeepsTheFaxNotSentInAFileTheUserCanRead) {
  telvora::ClientState state = clientState();
  telvora::NorvalentFax sheet(state);
  sheet.show();
  EndProbe probe(sheet);
  telvora::SendFax& page = *sheet.SendPage();
  const std::string letter = composeWithLetter(state, page);
  page.Field(1)->AppendText("+49 89 1234", false);
  page.GetDlgItem<QPlainTextEdit>(1010)->setPlainText("Two pages follow.\nCall me.");
  testing::internal::CaptureStderr();
  ::raise(SIGTERM);
  EXPECT_TRUE(testkit::waitUntil([&] {
    QCoreApplication::processEvents();
    return !sheet.isVisible();
  }));
  const std::string told = testing::internal::GetCapturedStderr();
  const std::string unsent = plat::unsent::folder();
  std::vector<std::filesystem::path> kept;
  for (const auto& e : std::filesystem::directory_iterator(unsent)) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u) << told;
  EXPECT_EQ(kept[0].filename().string().rfind("Unsent-Telvora-Fax-", 0), 0u) << kept[0];
  EXPECT_EQ(kept[0].extension(), ".txt");
  EXPECT_NE(told.find("the fax on the Send Fax page is not sent; its fields were kept in " + kept[0].string() + ".\n"),
            std::string::npos)
      << told;
  EXPECT_EQ(testkit::readFile(kept[0].string()), "To: " + page.Field(0)->Text() +
                                                     "\nCc: +49 89 1234\nBcc: \nSubject: Order\nAttachment: " + letter +
                                                     "\n\nTwo pages follow.\nCall me.\n");
  EXPECT_TRUE(converted_.empty()) << "nothing was sent";

  // A second sheet with nothing on it: nothing more is kept, nothing said.
  telvora::ClientState empty = clientState();
  telvora::NorvalentFax bare(empty);
  bare.show();
  testing::internal::CaptureStderr();
  bare.close();
  const std::string toldBare = testing::internal::GetCapturedStderr();
  EXPECT_EQ(toldBare.find("Send Fax page"), std::string::npos) << toldBare;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(unsent), std::filesystem::directory_iterator()), 1);
}

// Each close of a forced end keeps what the page holds unless that was
// kept already: a forced end withdrawn and a later one keep what was typed
// in between.  Attachments handed over before the page's first showing
// are part of the fax too.
TEST_F(SendWorkerTest, AKeepTakesTheHandOverNotYetShownAndWhatWasTypedSinceTheLastKeep) {
  telvora::ClientState state = clientState();
  telvora::NorvalentFax sheet(state);
  telvora::SendFax& page = *sheet.SendPage();
  page.AddAttachments("a.tif, b c.tif");
  const std::string unsent = plat::unsent::folder();
  std::vector<std::string> seen;
  // The file the last keep made, "" when it made none.
  const auto keep = [&] {
    page.KeepUnsent();
    std::string made;
    std::error_code none;  // no folder yet: nothing kept
    for (const auto& e : std::filesystem::directory_iterator(unsent, none)) {
      if (std::find(seen.begin(), seen.end(), e.path().string()) != seen.end()) continue;
      EXPECT_TRUE(made.empty()) << "two files from one keep";
      made = e.path().string();
    }
    if (!made.empty()) seen.push_back(made);
    return made.empty() ? std::string() : testkit::readFile(made);
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(keep(), "To: \nCc: \nBcc: \nSubject: \nAttachment: a.tif\nAttachment: b c.tif\n\n");
  EXPECT_EQ(keep(), "") << "the same fields twice";
  sheet.show();
  page.GetDlgItem<QLineEdit>(1009)->setText("Order");
  EXPECT_EQ(keep(), "To: \nCc: \nBcc: \nSubject: Order\nAttachment: a.tif\nAttachment: b c.tif\n\n");
  EXPECT_EQ(keep(), "");
  const std::string told = testing::internal::GetCapturedStderr();
  ASSERT_EQ(seen.size(), 2u) << told;
  for (const std::string& path : seen) EXPECT_NE(told.find("were kept in " + path + ".\n"), std::string::npos) << told;
}

// A mail server that refuses the fax, or that says nothing at all: the send
// ends with the mail library's message, and the fax stays on the page to be
// sent again.  One that never answers the fax's end may have kept it: the
// message says so, lest it go twice.  One that answers late still takes it.
TEST_F(SendWorkerTest, ARefusingOrSilentServerEndsTheSendWithAMessageAndTheFaxStays) {
  plat::mapi::Profile quick = mapitest::plainProfile(server_);
  quick.timeoutSeconds = 2;
  ASSERT_TRUE(plat::mapi::writeProfile(quick));
  service_ = std::make_unique<CVornMapi>();
  const struct {
    testkit::SmtpAnswer answer;
    const char* text;  // the box's text; none: the fax goes
    int lateSeconds = 1;
  } cases[] = {{testkit::SmtpAnswer::Refuse,
                " MAPI Error : The mail server refused the message: 554 5.7.1 Message refused by the test server "},
               {testkit::SmtpAnswer::Silent, nullptr},
               {testkit::SmtpAnswer::Late,
                " MAPI Error : The mail server did not confirm the message, which may have been sent all the same. "
                "Make sure it did not arrive before you send it again. ",
                4},
               {testkit::SmtpAnswer::Late, nullptr}};
  const std::string silent =
      " MAPI Error : The mail server " + server_.url() + " did not answer within 2 seconds; nothing was sent ";
  for (auto c : cases) {
    if (c.answer == testkit::SmtpAnswer::Silent) c.text = silent.c_str();
    SCOPED_TRACE(c.text ? c.text : "late");
    telvora::ClientState state = clientState();
    telvora::SendFax page(state);
    compose(state, page);
    ASSERT_TRUE(server_.answer(c.answer, c.lateSeconds));
    const size_t before = server_.messages().size();
    plat::ui::script::Script script;
    if (c.text) script.messageBox(plat::ui::id::Ok);
    EXPECT_EQ(page.OnSend(), c.text == nullptr);
    EXPECT_TRUE(page.isEnabled());
    if (c.text) {
      ASSERT_EQ(script.asked().size(), 1u);
      EXPECT_EQ(script.asked()[0].text, c.text);
      EXPECT_EQ(server_.messages().size(), before);
      EXPECT_EQ(page.GetDlgItem<QLineEdit>(1009)->text(), "Order");
      EXPECT_EQ(page.GetDlgItem<QPlainTextEdit>(1010)->toPlainText(), "Two pages follow.");
    } else {
      EXPECT_TRUE(script.asked().empty());
      EXPECT_EQ(server_.messages().size(), before + 1);
    }
  }
}

TEST(SendProgress, StatusLineFramesAndCancel) {
  testkit::qtApp();
  telvora::SendShared shared;
  shared.count = 3;
  shared.current = 2;
  telvora::CSendProgressDlg dlg(shared, nullptr);
  EXPECT_EQ(dlg.StatusText(), "Processing Attachment 2 of 3");
  dlg.ShowFrame(3);
  EXPECT_EQ(dlg.Frame(), 3);
  shared.contacting = true;
  dlg.UpdateStatus();
  EXPECT_EQ(dlg.findChild<QLabel*>("1117")->text(), "Contacting MAPI...");
  dlg.show();
  EXPECT_TRUE(dlg.findChild<QLabel*>("1118")->isHidden());
  QTest::mouseClick(dlg.findChild<QPushButton*>("2"), Qt::LeftButton);
  EXPECT_TRUE(shared.stop);
  EXPECT_FALSE(dlg.findChild<QLabel*>("1118")->isHidden());
  EXPECT_FALSE(dlg.findChild<QPushButton*>("2")->isEnabled());
  EXPECT_EQ(telvora::AnimationStrip().height() % 6, 0);
}

// The animation is drawn at a fixed pixel place (15, 40) whatever the font;
// the texts and the button, placed by the font, stay clear of it and of each
// other at a smaller and a larger font too.
TEST(SendProgress, TheAnimationTextsAndCancelStayApartAtEachFont) {
  testkit::qtApp();
  const QFont desktop = QApplication::font();
  const QImage strip = telvora::AnimationStrip();
  const QRect animation(15, 40, strip.width(), strip.height() / 6);
  for (double scale : {0.8, 1.0, 1.5}) {
    QFont font = desktop;
    font.setPointSizeF(desktop.pointSizeF() * scale);
    QApplication::setFont(font);
    telvora::SendShared shared;
    shared.count = 12;
    shared.current = 10;
    telvora::CSendProgressDlg dlg(shared, nullptr);
    dlg.show();
    dlg.OnCancel();
    const QRect status = dlg.findChild<QLabel*>("1117")->geometry();
    const QRect note = dlg.findChild<QLabel*>("1118")->geometry();
    const QRect cancel = dlg.findChild<QPushButton*>("2")->geometry();
    for (const QRect& r : {status, note, cancel}) EXPECT_FALSE(r.intersects(animation)) << scale;
    EXPECT_FALSE(note.intersects(cancel)) << scale;
    EXPECT_TRUE(dlg.rect().contains(cancel)) << scale;
  }
  QApplication::setFont(desktop);
}

}  // namespace
