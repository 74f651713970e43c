// The platform's Simple MAPI library against a real mail server: one MIME
// message with its recipients by class and its attachments byte for byte,
// the result codes of the server's refusals and of bad messages, AUTH and
// STARTTLS with the password kept out of the registry, and the mail
// client's dialogs.
#include <gtest/gtest.h>

#include <chrono>

#include <plat/library.h>
#include <plat/mapi.h>
#include <plat/mapi_profile.h>
#include <plat/registry.h>
#include <plat/ui/application.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QListWidget>

#include <deque>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include <testkit/mapi_test_support.h>
#include <testkit/signalled_program.h>
#include <testkit/suite_root.h>

#include <plat/mapi/smtp_send.h>

namespace {

namespace pm = plat::mapi;
using mapitest::DialogAnswer;

// The entry points, looked up by name as a client program would. Members are initialised in the
// order they are declared, so lib has to stay first: each of the others calls into it.
struct Mapi {
  plat::Library lib = plat::Library::load("MAPI32.DLL");
  pm::LPMAPILOGON logon = lib.function<pm::LPMAPILOGON>("MAPILogon");
  pm::LPMAPILOGOFF logoff = lib.function<pm::LPMAPILOGOFF>("MAPILogoff");
  pm::LPMAPISENDMAIL send = lib.function<pm::LPMAPISENDMAIL>("MAPISendMail");
  pm::LPMAPIRESOLVENAME resolve = lib.function<pm::LPMAPIRESOLVENAME>("MAPIResolveName");
  pm::LPMAPIADDRESS address = lib.function<pm::LPMAPIADDRESS>("MAPIAddress");
  pm::LPMAPIDETAILS details = lib.function<pm::LPMAPIDETAILS>("MAPIDetails");
  pm::LPMAPIFREEBUFFER freeBuffer = lib.function<pm::LPMAPIFREEBUFFER>("MAPIFreeBuffer");
  // Not one of the standard Simple MAPI functions, so the test that needs it asserts the pointer
  // before the call.
  pm::ULONG (*unconfirmed)() = lib.function<pm::ULONG (*)()>("NvMapiLastUnconfirmed");
};

// A message under construction, owning its texts.
struct Mail {
  // A deque, because adding at its end leaves the existing strings where they are. The descriptors
  // hold raw pointers into these texts; in a vector, growth would move the strings and leave the
  // pointers to short ones dangling.
  std::deque<std::string> texts;
  std::vector<pm::MapiRecipDesc> recips;
  std::vector<pm::MapiFileDesc> files;
  pm::MapiMessage msg{};
  char* text(const std::string& s) { return texts.emplace_back(s).data(); }
  // An empty address becomes a null pointer, the way a caller passes a name alone. The class is
  // taken unchecked, so that a test can send an invalid one.
  Mail& to(pm::ULONG cls, const std::string& name, const std::string& address) {
    recips.push_back({0, cls, text(name), address.empty() ? nullptr : text(address), 0, nullptr});
    return *this;
  }
  Mail& attach(const std::string& path, const char* name) {
    // Position -1 tells Simple MAPI that the attachment has no place within the text. A null name
    // leaves the library to take the name from the path.
    files.push_back({0, 0, static_cast<pm::ULONG>(-1), text(path), name ? text(name) : nullptr, nullptr});
    return *this;
  }
  pm::MapiMessage* message(const std::string& subject, const std::string& body) {
    // Starts from a cleared structure, so one Mail can be sent several times with other texts. It
    // points into recips and files as they are now: a later to() or attach() may move them, so
    // message() has to be called again after those.
    msg = pm::MapiMessage{};
    msg.lpszSubject = text(subject);
    msg.lpszNoteText = text(body);
    msg.nRecipCount = static_cast<pm::ULONG>(recips.size());
    msg.lpRecips = recips.empty() ? nullptr : recips.data();
    msg.nFileCount = static_cast<pm::ULONG>(files.size());
    msg.lpFiles = files.empty() ? nullptr : files.data();
    return &msg;
  }
};

std::string binaryData(size_t size) {
  std::string s(size, '\0');
  // The bytes depend on the index alone, so a test can call this again with the same size to get
  // the expected data. Index 1 gives 131, and index 7 gives 917 + 1 = 918, cut to 150. Values
  // above 127 occur, which a seven-bit message cannot carry without an encoding.
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return s;
}

// The fixture for tests that need a registry root, a folder for attachments and the library. mapi_
// is declared last, so it is constructed after both folders and destroyed before them.
class ProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library's dialogs are Qt widgets, which need an application object before the first of
    // them is made.
    testkit::qtApp();
    ASSERT_TRUE(mapi_.lib.loaded()) << mapi_.lib.error();
    ASSERT_TRUE(mapi_.logon && mapi_.send && mapi_.freeBuffer);
  }
  // Checks the result itself, so a test of a refused logon can ignore the handle, which starts at
  // 0. The const_cast only satisfies the C signature. Without a password argument the session
  // depends on what the profile provides.
  pm::LHANDLE logon(pm::ULONG expect = pm::SUCCESS_SUCCESS, pm::FLAGS flags = 0, const char* password = nullptr) {
    pm::LHANDLE h = 0;
    EXPECT_EQ(mapi_.logon(0, nullptr, const_cast<char*>(password), flags, 0, &h), expect);
    return h;
  }
  testkit::TempRoot root_;
  testkit::TempFolder files_;
  Mapi mapi_;
};

TEST_F(ProviderTest, OneMimeMessageWithRecipientsByClassAndAttachmentsByteForByte) {
  testkit::SmtpServer server;
  ASSERT_TRUE(server.start()) << server.failure();
  ASSERT_TRUE(pm::writeProfile(mapitest::plainProfile(server)));
  // 300000 is a multiple of 3 and 1001 is not, so under base64 one attachment ends without padding
  // and the other with it.
  const std::string page1 = binaryData(300000), page2 = binaryData(1001);
  testkit::writeFile(files_.at("fax0001.tif"), page1);
  testkit::writeFile(files_.at("cover.dat"), page2);

  const pm::LHANDLE h = logon();
  ASSERT_NE(h, 0u);
  Mail mail;
  // The three recipients differ in form: a prefixed address with a # in it, one whose name equals
  // its address, and a hidden one. The prefix must appear neither in the headers nor in the
  // envelope.
  mail.to(pm::MAPI_TO, "Gateway Munich", "SMTP:relay#0123@munich.example")
      .to(pm::MAPI_CC, "cc@copy.example", "cc@copy.example")
      .to(pm::MAPI_BCC, "Hidden", "SMTP:hidden@blind.example")
      .attach(files_.at("fax0001.tif"), nullptr)
      .attach(files_.at("cover.dat"), "Cover Sheet.bin");
  ASSERT_EQ(mapi_.send(h, 0, mail.message("Fax für München", "Line one\nLine two\n"), 0, 0), pm::SUCCESS_SUCCESS);
  EXPECT_EQ(mapi_.logoff(h, 0, 0, 0), pm::SUCCESS_SUCCESS);

  auto stored = server.messages();
  ASSERT_EQ(stored.size(), 1u);
  testkit::MailMessage m = testkit::readMail(stored[0]);
  ASSERT_TRUE(m.ok) << m.error;
  EXPECT_EQ(m.subject, "Fax für München");
  EXPECT_EQ(m.from, "Fax Sender <fax@sender.example>");
  EXPECT_EQ(m.to, "Gateway Munich <relay#0123@munich.example>");
  // A name that equals the address is not repeated before it in angle brackets.
  EXPECT_EQ(m.cc, "cc@copy.example");
  // The hidden recipient must be missing from the headers and yet be in the envelope below, where
  // the server learns whom to deliver to.
  EXPECT_FALSE(m.hasBcc);
  EXPECT_EQ(m.mailFrom, "fax@sender.example");
  EXPECT_EQ(m.rcptTo,
            (std::vector<std::string>{"relay#0123@munich.example", "cc@copy.example", "hidden@blind.example"}));
  EXPECT_EQ(m.body, "Line one\nLine two\n");
  ASSERT_EQ(m.attachments.size(), 2u);
  EXPECT_EQ(m.attachments[0].fileName, "fax0001.tif");
  // The type can come only from the file name here, as the content is generated bytes and no TIFF
  // image.
  EXPECT_EQ(m.attachments[0].contentType, "image/tiff");
  // Compared inside EXPECT_TRUE, so a mismatch does not print 300000 bytes.
  EXPECT_TRUE(m.attachments[0].data == page1);
  EXPECT_EQ(m.attachments[1].fileName, "Cover Sheet.bin");
  EXPECT_TRUE(m.attachments[1].data == page2);
}

// What a mail program needs of the wire form: CR LF line ends, seven-bit
// bytes (the session declares neither SMTPUTF8 nor 8BITMIME), header lines
// folded to 78 characters, encoded words of at most 75, no line above 998.
std::vector<std::string> wireFaults(const std::string& raw) {
  std::vector<std::string> faults;
  for (size_t i = 0; i < raw.size(); ++i) {
    const auto c = static_cast<unsigned char>(raw[i]);
    // This fault and the next return at once, because the line splitting below relies on clean CR
    // LF ends; the length faults are collected instead.
    if (c >= 0x80) return {"an eight-bit byte at " + std::to_string(i)};
    // A lone LF is found by the character before it and a lone CR by the one after it. "a\nb" is
    // reported at 1.
    if ((c == '\n' && (i == 0 || raw[i - 1] != '\r')) || (c == '\r' && (i + 1 == raw.size() || raw[i + 1] != '\n')))
      return {"a line end that is no CR LF at " + std::to_string(i)};
  }
  const size_t headerEnd = raw.find("\r\n\r\n");
  if (headerEnd == std::string::npos) return {"no end of the header"};
  size_t at = 0;
  while (at < raw.size()) {
    size_t eol = raw.find("\r\n", at);
    // A last line without a line end is still measured, up to the end of the text.
    if (eol == std::string::npos) eol = raw.size();
    const std::string line = raw.substr(at, eol - at);
    // Lines that begin before headerEnd belong to the header and get the strict limit: 78
    // characters pass, 79 are a fault. The blank line begins after headerEnd and falls under the
    // body's limit.
    if (line.size() > (at < headerEnd ? 78u : 998u))
      faults.push_back("a line of " + std::to_string(line.size()) + ": " + line);
    at = eol + 2;
  }
  // Matches =?charset?B?text?= and the Q form. Only the header is searched, so similar text in the
  // body does not count.
  static const std::regex word(R"(=\?[^?\s]+\?[BbQq]\?[^?\s]*\?=)");
  const std::string head = raw.substr(0, headerEnd);
  for (auto w = std::sregex_iterator(head.begin(), head.end(), word); w != std::sregex_iterator(); ++w)
    if (w->length() > 75) faults.push_back("an encoded word of " + std::to_string(w->length()) + ": " + w->str());
  return faults;
}

// `s` n times, without the blank it may end in (parsers drop trailing blanks).
std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

TEST_F(ProviderTest, MessagesInEveryScriptKeepTheMailStandards) {
  testkit::SmtpServer server;
  ASSERT_TRUE(server.start()) << server.failure();
  ASSERT_TRUE(pm::writeProfile(mapitest::plainProfile(server)));
  const pm::LHANDLE h = logon();
  ASSERT_NE(h, 0u);
  struct Case {
    const char* script;
    std::string subject, fileName, recipient;
  };
  // Each long subject exceeds one header line and has to be folded. The scripts take from one to
  // four bytes a character in UTF-8, so a split at the wrong byte would show up as a changed
  // subject, name or recipient.
  const Case cases[] = {
      {"ASCII", "Fax for Munich", "page.tif", "Gateway Munich"},
      {"ASCII, long", repeated("Weekly report of the fax gateway ", 8),
       "A long ASCII name " + repeated("x", 90) + ".pdf", "Gateway"},
      {"Latin", "Fax für München", "Übersicht.pdf", "Jürgen Groß"},
      {"Latin, long", repeated("Rückfrage zur Bestellung Nr. 4711 für Frau Müller; ", 6),
       repeated("Größe ", 30) + ".tif", "Zoë Ångström"},
      {"Cyrillic", repeated("Счёт за услуги связи за октябрь ", 5), "Счёт-фактура №15.tif", "Ирина Петрова"},
      {"Japanese", repeated("ファクス送信のお知らせ", 8), "見積書_第二版.pdf", "山田太郎"},
      {"emoji", "Status ✅ 📠 sent 🎉 " + repeated("🙂", 30), "📠 fax 🎉.png", "Fax 📠 Robot"},
  };
  // Each part tests one thing: both kinds of line end, a non-ASCII letter, a line of 1200
  // characters, which is above the 998 allowed and so must be encoded, and a lone dot, which would
  // end the message early in SMTP if it were sent bare.
  const std::string body = "Line one\nLine two\r\nLine three — ü\n" + repeated("x", 1200) + "\n.\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The path is the same in every round while the display name changes, so the name found in the
    // mail must come from the descriptor and not from the path.
    const std::string path = files_.at("attachment.bin");
    testkit::writeFile(path, binaryData(5000));
    Mail mail;
    mail.to(pm::MAPI_TO, c.recipient, "SMTP:to@gateway.example").attach(path, c.fileName.c_str());
    ASSERT_EQ(mapi_.send(h, 0, mail.message(c.subject, body), 0, 0), pm::SUCCESS_SUCCESS);
    // The server keeps the messages of all rounds, so the last entry is the one just sent.
    const auto stored = server.messages();
    const auto raw = server.rawMessages();
    ASSERT_FALSE(stored.empty());
    ASSERT_EQ(raw.size(), stored.size());
    // Compared with an empty list, so that a failure prints the faults found.
    EXPECT_EQ(wireFaults(raw.back()), std::vector<std::string>{});
    // A name that is not plain ASCII goes as an RFC 2231 parameter (a long
    // one too, in continuations).
    if (std::string(c.script).rfind("ASCII", 0) != 0) {
      // The star covers both the single form, filename*=, and the numbered pieces of a long name,
      // filename*0*=.
      EXPECT_NE(raw.back().find("filename*"), std::string::npos);
    }
    const testkit::MailMessage m = testkit::readMail(stored.back());
    ASSERT_TRUE(m.ok) << m.error;
    EXPECT_EQ(m.defects, std::vector<std::string>{});
    EXPECT_EQ(m.subject, c.subject);
    EXPECT_EQ(m.to, c.recipient + " <to@gateway.example>");
    // The part after the @ is the domain of the profile's sender address.
    EXPECT_TRUE(std::regex_match(m.messageId, std::regex(R"(<[^<>@\s]+@sender\.example>)"))) << m.messageId;
    // The CR LF inside the body was one line end, so it reads back as a single newline; the lone
    // dot and the long line must return unchanged.
    EXPECT_EQ(m.body, "Line one\nLine two\nLine three — ü\n" + repeated("x", 1200) + "\n.\n");
    ASSERT_EQ(m.attachments.size(), 1u);
    EXPECT_EQ(m.attachments[0].fileName, c.fileName);
    EXPECT_TRUE(m.attachments[0].data == binaryData(5000));
  }
  // Each message has an identifier of its own.
  std::set<std::string> ids;
  // A set drops duplicates, so its size matches the number of cases only if no identifier was used
  // twice.
  for (const auto& path : server.messages()) ids.insert(testkit::readMail(path).messageId);
  EXPECT_EQ(ids.size(), std::size(cases));
}

TEST_F(ProviderTest, RefusalsAndBadMessagesMapToTheirCodes) {
  testkit::SmtpServer server;
  testkit::SmtpOptions options;
  // The server turns down this recipient, which gives the first case a refusal over the wire. The
  // error text then begins with RCPT, and mapCurlResult makes an unknown recipient of it.
  options.refuse = "nobody";
  ASSERT_TRUE(server.start(options)) << server.failure();
  ASSERT_TRUE(pm::writeProfile(mapitest::plainProfile(server)));
  testkit::writeFile(files_.at("page.tif"), "II*");
  // A folder exists, so stat succeeds, but it is no regular file: checkAttachments answers with an
  // open failure and not with "not found".
  std::filesystem::create_directory(files_.at("folder"));
  const pm::LHANDLE h = logon();

  // Each case spoils one thing in a message that is otherwise in order. Class 7 is none of the
  // recipient classes, and gone.tif is never written, so stat fails with ENOENT.
  struct Case {
    const char* what;
    std::function<void(Mail&)> build;
    pm::ULONG expect;
  } cases[] = {
      {"refused recipient", [](Mail& m) { m.to(pm::MAPI_TO, "x", "SMTP:nobody@here.example"); },
       pm::MAPI_E_UNKNOWN_RECIPIENT},
      {"name without an address", [](Mail& m) { m.to(pm::MAPI_TO, "Just A Name", ""); }, pm::MAPI_E_UNKNOWN_RECIPIENT},
      {"bad class", [](Mail& m) { m.to(7, "x", "a@b.example"); }, pm::MAPI_E_BAD_RECIPTYPE},
      {"no recipients", [](Mail&) {}, pm::MAPI_E_INVALID_RECIPS},
      {"missing attachment",
       [this](Mail& m) { m.to(pm::MAPI_TO, "a", "a@b.example").attach(files_.at("gone.tif"), nullptr); },
       pm::MAPI_E_ATTACHMENT_NOT_FOUND},
      {"unreadable attachment",
       [this](Mail& m) { m.to(pm::MAPI_TO, "a", "a@b.example").attach(files_.at("folder"), nullptr); },
       pm::MAPI_E_ATTACHMENT_OPEN_FAILURE},
  };
  for (const Case& c : cases) {
    Mail mail;
    c.build(mail);
    EXPECT_EQ(mapi_.send(h, 0, mail.message("s", "b"), 0, 0), c.expect) << c.what;
  }
  EXPECT_TRUE(server.messages().empty());
  // A valid message, so that the codes below can be blamed on the session handle and, later, on
  // the stopped server.
  Mail good;
  good.to(pm::MAPI_TO, "a", "a@b.example");
  EXPECT_EQ(mapi_.send(h + 100, 0, good.message("s", "b"), 0, 0), pm::MAPI_E_INVALID_SESSION);
  EXPECT_EQ(mapi_.send(h, 0, nullptr, 0, 0), pm::MAPI_E_INVALID_MESSAGE);

  // Nothing listens: a network failure.
  server.stop();
  // Curl cannot connect, and mapCurlResult turns that into a network failure through its default
  // branch.
  EXPECT_EQ(mapi_.send(h, 0, good.message("s", "b"), 0, 0), pm::MAPI_E_NETWORK_FAILURE);
}

// A message that the temporary folder has no room for is a full disk, not
// an attachment that could not be opened: the user would look for the
// fault in the wrong place.  The child process's file-size limit stands for
// the full folder.
TEST_F(ProviderTest, AMessageWithoutRoomInTheTemporaryFolderIsADiskFull) {
  testkit::SmtpServer server;
  ASSERT_TRUE(server.start()) << server.failure();
  ASSERT_TRUE(pm::writeProfile(mapitest::plainProfile(server)));
  testkit::writeFile(files_.at("page.tif"), binaryData(256 * 1024));
  const pm::LHANDLE h = logon();
  Mail mail;
  mail.to(pm::MAPI_TO, "a", "a@b.example").attach(files_.at("page.tif"), nullptr);
  // The size limit belongs to a process and would hamper the test itself, so a child takes it on
  // and makes the send. The parent keeps its own limit and can repeat the same send afterwards.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Going over the limit raises SIGXFSZ, which by default kills the process. With the signal
  // ignored, the write fails with an error that the library can report. The child leaves through
  // _exit, so it runs neither the destructors nor the rest of the test.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // 64 KiB is a quarter of the attachment, so the composed message cannot fit.
    const rlimit small{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &small);
    ::_exit(static_cast<int>(mapi_.send(h, 0, mail.message("s", "b"), 0, 0)));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Fails if a signal ended the child, in which case there is no exit status to compare.
  ASSERT_TRUE(WIFEXITED(status));
  // The MAPI code travelled as the exit status, which keeps just its low eight bits; the code is
  // small enough to fit.
  EXPECT_EQ(static_cast<pm::ULONG>(WEXITSTATUS(status)), pm::MAPI_E_DISK_FULL);
  EXPECT_TRUE(server.messages().empty());
  // With room the same message goes.
  EXPECT_EQ(mapi_.send(h, 0, mail.message("s", "b"), 0, 0), pm::SUCCESS_SUCCESS);
  EXPECT_EQ(server.messages().size(), 1u);
}

// A server that takes the message (354) and then says nothing: the send
// ends as a network failure within the profile's time, not the server's,
// and is marked unconfirmed: the whole message went, so the server may
// have kept it.  A server silent from the start, one that refuses, and
// one that answers within that time leave no such mark.
TEST_F(ProviderTest, AServerSilentAfterTheMessageEndsTheSendWithinTheProfilesTime) {
  testkit::SmtpServer server;
  ASSERT_TRUE(server.start()) << server.failure();
  plat::mapi::Profile quick = mapitest::plainProfile(server);
  // Two seconds for one answer; by transactionMs the whole send then gets 2 * 2000 = 4000 ms plus
  // a little for this short message, so the answer wait runs out first.
  quick.timeoutSeconds = 2;
  ASSERT_TRUE(pm::writeProfile(quick));
  const pm::LHANDLE h = logon();
  Mail mail;
  mail.to(pm::MAPI_TO, "a", "a@b.example");
  // Thirty seconds is far beyond both bounds, so the client's own limit must end the send.
  ASSERT_TRUE(server.answer(testkit::SmtpAnswer::Late, 30));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(mapi_.send(h, 0, mail.message("s", "b"), 0, 0), pm::MAPI_E_NETWORK_FAILURE);
  const auto took = std::chrono::steady_clock::now() - start;
  // The lower bound proves that the wait took place, with 100 ms of slack for the timers; the
  // upper one lies above the four-second bound of the whole send.
  EXPECT_GE(took, std::chrono::milliseconds(1900));
  EXPECT_LT(took, std::chrono::seconds(5));
  ASSERT_TRUE(mapi_.unconfirmed);
  EXPECT_EQ(mapi_.unconfirmed(), 1u);
  // sendSmtp sets its mark when the send failed, the message was handed over whole and no refusal
  // came. A server silent from the start fails the second condition, one that refuses fails the
  // third.
  for (const testkit::SmtpAnswer how : {testkit::SmtpAnswer::Silent, testkit::SmtpAnswer::Refuse}) {
    ASSERT_TRUE(server.answer(how));
    EXPECT_NE(mapi_.send(h, 0, mail.message("s", "b"), 0, 0), pm::SUCCESS_SUCCESS);
    EXPECT_EQ(mapi_.unconfirmed(), 0u);
  }
  // One second is within the two allowed, so a slow answer still counts as success, and the mark
  // is clear.
  ASSERT_TRUE(server.answer(testkit::SmtpAnswer::Late, 1));
  EXPECT_EQ(mapi_.send(h, 0, mail.message("s", "b"), 0, 0), pm::SUCCESS_SUCCESS);
  EXPECT_EQ(mapi_.unconfirmed(), 0u);
}

TEST_F(ProviderTest, AuthOverStartTlsWithThePasswordFromAPrivateFile) {
  testkit::SmtpServer server;
  testkit::SmtpOptions options;
  options.user = "faxuser";
  options.password = "s3cret-pw";
  options.startTls = true;
  ASSERT_TRUE(server.start(options)) << server.failure();
  pm::Profile p = mapitest::plainProfile(server);
  p.security = "starttls";
  p.user = "faxuser";
  // The profile names the test server's own certificate as trusted; without that the verification
  // in sendSmtp fails, as the end of this test shows.
  p.caFile = server.certFile();
  p.passwordFile = files_.at("password");
  ASSERT_TRUE(pm::writeProfile(p));
  // readPasswordFile stops at the line end, so the newline is not part of the password.
  testkit::writeFile(p.passwordFile, "s3cret-pw\n");

  // A file that others may read is refused.
  ::chmod(p.passwordFile.c_str(), 0644);
  // Mode 0644 lets group and others read the file, so the logon itself fails, before a server is
  // involved.
  logon(pm::MAPI_E_LOGON_FAILURE);
  ::chmod(p.passwordFile.c_str(), 0600);
  const pm::LHANDLE h = logon();
  Mail mail;
  mail.to(pm::MAPI_TO, "a", "a@b.example");
  EXPECT_EQ(mapi_.send(h, 0, mail.message("over TLS", "b"), 0, 0), pm::SUCCESS_SUCCESS);
  EXPECT_EQ(server.messages().size(), 1u);

  // A wrong password, and a server whose certificate is not trusted.
  const pm::LHANDLE wrong = logon(pm::SUCCESS_SUCCESS, 0, "wrong");
  // The logon took the wrong password without asking the server. The server turns it down during
  // the send, and curl's login error becomes a logon failure.
  EXPECT_EQ(mapi_.send(wrong, 0, mail.message("s", "b"), 0, 0), pm::MAPI_E_LOGON_FAILURE);
  // Without this file curl falls back on its default authorities, which do not vouch for the test
  // certificate. That ends as a network failure, because mapCurlResult has no separate code for
  // it.
  p.caFile.clear();
  ASSERT_TRUE(pm::writeProfile(p));
  const pm::LHANDLE untrusted = logon();
  EXPECT_EQ(mapi_.send(untrusted, 0, mail.message("s", "b"), 0, 0), pm::MAPI_E_NETWORK_FAILURE);
  // Still the one message from before: neither failed send delivered anything.
  EXPECT_EQ(server.messages().size(), 1u);
}

TEST_F(ProviderTest, TheLogonDialogCompletesTheProfileAndKeepsThePasswordOutOfTheRegistry) {
  testkit::SmtpServer server;
  testkit::SmtpOptions options;
  options.user = "u1";
  options.password = "typed-Pa55";
  // No profile is written beforehand, so the first logon finds nothing to work with and depends on
  // the dialog.
  ASSERT_TRUE(server.start(options)) << server.failure();
  plat::registry::Key installed;
  // Incomplete and no dialog allowed: a logon failure; the dialog cancelled: an abort.
  logon(pm::MAPI_E_LOGON_FAILURE);
  {
    DialogAnswer cancel("MapiLogonDialog", nullptr, false);
    logon(pm::MAPI_USER_ABORT, pm::MAPI_LOGON_UI);
    EXPECT_TRUE(cancel.seen());
  }
  // A cancelled dialog must not leave the key that marks messaging as installed; it is there only
  // after the completed logon further down.
  EXPECT_NE(plat::registry::Key::open(plat::registry::Hive::LocalMachine, pm::kMessagingKey, installed),
            plat::registry::Result::Ok);

  DialogAnswer answer("MapiLogonDialog", [&](QDialog& d) {
    mapitest::typeInto(d, "server", server.url());
    mapitest::typeInto(d, "sender", "me@here.example");
    mapitest::typeInto(d, "user", "u1");
    mapitest::typeInto(d, "password", "typed-Pa55");
    d.findChild<QComboBox*>("security")->setCurrentIndex(1);
  });
  const pm::LHANDLE h = logon(pm::SUCCESS_SUCCESS, pm::MAPI_LOGON_UI);
  ASSERT_TRUE(answer.seen());
  Mail mail;
  mail.to(pm::MAPI_TO, "a", "a@b.example");
  EXPECT_EQ(mapi_.send(h, 0, mail.message("after logon", "b"), 0, 0), pm::SUCCESS_SUCCESS);

  // A null name selects the default profile, the same one the logon used, so this reads what the
  // dialog stored.
  const pm::Profile stored = pm::readProfile(nullptr);
  EXPECT_EQ(stored.server, server.url());
  EXPECT_EQ(stored.sender, "me@here.example");
  EXPECT_EQ(stored.user, "u1");
  std::string flag;
  ASSERT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine, pm::kMessagingKey, installed),
            plat::registry::Result::Ok);
  installed.queryString(pm::kInstalledValue, flag);
  EXPECT_EQ(flag, "1");
  // Searches every regular file under the test root for the typed password, so a copy outside the
  // known registry values would be found as well.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.path())) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(testkit::readFile(entry.path()).find("typed-Pa55"), std::string::npos) << entry.path();
    }
  }
  // The profile is complete, but a new session has no password: the dialog asks again.
  logon(pm::MAPI_E_LOGON_FAILURE);
}

TEST_F(ProviderTest, TheSendFormLetsTheUserChangeTheMessage) {
  testkit::SmtpServer server;
  ASSERT_TRUE(server.start()) << server.failure();
  ASSERT_TRUE(pm::writeProfile(mapitest::plainProfile(server)));
  // The two contents differ, so the data of the attachment that is left shows which one was
  // removed.
  testkit::writeFile(files_.at("a.tif"), "AAAA");
  testkit::writeFile(files_.at("b.tif"), "BBBB");
  Mail mail;
  mail.to(pm::MAPI_TO, "First", "SMTP:first@x.example")
      .attach(files_.at("a.tif"), nullptr)
      .attach(files_.at("b.tif"), nullptr);
  {
    DialogAnswer cancel("MapiSendForm", nullptr, false);
    // No session: the library logs on by itself, as the send form's flags ask.
    EXPECT_EQ(mapi_.send(0, 0, mail.message("s", "b"), pm::MAPI_LOGON_UI | pm::MAPI_DIALOG, 0), pm::MAPI_USER_ABORT);
  }
  DialogAnswer answer("MapiSendForm", [](QDialog& d) {
    // The form shows the recipient as name and bare address, without the SMTP: prefix the caller
    // passed.
    EXPECT_EQ(d.findChild<QLineEdit*>("to")->text(), "First <first@x.example>");
    mapitest::typeInto(d, "cc", "Second <second@y.example>");
    mapitest::typeInto(d, "subject", "changed");
    auto* list = d.findChild<QListWidget*>("attachments");
    // Row 0 is a.tif, the first one attached; removing it must leave b.tif with its own data.
    list->setCurrentRow(0);
    QTest::mouseClick(d.findChild<QPushButton*>("remove"), Qt::LeftButton);
  });
  EXPECT_EQ(mapi_.send(0, 0, mail.message("s", "b"), pm::MAPI_LOGON_UI | pm::MAPI_DIALOG, 0), pm::SUCCESS_SUCCESS);
  ASSERT_TRUE(answer.seen());
  auto stored = server.messages();
  // One message in all, so the cancelled send before it delivered nothing.
  ASSERT_EQ(stored.size(), 1u);
  testkit::MailMessage m = testkit::readMail(stored[0]);
  EXPECT_EQ(m.subject, "changed");
  EXPECT_EQ(m.cc, "Second <second@y.example>");
  ASSERT_EQ(m.attachments.size(), 1u);
  EXPECT_EQ(m.attachments[0].data, "BBBB");
}

// A logout while the send form stands open over a program's window that
// holds its close (the send it belongs to runs): the form is cancelled with
// its title on stderr, the send gives MAPI_USER_ABORT and nothing goes out;
// stderr tells that the typed message was dropped.
TEST_F(ProviderTest, ALogoutCancelsTheSendFormUnderAHeldClose) {
  testkit::SmtpServer server;
  ASSERT_TRUE(server.start()) << server.failure();
  ASSERT_TRUE(pm::writeProfile(mapitest::plainProfile(server)));
  testkit::SignalledProgram signalled("SendFormEnd", "sender");
  ASSERT_TRUE(signalled.started);
  plat::ui::Application& program = signalled.application;
  // Stands for a program that will not close while its send runs. Ignoring the event refuses the
  // close, and returning true keeps the event from reaching the window.
  struct HeldClose : QObject {
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() != QEvent::Close) return false;
      e->ignore();
      return true;
    }
  } hold;
  QWidget window;
  window.installEventFilter(&hold);
  window.show();
  program.markMainWindow(&window);
  // The logout comes once the form is up; should the form stay open, the
  // user's Cancel ends it and the case fails.
  bool cancelledByTheEnd = true;
  // The send below blocks inside the form's own event loop, so the logout has to come from a timer
  // that this loop serves. It looks every 10 ms until the form is the active modal widget.
  QTimer logout;
  logout.setInterval(10);
  QObject::connect(&logout, &QTimer::timeout, &logout, [&] {
    auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!form || form->objectName() != "MapiSendForm") return;
    // Stopped before the signal, so that the logout is raised just once.
    logout.stop();
    ::raise(SIGTERM);
    // The form is the context object: once it is destroyed the call is dropped, so the captured
    // pointer is not used after its end. Normally the form is gone long before the 20 seconds are
    // over.
    QTimer::singleShot(std::chrono::seconds(20), form, [&cancelledByTheEnd, form] {
      cancelledByTheEnd = false;
      form->reject();
    });
  });
  logout.start();
  Mail mail;
  mail.to(pm::MAPI_TO, "First", "SMTP:first@x.example");
  // Captured just around the send, so the text below holds what was written to stderr while the
  // form was up.
  testing::internal::CaptureStderr();
  EXPECT_EQ(mapi_.send(0, 0, mail.message("s", "typed"), pm::MAPI_LOGON_UI | pm::MAPI_DIALOG, 0), pm::MAPI_USER_ABORT);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(cancelledByTheEnd);
  // "Send Mail" is the title of the form; the object name used above does not appear in the
  // message.
  EXPECT_NE(told.find("The session ends: \"Send Mail\" is cancelled."), std::string::npos) << told;
  // The caller hears a Cancel: the loss of what was typed is told.
  EXPECT_NE(told.find("The session ends: the message \"s\" is not sent, and its text is dropped."), std::string::npos)
      << told;
  EXPECT_TRUE(server.messages().empty());
  // The application object outlives the window, which is local, so it must let go of the pointer
  // before the test returns.
  window.removeEventFilter(&hold);
  program.markMainWindow(nullptr);
}

TEST_F(ProviderTest, TypedAddressesResolveAndShow) {
  testkit::SmtpServer server;
  ASSERT_TRUE(server.start()) << server.failure();
  ASSERT_TRUE(pm::writeProfile(mapitest::plainProfile(server)));
  const pm::LHANDLE h = logon();
  pm::MapiRecipDesc* r = nullptr;
  // A typed address needs no address book: the bare address becomes the name, and the address
  // field gets the SMTP: prefix.
  ASSERT_EQ(mapi_.resolve(h, 0, const_cast<char*>("SMTP:ann@a.example"), 0, 0, &r), pm::SUCCESS_SUCCESS);
  EXPECT_STREQ(r->lpszName, "ann@a.example");
  EXPECT_STREQ(r->lpszAddress, "SMTP:ann@a.example");
  EXPECT_EQ(mapi_.freeBuffer(r), pm::SUCCESS_SUCCESS);
  // The library recognises that the block is no longer its own and reports a failure; the pointer
  // is passed here but not followed.
  EXPECT_EQ(mapi_.freeBuffer(r), pm::MAPI_E_FAILURE);  // not ours any more
  // A plain name has no address in it, and without MAPI_DIALOG the user cannot be asked for one.
  EXPECT_EQ(mapi_.resolve(h, 0, const_cast<char*>("Ann"), 0, 0, &r), pm::MAPI_E_UNKNOWN_RECIPIENT);
  {
    // The user supplies only the address; the name that was asked for stays "Ann".
    DialogAnswer typed("MapiResolveDialog", [](QDialog& d) { mapitest::typeInto(d, "address", "ann@a.example"); });
    ASSERT_EQ(mapi_.resolve(h, 0, const_cast<char*>("Ann"), pm::MAPI_DIALOG, 0, &r), pm::SUCCESS_SUCCESS);
    EXPECT_STREQ(r->lpszName, "Ann");
    EXPECT_STREQ(r->lpszAddress, "SMTP:ann@a.example");
    {
      DialogAnswer shown("MapiDetailsDialog", [](QDialog& d) {
        EXPECT_TRUE(d.findChild<QLineEdit*>("address")->isReadOnly());
        EXPECT_EQ(d.findChild<QLineEdit*>("address")->text(), "ann@a.example");
      });
      // MAPI_AB_NOMODIFY is what makes the address field read-only. The entry comes from the
      // resolve above, so it must not be freed until this call is over.
      EXPECT_EQ(mapi_.details(h, 0, r, pm::MAPI_AB_NOMODIFY, 0), pm::SUCCESS_SUCCESS);
      EXPECT_TRUE(shown.seen());
    }
    mapi_.freeBuffer(r);
  }

  pm::ULONG count = 0;
  pm::MapiRecipDesc* picked = nullptr;
  // Simple MAPI allows at most four edit fields, so 5 is refused.
  EXPECT_EQ(mapi_.address(h, 0, nullptr, 5, nullptr, 0, nullptr, 0, 0, &count, &picked), pm::MAPI_E_INVALID_EDITFIELDS);
  // With three edit fields, field0 holds the To recipients and field2 the Bcc ones; field1 stays
  // empty and adds no entry. Two addresses and one make the count of 3.
  DialogAnswer book("MapiAddressDialog", [](QDialog& d) {
    mapitest::typeInto(d, "field0", "Bob <bob@b.example>; carl@c.example");
    mapitest::typeInto(d, "field2", "dan@d.example");
  });
  ASSERT_EQ(mapi_.address(h, 0, nullptr, 3, nullptr, 0, nullptr, 0, 0, &count, &picked), pm::SUCCESS_SUCCESS);
  ASSERT_EQ(count, 3u);
  EXPECT_STREQ(picked[0].lpszName, "Bob");
  EXPECT_STREQ(picked[1].lpszAddress, "SMTP:carl@c.example");
  EXPECT_EQ(picked[2].ulRecipClass, pm::MAPI_BCC);
  // The entries form one block, so freeing the first pointer releases them all.
  EXPECT_EQ(mapi_.freeBuffer(picked), pm::SUCCESS_SUCCESS);
}

TEST(MapiAddresses, EnvelopeAddressesLoseTheirPrefixAndNeverCarryHeaderSyntax) {
  EXPECT_EQ(pm::envelopeAddress("SMTP:a@b.example"), "a@b.example");
  // The outer blanks go first, then the prefix in either case, then the blanks after it.
  EXPECT_EQ(pm::envelopeAddress(" smtp: a@b.example "), "a@b.example");
  // An address with a bracket or line break is refused whole and not cut down to its harmless
  // beginning, since it would become part of an SMTP command.
  EXPECT_EQ(pm::envelopeAddress("a@b.example>\r\nRCPT TO:<x@y>"), "");
  // CR and LF are each replaced by one blank, hence the two blanks; the text stays on a single
  // header line.
  EXPECT_EQ(pm::headerSafe("Subject\r\nBcc: x@y"), "Subject  Bcc: x@y");
}

}  // namespace
