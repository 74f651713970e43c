// The port controller as a real process: its command line, its window and
// commands, the send queue worked off against the simulated device, the
// journal's cancel, received faxes announced, power save and the session
// start flags.
#include "porter_fixture.h"

#include <devsim/fax_services.h>
#include <libtiff_files.h>
#include <mfp/command_block.h>
#include <mfp/settings.h>

#include <plat/db.h>
#include <plat/file.h>
#include <plat/path.h>
#include <testkit/job_file.h>
#include <testkit/program_folder.h>
#include <testkit/tiff_builder.h>
#include <testkit/ports.h>
#include <testkit/tools.h>
#include <testkit/virtual_display.h>
#include <testkit/wait.h>

#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace porter::testing {
namespace {

namespace msg = plat::message;

// The acted hook that records each document the device accepts to send:
// whether it is whole (its end received, each page's last block ending the
// page) and its pages.
using SentDocument = std::pair<bool, size_t>;
std::function<void(uint16_t)> documentRecorder(devsim::FaxState& s, std::vector<SentDocument>& documents) {
  return [&s, &documents](uint16_t code) {
    if (code != mfp::MemorySend || !s.sends.back().accepted) return;
    const devsim::StoredDocument& d = s.files.at(s.sentFrn.at(s.sends.back().job));
    bool whole = d.complete;
    for (const devsim::StoredPage& p : d.pages) whole = whole && !p.blockFlags.empty() && p.blockFlags.back() != 0;
    documents.emplace_back(whole, d.pages.size());
  };
}

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

constexpr const char* kCaption = "Norvalent Port Controller";

// A fax of one page waiting in the device as its document 21.
void holdOnePageFax(devsim::FaxState& s) {
  devsim::WaitingPage page;
  page.length = 0x8000 | 40;
  page.data.assign(160, 0);
  s.receiveJob = 0x44;
  s.waiting[21].pages = {page};
}

TEST_F(PorterTest, CommandLineSingleInstanceAndRemove) {
  ASSERT_NO_FATAL_FAILURE(ready());
  // "-remove" without a running port controller ends at once.
  EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
  EXPECT_EQ(msg::findWindow("cPorter", nullptr), 0u);
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
  const msg::HWND w = window();
  ASSERT_NE(w, 0u);
  EXPECT_EQ(msg::windowText(w), kCaption);
  // A second start with "-n" ends silently, without arguments with the box.
  EXPECT_EQ(runToEnd({"-n"}), 0u);
  EXPECT_TRUE(askedBoxes().empty());
  EXPECT_EQ(runToEnd({}, "porter_host", {"PORTER_TEST_ANSWERS=1"}), 0u);
  EXPECT_EQ(askedBoxes(),
            (std::vector<std::string>{std::string(kCaption) + "|The port controller is already running.|1"}));
  EXPECT_TRUE(started.back().running());
  // "-remove" ends the running one.
  EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
  EXPECT_TRUE(gone(started.back()));
  EXPECT_EQ(started.back().exitCode(), 0u);
  EXPECT_EQ(msg::findWindow("cPorter", nullptr), 0u);
}

TEST_F(PorterTest, QueuedJobsAreSentAndCancelledFromTheJournal) {
  ASSERT_NO_FATAL_FAILURE(ready({{"Output Timer", 1}, {"End Timer", 1}}));
  ASSERT_EQ(enterJob(), 1);
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
  EXPECT_TRUE(rowsBecome("Status, ErrCode, CSPages", "16 0 3")) << sendRows("Status, ErrCode, CSPages") << log();
  // A job the device keeps running is cancelled from the journal: 11, taken
  // as 12, and ended as cancelled.
  dev([](devsim::FaxState& s) { s.transmission.runningEnquiries = 100000; });
  ASSERT_EQ(enterJob(), 2);
  ASSERT_TRUE(rowsBecome("Status", "16;2"));
  const int32_t second = 2;
  ASSERT_EQ(journal.cancel(outFolder.c_str(), &second), 1);
  EXPECT_TRUE(rowsBecome("Status, ErrCode", "16 0;16 1040")) << sendRows("Status, ErrCode");
  dev([](devsim::FaxState& s) { EXPECT_FALSE(s.cancelled.empty()); });
  // A row without a fax number ends with an error instead of staying in
  // progress; the next row is sent.
  dev([](devsim::FaxState& s) { s.transmission.runningEnquiries = 0; });
  const std::string record = ledger::testing::SendJob({{"CSNumber", " "}});
  const int32_t lone = 0;
  const int32_t third = journal.create(outFolder.c_str(), record.c_str(), &lone);
  ASSERT_EQ(third, 3);
  ASSERT_EQ(journal.waitReady(outFolder.c_str(), &third), 1);
  EXPECT_TRUE(rowsBecome("Status, ErrCode", "16 0;16 1040;16 -1")) << sendRows("Status, ErrCode");
  EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
  EXPECT_TRUE(gone(started.back()));
}

TEST_F(PorterTest, FaxesWhosePageFileLostItsPagesEndAndTheFaxesBehindThemGo) {
  // Each of the first three job files changed after its fax was queued: it
  // ends as failed, told as such (the cut one as damaged), without the
  // device dialling with an empty document, and the intact fourth fax goes.
  ASSERT_NO_FATAL_FAILURE(ready({{"Output Timer", 1}, {"End Timer", 1}}));
  for (int32_t id = 1; id <= 4; ++id) ASSERT_EQ(enterJob(), id);
  ASSERT_TRUE(std::filesystem::remove(outFolder + "SND00001.rqt"));
  ASSERT_TRUE(testkit::writeFile(outFolder + "SND00002.rqt", ""));
  ASSERT_TRUE(testkit::CutBeforeFirstPageData(outFolder + "SND00003.rqt"));
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
  EXPECT_TRUE(rowsBecome("Status, ErrCode", "16 -403;16 -403;16 -404;16 0"))
      << sendRows("Status, ErrCode, CSPages") << log();
  dev([](devsim::FaxState& s) {
    ASSERT_EQ(s.sends.size(), 1u);
    EXPECT_EQ(s.sends[0].pages, 3u);
    EXPECT_TRUE(s.files.empty());
  });
  EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
  EXPECT_TRUE(gone(started.back()));
}

TEST_F(PorterTest, AFaxWhoseJobFileWasCutSendsOnlyTheWholePagesBeforeTheCutAndEndsAsDamaged) {
  // Three faxes of three pages whose job files a write stopped short of
  // their end, then an intact one.  The device gets only whole pages (its
  // documents complete), each damaged fax ends failed with its own code
  // after the pages before the cut, and the fax behind them goes.
  ASSERT_NO_FATAL_FAILURE(ready({{"Output Timer", 1}, {"End Timer", 1}}));
  for (int32_t id = 1; id <= 4; ++id) ASSERT_EQ(enterJob(), id);
  const auto cut = [&](int32_t id, auto where) {
    const std::string path = outFolder + "SND0000" + std::to_string(id) + ".rqt";
    const std::string bytes = testkit::readFile(path);
    return testkit::CutFile(path, where(bytes));
  };
  // Inside the size record that follows the second page's top.
  ASSERT_TRUE(cut(1, [](const std::string& b) { return testkit::JobFilePageTop(b, 2) + 4 + 3; }));
  // Halfway through the second page's first block of data.
  ASSERT_TRUE(cut(2, [](const std::string& b) { return testkit::JobFilePageDataMiddle(b, 2); }));
  // Between the second page's end and the third page's top.
  ASSERT_TRUE(cut(3, [](const std::string& b) { return testkit::JobFilePageTop(b, 3); }));
  std::vector<SentDocument> documents;
  dev([&](devsim::FaxState& s) { s.acted = documentRecorder(s, documents); });
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
  EXPECT_TRUE(rowsBecome("Status, ErrCode, CSPages", "16 -404 1;16 -404 1;16 -404 2;16 0 3"))
      << sendRows("Status, ErrCode, CSPages") << log();
  dev([&](devsim::FaxState& s) {
    s.acted = nullptr;
    EXPECT_EQ(documents, (std::vector<SentDocument>{{true, 1}, {true, 1}, {true, 2}, {true, 3}}));
    EXPECT_TRUE(s.files.empty());
  });
  EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
  EXPECT_TRUE(gone(started.back()));
}

TEST_F(PorterTest, AFaxWhosePageImageWasDamagedSendsOnlyItsWholePagesAndTheFaxesBehindItGo) {
  // Faxes of three pages whose rows send from their TIFF page image, each
  // image changed after the fax was queued; then a fax sending from its
  // job file whose image beside it was cut (the send does not read it), and
  // an intact one.  The device gets whole documents only, each damaged fax
  // ends failed with the reason in its code, and the faxes behind go.
  ASSERT_NO_FATAL_FAILURE(ready({{"Output Timer", 1}, {"End Timer", 1}}));
  const auto image = [&](int32_t id) { return outFolder + "SND0000" + std::to_string(id) + ".tif"; };
  const auto cutInSecondPage = [](const std::string& path) {
    return testkit::CutFile(path, testkit::TiffStripMiddle(testkit::readFile(path), 2));
  };
  const struct Case {
    const char* what;
    bool fromImage;
    std::function<bool(const std::string&)> damage;
    const char* row;
  } cases[] = {
      {"image removed", true, [](const std::string& p) { return std::filesystem::remove(p); }, "16 -403 0"},
      {"image emptied", true, [](const std::string& p) { return testkit::writeFile(p, ""); }, "16 -403 0"},
      {"image cut inside its second page", true, cutInSecondPage, "16 -404 1"},
      {"image replaced by text", true, [](const std::string& p) { return testkit::writeFile(p, "notes\n"); },
       "16 -404 0"},
      {"job file sent, its image beside it cut", false, cutInSecondPage, "16 0 3"},
      {"intact image", true, [](const std::string&) { return true; }, "16 0 3"},
  };
  for (int32_t id = 1; id <= int32_t(std::size(cases)); ++id) ASSERT_EQ(enterJob(), id);
  std::string want;
  {
    plat::db::Database db;
    ASSERT_EQ(plat::db::Database::open(outFolder + "SndLogbook.mdb", db), plat::db::Result::Ok);
    for (int32_t id = 1; id <= int32_t(std::size(cases)); ++id) {
      const Case& c = cases[id - 1];
      SCOPED_TRACE(c.what);
      if (c.fromImage) {
        ASSERT_EQ(db.execute("UPDATE T_OutLog SET JobFile = ? WHERE RecId = ?",
                             {"SND0000" + std::to_string(id) + ".tif", int64_t{id}}),
                  plat::db::Result::Ok);
      }
      ASSERT_TRUE(c.damage(image(id)));
      want += (want.empty() ? "" : ";") + std::string(c.row);
    }
  }
  std::vector<SentDocument> documents;
  dev([&](devsim::FaxState& s) { s.acted = documentRecorder(s, documents); });
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
  // A row that sent no page keeps its page count empty.
  EXPECT_TRUE(rowsBecome("Status, ErrCode, IFNULL(CSPages, 0)", want)) << sendRows("Status, ErrCode, CSPages") << log();
  dev([&](devsim::FaxState& s) {
    s.acted = nullptr;
    EXPECT_EQ(documents, (std::vector<SentDocument>{{true, 1}, {true, 3}, {true, 3}}));
    EXPECT_TRUE(s.files.empty());
  });
  EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
  EXPECT_TRUE(gone(started.back()));
}

TEST_F(PorterTest, TheSampleSenderTakesBackAJobItCouldNotMakeReadyAndTellsWhy) {
  // A job whose document cannot be copied or made into a device job file is
  // taken back with its files, not left entered (shown as being prepared,
  // never sent); the next job takes its id and goes.
  ASSERT_NO_FATAL_FAILURE(ready({{"Output Timer", 1}, {"End Timer", 1}}));
  const std::string program = chain.installed.folder;
  const std::string queue = plat::path::join(testkit::buildProgramFolder(), "QueueSample");
  auto enter = [&](const std::string& tiff) {
    return testkit::runTool(
        {"env", "-C", program, "NORVALENT_PROGRAM_DIR=" + program, queue, "enter", tiff, "0123456"});
  };
  ASSERT_TRUE(testkit::writeFile(rootPath("text.tif"), "not an image\n"));
  ASSERT_TRUE(plat::path::ensureFolder(rootPath("folder.tif")));
  struct Case {
    std::string tiff, why;
  } cases[] = {{rootPath("missing.tif"), "cannot copy"},
               {rootPath("folder.tif"), "cannot copy"},
               {rootPath("text.tif"), "no device job file could be made from"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tiff);
    const testkit::ToolRun r = enter(c.tiff);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find(c.why + " " + c.tiff + "; the job was not queued and is taken back"), std::string::npos)
        << r.err;
    EXPECT_EQ(sendRows("RecId, DelFlag"), "1 1");
    EXPECT_FALSE(plat::path::exists(outFolder + "SND00001.tif"));
    EXPECT_FALSE(plat::path::exists(outFolder + "SND00001.rqt"));
  }
  ASSERT_TRUE(testkit::runTool({program + "/SampleFax", rootPath("fax.tif")}).ok());
  const testkit::ToolRun good = enter(rootPath("fax.tif"));
  ASSERT_TRUE(good.ok()) << good.out << good.err;
  EXPECT_NE(good.out.find("Entered send job 1:"), std::string::npos) << good.out;
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
  EXPECT_TRUE(rowsBecome("Status, ErrCode, CSPages, DelFlag", "16 0 3 0"))
      << sendRows("Status, ErrCode, DelFlag") << log();
  EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
  EXPECT_TRUE(gone(started.back()));
}

TEST_F(PorterTest, ExitWithAJobRunningEndsItAsInterruptedWhateverTheStartFlag) {
  // The device's job is cancelled, so that it does not go on sending a fax
  // the next start queues again, and the row ends as interrupted: at
  // "-remove" and at the end of the session (SIGTERM) alike.
  struct Case {
    uint32_t flag;
    bool bySignal;
  };
  for (const Case c : {Case{0u, false}, Case{1u, false}, Case{0u, true}}) {
    const uint32_t flag = c.flag;
    SCOPED_TRACE(::testing::Message() << flag << (c.bySignal ? " SIGTERM" : " -remove"));
    ASSERT_NO_FATAL_FAILURE(ready({{"Output Timer", 1}, {"End Timer", 1}, {"CFP Start Flag", flag}}));
    dev([](devsim::FaxState& s) { s.transmission.runningEnquiries = 100000; });
    ASSERT_EQ(enterJob(), 1);
    started.emplace_back();
    ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
    ASSERT_TRUE(rowsBecome("Status", "2"));
    // The transmission is at the device, which is asked how it goes.
    ASSERT_TRUE(testkit::waitUntil([&] { return dev([](devsim::FaxState& s) { return !s.enquiries.empty(); }); }));
    if (c.bySignal) ASSERT_EQ(::kill(static_cast<pid_t>(started.back().id()), SIGTERM), 0);
    else EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
    EXPECT_TRUE(gone(started.back()));
    EXPECT_EQ(started.back().exitCode(), 0u);
    EXPECT_EQ(sendRows("Status, ErrCode"), "16 -10");
    dev([](devsim::FaxState& s) { EXPECT_EQ(s.cancelled.size(), 1u); });
    TearDown();
    SetUp();
  }
}

TEST_F(PorterTest, AFaxThatDidNotGoIsToldByTheNotice) {
  ASSERT_NO_FATAL_FAILURE(ready({{"Output Timer", 1}, {"End Timer", 1}, {"Receive Notice", 1}}));
  dev([](devsim::FaxState& s) {
    s.transmission.result = 3;  // the line is busy
    s.transmission.pagesSent = 0;
  });
  // The notice names the recipient and the document, blanks and all, and
  // the number as entered, not in the form the device dials ("03 5555-12").
  ASSERT_EQ(ledger::testing::EnterSampleJob(journal, outFolder, chain.installed.folder, "03-5555,12",
                                            {{"CSName", "Smith & Co"}, {"OFName", "Quarterly report"}}),
            1);
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
  EXPECT_TRUE(rowsBecome("Status, ErrCode", "16 1003")) << sendRows("Status, ErrCode");
  EXPECT_EQ(peerLinesOnce(1),
            std::vector<std::string>{"Herald.exe|-f|1003|Smith & Co|03-5555,12|Quarterly report"});
  // A fax that goes is told by nobody.
  dev([](devsim::FaxState& s) {
    s.transmission.result = 0;
    s.transmission.pagesSent = -1;
  });
  ASSERT_EQ(enterJob(), 2);
  EXPECT_TRUE(rowsBecome("Status, ErrCode", "16 1003;16 0"));
  EXPECT_EQ(peerLines().size(), 1u);
  EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
}

TEST_F(PorterTest, AFullReceiveJournalIsToldOnceAndTheFaxWaitsInTheDevice) {
  // Told with notices off, as the installer leaves them: it is a failure.
  ASSERT_NO_FATAL_FAILURE(ready({{"Receive Timer", 1}, {"Receive Notice", 0}}));
  // A receive journal whose record ids are all in use.
  uint8_t row[ledger::kInJobRowSize] = {};
  row[ledger::in_job::JobId.offset] = '1';
  int32_t id = 0;
  const std::string folder = chain.inFolder + "/";
  ASSERT_EQ(journal.createRecv(folder.c_str(), row, &id), 1);
  ASSERT_EQ(testkit::runTool({"sqlite3", folder + "RcvLogbook.mdb", "UPDATE T_InLog SET RecId = 999, Status = 16"})
                .exitCode,
            0);
  dev(holdOnePageFax);
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
  EXPECT_EQ(peerLinesOnce(1), std::vector<std::string>{"Herald.exe|-j"}) << log();
  // Told once however often the poll finds the fax.
  const size_t polls = occurrences(log(), "MFPrecieve_EVENT");
  EXPECT_TRUE(testkit::waitUntil([&] { return occurrences(log(), "MFPrecieve_EVENT") >= polls + 2; }));
  EXPECT_EQ(peerLines().size(), 1u);
  dev([](devsim::FaxState& s) { EXPECT_EQ(s.waiting.count(21), 1u); });
  // A row deleted in the journal: the fax goes into its id and is erased in
  // the device; nothing more is told.
  ASSERT_EQ(testkit::runTool({"sqlite3", folder + "RcvLogbook.mdb", "UPDATE T_InLog SET DelFlag = 1"}).exitCode, 0);
  EXPECT_TRUE(testkit::waitUntil([&] { return dev([](devsim::FaxState& s) { return s.waiting.count(21); }) == 0; }))
      << log();
  EXPECT_TRUE(std::filesystem::exists(folder + "RCV00999.tif"));
  EXPECT_EQ(peerLines().size(), 1u);
  EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
}

TEST_F(PorterTest, AFaxForAReceiveFolderThatIsGoneIsToldOnceAndStoredOnceTheFolderIsBack) {
  ASSERT_NO_FATAL_FAILURE(ready({{"Receive Timer", 1}, {"Receive Notice", 0}}));
  dev(holdOnePageFax);
  std::filesystem::remove_all(chain.inFolder);
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
  EXPECT_EQ(peerLinesOnce(1), std::vector<std::string>{"Herald.exe|-d|missing|" + chain.inFolder}) << log();
  const size_t polls = occurrences(log(), "MFPrecieve_EVENT");
  EXPECT_TRUE(testkit::waitUntil([&] { return occurrences(log(), "MFPrecieve_EVENT") >= polls + 2; }));
  EXPECT_EQ(peerLines().size(), 1u);
  dev([](devsim::FaxState& s) { EXPECT_EQ(s.waiting.count(21), 1u); });
  // The folder back: the fax is stored, whole and once, and erased in the
  // device; nothing more is told.  The reception's note goes just after the
  // device lets go of the fax.
  ASSERT_TRUE(std::filesystem::create_directory(chain.inFolder));
  EXPECT_TRUE(testkit::waitUntil([&] {
    return dev([](devsim::FaxState& s) { return s.waiting.count(21); }) == 0 &&
           !std::filesystem::exists(chain.inFolder + "/ReceiveInFlight.dat");
  })) << log();
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(chain.inFolder))
    if (e.path().filename() != "RcvLogbook.mdb") files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"RCV00001.tif"});
  EXPECT_EQ(peerLines().size(), 1u);
  EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
}

TEST_F(PorterTest, WaitingFaxIsFetchedAndAnnouncedEvenInPowerSave) {
  // The send poll goes on beside it, every two seconds.
  ASSERT_NO_FATAL_FAILURE(
      ready({{"Receive Timer", 3}, {"Receive Notice", 1}, {"DataBase Reg", 3}, {"Output Timer", 1}}));
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
  const msg::HWND w = window();
  ASSERT_NE(w, 0u);
  // Power save (before the first timed receive) stops the timed receive poll.
  ASSERT_EQ(msg::sendMessageTimeout(w, msg::WM_COMMAND, 1281, 1, 10000), msg::Result::Ok);
  const size_t before = chain.device->runs(mfp::EnquiryStatus);
  // Three send polls later a receive poll would have come twice over.
  const size_t sendPolls = occurrences(log(), "MFPsend_EVENT");
  EXPECT_TRUE(testkit::waitUntil([&] { return occurrences(log(), "MFPsend_EVENT") >= sendPolls + 3; }));
  EXPECT_EQ(chain.device->runs(mfp::EnquiryStatus), before);
  // A waiting fax still gets fetched, and the notice program announces it.
  dev(holdOnePageFax);
  ASSERT_EQ(msg::postMessage(w, msg::WM_COMMAND, 1280, 0), msg::Result::Ok);
  EXPECT_EQ(peerLinesOnce(1), std::vector<std::string>{"Herald.exe"}) << log();
  EXPECT_TRUE(plat::path::exists(chain.inFolder + "/RCV00001.tif"));
  EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
  EXPECT_TRUE(gone(started.back()));
}

TEST_F(PorterTest, AWaitingFaxReachesTheInFolderAndTheJournalOnceWithTheInstalledSettings) {
  // Nothing set beyond the installer's settings but a receive poll.
  options.numbers.clear();
  ASSERT_NO_FATAL_FAILURE(ready({{"Receive Timer", 1}}));
  ASSERT_NO_FATAL_FAILURE(holdSampleFax());
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
  const std::string journalFile = chain.inFolder + "/RcvLogbook.mdb";
  auto rowsNow = [&] {
    std::string out;
    plat::db::Database db;
    plat::db::OpenOptions o;
    o.access = plat::db::Access::ReadOnly;
    if (plat::db::Database::open(journalFile, db, o) != plat::db::Result::Ok) return out;
    db.forEach("SELECT Status, ErrCode, CSPages, CSRemote, JobFile FROM T_InLog", {},
               [&](const std::vector<plat::db::Value>& v) {
                 for (const plat::db::Value& x : v) out += x.asText() + "|";
                 return true;
               });
    return out;
  };
  const std::string want = "16|0|3|Norvalent|RCV00001.tif|";
  EXPECT_TRUE(testkit::waitUntil([&] { return rowsNow() == want; }, std::chrono::seconds(60),
                                  std::chrono::milliseconds(100)))
      << rowsNow() << log();
  // Erased in the device once it is in; a few more polls store nothing more.
  EXPECT_TRUE(testkit::waitUntil([&] { return dev([](devsim::FaxState& s) { return s.waiting.count(0x100); }) == 0; }));
  dev([](devsim::FaxState& s) { EXPECT_EQ(s.erased, (std::vector<uint16_t>{0x100})); });
  const size_t polls = occurrences(log(), "MFPrecieve_EVENT");
  EXPECT_TRUE(testkit::waitUntil([&] { return occurrences(log(), "MFPrecieve_EVENT") >= polls + 3; }));
  EXPECT_EQ(rowsNow(), want);
  // The file holds the three pages pixel for pixel.
  std::vector<reference::LibtiffPage> got, sent;
  std::string errors;
  ASSERT_TRUE(reference::readPagesWithLibtiff(chain.inFolder + "/RCV00001.tif", got, &errors)) << errors;
  ASSERT_TRUE(reference::readPagesWithLibtiff(rootPath("SampleFax.tif"), sent, &errors)) << errors;
  ASSERT_EQ(got.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(got[i].page.samePixels(sent[i].page)) << i;
  EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
  EXPECT_TRUE(gone(started.back()));
}

TEST_F(PorterTest, SessionStartFlags) {
  // 1 with a device that refuses the session: the Retry box until Cancel,
  // which ends the program.
  ASSERT_NO_FATAL_FAILURE(ready({{"CFP Start Flag", 1}}));
  dev([](devsim::FaxState& s) { s.fail(mfp::StartSession, 133, 0, 0); });
  EXPECT_EQ(runToEnd({"-n"}, "porter_host", {"PORTER_TEST_ANSWERS=4,2"}), 0u);
  const std::vector<std::string> boxes = askedBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], std::string(kCaption) + "|The device session cannot be started. Try again?|4");
  EXPECT_EQ(boxes[1], std::string(kCaption) + "|The device session cannot be started. Try again?|2");
  EXPECT_EQ(msg::findWindow("cPorter", nullptr), 0u);
  // 2 with the same device: no box, and the queue is worked off all the same.
  ASSERT_NO_FATAL_FAILURE(setNumber("CFP Start Flag", 2));
  ASSERT_NO_FATAL_FAILURE(setNumber("Output Timer", 1));
  ASSERT_NO_FATAL_FAILURE(setNumber("End Timer", 1));
  ASSERT_EQ(enterJob(), 1);
  dev([](devsim::FaxState& s) { s.errors.clear(); });
  std::remove(askedFile.c_str());
  started.emplace_back();
  dev([](devsim::FaxState& s) { s.fail(mfp::StartSession, 133, 0, 2); });
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "porter_host"));
  EXPECT_TRUE(rowsBecome("Status, ErrCode", "16 0")) << sendRows("Status, ErrCode") << log();
  EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
  EXPECT_TRUE(gone(started.back()));
  EXPECT_TRUE(askedBoxes().empty());
}

}  // namespace
}  // namespace porter::testing

namespace porter::testing {
namespace {

TEST_F(PorterTest, MenuCommandsAboutBoxAndEndOfSession) {
  ASSERT_NO_FATAL_FAILURE(ready({{"Receive Notice", 0}}));
  ASSERT_NO_FATAL_FAILURE(privateConfig({"SchedulerMenu1=About", "SchedulerMenu1Proc=AboutProc",
                                         "SchedulerMenu2=Notice", "SchedulerMenu2Proc=HeraldProc",
                                         "SchedulerMenu3=Exit", "SchedulerMenu3Proc=EndProc",
                                         "SchedulerMenu4=Stand-in", "SchedulerMenu4Proc=ScanApp from the menu"}));
  started.emplace_back();
  // Cancel at the first end confirmation, OK at the second.
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "porter_host", {"PORTER_TEST_ANSWERS=2,1"}));
  const plat::message::HWND w = window();
  ASSERT_NE(w, 0u);
  // Entry 1 opens the about box, once.
  ASSERT_EQ(plat::message::postMessage(w, plat::message::WM_COMMAND, 1536, 0), plat::message::Result::Ok);
  ASSERT_EQ(plat::message::postMessage(w, plat::message::WM_COMMAND, 1536, 0), plat::message::Result::Ok);
  plat::message::HWND about = 0;
  ASSERT_TRUE(testkit::waitUntil(
      [&] { return (about = plat::message::findWindow("cMFPAbout", "About Norvalent Port Controller")) != 0; }));
  int boxes = 0;
  for (plat::message::HWND h : plat::message::enumWindows()) boxes += plat::message::windowClassName(h) == "cMFPAbout";
  EXPECT_EQ(boxes, 1);
  ASSERT_EQ(plat::message::postMessage(about, plat::message::WM_COMMAND, 1, 0), plat::message::Result::Ok);
  EXPECT_TRUE(testkit::waitUntil([&] { return !plat::message::isWindow(about); }));
  // Entry 2 switches the receive notice and keeps it in the registry.
  ASSERT_EQ(plat::message::sendMessageTimeout(w, plat::message::WM_COMMAND, 1537, 0, 10000), plat::message::Result::Ok);
  uint32_t notice = 9;
  EXPECT_TRUE(mfp::ReadRegDword(mfp::HKEY_LOCAL_MACHINE, chain.installed.mfpSubkey, "Receive Notice", &notice, 9));
  EXPECT_EQ(notice, 1u);
  // Entry 4 starts its command line, split by the Windows rules.
  ASSERT_EQ(plat::message::postMessage(w, plat::message::WM_COMMAND, 1539, 0), plat::message::Result::Ok);
  EXPECT_EQ(peerLinesOnce(1), std::vector<std::string>{"ScanApp|from|the|menu"});
  // Entry 3 ("EndProc"): Cancel keeps the program, OK ends it.
  ASSERT_EQ(plat::message::sendMessageTimeout(w, plat::message::WM_COMMAND, 1538, 0, 10000), plat::message::Result::Ok);
  EXPECT_TRUE(started.back().running());
  ASSERT_EQ(plat::message::postMessage(w, plat::message::WM_COMMAND, 1538, 0), plat::message::Result::Ok);
  EXPECT_TRUE(gone(started.back()));
  EXPECT_EQ(askedBoxes().size(), 2u);
  // The end of the session ends a running port controller at once.
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter"));
  const plat::message::HWND second = window();
  ASSERT_NE(second, 0u);
  plat::message::postMessage(second, plat::message::WM_ENDSESSION, 1, 0);
  EXPECT_TRUE(gone(started.back()));
}

TEST_F(PorterTest, FailedReceiveEndsTheProgramUnderTheWriteErrorSetting) {
  options.numbers["EnableWriteFileError"] = 1;
  ASSERT_NO_FATAL_FAILURE(ready());
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "porter_host", {"PORTER_TEST_ANSWERS=1"}));
  const plat::message::HWND w = window();
  ASSERT_NE(w, 0u);
  // A scan started at the device that brings nothing fails its receive.
  ASSERT_EQ(plat::message::postMessage(w, plat::message::WM_COMMAND, 1283, 0), plat::message::Result::Ok);
  EXPECT_TRUE(gone(started.back(), 60000));
  EXPECT_EQ(askedBoxes(), (std::vector<std::string>{"Norvalent Port Controller|"
                                                    "A receive failure stopped the port controller.|1"}));
}

TEST_F(PorterTest, NetworkScansWaitForTheNoticeAndGoToTheDocumentManager) {
  const int port = testkit::freeLoopbackPort();
  ASSERT_GT(port, 0);
  ASSERT_NO_FATAL_FAILURE(ready({{"Receive Notice", 1}, {"Scanner Application Mode", 0}, {"Scanner File Format", 1}}));
  ASSERT_NO_FATAL_FAILURE(privateConfig({"LpdPortNo=" + std::to_string(port)}));
  setText("SOFTWARE\\RQTN\\Norvalent-QLS\\Document Manager", "Directory Path", peers);
  started.emplace_back();
  // The scan notice answers OK.
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter", {"PORTER_PEER_ANSWER=0"}));
  const plat::message::HWND w = window();
  ASSERT_NE(w, 0u);
  std::string answer;
  // The reception starts at the end of the set-up.
  EXPECT_TRUE(testkit::waitUntil([&] { return !(answer = lpd(port, std::string("\x02scans\n"))).empty(); },
                                 std::chrono::seconds(30), std::chrono::milliseconds(10)));
  ASSERT_EQ(answer, std::string(1, '\0'));
  const std::string page = std::string("II*\0", 4) + "not really a page";
  const std::string job = "\x02scans\n\x03" + std::to_string(page.size()) + " dfA001desk\n" + page +
                          std::string(1, '\0');
  EXPECT_EQ(lpd(port, job), std::string(3, '\0'));
  // The notice in scan mode with the window's handle, then its OK hands the
  // file on: the TIFF could not become a PDF, so the TIFF itself goes.
  const std::vector<std::string> lines = peerLinesOnce(2);
  ASSERT_EQ(lines.size(), 2u) << log();
  EXPECT_EQ(lines[0], "Herald.exe|-s|" + std::to_string(w));
  EXPECT_EQ(lines[1], "Paperdesk.exe|" + chain.scanFolder + "/dfA001desk.tif");
  EXPECT_EQ(runToEnd({"-remove"}, "Porter"), 0u);
  EXPECT_TRUE(gone(started.back()));
}


// A tray that appears after the port controller has started still gets its
// icon: the panel's selection is watched, and the icon asks to be docked.
TEST_F(PorterTest, TheTrayIconComesWhenATrayAppearsLater) {
  if (!testkit::VirtualDisplay::available()) GTEST_SKIP() << "no Xvfb or xdotool";
  testkit::VirtualDisplay x;
  ASSERT_TRUE(x.start());
  ASSERT_NO_FATAL_FAILURE(ready());
  started.emplace_back();
  ASSERT_NO_FATAL_FAILURE(start(started.back(), {"-n"}, "Porter", {"QT_QPA_PLATFORM=xcb", x.environmentEntry()}));
  ASSERT_NE(window(), 0u);
  EXPECT_TRUE(testkit::waitUntil([&] { return log().find("the icon comes with a tray") != std::string::npos; }))
      << log();
  testkit::ToolProcess tray;
  ASSERT_TRUE(tray.start({"env", x.environmentEntry(), testDirectory() + "/tray_host"}));
  ASSERT_EQ(tray.readLine(std::chrono::seconds(30)).value_or("").rfind("tray ", 0), 0u);
  const std::optional<std::string> docked = tray.readLine(std::chrono::seconds(60));
  EXPECT_EQ(docked.value_or("").rfind("dock ", 0), 0u) << docked.value_or("(nothing)");
  tray.stop(2);
  x.stop();
}

}  // namespace
}  // namespace porter::testing
