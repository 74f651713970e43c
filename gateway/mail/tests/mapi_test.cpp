// The mail object against a real mail server through the platform's Simple
// MAPI library: loading and logon, the message's parts and their clearing,
// the error texts of real failures, and a failed send that does not close
// the object for later mail.
#include <gtest/gtest.h>

#include <plat/mapi_profile.h>
#include <vornmapi/Mapi.h>

#include <sys/stat.h>

#include <testkit/mapi_test_support.h>
#include <testkit/suite_root.h>

namespace {

namespace pm = plat::mapi;

class CMapiTest : public mapitest::MailServerTest {
 protected:
  testkit::MailMessage onlyMail() {
    auto stored = server_.messages();
    EXPECT_EQ(stored.size(), 1u);
    return stored.empty() ? testkit::MailMessage{} : testkit::readMail(stored.back());
  }
  // The text of one message's failed send through a new mail object on
  // `profile`.
  std::string failedSendText(const pm::Profile& profile) {
    EXPECT_TRUE(pm::writeProfile(profile));
    CMapi mapi;
    mapi.AddAnAddress(1, "a", "SMTP:a@b.example");
    EXPECT_EQ(mapi.SendEmail(0, 0), 0);
    std::string text;
    EXPECT_EQ(mapi.GetErrorString(text), 1);
    return text;
  }
};

TEST_F(CMapiTest, NotInstalledLoadsNothing) {
  CMapi mapi;
  EXPECT_EQ(mapi.IsMAPIInstalled(), 0);
  EXPECT_EQ(mapi.IsMapiSessionValid(), 0);
  mapi.AddAnAddress(1, "a", "SMTP:a@b.example");
  EXPECT_EQ(mapi.SendEmail(0, 0), 0);
  std::string text = "old";
  EXPECT_EQ(mapi.GetErrorString(text), 0);
  EXPECT_EQ(text, "Error : Failed to load Mapi32.dll.\nPlease refer to readme.txt for installing Mapi32.dll.");
  EXPECT_TRUE(server_.messages().empty());
}

TEST_F(CMapiTest, AFailedLogonRefusesEveryMessage) {
  ASSERT_TRUE(pm::markInstalled());
  pm::Profile p = mapitest::plainProfile(server_);
  p.user = "u";
  p.passwordFile = files_.at("pw");
  testkit::writeFile(p.passwordFile, "pw");
  ::chmod(p.passwordFile.c_str(), 0640);  // readable by the group: refused
  ASSERT_TRUE(pm::writeProfile(p));
  CMapi mapi;
  EXPECT_EQ(mapi.IsMAPIInstalled(), 1);
  EXPECT_EQ(mapi.IsMapiSessionValid(), 0);
  EXPECT_EQ(mapi.LastResult(), pm::MAPI_E_LOGON_FAILURE);
  mapi.AddAnAddress(1, "a", "SMTP:a@b.example");
  EXPECT_EQ(mapi.SendEmail(0, 0), 0);
  EXPECT_EQ(mapi.SendEmail(0, 0), 0);
  std::string text;
  EXPECT_EQ(mapi.GetErrorString(text), 1);
  EXPECT_EQ(mapi.GetErrorString(text), 1);  // appends
  EXPECT_EQ(text, " MAPI Error : Logon/Login Failure  MAPI Error : Logon/Login Failure ");
  EXPECT_TRUE(server_.messages().empty());
}

// A password that the server refuses: the message says that the login was
// refused, not the message.
TEST_F(CMapiTest, ARefusedLoginIsNamedAsTheLogin) {
  ASSERT_TRUE(pm::markInstalled());
  testkit::SmtpServer server;
  testkit::SmtpOptions options;
  options.user = "faxuser";
  options.password = "right";
  ASSERT_TRUE(server.start(options)) << server.failure();
  pm::Profile p = mapitest::plainProfile(server);
  p.user = "faxuser";
  p.passwordFile = files_.at("pw");
  testkit::writeFile(p.passwordFile, "wrong");
  ::chmod(p.passwordFile.c_str(), 0600);
  EXPECT_EQ(failedSendText(p),
            " MAPI Error : The mail server refused the login: 535 5.7.8 Authentication credentials invalid ");
  EXPECT_TRUE(server.messages().empty());
}

// A connection not had: an encrypted one asked for from a server without
// it, one whose certificate is not trusted, one that refuses it or breaks
// it off; and a server that turns the connection away at its greeting or
// at EHLO (the HELO tried after it never answered).
TEST_F(CMapiTest, AConnectionNotHadIsNamed) {
  ASSERT_TRUE(pm::markInstalled());
  testkit::SmtpServer tls;
  testkit::SmtpOptions options;
  options.startTls = true;
  ASSERT_TRUE(tls.start(options)) << tls.failure();
  const std::string plain = server_.url(), encrypted = tls.url();
  const struct {
    testkit::SmtpServer& server;
    testkit::SmtpAnswer how;
    const char* security;
    std::string says;
  } cases[] = {
      {server_, testkit::SmtpAnswer::Accept, "starttls",
       "The mail server " + plain + " offers no encrypted connection; nothing was sent"},
      {tls, testkit::SmtpAnswer::Accept, "starttls",
       "The mail server " + encrypted +
           " could not prove who it is (its certificate is not trusted); nothing was sent"},
      {tls, testkit::SmtpAnswer::NoTls, "starttls",
       "The mail server refused the encrypted connection: 454 4.7.0 TLS not available"},
      {tls, testkit::SmtpAnswer::BrokenTls, "starttls",
       "The encrypted connection to the mail server " + encrypted + " failed; nothing was sent"},
      {server_, testkit::SmtpAnswer::Busy, "none",
       "The mail server refused the connection: 554 5.3.2 No service here now"},
      {server_, testkit::SmtpAnswer::EhloBusy, "none",
       "The mail server refused the connection: 421 4.3.2 Too busy, closing"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.server.answer(c.how));
    pm::Profile p = mapitest::plainProfile(c.server);
    p.security = c.security;
    EXPECT_EQ(failedSendText(p), " MAPI Error : " + c.says + " ");
  }
  // A server that answers at first and then goes quiet is told as not
  // answering, not as a send that ran out of its time.
  ASSERT_TRUE(server_.answer(testkit::SmtpAnswer::QuietMail));
  pm::Profile quiet = mapitest::plainProfile(server_);
  quiet.timeoutSeconds = 2;
  EXPECT_EQ(failedSendText(quiet),
            " MAPI Error : The mail server " + plain + " did not answer within 2 seconds; nothing was sent ");
  EXPECT_TRUE(server_.messages().empty());
  EXPECT_TRUE(tls.messages().empty());
}

// A server without the extended greeting refuses EHLO and takes HELO: the
// message goes, and a later refusal is named as what was refused, not the
// connection that the fallback had.
TEST_F(CMapiTest, ARefusedEhloThatHeloMendsIsNoCause) {
  ASSERT_TRUE(pm::markInstalled());
  ASSERT_TRUE(pm::writeProfile(mapitest::plainProfile(server_)));
  ASSERT_TRUE(server_.answer(testkit::SmtpAnswer::NoEhlo));
  {
    CMapi mapi;
    mapi.AddAnAddress(1, "a", "SMTP:a@b.example");
    mapi.AddSubject("Through HELO");
    EXPECT_EQ(mapi.SendEmail(0, 0), 1);
    EXPECT_EQ(onlyMail().subject, "Through HELO");
  }
  ASSERT_TRUE(server_.answer(testkit::SmtpAnswer::NoEhloRefuse));
  EXPECT_EQ(failedSendText(mapitest::plainProfile(server_)),
            " MAPI Error : The mail server refused the message: 554 5.7.1 Message refused by the test server ");
}

TEST_F(CMapiTest, OneMessageWithItsPartsThenClearedAndFailuresThatDoNotCloseTheObject) {
  ASSERT_TRUE(pm::markInstalled());
  testkit::writeFile(files_.at("page1.tif"), std::string("II*\0page-one", 12));
  testkit::writeFile(files_.at("page2.tif"), "page-two");
  CMapi mapi;
  ASSERT_EQ(mapi.IsMapiSessionValid(), 1);
  mapi.AddAnAddress(1, "Munich Gateway", "SMTP:relay@munich.example");
  // Two pieces with an empty one between: two CC recipients, each its own name.
  mapi.AddAddresses(2, "cc1@x.example;;cc2@y.example");
  mapi.AddAnAddress(3, "Blind", "SMTP:blind@z.example");
  mapi.AttachFile(files_.at("page1.tif").c_str(), nullptr);
  mapi.AttachFile(files_.at("page2.tif").c_str(), "Second Page.tif");
  mapi.AddSubject("Fax to Munich");
  mapi.AddMessageBody("3 pages");
  mapi.AddExtraText("never sent");
  ASSERT_EQ(mapi.SendEmail(0, 0), 1);
  testkit::MailMessage m = onlyMail();
  EXPECT_EQ(m.subject, "Fax to Munich");
  EXPECT_EQ(m.to, "Munich Gateway <relay@munich.example>");
  EXPECT_EQ(m.cc, "cc1@x.example, cc2@y.example");
  EXPECT_EQ(m.rcptTo,
            (std::vector<std::string>{"relay@munich.example", "cc1@x.example", "cc2@y.example", "blind@z.example"}));
  EXPECT_EQ(m.body.find("never sent"), std::string::npos);
  ASSERT_EQ(m.attachments.size(), 2u);
  EXPECT_EQ(m.attachments[0].fileName, "page1.tif");
  EXPECT_EQ(m.attachments[0].data, std::string("II*\0page-one", 12));
  EXPECT_EQ(m.attachments[1].fileName, "Second Page.tif");

  // The message was cleared: nothing to send to.
  std::string text;
  EXPECT_EQ(mapi.SendEmail(0, 0), 0);
  EXPECT_EQ(mapi.GetErrorString(text), 1);
  EXPECT_EQ(text, " MAPI Error : Invalid Recipients ");

  struct Failure {
    const char* what;
    std::function<void()> add;
    const char* text;
  } failures[] = {
      {"refused recipient", [&] { mapi.AddAnAddress(1, "x", "SMTP:refused@x.example"); },
       " MAPI Error : The mail server refused the recipient <refused@x.example>: 550 5.1.1 Recipient refused "},
      // A recipient that never reached the server is named as it was given,
      // the good one beside it not mailed either.
      {"recipient without an address",
       [&] {
         mapi.AddAnAddress(1, "x", "SMTP:x@x.example");
         mapi.AddAnAddress(2, "Paris Office", "SMTP:paris.example");
       },
       " MAPI Error : The recipient \"Paris Office\" (SMTP:paris.example) has no e-mail address; nothing was sent "},
      {"name alone", [&] { mapi.AddAnAddress(1, "Ann", ""); },
       " MAPI Error : The recipient \"Ann\" has no e-mail address; nothing was sent "},
      {"missing attachment",
       [&] {
         mapi.AddAnAddress(1, "x", "SMTP:x@x.example");
         mapi.AttachFile(files_.at("gone.tif").c_str(), nullptr);
       },
       " MAPI Error : Attachment Not Found "},
  };
  for (const Failure& f : failures) {
    f.add();
    EXPECT_EQ(mapi.SendEmail(0, 0), 0) << f.what;
    text.clear();
    mapi.GetErrorString(text);
    EXPECT_EQ(text, f.text) << f.what;
  }
  // The mail client's own form, cancelled by the user.
  mapi.AddAnAddress(1, "x", "SMTP:x@x.example");
  {
    mapitest::DialogAnswer cancel("MapiSendForm", nullptr, false);
    EXPECT_EQ(mapi.SendEmail(0, 1), 0);
    EXPECT_TRUE(cancel.seen());
  }
  text.clear();
  mapi.GetErrorString(text);
  EXPECT_EQ(text, " MAPI Error : User Abort ");
  // Failed and cancelled sends do not keep the next message from going out.
  mapi.AddAnAddress(1, "x", "SMTP:later@x.example");
  mapi.AddSubject("later");
  EXPECT_EQ(mapi.SendEmail(0, 0), 1);
  EXPECT_EQ(server_.messages().size(), 2u);
  EXPECT_EQ(mapi.GetErrorString(text), 0);
  EXPECT_EQ(text, "");

  // A server that is not there is named, and the user told nothing went;
  // a user name and password in its address are not shown.
  const std::string url = server_.url();
  server_.stop();
  for (const std::string& server : {url, "smtp://fax:s3cret@" + url.substr(7)}) {
    pm::Profile profile = mapitest::plainProfile(server_);
    profile.server = server;
    EXPECT_EQ(failedSendText(profile),
              " MAPI Error : The mail server " + url + " could not be reached; nothing was sent ");
  }
}

TEST_F(CMapiTest, NamesResolveAndTheAddressBookPicks) {
  ASSERT_TRUE(pm::markInstalled());
  CMapi mapi;
  std::string name = "SMTP:ann@a.example", address = "stale";
  {
    mapitest::DialogAnswer details("MapiDetailsDialog", nullptr);
    ASSERT_EQ(mapi.ResolveName(name, address, 1), 1);
    EXPECT_TRUE(details.seen());
  }
  EXPECT_EQ(name, "ann@a.example");
  EXPECT_EQ(address, "SMTP:ann@a.example");
  name = "Ann";
  EXPECT_EQ(mapi.ResolveName(name, address, 0), 0);
  EXPECT_EQ(mapi.LastResult(), pm::MAPI_E_UNKNOWN_RECIPIENT);

  ::setenv("ABKNEWUSER", "1", 1);
  mapitest::DialogAnswer book("MapiAddressDialog",
                              [](QDialog& d) { mapitest::typeInto(d, "field0", "Bob <bob@b.example>"); });
  ASSERT_EQ(mapi.GetAddrFromMapiAddrBook(name, address), 1);
  EXPECT_EQ(std::getenv("ABKNEWUSER"), nullptr);
  EXPECT_EQ(name, "Bob");
  EXPECT_EQ(address, "SMTP:bob@b.example");
  // A lookup that succeeded reopens the object after a failure, as before.
  EXPECT_EQ(mapi.LastResult(), 0u);
}

}  // namespace
