#include <testkit/spool_fixture.h>

#include <plat/port.h>
#include <plat/registry.h>
#include <plat/spool_backend.h>
#include <plat/spool_drivers.h>
#include <plat/spool_fax.h>
#include <plat/spool_job_end.h>

#include <testkit/ipp_stand_in.h>
#include <testkit/ports.h>
#include <testkit/tools.h>
#include <testkit/without_suite_root.h>

#include <cups/backend.h>
#include <cups/adminutil.h>
#include <cups/cups.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>

namespace {

using spooltest::SpoolTest;
namespace spool = plat::spool;

TEST_F(SpoolTest, PrintersAreRegistryRecordsWithQueues) {
  addDriver();
  const std::string port = addPrinter("Office Printer (2)");

  spool::Handle h = nullptr;
  EXPECT_EQ(spool::openPrinter("No Such Printer", h), spool::error::InvalidPrinterName);
  EXPECT_EQ(spool::openPrinter("", h), spool::error::InvalidParameter);
  ASSERT_EQ(spool::openPrinter("Office Printer (2)", h), 0u);

  for (uint32_t level : {1u, 2u, 5u}) {
    std::vector<spool::PrinterInfo> list;
    ASSERT_EQ(spool::enumPrinters(spool::kEnumLocal, level, list), 0u);
    ASSERT_EQ(list.size(), 1u) << level;
    EXPECT_EQ(list[0].name, "Office Printer (2)");
    if (level == 1) {
      EXPECT_EQ(list[0].description, "Office Printer (2),Norvalent Test,");
    } else {
      EXPECT_EQ(list[0].portName, port);
    }
    if (level == 2) {
      EXPECT_EQ(list[0].driverName, "Norvalent Test");
    }
  }
  std::vector<spool::PrinterInfo> list;
  EXPECT_EQ(spool::enumPrinters(spool::kEnumLocal, 3, list), spool::error::InvalidLevel);

  // The queue is CUPS's, with the backend and the port in its device URI.
  spool::PrinterInfo info;
  ASSERT_EQ(spool::getPrinter(h, 2, info), 0u);
  EXPECT_EQ(info.queue, "Office_Printer_(2)");

  // Printer data with the size query.
  const char value[] = "QTXLCUP.DLL";
  ASSERT_EQ(spool::setPrinterData(h, "SPLUserModePrinterDriver", 1, value, sizeof(value)), 0u);
  uint32_t type = 0, needed = 0;
  char small[4];
  EXPECT_EQ(spool::getPrinterData(h, "SPLUserModePrinterDriver", &type, small, sizeof(small), &needed),
            spool::error::MoreData);
  EXPECT_EQ(needed, sizeof(value));
  char big[64] = {};
  EXPECT_EQ(spool::getPrinterData(h, "SPLUserModePrinterDriver", &type, big, sizeof(big), &needed), 0u);
  EXPECT_STREQ(big, value);
  EXPECT_EQ(type, 1u);
  EXPECT_EQ(spool::getPrinterData(h, "Missing", &type, big, sizeof(big), &needed), spool::error::FileNotFound);

  // Forms in micrometres; the driver's files in <dir>/<version>.
  spool::FormInfo a4;
  ASSERT_EQ(spool::getForm(h, "A4", a4), 0u);
  EXPECT_EQ(a4.width, 210000);
  EXPECT_EQ(a4.height, 297000);
  EXPECT_EQ(spool::getForm(h, "Napkin", a4), spool::error::InvalidFormName);
  spool::DriverInfo driver;
  ASSERT_EQ(spool::getPrinterDriver(h, 3, driver), 0u);
  EXPECT_EQ(driver.dataFile, spool::printerDriverDirectory() + "/3/NVTEST.PPD");
  EXPECT_TRUE(plat::path::exists(driver.dataFile));

  // The default printer: the [windows] entry, and LPDEST for programs.
  ASSERT_EQ(spool::setDefaultPrinter("Office Printer (2)"), 0u);
  std::string def;
  ASSERT_EQ(spool::getDefaultPrinter(def), 0u);
  EXPECT_EQ(def, "Office Printer (2)");
  EXPECT_EQ(spool::lpdestFor(), "LPDEST=Office_Printer_(2)");

  spool::PrinterInfo again;
  again.name = "Office Printer (2)";
  again.portName = port;
  again.driverName = "Norvalent Test";
  EXPECT_EQ(spool::addPrinter(again, nullptr), spool::error::PrinterAlreadyExists);
  again.name = "Other";
  again.portName = "/nowhere";
  EXPECT_EQ(spool::addPrinter(again, nullptr), spool::error::UnknownPort);
  again.portName = port;
  again.driverName = "No Driver";
  EXPECT_EQ(spool::addPrinter(again, nullptr), spool::error::UnknownPrinterDriver);

  EXPECT_EQ(spool::deletePrinter(h), 0u);
  EXPECT_EQ(spool::closePrinter(h), 0u);
  EXPECT_EQ(spool::openPrinter("Office Printer (2)", h), spool::error::InvalidPrinterName);
}

// A driver whose PPD is gone or empty gives its printers no queue PPD: the
// add and the refresh say the file is missing and ask the server nothing,
// where the server's refusal of an unreadable file read as a server fault.
TEST_F(SpoolTest, ADriverWithoutItsPpdMakesNoQueue) {
  addDriver();
  addPrinter("Kept");
  spool::DriverInfo driver;
  ASSERT_EQ(spool::getDriver("Norvalent Test", driver), 0u);
  const std::string port = plat::path::join(root(), "Unmade.prn");
  ASSERT_EQ(spool::addPort(spool::kLocalMonitor, port), 0u);
  for (const char* text : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(text ? "empty" : "missing");
    if (text) ASSERT_TRUE(testkit::writeFile(driver.dataFile, text));
    else ASSERT_TRUE(std::filesystem::remove(driver.dataFile));
    spool::PrinterInfo info;
    info.name = "Unmade";
    info.portName = port;
    info.driverName = "Norvalent Test";
    EXPECT_EQ(spool::addPrinter(info, nullptr), spool::error::FileNotFound);
    EXPECT_EQ(testkit::runTool({"lpstat", "-v"}).out.find("Unmade"), std::string::npos);
    EXPECT_EQ(spool::refreshQueuePpd("Kept"), spool::error::FileNotFound);
  }
}

// A printer whose queue the server lost (deleted there by hand) gets no
// empty queue from a policy change, whose jobs would go nowhere; adding it
// again makes its queue whole, and its raw jobs reach its port.
TEST_F(SpoolTest, APrinterWhoseQueueTheServerLostIsMadeAgain) {
  addDriver();
  const std::string port = addPrinter("Lost Queue");
  ASSERT_TRUE(testkit::runTool({"lpadmin", "-x", "Lost_Queue"}).ok());
  spool::Handle h = nullptr;
  ASSERT_EQ(spool::openPrinter("Lost Queue", h), 0u);
  EXPECT_EQ(spool::setAbortJobOnError(h), spool::error::InvalidPrinterName);
  EXPECT_EQ(spool::closePrinter(h), 0u);
  EXPECT_EQ(testkit::runTool({"lpstat", "-v"}).out.find("Lost_Queue"), std::string::npos);

  // A re-creation that fails keeps the record it would have replaced.
  spool::PrinterInfo info;
  info.name = "Lost Queue";
  info.portName = "/nowhere";
  info.driverName = "Norvalent Test";
  EXPECT_EQ(spool::addPrinter(info, nullptr), spool::error::UnknownPort);
  info.portName = port;
  info.driverName = "No Driver";
  EXPECT_EQ(spool::addPrinter(info, nullptr), spool::error::UnknownPrinterDriver);
  info.driverName = "Norvalent Test";
  ASSERT_EQ(spool::openPrinter("Lost Queue", h), 0u);
  spool::PrinterInfo kept;
  EXPECT_EQ(spool::getPrinter(h, 2, kept), 0u);
  EXPECT_EQ(kept.portName, port);
  EXPECT_EQ(spool::closePrinter(h), 0u);

  ASSERT_EQ(spool::addPrinter(info, &h), 0u);
  EXPECT_EQ(spool::setAbortJobOnError(h), 0u);
  EXPECT_EQ(spool::closePrinter(h), 0u);
  EXPECT_EQ(spool::addPrinter(info, nullptr), spool::error::PrinterAlreadyExists);
  // With no server to ask (none at the port, or one that closes the
  // connection unanswered), its record says nothing of its queue: the add
  // is refused for the server, not for a printer that is there.
  const testkit::SilentServer silent(0);
  ASSERT_NE(silent.port(), 0);
  for (const std::string& server : {std::string("127.0.0.1:1"), "127.0.0.1:" + std::to_string(silent.port())}) {
    cupsSetServer(server.c_str());
    EXPECT_EQ(spool::addPrinter(info, nullptr), spool::error::ServerUnavailable) << server;
  }
  cupsSetServer(nullptr);
  const std::vector<uint8_t> bytes = {'r', 'a', 'w', 0, 0xFF};
  const uint32_t status = printBytes("Lost Queue", bytes, "RAW");
  EXPECT_EQ(status & spool::kJobPrinted, spool::kJobPrinted) << status;
  const std::string out = testkit::readFile(port);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), bytes);
}

// A queue's PPD brought up to its driver's: a default the driver's PPD now
// names in place of the one the queue was made with is taken, a choice made
// on the queue (lpadmin -o) stays, also through drivers whose defaults come
// to equal it and then move on, and also when it is made again after its
// driver moved on, and a queue PPD that says nothing of what it was made
// with keeps all its choices.  A graphics driver's queue PPD,
// the one the raster filter reads, and one of a driver that renders nothing.
TEST_F(SpoolTest, ARefreshedQueuePpdTakesTheDriversNewDefaultsAndKeepsTheQueuesChoices) {
  const std::string dir = rootPath("driverfiles");
  plat::path::ensureFolder(dir);
  const auto ppdWith = [](const std::string& resolution) {
    return std::string(spooltest::kTestPpd) + "*OpenUI *Resolution: PickOne\n*DefaultResolution: " + resolution +
           "\n*Resolution 300dpi/300 dpi: \"<</HWResolution[300 300]>>setpagedevice\"\n"
           "*Resolution 600dpi/600 dpi: \"<</HWResolution[600 600]>>setpagedevice\"\n"
           "*Resolution 1200dpi/1200 dpi: \"<</HWResolution[1200 1200]>>setpagedevice\"\n*CloseUI: *Resolution\n"
           "*OpenUI *TonerSave: Boolean\n*DefaultTonerSave: False\n*TonerSave True/On: \"\"\n"
           "*TonerSave False/Off: \"\"\n*CloseUI: *TonerSave\n";
  };
  // What the suite reads of a graphics driver's image: that it exports the entry.
  const std::string graphicsImage("DrvEnableDriver\0", 16);
  ASSERT_TRUE(testkit::writeFile(dir + "/NVGFX.PPD", ppdWith("300dpi")));
  ASSERT_TRUE(testkit::writeFile(dir + "/nvgfx.so", graphicsImage));
  spool::DriverInfo d;
  d.name = "Norvalent Graphics";
  d.driverPath = d.configFile = dir + "/nvgfx.so";
  d.dataFile = dir + "/NVGFX.PPD";
  ASSERT_EQ(spool::addPrinterDriver(3, d), 0u);
  const std::string port = rootPath("graphics.prn");
  ASSERT_EQ(spool::addPort(spool::kLocalMonitor, port), 0u);
  spool::PrinterInfo info;
  info.name = "Graphics";
  info.portName = port;
  info.driverName = d.name;
  ASSERT_EQ(spool::addPrinter(info, nullptr), 0u);
  const std::string queuePpd = cupsd_->folder() + "/ppd/Graphics.ppd";
  ASSERT_NE(testkit::readFile(queuePpd).find("NvRasterFilter"), std::string::npos);
  const auto defaultOf = [&](const std::string& key) {
    const std::string text = testkit::readFile(queuePpd), mark = "\n*Default" + key + ": ";
    const size_t at = text.find(mark);
    return at == std::string::npos ? std::string()
                                   : text.substr(at + mark.size(), text.find('\n', at + 1) - at - mark.size());
  };

  // A queue brought up from an earlier build's PPD that kept no word of its
  // defaults keeps them all, not knowing which were chosen.
  const std::string unmarked = rootPath("unmarked.ppd");
  ASSERT_TRUE(testkit::writeFile(unmarked, ppdWith("300dpi")));
  struct Case {
    const char* what;
    bool graphics;
    bool unmarked;
    // After the queue was made at 300 dpi, in turn: "=R" sets the queue's
    // resolution to R, "R" refreshes it from a later driver of default R.
    std::vector<std::string> steps;
    const char* resolution;  // the queue's default after the steps
  } cases[] = {
      {"made by this build", true, false, {"600dpi"}, "600dpi"},
      {"an earlier build's PPD", true, true, {"600dpi"}, "300dpi"},
      {"a choice that two later drivers' defaults pass", true, false, {"=600dpi", "600dpi", "1200dpi"}, "600dpi"},
      {"a driver that renders nothing", false, false, {"600dpi"}, "600dpi"},
      {"a driver that renders nothing, a choice made", false, false, {"=1200dpi", "600dpi"}, "1200dpi"},
      // Set again, to the first driver's default, after the driver moved
      // on: a choice still, not the default the queue was first made with.
      {"a choice made again as the queue was first made",
       true,
       false,
       {"=600dpi", "1200dpi", "=300dpi", "1200dpi"},
       "300dpi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(testkit::writeFile(dir + "/nvgfx.so", c.graphics ? graphicsImage : std::string("plain image")));
    ASSERT_TRUE(testkit::writeFile(dir + "/NVGFX.PPD", ppdWith("300dpi")));
    // Made anew at 300 dpi: the driver's own PPD names no defaults it was
    // made with, and all of its defaults are the driver's.
    ASSERT_TRUE(testkit::runTool({"lpadmin", "-p", "Graphics", "-P", dir + "/NVGFX.PPD"}).ok());
    ASSERT_EQ(spool::refreshQueuePpd("Graphics"), 0u);
    ASSERT_EQ(defaultOf("Resolution"), "300dpi");
    if (c.unmarked) {
      ASSERT_TRUE(testkit::runTool({"lpadmin", "-p", "Graphics", "-P", unmarked}).ok());
    }
    ASSERT_TRUE(testkit::runTool({"lpadmin", "-p", "Graphics", "-o", "TonerSave=True"}).ok());
    ASSERT_EQ(defaultOf("TonerSave"), "True");
    for (const std::string& step : c.steps) {
      SCOPED_TRACE(step);
      if (step.starts_with("=")) {
        ASSERT_TRUE(testkit::runTool({"lpadmin", "-p", "Graphics", "-o", "Resolution" + step}).ok());
        ASSERT_EQ(defaultOf("Resolution"), step.substr(1));
      } else {
        ASSERT_TRUE(testkit::writeFile(dir + "/NVGFX.PPD", ppdWith(step)));
        EXPECT_EQ(spool::refreshQueuePpd("Graphics"), 0u);
      }
    }
    EXPECT_EQ(defaultOf("Resolution"), c.resolution);
    EXPECT_EQ(defaultOf("TonerSave"), "True");
    EXPECT_EQ(testkit::readFile(queuePpd).find("NvRasterFilter") != std::string::npos, c.graphics);
    // Brought up once, a second refresh changes nothing.
    const std::string once = testkit::readFile(queuePpd);
    EXPECT_EQ(spool::refreshQueuePpd("Graphics"), 0u);
    EXPECT_EQ(testkit::readFile(queuePpd), once);
  }
}

TEST_F(SpoolTest, PortsAreAddedListedAndDeleted) {
  EXPECT_EQ(spool::addPort(spool::kLocalMonitor, "/tmp/a.prn"), 0u);
  EXPECT_EQ(spool::addPort(spool::kLocalMonitor, "/tmp/a.prn"), spool::error::AlreadyExists);
  std::vector<spool::PortInfo> ports;
  ASSERT_EQ(spool::enumPorts(2, ports), 0u);
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_EQ(ports[0].name, "/tmp/a.prn");
  EXPECT_EQ(ports[0].monitorName, spool::kLocalMonitor);
  EXPECT_EQ(spool::configurePort("/tmp/a.prn"), 0u);
  EXPECT_EQ(spool::deletePort("/tmp/a.prn"), 0u);
  EXPECT_EQ(spool::deletePort("/tmp/a.prn"), spool::error::UnknownPort);
  EXPECT_EQ(spool::enumPorts(3, ports), spool::error::InvalidLevel);
}

// A server that refuses to delete the queue keeps the printer's record
// too, and says so: a record gone with its queue left would leave a queue
// that no removal finds again.
TEST_F(SpoolTest, APrinterWhoseQueueTheServerKeepsKeepsItsRecord) {
  addDriver();
  addPrinter("Kept");
  spool::Handle h = nullptr;
  ASSERT_EQ(spool::openPrinter("Kept", h), 0u);
  ASSERT_TRUE(cupsd_->restart(false)) << cupsd_->failure();
  EXPECT_EQ(spool::deletePrinter(h), spool::error::AccessDenied);
  plat::registry::Key key;
  EXPECT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine,
                                      "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Kept", key),
            plat::registry::Result::Ok);
  EXPECT_NE(testkit::runTool({"lpstat", "-v"}).out.find("Kept"), std::string::npos);
  ASSERT_TRUE(cupsd_->restart(true)) << cupsd_->failure();
  EXPECT_EQ(spool::deletePrinter(h), 0u);
  spool::closePrinter(h);
  EXPECT_EQ(spool::openPrinter("Kept", h), spool::error::InvalidPrinterName);
}

// The job-error policy is set only where the queue is not so already: a
// server that lets only its administrators change printers refuses the
// queue that needs a change (another policy, stopped, refusing jobs) and
// has nothing to refuse for one that is so; with the rights each is set so.
TEST_F(SpoolTest, TheJobErrorPolicyIsSetOnlyWhereTheQueueIsNotSoAlready) {
  addDriver();
  addPrinter("Policy");
  const struct Case {
    std::vector<std::string> before;  // the command that puts the queue out of that state (none: it is so)
    uint32_t refused;                 // what the change gets from the closed server
  } cases[] = {
      {{}, spool::error::Ok},
      {{"lpadmin", "-p", "Policy", "-o", "printer-error-policy=stop-printer"}, spool::error::ServerUnavailable},
      {{"cupsdisable", "Policy"}, spool::error::ServerUnavailable},
      {{"cupsreject", "Policy"}, spool::error::ServerUnavailable},
  };
  spool::Handle h = nullptr;
  ASSERT_EQ(spool::openPrinter("Policy", h), 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.empty() ? "so already" : c.before.front());
    ASSERT_TRUE(cupsd_->restart(true)) << cupsd_->failure();
    ASSERT_EQ(spool::setAbortJobOnError(h), 0u);
    if (!c.before.empty()) {
      ASSERT_TRUE(testkit::runTool(c.before).ok());
    }
    ASSERT_TRUE(cupsd_->restart(false)) << cupsd_->failure();
    EXPECT_EQ(spool::setAbortJobOnError(h), c.refused);
    ASSERT_TRUE(cupsd_->restart(true)) << cupsd_->failure();
    EXPECT_EQ(spool::setAbortJobOnError(h), 0u);
    EXPECT_TRUE(testkit::waitUntil([&] {
      const std::string conf = testkit::readFile(cupsd_->folder() + "/printers.conf");
      return conf.find("ErrorPolicy abort-job") != std::string::npos &&
             conf.find("ErrorPolicy stop") == std::string::npos;
    }));
    const std::string state = testkit::runTool({"lpstat", "-p", "Policy", "-a", "Policy"}).out;
    EXPECT_EQ(state.find("disabled"), std::string::npos) << state;
    EXPECT_EQ(state.find("not accepting"), std::string::npos) << state;
  }
  spool::closePrinter(h);
}

// A printer removed while a job waits in its queue would lose the job with
// the queue: the removal is refused while the job waits, also once the
// server has started again, and goes through once the job has ended.
TEST_F(SpoolTest, APrinterIsNotRemovedWhileAJobWaitsInItsQueue) {
  addDriver();
  addPrinter("Waiting");
  ASSERT_TRUE(testkit::runTool({"cupsdisable", "Waiting"}).ok());
  spool::Handle h = nullptr;
  ASSERT_EQ(spool::openPrinter("Waiting", h), 0u);
  uint32_t jobId = 0;
  ASSERT_EQ(spool::startDocPrinter(h, {"waiting", "", "RAW"}, &jobId), 0u);
  uint32_t written = 0;
  ASSERT_EQ(spool::writePrinter(h, "page", 4, &written), 0u);
  ASSERT_EQ(spool::endDocPrinter(h), 0u);
  const auto waits = [&] {
    std::vector<spool::JobInfo> jobs;
    return spool::enumJobs(h, jobs) == 0u &&
           std::any_of(jobs.begin(), jobs.end(), [&](const spool::JobInfo& j) { return j.jobId == jobId; });
  };
  EXPECT_EQ(spool::deletePrinter(h), spool::error::PrinterHasJobsQueued);
  ASSERT_TRUE(cupsd_->restart(true)) << cupsd_->failure();
  EXPECT_EQ(spool::deletePrinter(h), spool::error::PrinterHasJobsQueued);
  EXPECT_TRUE(waits());
  // The removal refuses new jobs while it counts them; a printer that stays
  // takes them again, and one that refused them goes on refusing.
  const auto accepting = [] {
    const testkit::ToolRun run = testkit::runTool({"lpstat", "-a", "Waiting"});
    return run.out.find("not accepting") == std::string::npos && run.out.find("accepting") != std::string::npos;
  };
  EXPECT_TRUE(accepting());
  ASSERT_TRUE(testkit::runTool({"cupsreject", "Waiting"}).ok());
  EXPECT_EQ(spool::deletePrinter(h), spool::error::PrinterHasJobsQueued);
  EXPECT_FALSE(accepting());
  ASSERT_TRUE(testkit::runTool({"cupsaccept", "Waiting"}).ok());
  spool::Handle again = nullptr;
  EXPECT_EQ(spool::openPrinter("Waiting", again), 0u);
  spool::closePrinter(again);

  ASSERT_EQ(spool::setJob(h, jobId, spool::kJobControlCancel), 0u);
  EXPECT_EQ(waitForJob(h, jobId) & spool::kJobDeleted, spool::kJobDeleted);
  EXPECT_EQ(spool::deletePrinter(h), 0u);
  spool::closePrinter(h);
  EXPECT_EQ(spool::openPrinter("Waiting", h), spool::error::InvalidPrinterName);
}

// A server that does not say whether the queue takes jobs, or how many
// wait in it, keeps the printer: nothing is deleted, the caller is told
// the server failed, and the queue is opened again only when it was open
// before.
TEST_F(SpoolTest, APrinterWhoseJobsTheServerDoesNotCountStays) {
  addDriver();
  addPrinter("Uncounted");
  spool::Handle h = nullptr;
  ASSERT_EQ(spool::openPrinter("Uncounted", h), 0u);
  constexpr ipp_op_t kAsk = IPP_OP_GET_PRINTER_ATTRIBUTES;
  const struct {
    const char* name;
    int accepting;  // -1: not said
    std::vector<ipp_op_t> operations;
  } cases[] = {
      {"accepting", 1, {kAsk, kAsk, IPP_OP_CUPS_REJECT_JOBS, kAsk, IPP_OP_CUPS_ACCEPT_JOBS}},
      {"refusing", 0, {kAsk, kAsk, IPP_OP_CUPS_REJECT_JOBS, kAsk}},
      {"unsaid", -1, {kAsk, kAsk}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string socket = rootPath(std::string(c.name) + ".sock");
    const testkit::IppStandIn server(socket, [&](ipp_t* request, ipp_t* response) {
      ipp_attribute_t* asked = ippFindAttribute(request, "requested-attributes", IPP_TAG_KEYWORD);
      if (c.accepting >= 0 && asked && std::strcmp(ippGetString(asked, 0, nullptr), "printer-is-accepting-jobs") == 0)
        ippAddBoolean(response, IPP_TAG_PRINTER, "printer-is-accepting-jobs", char(c.accepting));
    });
    ASSERT_TRUE(server.listening());
    // libcups reads CUPS_SERVER once a thread.
    const char* ours = std::getenv("CUPS_SERVER");
    const std::string before = ours ? ours : "";
    ::setenv("CUPS_SERVER", socket.c_str(), 1);
    uint32_t err = 0;
    std::thread([&] { err = spool::deletePrinter(h); }).join();
    ::setenv("CUPS_SERVER", before.c_str(), 1);
    EXPECT_EQ(err, spool::error::ServerUnavailable);
    EXPECT_EQ(server.operations(), c.operations);
  }
  spool::Handle again = nullptr;
  EXPECT_EQ(spool::openPrinter("Uncounted", again), 0u);
  spool::closePrinter(again);
  EXPECT_EQ(spool::deletePrinter(h), 0u);
  spool::closePrinter(h);
}

TEST_F(SpoolTest, RawJobsReachThePortUnchanged) {
  addDriver();
  const std::string port = addPrinter("Raw");
  std::vector<uint8_t> bytes(5000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  const uint32_t status = printBytes("Raw", bytes, "RAW");
  EXPECT_EQ(status & spool::kJobPrinted, spool::kJobPrinted) << status;
  const std::string out = testkit::readFile(port);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), bytes);

  // Jobs are listed, and an aborted job does not print.
  spool::Handle h = nullptr;
  ASSERT_EQ(spool::openPrinter("Raw", h), 0u);
  std::vector<spool::JobInfo> jobs;
  ASSERT_EQ(spool::enumJobs(h, jobs), 0u);
  ASSERT_FALSE(jobs.empty());
  EXPECT_EQ(jobs.back().document, "test job");
  uint32_t jobId = 0;
  ASSERT_EQ(spool::startDocPrinter(h, {"aborted", "", "RAW"}, &jobId), 0u);
  EXPECT_EQ(spool::abortPrinter(h), 0u);
  EXPECT_EQ(waitForJob(h, jobId) & spool::kJobDeleted, spool::kJobDeleted);
  EXPECT_EQ(spool::startDocPrinter(h, {"bad", "", "EMF"}, &jobId), spool::error::InvalidDatatype);
  spool::closePrinter(h);
}

}  // namespace

namespace {

TEST_F(SpoolTest, MonitorPortsAreManagedAndPrintedThroughTheirPlugIn) {
  ASSERT_EQ(spool::addMonitor("Test Monitor", TEST_MONITOR_LIBRARY), 0u);
  ASSERT_EQ(spool::addPort("Test Monitor", ""), 0u);
  std::vector<spool::PortInfo> ports;
  ASSERT_EQ(spool::enumPorts(2, ports), 0u);
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_EQ(ports[0].name, "TEST1:");
  EXPECT_EQ(ports[0].monitorName, "Test Monitor");
  EXPECT_EQ(spool::configurePort("TEST1:"), 0u);

  addDriver();
  spool::PrinterInfo info;
  info.name = "Networked";
  info.portName = "TEST1:";
  info.driverName = "Norvalent Test";
  ASSERT_EQ(spool::addPrinter(info, nullptr), 0u);
  const std::vector<uint8_t> bytes = {'L', 'P', 'R', 0x1B, 0, 0};
  EXPECT_EQ(printBytes("Networked", bytes, "RAW") & spool::kJobPrinted, spool::kJobPrinted);
  EXPECT_EQ(testkit::readFile(rootPath("test1.out")), std::string(bytes.begin(), bytes.end()));

  EXPECT_EQ(spool::deletePort("TEST1:"), 0u);
  EXPECT_EQ(spool::deletePort("TEST1:"), spool::error::UnknownPort);
}

TEST_F(SpoolTest, OtherQueuesJobsAndTheSpoolersDefault) {
  // A CUPS queue that is no suite printer is listed, and is CUPS's default.
  {
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
    ASSERT_NE(http, nullptr);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(),
                     "/printers/Elsewhere");
    for (ipp_op_t op : {IPP_OP_CUPS_ADD_MODIFY_PRINTER, IPP_OP_CUPS_SET_DEFAULT}) {
      ipp_t* request = ippNewRequest(op);
      ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
      if (op == IPP_OP_CUPS_ADD_MODIFY_PRINTER) {
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, "file:///dev/null");
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, "Down the hall");
      }
      ippDelete(cupsDoRequest(http, request, "/admin/"));
      ASSERT_LE(cupsLastError(), IPP_STATUS_OK_EVENTS_COMPLETE) << cupsLastErrorString();
    }
    httpClose(http);
  }
  addDriver();
  addPrinter("Suite");
  std::vector<spool::PrinterInfo> list;
  ASSERT_EQ(spool::enumPrinters(spool::kEnumLocal, 2, list), 0u);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Suite");
  EXPECT_EQ(list[1].name, "Elsewhere");
  EXPECT_EQ(list[1].comment, "Down the hall");
  std::string def;
  ASSERT_EQ(spool::getDefaultPrinter(def), 0u);
  EXPECT_EQ(def, "Elsewhere");
  ASSERT_EQ(spool::enumPrinters(spool::kEnumDefault, 1, list), 0u);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "Elsewhere");

  // Jobs are held, renamed, released and cancelled.
  spool::Handle h = nullptr;
  ASSERT_EQ(spool::openPrinter("Suite", h), 0u);
  uint32_t jobId = 0;
  ASSERT_EQ(spool::startDocPrinter(h, {"first name", "", "RAW"}, &jobId), 0u);
  EXPECT_EQ(spool::setJob(h, jobId, spool::kJobControlPause), 0u);
  EXPECT_EQ(spool::setJobDocument(h, jobId, "second name"), 0u);
  spool::JobInfo job;
  ASSERT_EQ(spool::getJob(h, jobId, job), 0u);
  EXPECT_EQ(job.document, "second name");
  EXPECT_EQ(spool::setJob(h, jobId, spool::kJobControlCancel), 0u);
  EXPECT_EQ(waitForJob(h, jobId) & spool::kJobDeleted, spool::kJobDeleted);
  EXPECT_EQ(spool::setJob(h, jobId, 99), spool::error::InvalidParameter);
  spool::closePrinter(h);
}

TEST(SpoolerBoxes, ABoundedPolicyAnswersAndCancelStopsTheJob) {
  namespace mb = plat::spool;
  EXPECT_EQ(mb::spoolerMessageBox("Paper out", "Printer", 0x0), 1);
  EXPECT_FALSE(plat::spool::backend::cancelRequested());
  plat::spool::backend::enterBackend(1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(mb::spoolerMessageBox("Retry?", "Port", 0x5), 4);
  EXPECT_FALSE(plat::spool::backend::cancelRequested());
  EXPECT_EQ(mb::spoolerMessageBox("Retry?", "Port", 0x5), 2);
  EXPECT_TRUE(plat::spool::backend::cancelRequested());
  plat::spool::backend::enterBackend(2);
  EXPECT_EQ(mb::spoolerMessageBox("Delete?", "Port", 0x4), 7);
  EXPECT_FALSE(plat::spool::backend::cancelRequested());
}

// Without a suite root a backend keeps no note of its job and no copy of
// what it told the user, and no driver is added: none of their files or
// folders lands in the folder the program was started in.
TEST(SpoolBackend, WithoutASuiteRootNoNoteOrDriverFolderIsMade) {
  if (!testkit::canRunWithoutSuiteRoot()) GTEST_SKIP() << "only root can take a user id without a home";
  const testkit::RunWithoutSuiteRoot run = testkit::runWithoutSuiteRoot([] {
    plat::spool::backend::enterBackend(7);
    plat::spool::backend::noteJobSending(7, "Suite", 0);
    if (plat::spool::spoolerMessageBox("Paper out", "Printer", 0x0) != 1) return 1;
    if (!testkit::writeFile("NVTEST.PPD", "*PPD-Adobe: \"4.3\"\n")) return 2;
    plat::spool::DriverInfo driver;
    driver.name = "Test Driver";
    driver.driverPath = driver.dataFile = std::filesystem::current_path().string() + "/NVTEST.PPD";
    const bool added = plat::spool::addPrinterDriver(3, driver) == plat::spool::error::Ok;
    std::remove("NVTEST.PPD");
    return added || !plat::spool::printerDriverDirectory().empty() ? 3 : 0;
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.leftBehind, "");
}

// The backend reads the job's options without libcups: each option of
// each text must come out as cupsParseOptions gives it.
TEST(SpoolBackend, ReadsJobOptionsAsCupsDoes) {
  const char* texts[] = {
      "",
      "   ",
      "norvalent-job=rendered",
      "media=Letter norvalent-job=rendered copies=2",
      "NORVALENT-JOB=rendered",
      "norvalent-job=raw norvalent-job=rendered",
      "norvalent-job=rendered norvalent-job=raw",
      "norvalent-job",
      "nonorvalent-job",
      "NoNorvalent-job media=A4",
      "job-name='a norvalent-job=rendered b' copies=1",
      "job-name=\"x\\\" norvalent-job=rendered\" y=1",
      "a=\\ norvalent-job=rendered",
      "norvalent-job='ren dered'",
      "norvalent-job=ren'de red'x",
      "norvalent-job=\"ren\\\"d\"",
      "norvalent-job=re\\nd\\ ered",
      "norvalent-job={a b {c} d}e f=1",
      "norvalent-job={a \\} b}",
      "{norvalent-job=rendered media=A4}",
      "  {norvalent-job=rendered}  ",
      "{norvalent-job=rendered",
      "norvalent-job=a,b,'c d'",
      "norvalent-job = rendered",
      "norvalent-job= rendered",
      "norvalent-job=",
      "norvalent-job=rendered\tcopies=1\nx=2",
      "=rendered norvalent-job=x",
      "norvalent-job='unclosed value",
      "norvalent-job={unclosed {brace",
      "media norvalent-job=rendered",
      "no",
      "{ norvalent-job=rendered }",
      "norvalent-job=\"a\"'b'{c}d,e",
      "norvalent-job=rendered}",
      "document-format=application/pdf job-uuid=urn:uuid:1 norvalent-job=rendered finishings=3",
  };
  const char* names[] = {"norvalent-job", "media", "copies", "f", "x", "y", "a", "job-name", "b", "no", ""};
  for (const char* text : texts) {
    cups_option_t* options = nullptr;
    const int count = cupsParseOptions(text, 0, &options);
    for (const char* name : names) {
      const char* cups = cupsGetOption(name, count, options);
      const std::optional<std::string> ours = plat::spool::backend::jobOption(text, name);
      EXPECT_EQ(ours.has_value(), cups != nullptr) << "[" << text << "] " << name;
      if (ours && cups) {
        EXPECT_EQ(*ours, cups) << "[" << text << "] " << name;
      }
    }
    cupsFreeOptions(count, options);
  }
}

TEST(SpoolBackend, RefusesToRunAsRootAndNamesItsPorts) {
  EXPECT_EQ(plat::spool::backend::portOfUri(plat::spool::backend::uriOfPort("/a b/%x:LPT1")), "/a b/%x:LPT1");
  EXPECT_EQ(plat::spool::backend::portOfUri("file:///x"), "");
  if (::geteuid() != 0) GTEST_SKIP() << "only as root";
  const std::string backend = plat::path::join(plat::path::programFolder(), "NvSpoolBackend");
  const testkit::ToolRun run = testkit::runTool({backend, "1", "user", "title", "1", ""});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_EQ(run.err, "ERROR: The backend does not run as root.\n");
}

// A queue names the suite root it prints into in its device URI, beside
// its port or fax key, whatever the root's name holds.
TEST(SpoolBackend, AQueuesDeviceUriCarriesItsSuiteRoot) {
  namespace b = plat::spool::backend;
  for (const char* root : {"/home/ann/.local/share/norvalent", "/tmp/a b/Grüße?x=1&y=%41", "/r/ü#:;\\"}) {
    SCOPED_TRACE(root);
    const std::string device = b::withSuiteRoot(b::uriOfPort("/a b/%x?:LPT1"), root);
    EXPECT_EQ(b::suiteRootOfUri(device), root);
    EXPECT_EQ(b::portOfUri(device), "/a b/%x?:LPT1");
    EXPECT_EQ(b::suiteRootOfUri(b::withSuiteRoot(device, "/other")), "/other") << "one root, the last named";
    const std::string fax = b::withSuiteRoot(plat::spool::faxPrinterUri("SOFTWARE\\RQTN\\Fax Printer"), root);
    EXPECT_EQ(b::suiteRootOfUri(fax), root);
    EXPECT_EQ(plat::spool::faxKeyOfUri(fax), "SOFTWARE\\RQTN\\Fax Printer");
  }
  EXPECT_EQ(b::suiteRootOfUri(b::uriOfPort("LPT1:")), "") << "a queue of an earlier install";
}

// Started by a server that hands it no NORVALENT_ROOT, the backend works in
// the root its queue names; a root it cannot work in fails the job with the
// reason, and nothing is made where the root was to be.
// A queue of another root is taken over only when that root is not there:
// one this user cannot look into (another user's 0700 home) still lives.
// A loop of links stands in for any such error: it fails the same way
// whoever runs the test.  A root below an empty folder, as an unmounted
// home's or disk's place is, may come back when it is mounted.
TEST(SpoolBackend, AnotherRootIsGoneOnlyWhenItIsNotThere) {
  const std::string base = testkit::makeTemporaryFolder("norvalent-root-gone-");
  std::filesystem::create_directories(base + "/living");
  ASSERT_TRUE(testkit::writeFile(base + "/living/registry.sqlite", ""));
  std::filesystem::create_directories(base + "/no registry");
  ASSERT_TRUE(testkit::writeFile(base + "/a file", ""));
  std::filesystem::create_symlink(base + "/loop", base + "/loop");
  // A folder a root was alone in, then moved or removed from.
  std::filesystem::create_directories(base + "/emptied");
  struct Case {
    std::string root;
    bool gone;
  };
  const Case cases[] = {
      {base + "/living", false},
      {base + "/moved away", true},
      {base + "/no registry", true},
      {base + "/a file/root", true},
      {base + "/loop/root", false},
      {base + "/emptied/suite", true},
      {base + "/emptied/user/suite", true},
      {base + "/moved away/suite/", true},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::spool::backend::suiteRootGone(c.root), c.gone) << c.root;

  // Where a home or a disk is mounted while it is not: an empty folder
  // /etc/fstab names and nothing is mounted on now.  An empty disk that is
  // mounted now holds no root: one moved away from it is gone.  A child in
  // a mount namespace of its own mounts an empty tmpfs on one and puts a
  // table of its own over /etc/fstab, with escapes that are not octal.
  std::filesystem::create_directories(base + "/mounted");
  std::filesystem::create_directories(base + "/unmounted home");
  const std::string fstab = base + "/fstab";
  std::string escaped = base + "/unmounted home";
  escaped.replace(escaped.rfind(' '), 1, "\\040");
  ASSERT_TRUE(testkit::writeFile(fstab, "# the data disk\n/dev/sdy1 /media/\\890x ext4 noauto 0 0\n/dev/sdz1 " +
                                            escaped + " ext4 noauto 0 0\n/dev/sdx1 " + base +
                                            "/mounted ext4 noauto 0 0\n"));
  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", (base + "/mounted").c_str(), "tmpfs", 0, nullptr) != 0 ||
        ::mount(fstab.c_str(), "/etc/fstab", nullptr, MS_BIND, nullptr) != 0)
      ::_exit(77);
    int wrong = 0;
    if (!plat::spool::backend::suiteRootGone(base + "/mounted/suite")) wrong |= 1;
    if (plat::spool::backend::suiteRootGone(base + "/unmounted home/user/suite")) wrong |= 2;
    if (!plat::spool::backend::suiteRootGone(base + "/emptied/suite")) wrong |= 4;
    ::_exit(wrong);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  testkit::removeTree(base);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace for a mount point";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the root moved off an empty mounted disk counted as living, 2: a root "
                                       "below a mount point waiting to be mounted counted as gone, 4: a root "
                                       "moved off an empty folder counted as living";
}

// A server running jobs as its own user lets them make files only that
// user reads: in another user's root, what a job makes (its pages) gets the
// access the root's folder grants instead, so that the root's user can
// take them; in its own root the job keeps its umask.
TEST(SpoolBackend, WhatAJobMakesInAnotherUsersRootGetsTheAccessTheRootGrants) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to give a folder to another user";
  const std::string base = testkit::makeTemporaryFolder("norvalent-queue-umask-");
  const std::string root = base + "/root";
  std::filesystem::create_directories(root);
  ASSERT_TRUE(testkit::writeFile(root + "/" + plat::registry::kStoreFileName, ""));
  const char* saved = std::getenv("NORVALENT_ROOT");
  const std::string before = saved ? saved : "";
  ::setenv("DEVICE_URI", spool::backend::withSuiteRoot(spool::backend::uriOfPort("LPT1:"), root).c_str(), 1);
  struct Case {
    uid_t owner;
    mode_t mode;
    mode_t umask;
  };
  for (const Case& c : {Case{4242, 02775, 002}, Case{4242, 0750, 027}, Case{0, 0775, 077}}) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(::chown(root.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(root.c_str(), c.mode), 0);
    const mode_t old = ::umask(077);
    EXPECT_EQ(spool::backend::adoptQueueRoot(), "");
    EXPECT_EQ(::umask(old), c.umask);
  }
  ::unsetenv("DEVICE_URI");
  if (saved) ::setenv("NORVALENT_ROOT", before.c_str(), 1);
  else ::unsetenv("NORVALENT_ROOT");
  testkit::removeTree(base);
}

TEST(SpoolBackend, ARootTheQueueNamesThatCannotBeUsedFailsTheJobWithItsReason) {
  const std::string base = testkit::makeTemporaryFolder("norvalent-queue-root-");
  const std::string locked = base + "/locked root";
  std::filesystem::create_directories(locked);
  ASSERT_TRUE(testkit::writeFile(locked + "/registry.sqlite", ""));
  ::chmod(locked.c_str(), 0);
  struct Case {
    std::string uriRoot;  // "" names none
    const char* says;
    bool homeless = false;  // the server's user has no home folder either (a user the database does not know)
  };
  const Case cases[] = {
      {base + "/moved away", "that the queue prints into is missing (moved or removed?)"},
      {locked, "cannot be read and written by the user"},
      {"", "The queue names no suite root, and the print server's user"},
      {"", "has no home folder, where the suite root is by default, so the job did not print; run SuiteSetup", true},
  };
  const std::string backend = plat::path::join(plat::path::programFolder(), "NvSpoolBackend");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    if (c.homeless && ::geteuid() != 0) continue;  // only a mapped user of a namespace is unknown
    const std::string uri =
        c.uriRoot.empty() ? plat::spool::backend::uriOfPort("LPT1:")
                          : plat::spool::backend::withSuiteRoot(plat::spool::backend::uriOfPort("LPT1:"), c.uriRoot);
    std::vector<std::string> argv = {"env",
                                     "-u",
                                     "NORVALENT_ROOT",
                                     "-u",
                                     "XDG_DATA_HOME",
                                     c.homeless ? "-uHOME" : "HOME=" + base + "/home",
                                     "DEVICE_URI=" + uri,
                                     "PRINTER=Suite",
                                     backend,
                                     "7",
                                     "user",
                                     "title",
                                     "1",
                                     ""};
    // As root, an ordinary user of a user namespace, as a server runs it.
    if (::geteuid() == 0) argv.insert(argv.begin(), {"unshare", "--user", "--map-user=4242", "--map-group=4242"});
    const testkit::ToolRun run = testkit::runTool(argv);
    EXPECT_EQ(run.exitCode, CUPS_BACKEND_FAILED) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("so the job did not print"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(base + "/moved away"));
  EXPECT_FALSE(std::filesystem::exists(base + "/home"));
  ::chmod(locked.c_str(), 0755);
  testkit::removeTree(base);
}

}  // namespace

namespace {

// CUPS's cancel (SIGTERM) reaching the backend while it writes its note of
// the job (strace delivers it there): the backend ends the job as
// cancelled and takes the note away, so that the job does not read as cut
// off.
TEST_F(SpoolTest, ACancelWhileTheBackendNotesItsJobLeavesNoNote) {
  if (!std::filesystem::exists("/usr/bin/strace")) GTEST_SKIP() << "needs strace";
  addDriver();
  const std::string port = addPrinter("Noted");
  std::string queue;
  plat::registry::Key printer;
  plat::registry::Key::open(plat::registry::Hive::LocalMachine,
                            "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Noted", printer);
  printer.queryString("Queue", queue);
  const std::string job = plat::path::join(root(), "job.bin");
  ASSERT_TRUE(testkit::writeFile(job, "the job"));
  const std::string note = plat::path::join(plat::path::join(root(), "jobs"), "41.sending");
  ::setenv("DEVICE_URI", spool::backend::uriOfPort(port).c_str(), 1);
  ::setenv("PRINTER", (queue.empty() ? std::string("Noted") : queue).c_str(), 1);
  // The backend refuses root: as root, it runs as an ordinary user of a
  // user namespace, which is root outside and so owns the suite root.
  std::vector<std::string> argv = {"/usr/bin/strace",
                                   "-f",
                                   "-qq",
                                   "-o",
                                   "/dev/null",
                                   "-P",
                                   note,
                                   "-e",
                                   "trace=openat",
                                   "-e",
                                   "inject=openat:signal=SIGTERM:when=1",
                                   plat::path::join(plat::path::programFolder(), "NvSpoolBackend"),
                                   "41",
                                   "user",
                                   "title",
                                   "1",
                                   "",
                                   job};
  if (::geteuid() == 0) argv.insert(argv.begin(), {"unshare", "--user", "--map-user=4242", "--map-group=4242"});
  const testkit::ToolRun run = testkit::runTool(argv);
  ::unsetenv("DEVICE_URI");
  ::unsetenv("PRINTER");
  EXPECT_EQ(run.exitCode, CUPS_BACKEND_CANCEL) << run.err;
  EXPECT_FALSE(std::filesystem::exists(note));
  EXPECT_EQ(testkit::readFile(port), "");
}

// Opens the printer `name` in `h` and gives it the test spooler module,
// whose boxes ask about each job; its queue in `queue` when asked.
void openWithTestModule(const char* name, spool::Handle& h, std::string* queue = nullptr) {
  ASSERT_EQ(spool::openPrinter(name, h), 0u);
  if (queue) {
    spool::PrinterInfo printer;
    ASSERT_EQ(spool::getPrinter(h, 2, printer), 0u);
    *queue = printer.queue;
  }
  const std::string module = TEST_MODULE_LIBRARY;
  ASSERT_EQ(
      spool::setPrinterData(h, "SPLUserModePrinterDriver", 1, module.c_str(), static_cast<uint32_t>(module.size() + 1)),
      0u);
}

TEST_F(SpoolTest, BoxesOfTheSpoolerModuleBecomeTheJobsStateAndCancelIt) {
  addDriver();
  const std::string port = addPrinter("Asking");
  spool::Handle h = nullptr;
  ASSERT_NO_FATAL_FAILURE(openWithTestModule("Asking", h));
  spool::closePrinter(h);
  const uint32_t status = printBytes("Asking", {'x', 'y'}, spool::kRenderedDatatype);
  EXPECT_EQ(status & spool::kJobDeleted, spool::kJobDeleted) << status;
  // CUPS drops the state message of a cancelled job; its log shows it was set.
  EXPECT_NE(cupsd_->errorLog().find("Set job-printer-state-message to \"Device: Toner low\""), std::string::npos);
  EXPECT_EQ(testkit::readFile(port), "");
}

// The time-at-creation the test's server gives job `jobId` (0 when it does
// not know the job).
time_t creationOf(uint32_t jobId) {
  cups_job_t* jobs = nullptr;
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
  time_t created = 0;
  for (int i = 0; i < n; ++i)
    if (jobs[i].id == static_cast<int>(jobId)) created = jobs[i].creation_time;
  cupsFreeJobs(n, jobs);
  return created;
}

// The first line of a note that names a job of `queue` as a server does.
std::string markLine(const std::string& queue, time_t created, int port) {
  return queue + "\t" + std::to_string(created) + "\t" + std::to_string(port);
}

// Writes a note of job `jobId` ("<jobId><kind>" in the suite root's jobs
// folder) as one written `behind` before now.
void writeNote(const std::string& root, uint32_t jobId, const char* kind, const std::string& text,
               std::chrono::hours behind) {
  const std::filesystem::path note = std::filesystem::path(root) / "jobs" / (std::to_string(jobId) + kind);
  std::filesystem::create_directories(note.parent_path());
  ASSERT_TRUE(testkit::writeFile(note.string(), text));
  std::filesystem::last_write_time(note, std::filesystem::last_write_time(note) - behind);
}

// What stays with a printed job once it ends is what its boxes said last:
// a question answered so that the job went on was its state only while it
// was asked, and a box that only told stays.  A message note of the job's
// number from before the job, of an earlier server's job of that number or
// of another server's, is not added to as if it were this job's; the
// driver's words on the document stay, though the suite root's file system
// gives them a time a day before the server made the job.
TEST_F(SpoolTest, APrintedJobKeepsOnlyTheWordsOfBoxesThatEndedOrOnlyTold) {
  addDriver();
  const std::string port = addPrinter("Asking");
  spool::Handle h = nullptr;
  std::string queue;
  ASSERT_NO_FATAL_FAILURE(openWithTestModule("Asking", h, &queue));
  enum class Before { EarlierJob, OtherServer, Driver };
  const struct Case {
    const char* box;
    Before before;
    const char* words;
  } cases[] = {{"retry once", Before::EarlierJob, ""},
               {"tell", Before::EarlierJob, "Device: Toner low"},
               {"retry once", Before::OtherServer, ""},
               {"tell", Before::OtherServer, "Device: Toner low"},
               {"retry once", Before::Driver, "Two-sided printing was asked for"},
               {"tell", Before::Driver, "Two-sided printing was asked for Device: Toner low"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + std::to_string(static_cast<int>(c.before)));
    ASSERT_EQ(spool::setPrinterData(h, "TestBox", 1, c.box, static_cast<uint32_t>(std::strlen(c.box) + 1)), 0u);
    uint32_t jobId = 0, written = 0;
    ASSERT_EQ(spool::startDocPrinter(h, {"asked", "", spool::kRenderedDatatype}, &jobId), 0u);
    const time_t created = creationOf(jobId);
    ASSERT_NE(created, 0);
    const std::string note = c.before == Before::EarlierJob ? queue + "\nDevice: Paper jam"
                             : c.before == Before::OtherServer
                                 ? markLine(queue, created, ippPort() + 1) + "\nDevice: Paper jam\n"
                                 : markLine(queue, created, ippPort()) + "\nTwo-sided printing was asked for\n";
    ASSERT_NO_FATAL_FAILURE(writeNote(root(), jobId, ".notes", note, std::chrono::hours(24)));
    ASSERT_EQ(spool::startPagePrinter(h), 0u);
    ASSERT_EQ(spool::writePrinter(h, "xy", 2, &written), 0u);
    ASSERT_EQ(spool::endPagePrinter(h), 0u);
    ASSERT_EQ(spool::endDocPrinter(h), 0u);
    std::string words;
    const uint32_t status = waitForJob(h, jobId, &words);
    EXPECT_EQ(status & spool::kJobPrinted, spool::kJobPrinted) << status;
    EXPECT_EQ(words, c.words);
    EXPECT_EQ(testkit::readFile(port), "xy");
    // Another server's note, to which this job's boxes added nothing, stays.
    if (c.before == Before::OtherServer && words.empty()) {
      EXPECT_EQ(testkit::readFile(root() + "/jobs/" + std::to_string(jobId) + ".notes"), note);
    }
  }
  spool::closePrinter(h);
}

// A client that reaches its server through a local socket does not know
// the port the server's backends are given: a killed backend's note still
// tells that its job was cut off, and what a backend's box said still
// shows.
TEST_F(SpoolTest, AServerReachedThroughItsSocketKnowsItsJobsNotes) {
  ASSERT_TRUE(cupsd_->reachThroughSocket()) << cupsd_->failure();
  ASSERT_NE(ippPort(), cupsd_->port());
  addDriver();
  addPrinter("Asking");
  spool::Handle h = nullptr;
  std::string queue, words;
  ASSERT_NO_FATAL_FAILURE(openWithTestModule("Asking", h, &queue));
  ASSERT_EQ(spool::setPrinterData(h, "TestBox", 1, "tell", 5), 0u);
  EXPECT_EQ(printBytes("Asking", {'x', 'y'}, spool::kRenderedDatatype, &words) & spool::kJobPrinted,
            spool::kJobPrinted);
  EXPECT_EQ(words, "Device: Toner low");
  std::vector<spool::JobInfo> jobs;
  ASSERT_EQ(spool::enumJobs(h, jobs), 0u);
  ASSERT_EQ(jobs.size(), 1u);
  const uint32_t jobId = jobs[0].jobId;
  // The note a backend killed midway leaves, naming the port it was given.
  ASSERT_NO_FATAL_FAILURE(
      writeNote(root(), jobId, ".sending", markLine(queue, creationOf(jobId), cupsd_->port()), std::chrono::hours(0)));
  spool::JobInfo info;
  ASSERT_EQ(spool::getJob(h, jobId, info), 0u);
  EXPECT_EQ(info.status, spool::kJobError);
  EXPECT_EQ(info.statusText, spool::backend::kCutOffJobMessage);
  spool::closePrinter(h);
}

// A note is of the job it names as the server does (its queue, creation
// and server): a killed backend's note, or the driver's words, on a file
// system whose clock is behind the server's still tell of the job, and a
// note of another job of that number (another server's, an earlier one's)
// does not.  A note that names no job (written before notes named theirs)
// is judged by its time, as such notes always were.
TEST_F(SpoolTest, ANoteIsOfTheJobItNamesWhateverTheClocksSay) {
  addDriver();
  addPrinter("Marked");
  ASSERT_EQ(printBytes("Marked", {'x'}, "RAW") & spool::kJobPrinted, spool::kJobPrinted);
  spool::Handle h = nullptr;
  ASSERT_EQ(spool::openPrinter("Marked", h), 0u);
  spool::PrinterInfo printer;
  ASSERT_EQ(spool::getPrinter(h, 2, printer), 0u);
  std::vector<spool::JobInfo> jobs;
  ASSERT_EQ(spool::enumJobs(h, jobs), 0u);
  ASSERT_EQ(jobs.size(), 1u);
  const uint32_t jobId = jobs[0].jobId;
  const time_t created = creationOf(jobId);
  const std::string q = printer.queue, own = markLine(q, created, ippPort()),
                    otherServer = markLine(q, created, ippPort() + 1), earlier = markLine(q, created - 3600, ippPort()),
                    said = "Two-sided printing was asked for";
  const struct Case {
    const char* kind;
    std::string text;
    int hoursBehind;
    bool ofJob;
  } cases[] = {
      {".sending", own, 1, true},
      {".sending", otherServer, 0, false},
      {".sending", earlier, 0, false},
      {".sending", "Other\t" + std::to_string(created) + "\t0", 0, false},
      {".sending", q, 0, true},
      {".sending", q, 1, false},
      {".notes", own + "\n" + said + "\n", 24, true},
      {".notes", own + "\n\n" + said, 24, true},
      {".notes", otherServer + "\n" + said + "\n", 0, false},
      {".notes", q + "\n" + said, 0, true},
      {".notes", q + "\n" + said, 24, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + (" " + c.text) + " " + std::to_string(c.hoursBehind));
    ASSERT_NO_FATAL_FAILURE(writeNote(root(), jobId, c.kind, c.text, std::chrono::hours(c.hoursBehind)));
    spool::JobInfo info;
    ASSERT_EQ(spool::getJob(h, jobId, info), 0u);
    if (std::strcmp(c.kind, ".sending") == 0) {
      EXPECT_EQ(info.status, c.ofJob ? spool::kJobError : spool::kJobPrinted);
      EXPECT_EQ(info.statusText, c.ofJob ? spool::backend::kCutOffJobMessage : "");
    } else {
      EXPECT_EQ(info.statusText, c.ofJob ? said : "");
    }
    std::filesystem::remove(std::filesystem::path(root()) / "jobs" / (std::to_string(jobId) + c.kind));
  }
  spool::closePrinter(h);
}

// A printed job restarted prints again: what its boxes said in the first
// run goes, what the driver said of its document stays, and the second
// run's boxes are said once.
TEST_F(SpoolTest, ARestartedJobKeepsTheDriversWordsAndOnlyItsLastRunsBoxes) {
  // The server keeps a printed job's file, so that the job can be printed
  // again; it takes the setting in once it listens again.
  cups_option_t* settings = nullptr;
  const int count = cupsAddOption("PreserveJobFiles", "Yes", 0, &settings);
  ASSERT_TRUE(cupsAdminSetServerSettings(CUPS_HTTP_DEFAULT, count, settings)) << cupsLastErrorString();
  cupsFreeOptions(count, settings);
  ASSERT_TRUE(testkit::waitUntil(
      [&] {
        const std::string log = cupsd_->errorLog();
        const size_t installed = log.find("Installing config file");
        return installed != std::string::npos &&
               log.find("Resuming new connection processing", installed) != std::string::npos;
      },
      std::chrono::seconds(30), std::chrono::milliseconds(50)));
  addDriver();
  const std::string port = addPrinter("Asking");
  spool::Handle h = nullptr;
  std::string queue;
  ASSERT_NO_FATAL_FAILURE(openWithTestModule("Asking", h, &queue));
  ASSERT_EQ(spool::setPrinterData(h, "TestBox", 1, "tell", 5), 0u);
  uint32_t jobId = 0, written = 0;
  ASSERT_EQ(spool::startDocPrinter(h, {"again", "", spool::kRenderedDatatype}, &jobId), 0u);
  // The driver's words, as a printer DC notes them at the document's end.
  ASSERT_NO_FATAL_FAILURE(writeNote(
      root(), jobId, ".notes", markLine(queue, creationOf(jobId), ippPort()) + "\nTwo-sided printing was asked for\n",
      std::chrono::hours(0)));
  ASSERT_EQ(spool::writePrinter(h, "xy", 2, &written), 0u);
  ASSERT_EQ(spool::endDocPrinter(h), 0u);
  std::string words;
  EXPECT_EQ(waitForJob(h, jobId, &words) & spool::kJobPrinted, spool::kJobPrinted);
  EXPECT_EQ(words, "Two-sided printing was asked for Device: Toner low");
  ASSERT_TRUE(testkit::writeFile(port, ""));
  ASSERT_EQ(spool::setJob(h, jobId, spool::kJobControlRestart), 0u);
  EXPECT_EQ(waitForJob(h, jobId, &words) & spool::kJobPrinted, spool::kJobPrinted);
  EXPECT_EQ(testkit::readFile(port), "xy");
  EXPECT_EQ(words, "Two-sided printing was asked for Device: Toner low");
  spool::closePrinter(h);
}

}  // namespace

namespace {

// The printer "Device" of the driver "Norvalent Test" on a local port
// named by a device, here a pseudo-terminal registered as `port`.
void addDevicePrinter(plat::port::PseudoTerminal& device, const std::string& port) {
  ASSERT_TRUE(device.create());
  ASSERT_TRUE(device.registerAs(port));
  ASSERT_EQ(spool::addPort(spool::kLocalMonitor, port + ":"), 0u);
  spool::PrinterInfo info;
  info.name = "Device";
  info.portName = port + ":";
  info.driverName = "Norvalent Test";
  ASSERT_EQ(spool::addPrinter(info, nullptr), 0u);
}

// A local port named by a device: raw jobs go to the device (here a
// pseudo-terminal registered as the port), and a job that finds the device
// held waits until it is free.
TEST_F(SpoolTest, DevicePortsTakeRawJobsAndWaitWhileTheDeviceIsHeld) {
  plat::port::PseudoTerminal device;
  addDriver();
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter(device, "COM7"));

  auto held = std::make_unique<plat::port::SerialPort>();
  ASSERT_TRUE(held->open("COM7"));
  std::thread release([&] {  // another program lets the port go only after a while: the print must wait for it
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    held.reset();
  });
  const std::vector<uint8_t> bytes = {0x1B, '\'', '1', 0, 0xFF, 'x', 0x1B, 0, 0};
  EXPECT_EQ(printBytes("Device", bytes, "RAW") & spool::kJobPrinted, spool::kJobPrinted);
  release.join();
  std::vector<uint8_t> got(64);
  pollfd ready{device.masterFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&ready, 1, 5000), 1);
  const ssize_t n = ::read(device.masterFd(), got.data(), got.size());
  got.resize(n > 0 ? static_cast<size_t>(n) : 0);
  EXPECT_EQ(got, bytes);
}

}  // namespace

namespace {

// The device's own reading of a job: from its start, record by record, a
// firmware header's file bytes skipped, to the job end.  `ended` only when
// the stream holds the job end; `end` is where the device's reading stops.
struct DeviceRead {
  bool ended = false;
  size_t end = 0;
  bool documentEnd = false;  // the D record came before the job end
  uint32_t fileBytes = 0;
};
DeviceRead deviceReads(const std::vector<uint8_t>& s, size_t from = 0) {
  DeviceRead r;
  if (s.size() < from + 3 || std::memcmp(s.data() + from, "\x1B'1", 3) != 0) return r;
  size_t at = from + 3;
  while (at < s.size()) {
    if (s[at] != 0x1B) {
      ++at;
      continue;
    }
    if (s.size() - at >= 9 && std::memcmp(s.data() + at + 1, "%-12345X", 8) == 0) {  // PJL
      at += 9;
      continue;
    }
    if (s.size() - at >= 3 && std::memcmp(s.data() + at + 1, "[K", 2) == 0) {  // a SIC command
      at += 3;
      continue;
    }
    if (at + 3 > s.size()) return r;
    const size_t length = s[at + 1] | size_t{s[at + 2]} << 8;
    if (length == 0) {
      r.ended = true;
      r.end = at + 3;
      return r;
    }
    if (at + 3 + length > s.size()) return r;
    const uint8_t* record = s.data() + at + 3;
    at += 3 + length;
    if (record[0] == 'D') r.documentEnd = true;
    if (length > 18 && std::memcmp(record, "h\x02@RQTN FILE NAME=", 18) == 0) {
      // A header without its size key is damaged: only the record is skipped.
      const auto* name = static_cast<const uint8_t*>(std::memchr(record + 18, 0, length - 18));
      if (!name || record + length - name < 21 || std::memcmp(name + 1, "@RQTN FILE SIZE=", 16) != 0) continue;
      r.fileBytes = name[17] | uint32_t{name[18]} << 8 | uint32_t{name[19]} << 16 | uint32_t{name[20]} << 24;
      at += r.fileBytes;
    }
  }
  return r;
}

void addRecord(std::vector<uint8_t>& job, char letter, const std::vector<uint8_t>& data) {
  const size_t length = data.size() + 1;
  job.insert(job.end(),
             {0x1B, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(letter)});
  job.insert(job.end(), data.begin(), data.end());
}

// A rendered job of `pages` pages whose images go in blocks of `block`
// bytes, `blocks` a page; the block data holds ESC bytes and job-end
// look-alikes, which only a reader that counts lengths takes rightly.
std::vector<uint8_t> renderedJob(int pages, size_t block, int blocks) {
  std::vector<uint8_t> job = {0x1B, '\'', '1'};
  addRecord(job, 'c', {1});
  addRecord(job, 'j', {0x10});
  addRecord(job, 'd', {3});
  for (int p = 0; p < pages; ++p) {
    if (p == 0) addRecord(job, 'C', {});
    addRecord(job, 'p', {});
    addRecord(job, 'g', {0x40, 0, 0x10, 0});
    for (int b = 0; b < blocks; ++b) {
      std::vector<uint8_t> data(block + 1);
      data[0] = static_cast<uint8_t>((b == 0 ? 2 : 0) | (b == blocks - 1 ? 1 : 0));
      for (size_t i = 1; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 5 == 0 ? 0x1B : i % 7 == 0 ? 0 : i);
      addRecord(job, 'h', data);
    }
    addRecord(job, 'q', {});
  }
  addRecord(job, 'D', {});
  job.insert(job.end(), {0x1B, 0, 0});
  return job;
}

std::vector<uint8_t> firmwareJob(uint32_t fileSize) {
  std::vector<uint8_t> texts;
  auto put = [&](std::string_view t) { texts.insert(texts.end(), t.begin(), t.end()); };
  put("@RQTN FILE NAME=FW.BIN");
  texts.push_back(0);
  put("@RQTN FILE SIZE=");
  for (int i = 0; i < 4; ++i) texts.push_back(static_cast<uint8_t>(fileSize >> (8 * i)));
  put("@RQTN DESTINATION=Device");
  texts.push_back(0);
  uint8_t sum = 0;
  for (uint8_t b : texts) sum = static_cast<uint8_t>(sum + b);
  texts.push_back(static_cast<uint8_t>(-sum));
  texts.insert(texts.begin(), 2);
  std::vector<uint8_t> job = {0x1B, '\'', '1'};
  addRecord(job, 'h', texts);
  for (uint32_t i = 0; i < fileSize; ++i) job.push_back(i % 3 == 0 ? 0x1B : 0);  // ESC 00 00 inside the file
  job.insert(job.end(), {0x1B, 0, 0});
  return job;
}

// A port that cannot be opened fails the job, saying why where the error
// tells it, and only there.
TEST_F(SpoolTest, APortThatCannotBeOpenedFailsTheJobAndSaysWhy) {
  addDriver();
  // What a device port may name: a device the backend's user may not open,
  // and a file that is no device; a file port that is a folder.
  const std::string locked = root() + "/locked", plain = root() + "/plain", folder = root() + "/folder";
  ASSERT_TRUE(testkit::writeFile(locked, ""));
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  ASSERT_TRUE(testkit::writeFile(plain, ""));
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const struct {
    std::string port, device, message;
  } cases[] = {
      {"LPT9:", "",
       "The port LPT9: cannot be opened (error 2), so the job did not print: no device answers there "
       "(switched off or unplugged?)."},
      {root() + "/gone/out.prn", "",
       "The port " + root() +
           "/gone/out.prn cannot be opened (error 2), so the job "
           "did not print: its folder is missing."},
      {"COM5:", locked, "The port COM5: cannot be opened (error 5), so the job did not print: access to it is denied."},
      {"COM4:", plain, "The port COM4: cannot be opened (error 29), so the job did not print."},
      {folder, "", "The port " + folder + " cannot be opened (error 29), so the job did not print."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port);
    if (!c.device.empty()) {
      ASSERT_TRUE(plat::port::registerPort(c.port.substr(0, c.port.size() - 1), c.device));
    }
    ASSERT_EQ(spool::addPort(spool::kLocalMonitor, c.port), 0u);
    spool::PrinterInfo info;
    info.name = "Unopened";
    info.portName = c.port;
    info.driverName = "Norvalent Test";
    ASSERT_EQ(spool::addPrinter(info, nullptr), 0u);
    std::string message;
    EXPECT_EQ(printBytes("Unopened", {0x1B, '\'', '1', 0x1B, 0, 0}, "RAW", &message) & spool::kJobError,
              spool::kJobError);
    EXPECT_EQ(message, c.message);
    spool::Handle h = nullptr;
    ASSERT_EQ(spool::openPrinter("Unopened", h), 0u);
    ASSERT_EQ(spool::deletePrinter(h), 0u);
    spool::closePrinter(h);
  }
}

// A job cut after any byte is ended so that the device's reading reaches a
// job end right where the ending stops, without a document end: the device
// drops the job and reads the next one from its start.
TEST(JobStreamEnd, AJobCutAnywhereEndsWhereTheDeviceReadsItsEnd) {
  struct Case {
    const char* name;
    std::vector<uint8_t> job;
  };
  std::vector<uint8_t> textAround = {'@', 'P', 'J', 'L', '\n'};
  const std::vector<uint8_t> rendered = renderedJob(2, 9, 2);
  textAround.insert(textAround.end(), rendered.begin(), rendered.end());
  textAround.insert(textAround.end(), {'@', 'P', 'J', 'L', ' ', 0x1B, '%'});
  // Job-control text inside the job, as a PPD asks for it: PJL after the
  // universal exit, and SIC commands.
  std::vector<uint8_t> control = renderedJob(1, 9, 1);
  const std::string pjl = "\x1B%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=POSTSCRIPT\n";
  const uint8_t sic[] = {0x1B, 0x5B, 0x4B, 0x18, 0x00, 0x06, 0x31, 0x08, 0x00, 0x04, 0x1B, 0x5B, 0x4B, 0x03, 0x00};
  control.insert(control.begin() + 13, pjl.begin(), pjl.end());
  control.insert(control.begin() + 13, std::begin(sic), std::end(sic));
  for (const Case& c : {Case{"rendered", renderedJob(2, 9, 2)}, Case{"firmware", firmwareJob(40)},
                        Case{"text around the job", textAround}, Case{"job-control text", control}}) {
    const size_t start = c.name == std::string("text around the job") ? 5 : 0;
    const DeviceRead whole = deviceReads(c.job, start);
    ASSERT_TRUE(whole.ended) << c.name;
    for (size_t cut = 0; cut <= c.job.size(); ++cut) {
      plat::spool::JobStreamEnd follower;
      follower.feed(c.job.data(), cut / 2);  // in two pieces
      follower.feed(c.job.data() + cut / 2, cut - cut / 2);
      const std::vector<uint8_t> ending = follower.ending();
      std::vector<uint8_t> sent(c.job.begin(), c.job.begin() + static_cast<std::ptrdiff_t>(cut));
      sent.insert(sent.end(), ending.begin(), ending.end());
      if (cut <= start + 1 || cut >= whole.end) {  // a lone ESC begins no job yet
        EXPECT_TRUE(ending.empty()) << c.name << " cut " << cut;
        EXPECT_FALSE(follower.open()) << c.name << " cut " << cut;
        continue;
      }
      ASSERT_TRUE(follower.open()) << c.name << " cut " << cut;
      const DeviceRead read = deviceReads(sent, start);
      ASSERT_TRUE(read.ended) << c.name << " cut " << cut;
      EXPECT_EQ(read.end, sent.size()) << c.name << " cut " << cut;
      // A job that has its document end is whole but for the job end.
      EXPECT_EQ(read.documentEnd, whole.documentEnd && cut >= whole.end - 3) << c.name << " cut " << cut;
      follower.feed(ending.data(), ending.size());
      EXPECT_FALSE(follower.open()) << c.name << " cut " << cut;
    }
    // A writer killed while a piece went out cannot know how much of it the
    // device took: the most owed over the piece, as zeros, and the job end
    // end the job wherever in the piece the device stopped.
    for (size_t cut = start + 2; cut < whole.end; ++cut) {
      plat::spool::JobStreamEnd follower;
      follower.feed(c.job.data(), cut);
      const size_t piece = std::min<size_t>(37, c.job.size() - cut);
      bool open = false;
      const uint64_t most = follower.mostOwed(c.job.data() + cut, piece, open);
      EXPECT_TRUE(open);
      for (size_t took = 0; took <= piece; ++took) {
        if (cut + took < start + 3) continue;  // no job begun: nothing to end
        std::vector<uint8_t> sent(c.job.begin(), c.job.begin() + static_cast<std::ptrdiff_t>(cut + took));
        sent.insert(sent.end(), static_cast<size_t>(most), 0);
        sent.insert(sent.end(), {0x1B, 0, 0});
        const DeviceRead read = deviceReads(sent, start);
        ASSERT_TRUE(read.ended) << c.name << " cut " << cut << " took " << took;
        // The device reads the job to its own end, or to the ending; past
        // either only zeros and the job end are left, which a device outside
        // a job passes over.
        const size_t from = std::max(read.end, cut + took);
        EXPECT_GE(read.end, std::min(cut + took, whole.end)) << c.name << " cut " << cut << " took " << took;
        EXPECT_TRUE(read.end == sent.size() || std::all_of(sent.begin() + static_cast<std::ptrdiff_t>(from),
                                                           sent.end() - 3, [](uint8_t b) { return b == 0; }))
            << c.name << " cut " << cut << " took " << took;
      }
    }
  }
  // A stream that never starts a job has nothing to end.
  plat::spool::JobStreamEnd follower;
  const uint8_t text[] = {'a', 0x1B, 0, 0, 0x1B, '\'', '2', 'b'};
  follower.feed(text, sizeof text);
  EXPECT_FALSE(follower.open());
  EXPECT_TRUE(follower.ending().empty());
}

// Reads the device's side of a pseudo-terminal until `done` says the bytes
// are all there, or nothing more comes for a while.
std::vector<uint8_t> readDevice(int fd, const std::function<bool(const std::vector<uint8_t>&)>& done) {
  std::vector<uint8_t> got;
  std::vector<uint8_t> chunk(65536);
  while (!done(got)) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 15000) != 1) break;
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n <= 0) break;
    got.insert(got.end(), chunk.begin(), chunk.begin() + n);
  }
  return got;
}

namespace fs = std::filesystem;

// True when `pid` is a descendant of this process (its parents read from
// /proc/<pid>/stat, whose fourth field is the parent's id).
bool startedHere(pid_t pid) {
  for (int depth = 0; pid > 1 && depth < 64; ++depth) {
    const std::string stat = testkit::readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(')');
    if (name == std::string::npos) return false;
    char state = 0;
    int parent = 0;
    if (std::sscanf(stat.c_str() + name + 1, " %c %d", &state, &parent) != 2) return false;
    pid = parent;
    if (pid == ::getpid()) return true;
  }
  return false;
}

// Sends `job` as one raw job to the printer "Device", opening `h` for it,
// and goes on without waiting for the job, whose id it sets.
void sendDeviceJob(spool::Handle& h, const char* title, const std::vector<uint8_t>& job, uint32_t& jobId) {
  ASSERT_EQ(spool::openPrinter("Device", h), 0u);
  uint32_t written = 0;
  ASSERT_EQ(spool::startDocPrinter(h, {title, "", "RAW"}, &jobId), 0u);
  ASSERT_EQ(spool::writePrinter(h, job.data(), static_cast<uint32_t>(job.size()), &written), 0u);
  ASSERT_EQ(spool::endDocPrinter(h), 0u);
}

// The backend process of the job on `port` (CUPS names it by its device
// URI), of this test's own print server: another program's server may run
// a backend for a port of the same name at the same time.
pid_t backendOf(const std::string& port) {
  const std::string uri = spool::backend::uriOfPort(port + ":");
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // CUPS starts a backend with its queue's device URI as argv[0], which
    // names the suite root after the port.
    const std::string cmdline = testkit::readFile(entry.path().string() + "/cmdline");
    const std::string first = cmdline.substr(0, cmdline.find('\0'));
    if (first.size() < cmdline.size() && spool::backend::withoutSuiteRoot(first) == uri && startedHere(std::stoi(name)))
      return std::stoi(name);
  }
  return 0;
}

// The printer "Device" on the pseudo-terminal `device` registered as
// `port`, and a raw job far larger than the terminal holds (`job`) sent to
// it: on return the backend writes and waits on the device, which reads
// nothing yet.
void sendBigDeviceJob(plat::port::PseudoTerminal& device, const std::string& port, const char* title, spool::Handle& h,
                      uint32_t& jobId, std::vector<uint8_t>& job) {
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter(device, port));
  job = renderedJob(6, 60000, 6);
  ASSERT_NO_FATAL_FAILURE(sendDeviceJob(h, title, job, jobId));
  pollfd ready{device.masterFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&ready, 1, 30000), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// A job cancelled while the device takes it: the device is given the rest
// of the record it was in and the job end (no document end), so it drops
// the job, and the next job reaches it whole.  A job whose data ends inside
// the job is ended the same way and fails, telling why; one whose backend
// is killed is ended by the next job on the port.
TEST_F(SpoolTest, AJobCutMidwayIsEndedOnTheDeviceAndTheNextPrintsWhole) {
  plat::port::PseudoTerminal device;
  addDriver();
  // The device reads nothing until the job is cancelled.
  spool::Handle h = nullptr;
  uint32_t jobId = 0, written = 0;
  std::vector<uint8_t> big;
  ASSERT_NO_FATAL_FAILURE(sendBigDeviceJob(device, "COM8", "cancelled", h, jobId, big));
  pollfd ready{device.masterFd(), POLLIN, 0};
  ASSERT_EQ(spool::setJob(h, jobId, spool::kJobControlCancel), 0u);
  const std::vector<uint8_t> first =
      readDevice(device.masterFd(), [](const auto& got) { return deviceReads(got).ended; });
  const DeviceRead read = deviceReads(first);
  ASSERT_TRUE(read.ended) << first.size() << " bytes";
  EXPECT_EQ(read.end, first.size());
  EXPECT_FALSE(read.documentEnd);
  EXPECT_LT(first.size(), big.size());
  EXPECT_EQ(waitForJob(h, jobId) & spool::kJobDeleted, spool::kJobDeleted);

  const std::vector<uint8_t> next = renderedJob(1, 100, 2);
  std::vector<uint8_t> second;
  std::thread reader(
      [&] { second = readDevice(device.masterFd(), [&](const auto& got) { return got.size() >= next.size(); }); });
  EXPECT_EQ(printBytes("Device", next, "RAW") & spool::kJobPrinted, spool::kJobPrinted);
  reader.join();
  EXPECT_EQ(second, next);

  // Data that stops inside the job (its writer died): ended, and failed.
  const std::vector<uint8_t> cut(next.begin(), next.begin() + 40);
  std::vector<uint8_t> third;
  std::thread reader3(
      [&] { third = readDevice(device.masterFd(), [](const auto& got) { return deviceReads(got).ended; }); });
  std::string message;
  const uint32_t status = printBytes("Device", cut, "RAW", &message);
  reader3.join();
  EXPECT_EQ(status & spool::kJobPrinted, 0u) << status;
  EXPECT_EQ(message, "The job's data ended in the middle of the job; the device was told to drop it.") << status;
  ASSERT_GE(third.size(), cut.size());
  EXPECT_TRUE(std::equal(cut.begin(), cut.end(), third.begin()));
  EXPECT_EQ(deviceReads(third).end, third.size());

  // The backend killed midway cannot end its job: the note it keeps beside
  // the port has the next job on the port end it first.
  const uint32_t cancelledId = jobId;
  ASSERT_EQ(spool::startDocPrinter(h, {"killed", "", "RAW"}, &jobId), 0u);
  ASSERT_EQ(spool::writePrinter(h, big.data(), static_cast<uint32_t>(big.size()), &written), 0u);
  ASSERT_EQ(spool::endDocPrinter(h), 0u);
  ASSERT_EQ(::poll(&ready, 1, 30000), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const pid_t backend = backendOf("COM8");
  ASSERT_GT(backend, 0);
  ASSERT_EQ(::kill(backend, SIGKILL), 0);
  // CUPS calls a raw job whose backend was killed completed; it reads as
  // cut off, not printed.
  std::string killedMessage;
  EXPECT_EQ(waitForJob(h, jobId, &killedMessage), spool::kJobError);
  EXPECT_EQ(killedMessage, spool::backend::kCutOffJobMessage);
  std::vector<spool::JobInfo> jobs;
  ASSERT_EQ(spool::enumJobs(h, jobs), 0u);
  const auto listed = std::find_if(jobs.begin(), jobs.end(), [&](const auto& j) { return j.jobId == jobId; });
  ASSERT_NE(listed, jobs.end());
  EXPECT_EQ(listed->status, spool::kJobError);
  // Notes that can no longer tell anything: of a job the server does not
  // know, of a cancelled job, of another queue's job.  The next job's
  // backend removes them and keeps the killed job's.
  const fs::path notes = fs::path(root()) / "jobs", killedNote = notes / (std::to_string(jobId) + ".sending");
  // The killed backend's note names its job as the server does.
  const std::string killedMark = testkit::readFile(killedNote.string()),
                    queue = killedMark.substr(0, killedMark.find('\t'));
  ASSERT_FALSE(queue.empty());
  EXPECT_EQ(killedMark, markLine(queue, creationOf(jobId), ippPort()));
  const auto printed =
      std::find_if(jobs.begin(), jobs.end(), [](const auto& j) { return j.status == spool::kJobPrinted; });
  ASSERT_NE(printed, jobs.end());
  const std::pair<uint32_t, std::string> stale[] = {{900000, queue}, {cancelledId, queue}, {printed->jobId, "Other"}};
  for (const auto& [id, q] : stale)
    ASSERT_TRUE(testkit::writeFile((notes / (std::to_string(id) + ".sending")).string(), q));
  ASSERT_TRUE(testkit::writeFile((notes / "kept.txt").string(), queue));
  // A driver's notes go with the job the server no longer knows, and stay
  // with one it still lists.
  const fs::path forgottenNotes = notes / "900000.notes",
                 listedNotes = notes / (std::to_string(printed->jobId) + ".notes");
  ASSERT_TRUE(testkit::writeFile(forgottenNotes.string(), "Two-sided printing was asked for"));
  ASSERT_TRUE(testkit::writeFile(listedNotes.string(), "Two-sided printing was asked for"));
  // Another server's notes, whose jobs of these numbers this server knows
  // as others (the job whose data was cut, now ended) or not at all, are
  // that server's to judge: a cut-off job of its own must not come to read
  // as printed.
  const auto cutJob = std::find_if(jobs.begin(), jobs.end(), [&](const auto& j) {
    return j.jobId != jobId && j.jobId != cancelledId && j.jobId != printed->jobId;
  });
  ASSERT_NE(cutJob, jobs.end());
  const fs::path otherServers[] = {notes / (std::to_string(cutJob->jobId) + ".sending"), notes / "900001.notes"};
  const std::string otherMark = markLine(queue, creationOf(cutJob->jobId), ippPort() + 1);
  for (const fs::path& other : otherServers) ASSERT_TRUE(testkit::writeFile(other.string(), otherMark));
  std::vector<uint8_t> fourth;
  std::thread reader4([&] {
    fourth = readDevice(device.masterFd(), [&](const auto& got) {
      const DeviceRead cutOff = deviceReads(got);
      return cutOff.ended && got.size() >= cutOff.end + next.size();
    });
  });
  EXPECT_EQ(printBytes("Device", next, "RAW") & spool::kJobPrinted, spool::kJobPrinted);
  reader4.join();
  const DeviceRead killed = deviceReads(fourth);
  ASSERT_TRUE(killed.ended);
  EXPECT_FALSE(killed.documentEnd);
  // What follows the cut job's end: zeros the device skips, then the next job whole.
  ASSERT_GE(fourth.size(), killed.end + next.size());
  const auto nextAt = fourth.end() - static_cast<std::ptrdiff_t>(next.size());
  EXPECT_TRUE(
      std::all_of(fourth.begin() + static_cast<std::ptrdiff_t>(killed.end), nextAt, [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(next.begin(), next.end(), nextAt));
  EXPECT_FALSE(fs::exists(plat::path::join(root(), "ports")) && !fs::is_empty(plat::path::join(root(), "ports")));
  for (const auto& [id, q] : stale)
    EXPECT_FALSE(fs::exists(notes / (std::to_string(id) + ".sending"))) << id << " " << q;
  EXPECT_TRUE(fs::exists(notes / "kept.txt"));
  EXPECT_FALSE(fs::exists(forgottenNotes));
  EXPECT_TRUE(fs::exists(listedNotes));
  EXPECT_TRUE(fs::exists(killedNote));
  for (const fs::path& other : otherServers) EXPECT_EQ(testkit::readFile(other.string()), otherMark) << other;
  EXPECT_EQ(waitForJob(h, jobId), spool::kJobError);
  spool::closePrinter(h);
}

// A job cancelled while the device takes nothing (switched off): the backend
// offers the device the job's end once, for its whole wait, and then lets the
// port go at once, not after a second wait at the close; the job's end stays
// owed, and the next job on the port ends the cut job first.  The device here
// starts reading only once the backend has said that it did not take the end,
// so an ending offered again would reach it.
TEST_F(SpoolTest, ACancelOnASilentDeviceOffersTheJobsEndOnce) {
  plat::port::PseudoTerminal device;
  addDriver();
  spool::Handle h = nullptr;
  uint32_t jobId = 0;
  std::vector<uint8_t> big;
  ASSERT_NO_FATAL_FAILURE(sendBigDeviceJob(device, "COM10", "silent", h, jobId, big));
  const pid_t backend = backendOf("COM10");
  ASSERT_GT(backend, 0);
  ASSERT_EQ(spool::setJob(h, jobId, spool::kJobControlCancel), 0u);
  const std::string refused = "The job stopped midway and the device on the port COM10: did not take its end";
  ASSERT_TRUE(testkit::waitUntil([&] { return cupsd_->errorLog().find(refused) != std::string::npos; },
                                 std::chrono::seconds(60), std::chrono::milliseconds(100)));
  // The device reads again: what the backend still sends reaches it.
  std::vector<uint8_t> after;
  const auto drain = [&] {
    std::vector<uint8_t> chunk(65536);
    for (pollfd more{device.masterFd(), POLLIN, 0}; ::poll(&more, 1, 0) == 1;) {
      const ssize_t n = ::read(device.masterFd(), chunk.data(), chunk.size());
      if (n <= 0) break;
      after.insert(after.end(), chunk.begin(), chunk.begin() + n);
    }
  };
  EXPECT_TRUE(testkit::waitUntil([&] { return drain(), ::kill(backend, 0) != 0; }, std::chrono::seconds(60),
                                 std::chrono::milliseconds(20)));
  drain();
  EXPECT_FALSE(deviceReads(after).ended) << after.size() << " bytes";
  EXPECT_EQ(waitForJob(h, jobId) & spool::kJobDeleted, spool::kJobDeleted);
  const fs::path ports = fs::path(root()) / "ports";
  EXPECT_TRUE(fs::exists(ports) && !fs::is_empty(ports));

  // The device, reading on from where it was, gets the cut job's end, then
  // the next job whole.
  const std::vector<uint8_t> next = renderedJob(1, 100, 2);
  std::vector<uint8_t> got;
  std::thread reader([&] {
    const std::vector<uint8_t> more = readDevice(device.masterFd(), [&](const auto& in) {
      std::vector<uint8_t> all = after;
      all.insert(all.end(), in.begin(), in.end());
      const DeviceRead cutOff = deviceReads(all);
      return cutOff.ended && all.size() >= cutOff.end + next.size();
    });
    got = after;
    got.insert(got.end(), more.begin(), more.end());
  });
  EXPECT_EQ(printBytes("Device", next, "RAW") & spool::kJobPrinted, spool::kJobPrinted);
  reader.join();
  const DeviceRead cutOff = deviceReads(got);
  ASSERT_TRUE(cutOff.ended);
  EXPECT_FALSE(cutOff.documentEnd);
  ASSERT_GE(got.size(), cutOff.end + next.size());
  EXPECT_TRUE(std::equal(next.begin(), next.end(), got.end() - static_cast<std::ptrdiff_t>(next.size())));
  EXPECT_TRUE(!fs::exists(ports) || fs::is_empty(ports));
  spool::closePrinter(h);
}

// A CUPS queue's state message and its state reasons: "message | reasons".
std::string queueState(const std::string& queue) {
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
  if (!http) return "no server";
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   queue.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ipp_t* answer = cupsDoRequest(http, request, "/");
  std::string state;
  if (ipp_attribute_t* a = ippFindAttribute(answer, "printer-state-message", IPP_TAG_TEXT))
    state = ippGetString(a, 0, nullptr);
  state += " |";
  if (ipp_attribute_t* a = ippFindAttribute(answer, "printer-state-reasons", IPP_TAG_KEYWORD))
    for (int i = 0; i < ippGetCount(a); ++i) state += std::string(" ") + ippGetString(a, i, nullptr);
  ippDelete(answer);
  httpClose(http);
  return state;
}

// A device that takes nothing of a job (switched off, offline, out of
// paper) leaves the job waiting: its state and the printer's say so in
// words while it waits, and once the device reads, the job goes whole and
// the printer's word goes.
TEST_F(SpoolTest, ADeviceThatTakesNothingIsToldOfAndItsJobGoesOnWhenItTakesIt) {
  plat::port::PseudoTerminal device;
  addDriver();
  ASSERT_NO_FATAL_FAILURE(addDevicePrinter(device, "COM9"));
  const std::vector<uint8_t> big = renderedJob(6, 60000, 6);
  spool::Handle h = nullptr;
  uint32_t jobId = 0;
  ASSERT_NO_FATAL_FAILURE(sendDeviceJob(h, "waiting", big, jobId));
  const std::string told =
      "The device on the port COM9: has taken nothing of the job for 15 seconds: it may be "
      "switched off, offline, out of paper or busy. The job goes on when the device takes it.";
  spool::JobInfo info;
  EXPECT_TRUE(testkit::waitUntil([&] { return spool::getJob(h, jobId, info) == 0 && info.statusText == told; },
                                 std::chrono::seconds(60), std::chrono::milliseconds(200)))
      << info.statusText;
  EXPECT_EQ(info.status & (spool::kJobPrinted | spool::kJobError | spool::kJobDeleted), 0u) << info.status;
  spool::PrinterInfo printer;
  ASSERT_EQ(spool::getPrinter(h, 2, printer), 0u);
  EXPECT_EQ(queueState(printer.queue), told + " | offline-report");

  const std::vector<uint8_t> got =
      readDevice(device.masterFd(), [&](const auto& in) { return in.size() >= big.size(); });
  EXPECT_EQ(got, big);
  EXPECT_EQ(waitForJob(h, jobId) & spool::kJobPrinted, spool::kJobPrinted);
  EXPECT_EQ(queueState(printer.queue).find("offline"), std::string::npos) << queueState(printer.queue);
  spool::closePrinter(h);
}

}  // namespace
