// The command line, the texts and the command OK runs, as tables.
#include "notice_fixture.h"

#include <plat/cmdline.h>
#include <plat/profile.h>

namespace heraldtest {
namespace {

using herald::Mode;

TEST(CommandLine, ScanModeOnlyForAnExactDashSWithTheWindowFromTheFourthCharacter) {
  struct Case {
    const char* line;
    Mode mode;
    uint32_t window;
    bool missing;
  };
  // The number is read from index 3 up to the first character that is no digit: "-s:77" gives 77
  // and "-s 12ab" gives 12. No digits at all counts as a missing window. 99999999999 does not fit
  // into 32 bits and gives 0, yet it is not missing, since a number was there. Lines for the other
  // modes leave both fields at their defaults.
  const Case cases[] = {
      {"", Mode::Receive, 0, false},         {"-s 1234", Mode::Scan, 1234, false},
      {"-S 1234", Mode::Receive, 0, false},  {"-s:77", Mode::Scan, 77, false},
      {"-s 12ab", Mode::Scan, 12, false},    {"-s", Mode::Scan, 0, true},
      {"-s x", Mode::Scan, 0, true},         {"-s 99999999999", Mode::Scan, 0, false},
      {"x -s 5", Mode::Receive, 0, false},     {"-f 1003", Mode::SendFailed, 0, false},
      {"-j", Mode::JournalFull, 0, false},     {"-d full /in", Mode::FolderFault, 0, false},
  };
  for (const Case& c : cases) {
    const herald::Start s = herald::ParseCommandLine(c.line);
    EXPECT_EQ(s.mode, c.mode) << c.line;
    EXPECT_EQ(s.answerWindow, c.window) << c.line;
    EXPECT_EQ(s.missingWindow, c.missing) << c.line;
  }
}

TEST_F(NoticeFiles, TheFolderNoticeNamesTheFolderAndItsReasonAlsoWithoutConfiguredTexts) {
  // join() quotes the folder, so its blanks do not split it. The "%2" in its name is there on
  // purpose: filling in %1 and then searching the result for %2 would put the reason into the
  // folder's name.
  const herald::Start s = herald::ParseCommandLine(plat::cmdline::join({"-d", "readonly", "/media/my %2 stick/In"}));
  EXPECT_EQ(s.mode, Mode::FolderFault);
  EXPECT_EQ(s.reason, "readonly");
  EXPECT_EQ(s.folder, "/media/my %2 stick/In");
  // Of the reasons only "full" gets a text here, so the checks below can tell configured, unknown
  // and built-in reasons apart.
  writeCfg("DirHeraldCaption=Not stored\nDirHeraldMessage=Cannot store in %1, as %2\nDirHeraldFull=it is full\n");
  EXPECT_EQ(herald::ReadTexts(cfg_, Mode::FolderFault).caption, "Not stored");
  EXPECT_EQ(herald::FolderFaultMessage(cfg_, "full", s.folder), "Cannot store in /media/my %2 stick/In, as it is full");
  // An unknown reason is shown as given; a key not configured has its
  // built-in text.
  EXPECT_EQ(herald::FolderFaultMessage(cfg_, "odd", "/in"), "Cannot store in /in, as odd");
  EXPECT_EQ(herald::FolderFaultMessage(cfg_, "missing", "/in"), "Cannot store in /in, as the folder does not exist.");
  // A configuration from before the folder notice: every text built in.
  const std::string old = folder_.at("missing.cfg");
  // The file does not exist, and this mode still has a caption. The receive mode, by contrast,
  // gives empty texts for a missing file.
  EXPECT_EQ(herald::ReadTexts(old, Mode::FolderFault).caption, "Received fax or scan not stored");
  EXPECT_EQ(herald::FolderFaultMessage(old, "readonly", "/in"),
            "What the device received cannot be stored in the folder /in: the folder cannot be written to (it is "
            "read-only). It stays in the device and is stored once the folder can take it.");
}

TEST_F(NoticeFiles, TextsByModeAndEmptyWhenAbsent) {
  writeCfg("HeraldCaption=Fax\nHeraldMessage=A fax came.\nHeraldButton1=Open\nHeraldButton2=Later\n"
           "ScnHeraldCaption=Scan\nScnHeraldButton1=Take\n" +
           std::string("ScnHeraldMessage=") + std::string(300, 'x') + "\n");
  const herald::Texts fax = herald::ReadTexts(cfg_, Mode::Receive);
  EXPECT_EQ(fax.caption, "Fax");
  EXPECT_EQ(fax.message, "A fax came.");
  EXPECT_EQ(fax.ok, "Open");
  EXPECT_EQ(fax.close, "Later");
  const herald::Texts scan = herald::ReadTexts(cfg_, Mode::Scan);
  EXPECT_EQ(scan.caption, "Scan");
  EXPECT_EQ(scan.ok, "Take");
  // Of the 300 characters written, 259 are left, as the last place in the buffer goes to the
  // terminating zero.
  EXPECT_EQ(scan.message, std::string(259, 'x'));  // a 260-character buffer
  // ScnHeraldButton2 is not configured, and the receive notice's "Later" is not borrowed for it.
  EXPECT_EQ(scan.close, "");
  const herald::Texts none = herald::ReadTexts(folder_.at("missing.cfg"), Mode::Receive);
  // The joined string is empty only if each of the four texts is.
  EXPECT_EQ(none.caption + none.message + none.ok + none.close, "");
}

TEST_F(NoticeFiles, TheCommandIsTheFaxProgramsFolderAndTheConfiguredWords) {
  struct Case {
    const char* softwareName;  // nullptr: no value
    const char* process;
    std::vector<std::string> command;
  };
  // The folder is what precedes the last slash or backslash of the registry value, and its blanks
  // are kept: "/opt/my fax/Dispatcher" gives "/opt/my fax/Logbook" as one word. The configured
  // entry, however, is split at blanks unless quoted. An empty command means that there is nothing
  // to start.
  const Case cases[] = {
      {"/opt/fax/Dispatcher", "Logbook", {"/opt/fax/Logbook"}},
      {"/opt/fax/Dispatcher", "Logbook -r \"two words\"", {"/opt/fax/Logbook", "-r", "two words"}},
      {"/opt/my fax/Dispatcher", "Logbook", {"/opt/my fax/Logbook"}},
      {"C:\\Fax\\Dispatcher.exe", "Logbook.exe", {"C:\\Fax\\Logbook.exe"}},
      // No folder: the program is not looked for along PATH.
      {"Dispatcher", "Logbook", {}},
      {nullptr, "Logbook", {}},
      {"/opt/fax/Dispatcher", "", {}},
  };
  for (const Case& c : cases) {
    writeCfg(std::string("HeraldProcess=") + c.process + "\n");
    if (c.softwareName) {
      setSoftwareName(c.softwareName);
    } else {
      // The registry value outlives a round of the loop, so the row without one has to delete what
      // an earlier row set. If the key cannot be opened, there is nothing to delete.
      plat::registry::Key key;
      if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, "SOFTWARE\\Test\\Fax Sender", key) ==
          plat::registry::Result::Ok)
        key.deleteValue("SOFTWARE NAME");
    }
    // A null char pointer must not be streamed, hence the substitute text for the row without a
    // value.
    EXPECT_EQ(herald::ProgramCommand(cfg_), c.command) << (c.softwareName ? c.softwareName : "(none)") << " + " << c.process;
  }
}

TEST_F(NoticeFiles, AFaxThatDidNotGoIsToldWithTheJournalsTextForItsCode) {
  writeCfg("SndHeraldCaption=Fax not sent\nSndHeraldMessage=A fax could not be sent.\n");
  EXPECT_EQ(herald::ReadTexts(cfg_, Mode::SendFailed).caption, "Fax not sent");
  // "-1" is a result code here and must not be taken for another option; the next check shows that
  // the blank after "-f" may be left out.
  EXPECT_EQ(herald::ParseCommandLine("-f -1").reason, "-1");
  EXPECT_EQ(herald::ParseCommandLine("-f1003").reason, "1003");
  // The recipient and the document, each one argument however many blanks
  // it holds; missing ones are empty.
  herald::Start s = herald::ParseCommandLine(plat::cmdline::join({"-f", "1003", "Smith & Co", "03 555", "Q3 \"draft\""}));
  EXPECT_EQ(s.reason, "1003");
  EXPECT_EQ(s.name, "Smith & Co");
  EXPECT_EQ(s.number, "03 555");
  EXPECT_EQ(s.document, "Q3 \"draft\"");
  writeCfg("SndHeraldRecipient=Recipient %1\n");  // the document's line built in
  EXPECT_EQ(herald::SendFailedJob(cfg_, s), "Recipient Smith & Co (03 555)\nDocument: Q3 \"draft\"");
  // The empty quoted argument holds the place of the name. Without it 0123 would be read as the
  // name.
  s = herald::ParseCommandLine("-f 1003 \"\" 0123");
  // With no name the number stands alone, without brackets, and with no document there is no
  // second line.
  EXPECT_EQ(herald::SendFailedJob(cfg_, s), "Recipient 0123");
  s.number.clear();
  s.name = "Smith";
  EXPECT_EQ(herald::SendFailedJob(cfg_, s), "Recipient Smith");
  // Neither a recipient nor a document gives an empty string, not labels with nothing behind them.
  EXPECT_EQ(herald::SendFailedJob(cfg_, herald::ParseCommandLine("-f 1003")), "");
  writeCfg("SndHeraldCaption=Fax not sent\nSndHeraldMessage=A fax could not be sent.\n");
  setSoftwareName(folder_.at("Dispatcher"));
  plat::profile::writeString("LogManagerLabelName", "ErrCode-1", "Failed: the device did not answer",
                             folder_.at("Language_Log.ini"));
  // A code with a text in the journal's file gives that text, one without gives "Result" and the
  // code, and no code gives nothing.
  EXPECT_EQ(herald::FailureReason(cfg_, "-1"), "Failed: the device did not answer");
  EXPECT_EQ(herald::FailureReason(cfg_, "9999"), "Result 9999");
  EXPECT_EQ(herald::FailureReason(cfg_, ""), "");
  // OK opens the journal on its send view.
  writeCfg("HeraldProcess=Logbook -r\nSndHeraldProcess=Logbook\n");
  setSoftwareName("/opt/fax/Dispatcher");
  EXPECT_EQ(herald::ProgramCommand(cfg_, Mode::SendFailed), std::vector<std::string>{"/opt/fax/Logbook"});
  writeCfg("JnlHeraldProcess=Logbook\n");
  EXPECT_EQ(herald::ProgramCommand(cfg_, Mode::JournalFull), std::vector<std::string>{"/opt/fax/Logbook"});
  // A configuration from before the full-journal notice: its texts and the
  // program its OK opens are built in.
  writeCfg("HeraldCaption=Fax\n");
  const herald::Texts full = herald::ReadTexts(cfg_, Mode::JournalFull);
  EXPECT_EQ(full.caption, "Receive journal full");
  // The first 27 characters are the opening that names what waits; the 28th shows that the rest of
  // the sentence follows.
  EXPECT_EQ(full.message.substr(0, 28), "A fax waits in the device: t");
  // What waits is said as it is: a scan is no fax.
  for (const auto& [line, opening] : {std::pair{"-j", "A fax waits in the device: "},
                                     std::pair{"-j scan", "A scanned document waits in the device: "}}) {
    const herald::Start start = herald::ParseCommandLine(line);
    EXPECT_EQ(start.mode, Mode::JournalFull) << line;
    EXPECT_TRUE(herald::JournalFullMessage(cfg_, start.reason).starts_with(opening)) << line;
  }
  // Fax and scan have a message key each, and the reason picks between them.
  writeCfg("JnlHeraldMessage=Fax waits\nJnlScnHeraldMessage=Scan waits\n");
  EXPECT_EQ(herald::JournalFullMessage(cfg_, ""), "Fax waits");
  EXPECT_EQ(herald::JournalFullMessage(cfg_, herald::kScanWaits), "Scan waits");
  // These texts were read before the configuration was last rewritten, so they are still the
  // built-in ones.
  EXPECT_EQ(full.ok + "|" + full.close, "OK|Close");
  // The current configuration sets messages but no JnlHeraldProcess, so the built-in command
  // applies, with "-r". The folder comes from the registry value set further up.
  EXPECT_EQ(herald::ProgramCommand(cfg_, Mode::JournalFull), (std::vector<std::string>{"/opt/fax/Logbook", "-r"}));
}

}  // namespace
}  // namespace heraldtest
