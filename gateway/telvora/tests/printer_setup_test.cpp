// Installing and removing the gateway printer on a private CUPS daemon.
#include <gtest/gtest.h>

#include <fxpages/fxpages.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <plat/spool.h>
#include <plat/spool_backend.h>
#include <plat/spool_drivers.h>
#include <telvora/App.h>
#include <telvora/Handoff.h>
#include <telvora/Printing.h>

#include <testkit/cupsd.h>
#include <testkit/fixture.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <cups/backend.h>
#include <cups/cups.h>

#include <algorithm>
#include <filesystem>

namespace {

const char* kGatewayPpd =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n*PCFileName: \"WFX027US.PPD\"\n*Manufacturer: \"Telvora\"\n"
    "*Product: \"(Fax Gateway)\"\n*ModelName: \"Webfax02700-US\"\n*ShortNickName: \"Webfax02700-US\"\n"
    "*NickName: \"Webfax02700-US\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
    "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n"
    "*TTRasterizer: Type42\n*OpenUI *PageSize: PickOne\n*DefaultPageSize: Letter\n"
    "*PageSize Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n*CloseUI: *PageSize\n"
    "*DefaultPageRegion: Letter\n*PageRegion Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
    "*DefaultImageableArea: Letter\n*ImageableArea Letter/Letter: \"0 0 612 792\"\n"
    "*DefaultPaperDimension: Letter\n*PaperDimension Letter/Letter: \"612 792\"\n"
    "*cupsFilter: \"application/vnd.cups-raster 0 -\"\n*DefaultResolution: 204x196dpi\n";

class GatewayPrinterSetup : public testkit::SuiteRootTest {
 protected:
  void SetUp() override {
    testkit::SuiteRootTest::SetUp();
    const std::string backend = plat::path::join(plat::path::programFolder(), "NvSpoolBackend");
    const std::string fax = plat::path::join(plat::path::programFolder(), "TelvoraFaxBackend");
    cupsd_ = std::make_unique<testkit::Cupsd>(
        std::vector<std::pair<std::string, std::string>>{{"norvalent", backend}, {"telvorafax", fax}}, root());
    ASSERT_TRUE(cupsd_->running()) << cupsd_->failure();
  }
  void TearDown() override {
    if (HasFailure() && cupsd_) {
      const std::string log = cupsd_->errorLog();
      std::fprintf(stderr, "cupsd error_log:\n%s\n", log.substr(log.size() > 6000 ? log.size() - 6000 : 0).c_str());
    }
    cupsd_.reset();
    testkit::SuiteRootTest::TearDown();
  }
  void placeDriverFiles() {
    const std::string dir = plat::spool::printerDriverDirectory();
    ASSERT_TRUE(testkit::writeFile(dir + "/QTXRZMNT.DLL", "driver"));
    ASSERT_TRUE(testkit::writeFile(dir + "/QTXDNTUI.DLL", "driver ui"));
    ASSERT_TRUE(testkit::writeFile(dir + "/wfx027us.PFD", kGatewayPpd));
  }
  // The gateway printer installed with its driver's files, as the printer
  // the spooler then reports.
  void installWithDriver(plat::spool::PrinterInfo& info) {
    placeDriverFiles();
    telvora::InstallGatewayPrinter();
    plat::spool::Handle h = nullptr;
    ASSERT_EQ(plat::spool::openPrinter(telvora::kGatewayPrinter, h), 0u);
    plat::spool::getPrinter(h, 2, info);
    plat::spool::closePrinter(h);
  }
  static size_t gatewayPrinters() {
    std::vector<plat::spool::PrinterInfo> printers;
    plat::spool::enumPrinters(plat::spool::kEnumLocal, 2, printers);
    return static_cast<size_t>(std::count_if(printers.begin(), printers.end(), [](const plat::spool::PrinterInfo& p) {
      return p.name == telvora::kGatewayPrinter && p.driverName == telvora::kGatewayDriver;
    }));
  }
  static bool driverInstalled() {
    plat::spool::DriverInfo d;
    return plat::spool::getDriver(telvora::kGatewayDriver, d) == plat::spool::error::Ok;
  }
  std::unique_ptr<testkit::Cupsd> cupsd_;
};

TEST_F(GatewayPrinterSetup, InstallingTwiceLeavesOnePrinterAndRemovalTakesItAndTheDriver) {
  placeDriverFiles();
  telvora::InstallGatewayPrinter();
  telvora::InstallGatewayPrinter();
  EXPECT_EQ(gatewayPrinters(), 1u);
  EXPECT_TRUE(driverInstalled());
  plat::spool::Handle h = nullptr;
  ASSERT_EQ(plat::spool::openPrinter(telvora::kGatewayPrinter, h), 0u);
  plat::spool::PrinterInfo info;
  ASSERT_EQ(plat::spool::getPrinter(h, 2, info), 0u);
  plat::spool::closePrinter(h);
  EXPECT_EQ(info.portName, "LPT1:");
  EXPECT_EQ(info.datatype, "RAW");
  EXPECT_FALSE(info.queue.empty());  // a CUPS queue stands behind it

  // A queue the print system lost (deleted there by hand) is made again
  // with its device, not left as an empty queue whose jobs go nowhere.
  ASSERT_TRUE(testkit::runTool({"lpadmin", "-x", info.queue}).ok());
  telvora::InstallGatewayPrinter();
  EXPECT_EQ(gatewayPrinters(), 1u);
  const std::string queues = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_NE(queues.find(info.queue + ": " + telvora::kGatewayDevice), std::string::npos) << queues;

  telvora::RemoveGatewayPrinter();
  EXPECT_EQ(gatewayPrinters(), 0u);
  EXPECT_FALSE(driverInstalled());
  telvora::RemoveGatewayPrinter();  // nothing there: nothing happens
  EXPECT_EQ(gatewayPrinters(), 0u);
}

// Without the driver's files, or with a data file that holds nothing (as
// files placed by hand may), no printer is made and the user is told why
// in words: setup shows nothing else.
TEST_F(GatewayPrinterSetup, WithoutTheDriverFilesNoPrinterIsMadeAndTheUserIsToldWhy) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> files;
    const char* words;
  };
  const std::string dir = plat::spool::printerDriverDirectory();
  const Case cases[] = {
      {{}, "QTXRZMNT.DLL, wfx027us.PFD, QTXDNTUI.DLL are not there"},
      {{{"QTXRZMNT.DLL", "driver"}, {"wfx027us.PFD", kGatewayPpd}}, "QTXDNTUI.DLL is not there"},
      {{{"QTXRZMNT.DLL", "driver"}, {"wfx027us.PFD", ""}, {"QTXDNTUI.DLL", "driver ui"}},
       "the driver's data file ${dir}/wfx027us.PFD is empty or cannot be read"},
  };
  for (const Case& c : cases) {
    for (const char* file : {"QTXRZMNT.DLL", "QTXDNTUI.DLL", "wfx027us.PFD"})
      std::remove(plat::path::join(dir, file).c_str());
    for (const auto& [name, text] : c.files) ASSERT_TRUE(testkit::writeFile(dir + "/" + name, text));
    std::string expected = c.words;
    if (const size_t at = expected.find("${dir}"); at != std::string::npos) expected.replace(at, 6, dir);
    const std::string words = telvora::InstallGatewayPrinter();
    EXPECT_EQ(words.rfind("The printer \"Telvora Fax Gateway\" was not made: ", 0), 0u) << words;
    EXPECT_NE(words.find(expected), std::string::npos) << words;
    EXPECT_EQ(gatewayPrinters(), 0u) << words;
  }
  EXPECT_EQ(testkit::runTool({"lpstat", "-v"}).out, "");
  // With the files in place it is made, and nothing is said.
  placeDriverFiles();
  EXPECT_EQ(telvora::InstallGatewayPrinter(), "");
  EXPECT_EQ(telvora::InstallGatewayPrinter(), "");  // twice: still nothing to tell
  EXPECT_EQ(gatewayPrinters(), 1u);
}

// A print system that does not answer makes no printer, and says so.
TEST_F(GatewayPrinterSetup, APrintSystemThatDoesNotAnswerIsToldOf) {
  placeDriverFiles();
  const std::string server = "127.0.0.1:" + std::to_string(cupsd_->port());
  cupsSetServer("127.0.0.1:1");  // nothing listens there
  const std::string words = telvora::InstallGatewayPrinter();
  cupsSetServer(server.c_str());
  EXPECT_NE(words.find("was not made: the print system (CUPS) does not answer"), std::string::npos) << words;
  EXPECT_EQ(gatewayPrinters(), 0u);
  EXPECT_EQ(testkit::runTool({"lpstat", "-v"}).out, "");
}

// A print server that runs and answers but does not make the printer is
// not told as one to start: one that lets only its administrators add
// printers says so and how to register with those rights; one that fails
// on the request (here: it cannot write the queue's PPD) says so in its
// own words.
TEST_F(GatewayPrinterSetup, AServerThatAnswersButMakesNoPrinterIsToldInItsWords) {
  placeDriverFiles();
  const std::string ppds = cupsd_->folder() + "/ppd";
  const struct Case {
    bool adminOpen;
    bool ppdsWritable;
    const char* words;  // then the server's own words
    const char* then;
  } cases[] = {
      {false, true, ") lets only its administrators add printers (error 1722, ",
       "), so \"Telvora Fax Gateway\" is not made; run Telvora /REGSERVER again as root or as a member of the group "
       "lpadmin, or with a CUPS server of your own (CUPS_SERVER)."},
      {true, false, ") failed on the request for the printer \"Telvora Fax Gateway\" (error 1722, ",
       "), so it is not made; its error_log says more; run Telvora /REGSERVER again once the server's fault is "
       "mended."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    ASSERT_TRUE(cupsd_->restart(c.adminOpen)) << cupsd_->failure();
    std::filesystem::create_directories(ppds);
    std::filesystem::permissions(ppds, c.ppdsWritable
                                           ? std::filesystem::perms::owner_all
                                           : std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::string words = telvora::InstallGatewayPrinter();
    std::filesystem::permissions(ppds, std::filesystem::perms::owner_all);
    EXPECT_EQ(words.rfind("The CUPS server (127.0.0.1:" + std::to_string(cupsd_->port()) + ")", 0), 0u) << words;
    const size_t at = words.find(c.words);
    ASSERT_NE(at, std::string::npos) << words;
    EXPECT_NE(words.find(c.then, at), std::string::npos) << words;
    EXPECT_EQ(words.find("Start it"), std::string::npos) << words;
    EXPECT_EQ(gatewayPrinters(), 0u) << words;
  }
}

// Where the print system stops a printer at a job that failed, a hand-off
// whose pages cannot be written ends its own job, and the next attachment's
// job gets through.  A gateway printer an earlier registration left stopped
// is set so, and started, when it is registered again.
TEST_F(GatewayPrinterSetup, AFailedHandoffDoesNotStopTheQueue) {
  // The server takes a changed configuration by reloading, which closes its
  // listening socket for a moment: the printer is registered once it has.
  const auto reloads = [&] {
    const std::string log = cupsd_->errorLog();
    size_t n = 0;
    for (size_t at = log.find("reload complete"); at != std::string::npos; at = log.find("reload complete", at + 1))
      ++n;
    return n;
  };
  const size_t reloadsBefore = reloads();
  ASSERT_TRUE(testkit::runTool({"cupsctl", "ErrorPolicy=stop-printer"}).ok());
  ASSERT_TRUE(testkit::waitUntil([&] { return reloads() > reloadsBefore; }));
  ASSERT_TRUE(testkit::waitUntil([] { return testkit::runTool({"lpstat", "-r"}).ok(); }));
  plat::spool::PrinterInfo info;
  ASSERT_NO_FATAL_FAILURE(installWithDriver(info));
  const std::string raster = rootPath("job.ras");
  ASSERT_TRUE(testkit::writeBlankRaster(raster, 1728, 100));
  const auto printTo = [&](const std::string& tiff) {
    plat::profile::writeString("Appinfo", "TIFF-NAME", tiff.c_str(), telvora::HandoffIniPath(true));
    ASSERT_EQ(testkit::runTool({"/usr/bin/lp", "-d", info.queue, "-o", "raw", raster}).exitCode, 0);
    EXPECT_TRUE(testkit::waitUntil([&] { return testkit::runTool({"lpstat", "-o", info.queue}).out.empty(); }));
  };
  // The folder of the file is not there: the job fails, saying so.
  printTo(rootPath("gone/page.tif"));
  EXPECT_NE(cupsd_->errorLog().find("cannot create " + rootPath("gone/page.tif") + ".part"), std::string::npos);
  EXPECT_EQ(testkit::runTool({"lpstat", "-p", info.queue}).out.find("disabled"), std::string::npos);
  printTo(rootPath("page.tif"));
  EXPECT_TRUE(plat::path::exists(rootPath("page.tif")));

  ASSERT_TRUE(testkit::runTool({"lpadmin", "-p", info.queue, "-o", "printer-error-policy=stop-printer"}).ok());
  ASSERT_TRUE(testkit::runTool({"cupsdisable", info.queue}).ok());
  telvora::InstallGatewayPrinter();
  EXPECT_EQ(testkit::runTool({"lpstat", "-p", info.queue}).out.find("disabled"), std::string::npos);
  printTo(rootPath("gone/page.tif"));
  EXPECT_EQ(testkit::runTool({"lpstat", "-p", info.queue}).out.find("disabled"), std::string::npos);
}

void setClassValue(const std::string& key, const std::string& value) {
  plat::registry::Key k;
  plat::registry::Key::create(plat::registry::Hive::LocalMachine, "Software\\Classes\\" + key, k);
  k.setString("", value);
}

TEST_F(GatewayPrinterSetup, ADocumentPrintedByItsApplicationBecomesAFaxTiff) {
  plat::spool::PrinterInfo info;
  ASSERT_NO_FATAL_FAILURE(installWithDriver(info));
  // The registered "application" prints the document on the gateway queue.
  setClassValue(".txt", "txtfile");
  setClassValue("txtfile", "Text Document");
  setClassValue("txtfile\\shell\\print\\command", "/usr/bin/lp -d " + info.queue + " \"%1\"");
  const std::string tiffDir = rootPath("faxout");
  plat::path::ensureFolder(tiffDir);
  plat::profile::writeString("Appinfo", "TIFF-DIR", tiffDir.c_str(), telvora::HandoffIniPath(true));
  const std::string doc = rootPath("a letter.txt");
  ASSERT_TRUE(testkit::writeFile(doc, "Dear customer,\nthe order ships today.\n"));

  std::string out;
  ASSERT_EQ(telvora::ConvertAttachmentToTiff(0, doc, out), 0);
  uint16_t rc = 0;
  TIFHANDLE* t = TIFOpen(out.c_str(), TIF_MODE_READ, 0, 0, &rc);
  ASSERT_NE(t, nullptr) << rc;
  uint16_t pages = 0;
  EXPECT_EQ(TIFGetTotalPage(t, &pages), TIF_OK);
  EXPECT_EQ(pages, 1);
  uint32_t width = 0;
  TIFGetField(t, 256, &width);  // a letter page at 204 dpi
  EXPECT_NEAR(width, 1734, 10);
  TIFClose(t, nullptr, nullptr);
  EXPECT_NE(cupsd_->errorLog().find("wrote 1 fax pages"), std::string::npos);
  // The hand-off put the keys back: a later job is no hand-off's.
  EXPECT_EQ(plat::profile::getText("Appinfo", "TIFF-NAME", "?", telvora::HandoffIniPath(true)), "");
  // Such a job is not taken as done: it ends with the reason in words.
  ASSERT_EQ(testkit::runTool({"/usr/bin/lp", "-d", info.queue, doc}).exitCode, 0);
  EXPECT_TRUE(testkit::waitUntil([&] {
    return cupsd_->errorLog().find(
               "the job was not faxed: this printer faxes only the attachments the send client "
               "hands over") != std::string::npos;
  }));
}

// The backend takes a raster page it can code and refuses, in words and
// before the page takes memory, a header beyond the coder's sizes, pixels
// it cannot read or lines that do not hold the width.
TEST_F(GatewayPrinterSetup, TheBackendRefusesRasterHeadersItCannotCode) {
  const std::string tiff = rootPath("job.tif"), raster = rootPath("job.ras");
  struct Case {
    uint32_t width, height, bits, lineBytes;
    const char* told;  // nullptr: faxed
  };
  for (const Case c : {Case{1728, 100, 1, 0, nullptr},
                       Case{30000, 65535, 1, 0, "a raster page of 30000 x 65535 at 1 bits with lines of 3750 bytes"},
                       Case{1728, 100, 4, 0, "a raster page of 1728 x 100 at 4 bits with lines of 864 bytes"},
                       Case{1728, 100, 1, 200, "a raster page of 1728 x 100 at 1 bits with lines of 200 bytes"}}) {
    plat::profile::writeString("Appinfo", "TIFF-NAME", tiff.c_str(), telvora::HandoffIniPath(true));
    std::remove(tiff.c_str());
    ASSERT_TRUE(testkit::writeBlankRaster(raster, c.width, c.height, c.bits, c.lineBytes));
    const testkit::ToolRun run = testkit::runTool(
        {plat::path::join(plat::path::programFolder(), "TelvoraFaxBackend"), "7", "user", "t", "1", "", raster});
    EXPECT_EQ(run.ok(), c.told == nullptr) << run.err;
    EXPECT_EQ(plat::path::exists(tiff), c.told == nullptr) << c.width;
    if (c.told) {
      EXPECT_NE(run.err.find(std::string("the job was not faxed: ") + c.told), std::string::npos) << run.err;
    }
    EXPECT_FALSE(plat::path::exists(tiff + ".part"));
  }
  // A job of no pages, and pages that cannot take the target's place (a
  // folder stands there), fail saying which.
  ASSERT_TRUE(testkit::writeFile(rootPath("empty.ras"), "RaS2"));
  ASSERT_TRUE(testkit::writeBlankRaster(raster, 1728, 100));
  plat::path::ensureFolder(rootPath("folder.tif"));
  struct Ending {
    std::string target, job, told;
  };
  for (const Ending& e :
       {Ending{tiff, rootPath("empty.ras"), "the job was not faxed: it holds no pages"},
        Ending{rootPath("folder.tif"), raster, "the fax pages could not be written to " + rootPath("folder.tif")}}) {
    plat::profile::writeString("Appinfo", "TIFF-NAME", e.target.c_str(), telvora::HandoffIniPath(true));
    const testkit::ToolRun run = testkit::runTool(
        {plat::path::join(plat::path::programFolder(), "TelvoraFaxBackend"), "7", "user", "t", "1", "", e.job});
    EXPECT_EQ(run.exitCode, CUPS_BACKEND_FAILED) << run.err;
    EXPECT_NE(run.err.find("ERROR: " + e.told), std::string::npos) << run.err;
    EXPECT_FALSE(plat::path::exists(e.target + ".part"));
  }
}

// A system-wide print server starts the backend without the suite's
// environment: the queue's device names the root the hand-off is in, and
// the backend writes the fax there, or fails in words when that root is
// gone.
TEST_F(GatewayPrinterSetup, TheBackendFaxesIntoTheRootItsQueueNames) {
  plat::spool::PrinterInfo info;
  ASSERT_NO_FATAL_FAILURE(installWithDriver(info));
  const std::string device = plat::spool::backend::withSuiteRoot(telvora::kGatewayDevice, plat::path::suiteRoot());
  const std::string queues = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_NE(queues.find(info.queue + ": " + device + "\n"), std::string::npos) << queues;

  const std::string tiff = rootPath("job.tif"), raster = rootPath("job.ras");
  ASSERT_TRUE(testkit::writeBlankRaster(raster, 1728, 100));
  plat::profile::writeString("Appinfo", "TIFF-NAME", tiff.c_str(), telvora::HandoffIniPath(true));
  const std::string otherRoot = rootPath("server's own root");
  plat::path::ensureFolder(otherRoot);
  const std::string backend = plat::path::join(plat::path::programFolder(), "TelvoraFaxBackend");
  const auto print = [&](const std::string& uri) {
    return testkit::runTool({"/usr/bin/env", "NORVALENT_ROOT=" + otherRoot, "DEVICE_URI=" + uri, backend, "7", "user",
                             "t", "1", "", raster});
  };
  const testkit::ToolRun run = print(device);
  EXPECT_TRUE(run.ok()) << run.err;
  EXPECT_TRUE(plat::path::exists(tiff)) << run.err;

  const std::string moved = rootPath("moved away");
  const testkit::ToolRun gone = print(plat::spool::backend::withSuiteRoot(telvora::kGatewayDevice, moved));
  EXPECT_EQ(gone.exitCode, CUPS_BACKEND_FAILED) << gone.err;
  EXPECT_NE(gone.err.find("ERROR: The suite root " + moved + " that the queue prints into is missing"),
            std::string::npos)
      << gone.err;
  // What mends it here is the gateway's registration, not SuiteSetup's.
  EXPECT_NE(gone.err.find("run Telvora /REGSERVER"), std::string::npos) << gone.err;
  EXPECT_EQ(gone.err.find("SuiteSetup"), std::string::npos) << gone.err;
}

// A record copied with another root that is still there names that
// root's queue: registering here leaves that queue printing into its own
// root, and this root's printer gets a queue of its own; removing the
// printer here leaves that queue too.
TEST_F(GatewayPrinterSetup, RegisteringOrRemovingInACopiedRootLeavesTheOtherRootsQueueAlone) {
  plat::spool::PrinterInfo info;
  ASSERT_NO_FATAL_FAILURE(installWithDriver(info));
  const std::string other = rootPath("the root copied from");
  ASSERT_TRUE(plat::path::ensureFolder(other));
  ASSERT_TRUE(testkit::writeFile(plat::path::join(other, plat::registry::kStoreFileName), ""));
  const std::string otherDevice = plat::spool::backend::withSuiteRoot(telvora::kGatewayDevice, other);
  ASSERT_EQ(plat::spool::setQueueDevice(telvora::kGatewayPrinter, otherDevice), 0u);
  telvora::InstallGatewayPrinter();
  const std::string queues = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_NE(queues.find(info.queue + ": " + otherDevice + "\n"), std::string::npos) << queues;
  plat::spool::Handle h = nullptr;
  ASSERT_EQ(plat::spool::openPrinter(telvora::kGatewayPrinter, h), 0u);
  plat::spool::PrinterInfo now;
  plat::spool::getPrinter(h, 2, now);
  plat::spool::closePrinter(h);
  EXPECT_NE(now.queue, info.queue);
  const std::string here = plat::spool::backend::withSuiteRoot(telvora::kGatewayDevice, plat::path::suiteRoot());
  EXPECT_NE(queues.find(now.queue + ": " + here + "\n"), std::string::npos) << queues;

  // Where no printer can be made here (the copy lacks the driver), the
  // other root's queue is not taken over either.
  ASSERT_EQ(plat::spool::setQueueDevice(telvora::kGatewayPrinter, otherDevice), 0u);
  for (const char* file : {"QTXRZMNT.DLL", "QTXDNTUI.DLL", "wfx027us.PFD"})
    std::remove(plat::path::join(plat::spool::printerDriverDirectory(), file).c_str());
  plat::registry::deleteTree(plat::registry::Hive::LocalMachine,
                             std::string("SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\") +
                                 plat::spool::kEnvironment + "\\Drivers\\Version-3\\" + telvora::kGatewayDriver);
  ASSERT_FALSE(driverInstalled());
  telvora::InstallGatewayPrinter();
  const std::string after = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_NE(after.find(now.queue + ": " + otherDevice + "\n"), std::string::npos) << after;

  // Removing the printer here takes only this root's record: the other
  // root's queue, and the job waiting in it, stay as they were.
  const std::string page = rootPath("page.ras");
  ASSERT_TRUE(testkit::writeBlankRaster(page, 1728, 100));
  ASSERT_TRUE(testkit::runTool({"lp", "-d", now.queue, "-H", "hold", page}).ok());
  EXPECT_EQ(telvora::RemoveGatewayPrinter(), "");
  EXPECT_EQ(gatewayPrinters(), 0u);
  const std::string left = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_NE(left.find(now.queue + ": " + otherDevice + "\n"), std::string::npos) << left;
  const std::string accepting = testkit::runTool({"lpstat", "-a", now.queue}).out;
  EXPECT_EQ(accepting.find("not accepting"), std::string::npos) << accepting;
  EXPECT_NE(testkit::runTool({"lpstat", "-o", now.queue}).out.find(now.queue + "-"), std::string::npos);
}

// A queue an earlier version made names no suite root, so another
// installed root (a copy of this one, or any root of that version) may
// print to it: removing the printer here keeps the queue and the record,
// and says what takes them.
TEST_F(GatewayPrinterSetup, RemovingAPrinterWhoseQueueNamesNoRootKeepsItAndSaysWhy) {
  plat::spool::PrinterInfo info;
  ASSERT_NO_FATAL_FAILURE(installWithDriver(info));
  ASSERT_EQ(plat::spool::setQueueDevice(telvora::kGatewayPrinter, telvora::kGatewayDevice), 0u);
  const std::string words = telvora::RemoveGatewayPrinter();
  EXPECT_NE(words.find("stays: its print queue was made by an earlier version and names no suite root"),
            std::string::npos)
      << words;
  EXPECT_NE(words.find("SuiteSetup --remove removes it"), std::string::npos) << words;
  EXPECT_EQ(gatewayPrinters(), 1u);
  EXPECT_TRUE(driverInstalled());
  const std::string queues = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_NE(queues.find(info.queue + ": " + telvora::kGatewayDevice + "\n"), std::string::npos) << queues;
  const std::string accepting = testkit::runTool({"lpstat", "-a", info.queue}).out;
  EXPECT_EQ(accepting.find("not accepting"), std::string::npos) << accepting;
}

// Registering again where the queue names no suite root leaves it to
// whichever root prints to it: its device stays, and the user is told how
// to let this root make it anew, which then works.
TEST_F(GatewayPrinterSetup, RegisteringAPrinterWhoseQueueNamesNoRootLeavesItAndSaysHowToTakeIt) {
  plat::spool::PrinterInfo info;
  ASSERT_NO_FATAL_FAILURE(installWithDriver(info));
  const std::string here = plat::spool::backend::withSuiteRoot(telvora::kGatewayDevice, plat::path::suiteRoot());
  for (const std::string& rootless :
       {telvora::kGatewayDevice, std::string(plat::spool::backend::uriOfPort(telvora::kGatewayPort))}) {
    SCOPED_TRACE(rootless);
    ASSERT_EQ(plat::spool::setQueueDevice(telvora::kGatewayPrinter, rootless), 0u);
    const std::string words = telvora::InstallGatewayPrinter();
    EXPECT_EQ(words.rfind("The printer \"Telvora Fax Gateway\" is left as it is: its print queue " + info.queue +
                              " was made by an earlier version and names no suite root",
                          0),
              0u)
        << words;
    EXPECT_NE(words.find("remove the queue (lpadmin -x " + info.queue + "), then run Telvora /REGSERVER again"),
              std::string::npos)
        << words;
    const std::string queues = testkit::runTool({"lpstat", "-v"}).out;
    EXPECT_NE(queues.find(info.queue + ": " + rootless + "\n"), std::string::npos) << queues;
  }
  ASSERT_TRUE(testkit::runTool({"lpadmin", "-x", info.queue}).ok());
  EXPECT_EQ(telvora::InstallGatewayPrinter(), "");
  EXPECT_EQ(gatewayPrinters(), 1u);
  const std::string queues = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_NE(queues.find(": " + here + "\n"), std::string::npos) << queues;
}

// A printer there already whose queue the server will not change is not
// told as set up: the requests it refused are named, with the server's
// words and what to do.  One that lets only its administrators change
// printers says how to register with the rights; one that refuses the
// gateway's device (no backend for it) says which link it needs, and the
// stopped queue is still started.  A queue set up already needs no
// change, and nothing is told.
TEST_F(GatewayPrinterSetup, AnExistingPrinterWhoseQueueTheServerWillNotChangeIsToldOf) {
  plat::spool::PrinterInfo info;
  ASSERT_NO_FATAL_FAILURE(installWithDriver(info));
  const std::string here = plat::spool::backend::withSuiteRoot(telvora::kGatewayDevice, plat::path::suiteRoot());
  const std::string port = plat::spool::backend::withSuiteRoot(plat::spool::backend::uriOfPort(telvora::kGatewayPort),
                                                               plat::path::suiteRoot());
  const std::string server =
      "The printer \"Telvora Fax Gateway\" is there, but the CUPS server (127.0.0.1:" + std::to_string(cupsd_->port()) +
      ")";
  const std::string rights = server + " lets only its administrators change printers (error ";
  const std::string withRights = "Run Telvora /REGSERVER again as root or as a member of the group lpadmin";
  const std::string fax = plat::path::join(plat::path::programFolder(), "TelvoraFaxBackend");
  const std::string faxLink = cupsd_->folder() + "/bin/backend/telvorafax";
  const struct Case {
    std::string device;             // the queue's device before
    const char* policy;             // its job-error policy before
    bool stopped;                   // the queue stopped before
    bool adminOnly;                 // the server lets only its administrators change printers
    bool gatewayBackend;            // the server has the gateway's backend
    std::vector<std::string> told;  // in this order; none: nothing told
  } cases[] = {
      {port,
       "abort-job",
       false,
       true,
       true,
       {rights,
        "it did not give its queue " + info.queue + " the gateway's device " + here +
            ", so what is printed to it does not become this suite root's fax pages.",
        withRights}},
      {here,
       "stop-printer",
       false,
       true,
       true,
       {rights,
        "it did not set its queue " + info.queue +
            " to end a failed job and start again when stopped, so one hand-off that fails may stop the queue",
        withRights}},
      {port,
       "stop-printer",
       true,
       true,
       true,
       {rights, "it did not give its queue " + info.queue + " the gateway's device " + here + ", so ",
        "; nor did it set its queue " + info.queue + " to end a failed job and start again when stopped (error ",
        "), so one hand-off that fails may stop the queue", withRights}},
      {port,
       "stop-printer",
       true,
       false,
       false,
       {server + " did not give its queue " + info.queue + " the gateway's device " + here + " (error ",
        "), so what is printed to it does not become this suite root's fax pages. The server needs the backend "
        "\"telvorafax\", a link to " +
            fax + " in its backend folder; make that link, then run Telvora /REGSERVER again."}},
      {here, "abort-job", false, true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told.empty() ? "nothing told" : c.told[1]);
    ASSERT_TRUE(cupsd_->restart(true)) << cupsd_->failure();
    ASSERT_EQ(plat::spool::setQueueDevice(telvora::kGatewayPrinter, c.device), 0u);
    ASSERT_TRUE(
        testkit::runTool({"lpadmin", "-p", info.queue, "-o", std::string("printer-error-policy=") + c.policy}).ok());
    ASSERT_TRUE(testkit::runTool({c.stopped ? "cupsdisable" : "cupsenable", info.queue}).ok());
    if (c.adminOnly) {
      ASSERT_TRUE(cupsd_->restart(false)) << cupsd_->failure();
    }
    if (!c.gatewayBackend) {
      ASSERT_TRUE(std::filesystem::remove(faxLink));
    }
    const std::string words = telvora::InstallGatewayPrinter();
    if (!c.gatewayBackend) std::filesystem::create_symlink(fax, faxLink);
    if (c.told.empty()) {
      EXPECT_EQ(words, "");
    }
    size_t at = 0;
    for (const std::string& part : c.told) {
      at = words.find(part, at);
      ASSERT_NE(at, std::string::npos) << part << "\n" << words;
    }
    if (!c.told.empty()) {
      EXPECT_EQ(words.rfind(c.told[0], 0), 0u) << words;
    }
    EXPECT_EQ(words.find("once the server answers"), std::string::npos) << words;
    const std::string queues = testkit::runTool({"lpstat", "-v"}).out;
    EXPECT_NE(queues.find(info.queue + ": " + c.device + "\n"), std::string::npos) << queues;
    // A stopped queue is started where the server lets it be changed.
    const std::string state = testkit::runTool({"lpstat", "-p", info.queue}).out;
    EXPECT_EQ(state.find("disabled") != std::string::npos, c.stopped && c.adminOnly) << state;
  }
  // With the rights, the same registration sets the queue up and says nothing.
  ASSERT_TRUE(cupsd_->restart(true)) << cupsd_->failure();
  ASSERT_TRUE(testkit::runTool({"lpadmin", "-p", info.queue, "-o", "printer-error-policy=stop-printer"}).ok());
  ASSERT_EQ(plat::spool::setQueueDevice(telvora::kGatewayPrinter, port), 0u);
  EXPECT_EQ(telvora::InstallGatewayPrinter(), "");
  const std::string queues = testkit::runTool({"lpstat", "-v"}).out;
  EXPECT_NE(queues.find(info.queue + ": " + here + "\n"), std::string::npos) << queues;
  // The server keeps the policy it was given in its printers.conf.
  EXPECT_TRUE(testkit::waitUntil([&] {
    const std::string conf = testkit::readFile(cupsd_->folder() + "/printers.conf");
    return conf.find("ErrorPolicy abort-job") != std::string::npos &&
           conf.find("ErrorPolicy stop") == std::string::npos;
  }));
}

// While jobs wait in the printer, its removal keeps it and says why.
TEST_F(GatewayPrinterSetup, ThePrinterWithWaitingJobsStaysAndTheUserIsToldWhy) {
  plat::spool::PrinterInfo info;
  ASSERT_NO_FATAL_FAILURE(installWithDriver(info));
  const std::string page = rootPath("page.ras");
  ASSERT_TRUE(testkit::writeBlankRaster(page, 1728, 100));
  ASSERT_TRUE(testkit::runTool({"lp", "-d", info.queue, "-H", "hold", page}).ok());
  const std::string words = telvora::RemoveGatewayPrinter();
  EXPECT_NE(words.find("stays: jobs still wait in it"), std::string::npos) << words;
  EXPECT_EQ(gatewayPrinters(), 1u);
  EXPECT_TRUE(driverInstalled());
  ASSERT_TRUE(testkit::runTool({"cancel", "-a", info.queue}).ok());
  EXPECT_TRUE(testkit::waitUntil([&] { return telvora::RemoveGatewayPrinter().empty(); }, std::chrono::seconds(30)));
  EXPECT_EQ(gatewayPrinters(), 0u);
  EXPECT_FALSE(driverInstalled());
}

}  // namespace
