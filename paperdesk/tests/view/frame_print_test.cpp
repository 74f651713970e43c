// The main frame's print commands over the real print routine of the
// Adjunct library and a file printer: a job still running is aborted or
// kept as the user answers (Print, the plug-in bar's print button and the
// frame's close), and a print setup that cannot open says so under the
// application's caption.
#include <paperdesk/app.h>
#include <paperdesk/bound_libraries.h>
#include <plat/registry.h>
#include <plat/spool_dc.h>
#include <plat/ui/script.h>

#include <filesystem>

#include "adjunct_key.h"
#include "view_fixture.h"

namespace pdtest {
namespace {

namespace mb = plat::ui::mb;
namespace cmd = paperdesk::cmd;
using paperdesk::AdjunctEntry;

// The print routine's entries as the application binds them.
using PagePrintFn = int32_t (*)(uint8_t jobFlags, uint8_t documentFlags, const char* prefix, const char* title,
                                uint32_t pages, II_PGINFO** page);
using JobFn = int32_t (*)();

constexpr const char* kPrintingNow = "Printing now. Do you interrupt it?";

class FramePrint : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    plat::spool::FilePrinter p;
    p.name = "Desk";
    p.output = dir() + "/desk.pdf";
    p.xDpi = p.yDpi = 100;
    ASSERT_EQ(plat::spool::addFilePrinter(p), 0u);
    ASSERT_EQ(plat::spool::setDefaultPrinter("Desk"), 0u);
    output = p.output;
    const paperdesk::DocumentNo d = makeDocument(kDesk, "One");
    open(kDesk);
    ASSERT_EQ(tile(d)->Select(true, true, false, 0), 1);
  }
  void TearDown() override {
    if (jobRunning()) app().adjunct.entry<JobFn>(AdjunctEntry::PrintRtnAbortOfPageImagePrint)();
    ViewTest::TearDown();
  }
  // A job waiting for the rest of its pages: the first of three handed over.
  void startWaitingJob() {
    II_PGINFO* page = pixelPage(1, PageSpec{0, 200, 280, 200, 80, 112});
    const auto print = app().adjunct.entry<PagePrintFn>(AdjunctEntry::PrintRtnPageImagePrint);
    ASSERT_EQ(print(1, 1, "P", "", 3, &page), 1);
    ASSERT_TRUE(jobRunning());
  }
  bool jobRunning() {
    return app().adjunct.entry<JobFn>(AdjunctEntry::PrintRtnGetStatusOfPageImagePrint)() != 0;
  }
  std::string output;
};

TEST_F(FramePrint, ARunningJobIsKeptOnNoAndAbortedOnYes) {
  startWaitingJob();
  const std::string caption = app().settings().caption;
  {
    plat::ui::script::Script s;
    s.messageBox(plat::ui::id::No, kPrintingNow);
    EXPECT_TRUE(frame().command(cmd::Print));
    ASSERT_EQ(s.asked().size(), 1u);
    EXPECT_EQ(s.asked()[0].caption, caption);
    EXPECT_EQ(s.asked()[0].style & (mb::IconWarning | mb::YesNo), mb::IconWarning | mb::YesNo);
  }
  EXPECT_TRUE(jobRunning());
  {
    plat::ui::script::Script s;
    s.messageBox(plat::ui::id::Yes, kPrintingNow);
    // The selected document's print dialog follows, here cancelled.
    s.print(std::nullopt);
    frame().OnPluginPrint();
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_FALSE(jobRunning());
  EXPECT_FALSE(std::filesystem::exists(output));  // the aborted job printed nothing
}

TEST_F(FramePrint, ClosingAsksAboutARunningJob) {
  startWaitingJob();
  {
    plat::ui::script::Script s;
    s.messageBox(plat::ui::id::No, kPrintingNow);
    frame().close();
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_TRUE(frame().isVisible());
  EXPECT_TRUE(jobRunning());
  {
    plat::ui::script::Script s;
    s.messageBox(plat::ui::id::Yes, kPrintingNow);
    frame().close();
    EXPECT_EQ(s.unanswered(), 0u);
  }
  EXPECT_FALSE(frame().isVisible());
  EXPECT_FALSE(jobRunning());
}

TEST_F(FramePrint, APrintSetupThatCannotOpenSaysSoUnderTheApplicationsCaption) {
  // Another process's setup dialog holds the guard (with no window to check).
  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                        adjunctComponentKey(app().adjunct.configPath), key),
            plat::registry::Result::Ok);
  key.setDword("Print setup dialog execution", 1);
  key.setDword("Print setup dialog onwer window", 0);
  plat::ui::script::Script s;
  s.messageBox(plat::ui::id::Ok, "The setup of the printing couldn't be done.");
  EXPECT_TRUE(frame().command(cmd::PrintSetup));
  ASSERT_EQ(s.asked().size(), 1u);
  EXPECT_EQ(s.asked()[0].caption, app().settings().caption);
  key.deleteValue("Print setup dialog execution");
  key.deleteValue("Print setup dialog onwer window");
}

}  // namespace
}  // namespace pdtest
