// The rewriter end to end: hand-made jobs through a real cupsd, the
// backend and QTXLCUP to a file port; QTXBACG on a printer without a
// spooler module.
#include "job_builder.h"

#include <testkit/spool_fixture.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <cstdlib>

namespace {

namespace spool = plat::spool;
using jobtest::JobSpec;

class RewriterThroughCupsTest : public spooltest::SpoolTest {};

TEST_F(RewriterThroughCupsTest, RenderedJobsAreRewrittenInTheBackend) {
  addDriver();
  const std::string port = addPrinter("Device");
  spool::Handle h = nullptr;
  ASSERT_EQ(spool::openPrinter("Device", h), 0u);
  const char module[] = "QTXLCUP.DLL";
  ASSERT_EQ(spool::setPrinterData(h, "SPLUserModePrinterDriver", 1, module, sizeof(module)), 0u);
  spool::closePrinter(h);

  struct Case {
    int copies, t, s, u;
    std::vector<uint8_t> paper;  // per page; a change shows as a k record
    const char* expected;
  } cases[] = {
      {2, 0, 1, 0, {20, 21, 20}, "jabklMmC0k1k2DjabklMmC0k1k2D$"},
      {2, 0, 0, 0, {20, 20}, "jabklMmC0011D$"},
      {1, 1, 0, 0, {20, 20, 22}, "jabklMmC2k10D$"},
      {2, 0, 0, 1, {20, 20, 20}, "jabklMmC010122D$"},
  };
  for (const auto& c : cases) {
    std::vector<jobtest::PageSpec> pages;
    for (uint8_t k : c.paper) pages.push_back({k});
    const JobSpec spec = jobtest::jobOf(c.copies, c.t, c.s, c.u, pages);
    const uint32_t status = printBytes("Device", jobtest::buildJob(spec), spool::kRenderedDatatype);
    EXPECT_EQ(status & spool::kJobPrinted, spool::kJobPrinted) << c.expected;
    const std::string out = testkit::readFile(port);
    EXPECT_EQ(jobtest::tokens({out.begin(), out.end()}), c.expected);
  }

  // A raw job on the same printer is not rewritten.
  JobSpec twoCopies;
  twoCopies.copies = 2;
  const auto raw = jobtest::buildJob(twoCopies);
  printBytes("Device", raw, "RAW");
  const std::string out = testkit::readFile(port);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), raw);

  // A malformed rendered job fails visibly instead of vanishing.
  JobSpec noM;
  noM.withM = false;
  std::string message;
  const uint32_t status = printBytes("Device", jobtest::buildJob(noM), spool::kRenderedDatatype, &message);
  EXPECT_EQ(status & spool::kJobPrinted, 0u) << message;
}

TEST_F(RewriterThroughCupsTest, QtxbacgPrintsAJobFile) {
  addDriver();
  const std::string port = addPrinter("Plain");
  JobSpec spec;
  spec.copies = 2;
  spec.s = 1;
  spec.pages.assign(2, jobtest::PageSpec{});
  const std::string jobFile = rootPath("job.rqt");
  const auto job = jobtest::buildJob(spec);
  ASSERT_TRUE(testkit::writeFile(jobFile, std::string(job.begin(), job.end())));
  const std::string program = plat::path::join(plat::path::programFolder(), "QTXBACG");
  EXPECT_EQ(testkit::runTool({program, jobFile, "Report", "", "Plain"}).exitCode, 1);
  EXPECT_FALSE(plat::path::exists(jobFile));

  // The job reaches the port through CUPS.
  std::string out;
  testkit::waitUntil([&] {
    out = testkit::readFile(port);
    return jobtest::tokens({out.begin(), out.end()}).find('$') != std::string::npos;
  });
  EXPECT_EQ(jobtest::tokens({out.begin(), out.end()}), "jabklMmC01DjabklMmC01D$");

  // Too few arguments: the English message and exit code 1.
  ::setenv("LC_ALL", "C", 1);
  const testkit::ToolRun few = testkit::runTool({program, "a", "b", "c"});
  ::unsetenv("LC_ALL");
  EXPECT_EQ(few.exitCode, 1);
  EXPECT_NE(few.err.find("too few arguments"), std::string::npos) << few.err;

  // A printer that cannot be opened, in Japanese.
  ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
  const testkit::ToolRun none = testkit::runTool({program, jobFile, "Report", "", "No Such Printer"});
  ::unsetenv("LC_ALL");
  EXPECT_NE(none.err.find("プリンタを開けない"), std::string::npos) << none.err;
}

}  // namespace
