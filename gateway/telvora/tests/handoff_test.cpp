// The hand-off of attachments to the gateway printer and the attachment
// list's double click.
#include <gtest/gtest.h>

#include <plat/ipc.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <telvora/Handoff.h>
#include <telvora/SendWorker.h>

#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

namespace {

std::string appinfo(const char* key, const std::string& ini) {
  return plat::profile::value("Appinfo", key, ini).value_or("<missing>");
}

struct HandoffFixture {
  testkit::TempRoot root;
  std::string ini = telvora::HandoffIniPath(true);
  std::string tiffDir = root.at("faxout");
  HandoffFixture() {
    std::filesystem::create_directories(tiffDir);
    plat::profile::writeString("Appinfo", "TIFF-DIR", (tiffDir + "/").c_str(), ini);
    plat::profile::writeString("Appinfo", "PROG-NAME", "C:\\Gateway\\Driver.exe", ini);
    plat::profile::writeString("Appinfo", "SELECT-MENU", "PRINT", ini);
  }
};

TEST(Handoff, TiffAttachmentsPassThroughUntouched) {
  HandoffFixture f;
  const auto before = std::filesystem::last_write_time(f.ini);
  bool printed = false;
  for (const char* name : {"/docs/page.TIF", "/docs/page.tiff"}) {
    std::string out;
    EXPECT_EQ(telvora::ConvertAttachmentToTiff(0, name, out, [&](auto, auto&, auto&) { printed = true; }), 0);
    EXPECT_EQ(out, name);
  }
  EXPECT_FALSE(printed);
  EXPECT_EQ(std::filesystem::last_write_time(f.ini), before);
  EXPECT_TRUE(std::filesystem::is_empty(f.tiffDir));
}

TEST(Handoff, KeysNameTheTiffWhilePrintingAndComeBackAfter) {
  HandoffFixture f;
  std::string seenName, seenMenu, seenType, seenProg;
  bool mutexHeld = false;
  std::string out;
  const int32_t r = telvora::ConvertAttachmentToTiff(
      0, "/docs/letter.txt", out, [&](auto, const std::string& doc, const std::string& tiff) {
        EXPECT_EQ(doc, "/docs/letter.txt");
        seenName = appinfo("TIFF-NAME", f.ini);
        seenMenu = appinfo("SELECT-MENU", f.ini);
        seenType = appinfo("FILE-TYPE", f.ini);
        seenProg = appinfo("PROG-NAME", f.ini);
        // Another thread (as another session would) cannot take the mutex now.
        std::thread other([&] {
          plat::ipc::Mutex m;
          plat::ipc::Mutex::open("TELVORAMUTEX", m);
          mutexHeld = plat::ipc::wait(m, 0).status == plat::ipc::WaitResult::Timeout;
        });
        other.join();
        std::ofstream(tiff) << "II*";
      });
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(mutexHeld);
  EXPECT_TRUE(std::regex_match(plat::path::fileNameOf(out), std::regex("TLVX[0-9A-Fa-f]+\\.tif"))) << out;
  EXPECT_EQ(plat::path::folderOf(out), f.tiffDir);
  EXPECT_EQ(seenName, out);
  EXPECT_EQ(seenMenu, "MAIL");
  EXPECT_EQ(seenType, "USERDEFINE");
  EXPECT_EQ(seenProg, "C:\\Gateway\\Vorndo.exe");
  // No ".tmp" twin stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.tiffDir), {}), 1);
  // As before, with the keys that were missing now present and empty.
  EXPECT_EQ(appinfo("SELECT-MENU", f.ini), "PRINT");
  EXPECT_EQ(appinfo("PROG-NAME", f.ini), "C:\\Gateway\\Driver.exe");
  EXPECT_EQ(appinfo("TIFF-DIR", f.ini), f.tiffDir + "/");
  EXPECT_EQ(appinfo("TIFF-NAME", f.ini), "");
  EXPECT_EQ(appinfo("FILE-TYPE", f.ini), "");
}

// A hand-off whose client is killed while the attachment prints: the keys
// stay set for it and its empty TIFF file stays in TIFF-DIR.
void killAHandoffWhilePrinting(const HandoffFixture& f) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::string out;
    telvora::ConvertAttachmentToTiff(0, "/docs/a.doc", out, [](auto, auto&, auto&) { _exit(9); });
    _exit(3);
  }
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  ASSERT_EQ(WEXITSTATUS(st), 9);
  ASSERT_EQ(appinfo("SELECT-MENU", f.ini), "MAIL");
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(f.tiffDir), {}), 1);
}

std::vector<std::string> besideHandoffFile(const HandoffFixture& f) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(plat::path::folderOf(f.ini)))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The next session's start puts back what was there before the killed
// hand-off and removes its file, unless another session's hand-off runs:
// that one's keys are left alone.
TEST(Handoff, AHandoffCutShortIsPutBackAtTheNextStart) {
  HandoffFixture f;
  ASSERT_NO_FATAL_FAILURE(killAHandoffWhilePrinting(f));
  ASSERT_TRUE(telvora::PutBackInterruptedHandoff());
  EXPECT_EQ(appinfo("SELECT-MENU", f.ini), "PRINT");
  EXPECT_EQ(appinfo("PROG-NAME", f.ini), "C:\\Gateway\\Driver.exe");
  EXPECT_EQ(appinfo("TIFF-NAME", f.ini), "");
  EXPECT_TRUE(std::filesystem::is_empty(f.tiffDir));
  EXPECT_EQ(besideHandoffFile(f), std::vector<std::string>{"Handoff.ini"});

  std::string out, menuAfterStart;
  bool putBack = true;
  EXPECT_EQ(telvora::ConvertAttachmentToTiff(0, "/docs/b.doc", out,
                                             [&](auto, auto&, const std::string& tiff) {
                                               std::thread start([&] { putBack = telvora::PutBackInterruptedHandoff(); });
                                               start.join();
                                               menuAfterStart = appinfo("SELECT-MENU", f.ini);
                                               EXPECT_EQ(besideHandoffFile(f),
                                                         (std::vector<std::string>{"Handoff.ini", "Handoff.sav"}));
                                               std::ofstream(tiff) << "II*";
                                             }),
            0);
  EXPECT_FALSE(putBack);
  EXPECT_EQ(menuAfterStart, "MAIL");
  EXPECT_TRUE(std::filesystem::exists(out));
  EXPECT_EQ(appinfo("SELECT-MENU", f.ini), "PRINT");
  // Nothing left to put back: the keys stay as they are.
  plat::profile::writeString("Appinfo", "SELECT-MENU", "FAX", f.ini);
  EXPECT_TRUE(telvora::PutBackInterruptedHandoff());
  EXPECT_EQ(appinfo("SELECT-MENU", f.ini), "FAX");
}

// A send killed after its attachments were rendered and before its mail
// went leaves their files; the next start removes them once they are a
// minute old, and leaves a running send's files and files of other names.
TEST(Handoff, TheNextStartRemovesTheFilesOfASendKilledBeforeItsMail) {
  HandoffFixture f;
  const auto render = [](const std::vector<std::string>& documents) {
    telvora::SendJob job;
    job.attachments = documents;
    telvora::SendShared shared;
    return telvora::RenderAttachments(
        job, shared,
        [](const std::string& doc, std::string& tiff) {
          return telvora::ConvertAttachmentToTiff(0, doc, tiff, [](auto, auto&, const std::string& t) {
            std::ofstream(t) << "II*";
          });
        },
        {});
  };
  const pid_t pid = fork();
  if (pid == 0) _exit(render({"/docs/a.doc", "/docs/b.doc"}).rendered.size() == 2 ? 9 : 3);
  int st = 0;
  ASSERT_EQ(waitpid(pid, &st, 0), pid);
  ASSERT_EQ(WEXITSTATUS(st), 9);
  std::vector<std::string> killed;
  for (const auto& e : std::filesystem::directory_iterator(f.tiffDir)) killed.push_back(e.path().string());
  ASSERT_EQ(killed.size(), 2u);
  const telvora::RenderResult running = render({"/docs/c.doc"});
  ASSERT_EQ(running.rendered.size(), 1u);
  const std::string other = f.tiffDir + "/owner.tif";
  std::ofstream(other) << "II*";
  const auto before = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(90);
  for (const std::string& p : {killed[0], running.rendered[0], other}) std::filesystem::last_write_time(p, before);

  EXPECT_TRUE(telvora::PutBackInterruptedHandoff());
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(f.tiffDir)) left.push_back(e.path().string());
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected{killed[1], running.rendered[0], other};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

// A client killed while its attachment prints leaves the printer's keys set
// for itself; the next hand-off puts back what was there before either ran
// and removes the file the killed one had made.
TEST(Handoff, AHandoffCutShortIsPutBackByTheNext) {
  HandoffFixture f;
  ASSERT_NO_FATAL_FAILURE(killAHandoffWhilePrinting(f));

  std::string out, menuDuring;
  EXPECT_EQ(telvora::ConvertAttachmentToTiff(0, "/docs/b.doc", out,
                                             [&](auto, auto&, const std::string& tiff) {
                                               menuDuring = appinfo("SELECT-MENU", f.ini);
                                               std::ofstream(tiff) << "II*";
                                             }),
            0);
  EXPECT_EQ(menuDuring, "MAIL");
  EXPECT_EQ(appinfo("SELECT-MENU", f.ini), "PRINT");
  EXPECT_EQ(appinfo("PROG-NAME", f.ini), "C:\\Gateway\\Driver.exe");
  EXPECT_EQ(appinfo("TIFF-NAME", f.ini), "");
  EXPECT_EQ(appinfo("FILE-TYPE", f.ini), "");
  // Only this hand-off's file is left, and nothing beside the hand-off file.
  std::vector<std::filesystem::path> left(std::filesystem::directory_iterator(f.tiffDir), {});
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].string(), out);
  EXPECT_EQ(besideHandoffFile(f), std::vector<std::string>{"Handoff.ini"});
}

TEST(Handoff, FailuresReportTheGeneralFailureCode) {
  HandoffFixture f;
  std::string out;
  // The printer left no file.
  EXPECT_EQ(telvora::ConvertAttachmentToTiff(0, "/docs/a.doc", out,
                                             [](auto, auto&, const std::string& tiff) { std::remove(tiff.c_str()); }),
            telvora::kRenderFailed);
  // A printer killed while it wrote the pages beside the file leaves nothing.
  telvora::ConvertAttachmentToTiff(0, "/docs/a.doc", out,
                                   [](auto, auto&, const std::string& tiff) { std::ofstream(tiff + ".part") << "II*"; });
  EXPECT_FALSE(std::filesystem::exists(out + ".part"));
  // No folder to write to: nothing is printed.
  plat::profile::writeString("Appinfo", "TIFF-DIR", nullptr, f.ini);
  bool printed = false;
  EXPECT_EQ(telvora::ConvertAttachmentToTiff(0, "/docs/a.doc", out, [&](auto, auto&, auto&) { printed = true; }),
            telvora::kRenderFailed);
  EXPECT_FALSE(printed);
  // A PROG-NAME without a folder is left as it was.
  plat::profile::writeString("Appinfo", "TIFF-DIR", f.tiffDir.c_str(), f.ini);
  plat::profile::writeString("Appinfo", "PROG-NAME", "Driver.exe", f.ini);
  std::string during;
  telvora::ConvertAttachmentToTiff(0, "/docs/a.doc", out,
                                   [&](auto, auto&, auto&) { during = appinfo("PROG-NAME", f.ini); });
  EXPECT_EQ(during, "Driver.exe");

  // The keys as they were cannot be kept beside the file (its partial name
  // is taken by a folder): nothing is printed, the keys stay and no file is
  // left in TIFF-DIR.
  const std::string partial = plat::path::join(plat::path::folderOf(f.ini), "Handoff.sav.tmp");
  std::filesystem::create_directories(partial + "/taken");
  const auto filesIn = [](const std::string& folder) {
    return std::distance(std::filesystem::directory_iterator(folder), {});
  };
  const auto left = filesIn(f.tiffDir);
  printed = false;
  EXPECT_EQ(telvora::ConvertAttachmentToTiff(0, "/docs/a.doc", out, [&](auto, auto&, auto&) { printed = true; }),
            telvora::kRenderFailed);
  EXPECT_FALSE(printed);
  EXPECT_EQ(appinfo("SELECT-MENU", f.ini), "PRINT");
  EXPECT_EQ(appinfo("TIFF-NAME", f.ini), "");
  EXPECT_EQ(filesIn(f.tiffDir), left);
  EXPECT_FALSE(std::filesystem::exists(plat::path::join(plat::path::folderOf(f.ini), "Handoff.sav")));
}

// The keys cannot go back at a hand-off's end (the file cannot be written):
// they are kept beside it, and the next hand-off puts them back without
// removing the file that the first one rendered for its send.
TEST(Handoff, KeysThatCannotGoBackAtTheEndAreKeptForTheNext) {
  HandoffFixture f;
  std::string first;
  EXPECT_EQ(telvora::ConvertAttachmentToTiff(0, "/docs/a.doc", first,
                                             [&](auto, auto&, const std::string& tiff) {
                                               std::ofstream(tiff) << "II*";
                                               std::filesystem::rename(f.ini, f.ini + ".away");
                                               std::filesystem::create_directory(f.ini);
                                             }),
            0);
  EXPECT_EQ(besideHandoffFile(f), (std::vector<std::string>{"Handoff.ini", "Handoff.ini.away", "Handoff.sav"}));
  // While they still cannot go back nothing is handed off over them.
  bool printed = false;
  std::string none;
  EXPECT_EQ(telvora::ConvertAttachmentToTiff(0, "/docs/b.doc", none, [&](auto, auto&, auto&) { printed = true; }),
            telvora::kRenderFailed);
  EXPECT_FALSE(printed);
  EXPECT_EQ(besideHandoffFile(f), (std::vector<std::string>{"Handoff.ini", "Handoff.ini.away", "Handoff.sav"}));
  std::filesystem::remove(f.ini);
  std::filesystem::rename(f.ini + ".away", f.ini);
  ASSERT_EQ(appinfo("TIFF-NAME", f.ini), first);

  std::string second;
  EXPECT_EQ(telvora::ConvertAttachmentToTiff(0, "/docs/b.doc", second,
                                             [](auto, auto&, const std::string& tiff) { std::ofstream(tiff) << "II*"; }),
            0);
  EXPECT_EQ(appinfo("SELECT-MENU", f.ini), "PRINT");
  EXPECT_EQ(appinfo("PROG-NAME", f.ini), "C:\\Gateway\\Driver.exe");
  EXPECT_EQ(appinfo("TIFF-NAME", f.ini), "");
  EXPECT_TRUE(std::filesystem::exists(first));
  EXPECT_TRUE(std::filesystem::exists(second));
  EXPECT_EQ(besideHandoffFile(f), std::vector<std::string>{"Handoff.ini"});
}

TEST(Handoff, ViewingSendsOnlyNonTiffFilesToTheShell) {
  testkit::TempRoot root;
  std::string opened;
  telvora::ViewAttachment(0, "/docs/a.doc", [&](const std::string& p) {
    opened = p;
    return true;
  });
  EXPECT_EQ(opened, "/docs/a.doc");
  opened.clear();
  // A TIFF goes to the viewer, never to the shell.
  telvora::ViewAttachment(0, "/docs/a.TIF", [&](const std::string& p) {
    opened = p;
    return true;
  });
  EXPECT_EQ(opened, "");
}

TEST(Handoff, TiffsOpenInTheViewerOfTheDriverFolderFile) {
  testkit::TempRoot root;
  const std::string log = root.at("viewer.log"), script = root.at("viewer.sh");
  std::ofstream(script) << "echo \"$1\" > " << log << "\n";
  // The viewer's setting lies in the driver folder's own file, not in "2".
  plat::profile::writeString("Appinfo", "TIFF-VIEWER", ("/bin/sh " + script).c_str(),
                             telvora::HandoffIniPath(false));
  telvora::ViewAttachment(0, root.at("fax page.tif"), [](auto&) { return false; });
  // The shell makes the file before the line is in it.
  EXPECT_TRUE(testkit::waitUntil([&] { return testkit::readFile(log).ends_with("\n"); }));
  EXPECT_EQ(testkit::readFile(log), root.at("fax page.tif") + "\n");
}

TEST(AttachmentClickTimer, PressesUnder300MsApartAreADoubleClick) {
  telvora::AttachmentClickTimer t(1000);
  EXPECT_FALSE(t.Press(1500));  // 0.5 s after construction
  EXPECT_TRUE(t.Press(1700));   // 0.2 s
  EXPECT_FALSE(t.Press(2200));  // 0.5 s
  EXPECT_FALSE(t.Press(2500));  // exactly 300 ms
  EXPECT_TRUE(t.Press(2799));
}

}  // namespace
