#include <toollib/mfp_instance.h>

#include <plat/path.h>
#include <plat/ui/help.h>

#include <testkit/qt_app.h>
#include <testkit/suite_root.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QWidget>

namespace {

using toollib::CMfpFileUtil;
using toollib::CMfpHelp;
using toollib::MfpHelpEntry;

std::string NextLine(QProcess& p) {
  while (!p.canReadLine())
    if (!p.waitForReadyRead(10000)) return "(nothing)";
  return p.readLine().trimmed().toStdString();
}

int RunSecond() {
  QProcess second;
  second.start(INSTANCE_HELPER, {});
  second.waitForFinished(15000);
  return QString(second.readAll()).trimmed().toInt();
}

TEST(Instance, ASecondCopyEndsAndBringsTheFirstForward) {
  testkit::qtApp();
  testkit::TempRoot root;
  {
    QProcess first;
    first.start(INSTANCE_HELPER, {"3000"});
    ASSERT_EQ(NextLine(first), "0");
    EXPECT_EQ(RunSecond(), 1) << "also before the first copy's window exists";
    first.kill();
    first.waitForFinished();
  }
  QProcess first;
  first.start(INSTANCE_HELPER, {"0"});
  ASSERT_EQ(NextLine(first), "0") << "the name went with the copy that held it";
  ASSERT_EQ(NextLine(first), "window");
  EXPECT_EQ(RunSecond(), 1);
  EXPECT_EQ(NextLine(first), "forward");
  ASSERT_TRUE(first.waitForFinished(10000));
  EXPECT_EQ(first.exitCode(), 0);
}

TEST(FileUtil, MakeFileNameReplacesTheTenCharactersOnly) {
  struct Case {
    const char* text;
    const char* name;
  } cases[] = {{"MFP/X:1", "MFP_X_1"},
               {"a\\b*c?d<e>f|g;h,i", "a_b_c_d_e_f_g_h_i"},
               {"表示 \"x\"", "表示 \"x\""},
               {"..", "__"},
               {"..x", "..x"}};
  std::string name;
  for (const Case& c : cases) {
    CMfpFileUtil::MakeFileName(c.text, name);
    EXPECT_EQ(name, c.name) << c.text;
  }
}

TEST(FileUtil, CreateFoldersMakesEachFolderOfThePath) {
  testkit::TempRoot root;
  EXPECT_EQ(CMfpFileUtil::CreateFolders("NoBackslash"), -1);
  EXPECT_EQ(CMfpFileUtil::CreateFolders("C:\\"), 1);
  EXPECT_EQ(CMfpFileUtil::CreateFolders("C:\\Norvalent\\CFG\\MFP1\\"), 1);
  EXPECT_TRUE(plat::path::exists(plat::path::fromWindows("C:\\Norvalent\\CFG\\MFP1")));
  EXPECT_EQ(CMfpFileUtil::CreateFolders("C:\\Norvalent\\Logs"), 1);
  EXPECT_TRUE(plat::path::exists(plat::path::fromWindows("C:\\Norvalent\\Logs")));
}

TEST(Help, PopupOrTableForControlsInTheTableOnly) {
  testkit::qtApp();
  QWidget dialog;
  const MfpHelpEntry table[] = {{1001, 51}, {1002, 52}, {0, 0}};
  const size_t before = plat::ui::helpCalls().size();
  EXPECT_EQ(CMfpHelp::OnHelp(&dialog, "PREFS.HLP", 1002, true, false, table), 1);
  EXPECT_EQ(CMfpHelp::OnHelp(&dialog, "PREFS.HLP", 1001, false, true, table), 1);
  EXPECT_EQ(CMfpHelp::OnHelp(&dialog, "PREFS.HLP", 1003, false, true, table), 0);
  EXPECT_EQ(CMfpHelp::OnHelp(nullptr, "PREFS.HLP", 1001, false, true, table), 0);
  const auto calls = plat::ui::helpCalls();
  ASSERT_EQ(calls.size(), before + 2);
  EXPECT_EQ(calls[before].data, 52u);
  EXPECT_EQ(calls[before].command, 0x8u);
  EXPECT_EQ(calls[before + 1].command, plat::ui::help::WmHelp);
  EXPECT_EQ(calls[before + 1].data, 1001u);
  EXPECT_EQ(calls[before + 1].file, "PREFS.HLP");
}

}  // namespace
