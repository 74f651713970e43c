// The firmware wizard's printer: the device's printer on the parallel
// port, the cable the wizard asks for, through which Flasher sends a
// firmware file as one raw job; and the wizard's settings file that names
// it.  The printer is made when a CUPS
// server is reachable; without one the installer says so, and the wizard
// reports the printer missing until a later run makes it.
#include "steps.h"

#include <plat/file.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/spool.h>
#include <plat/spool_drivers.h>

#include <cups/cups.h>
#include <ppd/bpd.h>
#include <ppd/ppd_model.h>
#include <rqtnsettings/driver_settings.h>

#include <memory>
#include <optional>

namespace suitesetup {

namespace {

constexpr const char* kSettingsFile = "Flasher.INI";
constexpr const char* kSection = "Flasher";
constexpr const char* kPrinter = "Norvalent MFP";
// The suite's device printer driver, named as its PPD names the model.
constexpr const char* kDriver = "Norvalent MF 4000";
constexpr const char* kPort = "LPT1:";

// A setting of the wizard's file, written when the file lacks it.
void chooseSetting(const char* key, const std::string& value) {
  if (plat::profile::getText(kSection, key, "", kSettingsFile).empty())
    plat::profile::writeString(kSection, key, value.c_str(), kSettingsFile);
}

// The driver with the files its libraries load from the driver's folder:
// the graphics driver, the PPD, the user interface host (the spooler's
// properties calls load it) with the PPD library it links, the version
// dialog the PPD names, the captions of the property pages (the UI text INI
// the PPD names) and their page INI, and the page codecs.  An earlier
// registration is brought up to these files.
uint32_t addDriver(const Installation& out) {
  const auto file = [&](const char* name) { return plat::path::join(out.programFolder, name); };
  plat::spool::DriverInfo driver;
  driver.name = kDriver;
  driver.environment = plat::spool::kEnvironment;
  driver.driverPath = file("QTXNTRZM.so");
  driver.dataFile = file("NVMF4000.PPD");
  driver.configFile = file("QtxUiHost.so");
  for (const char* name : {"qtxrzers.so", "qtxrzdlg.so", "NVMF4000.INI", "Qtxrznt.ini", "Pack32.so", "QTXJBIG.so"})
    driver.dependentFiles.push_back(file(name));
  return plat::spool::addPrinterDriver(3, driver);
}

// A BPD beside the printer's installed PPD that is older than the PPD was
// compiled from the PPD an earlier build placed there, before this run
// brought it up: it goes, since the renderer takes the BPD beside its PPD
// whatever its age and would print with the earlier PPD's options.  The
// next program that opens the PPD compiles it again.
// The PPD of the printer's driver, as the printer `h` names it ("" for none).
std::string driverPpd(plat::spool::Handle h) {
  plat::spool::DriverInfo d;
  return plat::spool::getPrinterDriver(h, 2, d) == plat::spool::error::Ok ? d.dataFile : "";
}

void dropStaleBpd() {
  plat::spool::Handle h = nullptr;
  if (plat::spool::openPrinter(kPrinter, h) != plat::spool::error::Ok) return;
  const std::string ppdPath = driverPpd(h);
  plat::spool::closePrinter(h);
  if (ppdPath.empty()) return;
  const std::string bpd = ppd::bpdPathFor(ppdPath);
  plat::file::Times ppdTimes, bpdTimes;
  if (plat::file::times(ppdPath, ppdTimes) != plat::file::Status::Ok ||
      plat::file::times(bpd, bpdTimes) != plat::file::Status::Ok)
    return;
  const timespec a = bpdTimes.written, b = ppdTimes.written;
  if (a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec)) plat::file::remove(bpd);
}

// The report's words for a queue PPD that was not brought up (see
// installFirmwarePrinter); none when it was.  Only the server's refusal has
// the server's words.
std::string queuePpdReport(uint32_t err) {
  const std::string after = ", so other programs' jobs may print wrongly until a later run";
  switch (err) {
    case plat::spool::error::Ok: return "";
    case plat::spool::error::UnknownPrinterDriver:
      return "; its queue's PPD could not be brought up to this build's: the printer's driver is not registered "
             "(error " +
             std::to_string(err) + ")" + after;
    case plat::spool::error::ServerUnavailable:
      return "; its queue's PPD could not be brought up to this build's (error " + std::to_string(err) + ", " +
             cupsLastErrorString() + ")" + after;
    default:
      return "; its queue's PPD could not be brought up to this build's (error " + std::to_string(err) + ")" + after;
  }
}

// A queue an earlier build made lacks the printer's stored copies: a job
// that asks for one copy comes to the filter as one that asks for none and
// prints the stored copies.  The queue gets them, as the property sheet
// gives them when it stores them; words when the server did not take them.
// Only stored settings the renderer uses count: for any other record (none
// stored, one made for another PPD) it prints the driver's one copy, and
// the queue is left as it is.
std::string queueCopiesReport() {
  plat::spool::Handle h = nullptr;
  if (plat::spool::openPrinter(kPrinter, h) != plat::spool::error::Ok) return "";
  const std::vector<uint8_t> record = rqtn::readRecordValue(h, "RQTN_DevMode", sizeof(rqtn::RQTN_DevMode));
  const std::string ppdPath = driverPpd(h);
  plat::spool::closePrinter(h);
  // Compiled in memory: nothing is written beside the PPD, whose BPD the
  // printing programs compile with their own font names.
  constexpr ppd::PpdVariant variant = ppd::PpdVariant::kFirst;
  const std::unique_ptr<ppd::PpdModel> model = ppdPath.empty() ? nullptr : ppd::parsePpdFile(ppdPath, variant);
  const std::unique_ptr<ppd::BpdImage> image =
      model ? ppd::loadBpdBytes(ppd::buildBpdImage(*model, ppd::toUtf16(ppdPath), variant), variant) : nullptr;
  if (!image) return "";
  const std::optional<rqtn::RQTN_DevMode> stored = rqtn::storedDefaultFor(record, rqtn::factsOf(*image));
  if (!stored) return "";
  const int copies = stored->dm.dmFields & rqtn::DM_COPIES ? stored->dm.dmCopies : 1;
  const uint32_t err = plat::spool::setQueueCopies(kPrinter, copies);
  if (err == plat::spool::error::Ok || err == plat::spool::error::InvalidPrinterName) return "";
  return "; its queue did not take the stored copies " + std::to_string(copies) + " (error " + std::to_string(err) +
         ", " + lastServerWords() + "), so other programs' jobs that ask for one copy may print " +
         std::to_string(copies);
}

}  // namespace

bool installFirmwarePrinter(const Options&, Installation& out) {
  chooseSetting("PRNDriver Name", kPrinter);
  chooseSetting("Device Selectable", "0");
  const std::string port = kPort;
  const std::string server = plat::spool::printServerName();
  if (!plat::spool::printServerReachable()) {
    out.report.push_back("Firmware printer: no CUPS server is reachable (" + server + "), so the printer \"" +
                         std::string(kPrinter) +
                         "\" that the firmware wizard sends through is not made; run "
                         "SuiteSetup again once CUPS runs");
    return true;
  }
  plat::spool::Handle h = nullptr;
  // A printer of an earlier run whose queue the server no longer has (the
  // queue deleted there, the server set up anew) is made again below.  A
  // firmware job that cannot reach the device (the device off, its cable
  // out) ends with the port's error, which the wizard's queue window shows,
  // and the printer takes the next run's job.
  bool kept = false;
  std::string keptWords;
  if (plat::spool::openPrinter(kPrinter, h) == plat::spool::error::Ok) {
    kept = keepEarlierPrinter(kPrinter, h, keptWords);
    plat::spool::closePrinter(h);
  }
  if (kept) {
    const uint32_t err = addDriver(out);
    if (err == plat::spool::error::Ok) dropStaleBpd();
    // The queue an earlier build made keeps the PPD of that build (without
    // the filters of this one, with device records CUPS's filters would
    // run): it gets the one a queue made now gets.  A printer whose queue
    // went meanwhile is made again below.
    const uint32_t ppdErr = err == plat::spool::error::Ok ? plat::spool::refreshQueuePpd(kPrinter) : err;
    if (ppdErr != plat::spool::error::InvalidPrinterName) {
      out.report.push_back("Firmware printer: \"" + std::string(kPrinter) + "\" (there already" + keptWords +
                           (err == plat::spool::error::Ok
                                ? queuePpdReport(ppdErr) + (ppdErr == plat::spool::error::Ok ? queueCopiesReport() : "")
                                : "; its driver's files were not placed, error " + std::to_string(err)) +
                           ")");
      return true;
    }
  }
  plat::spool::addPort(plat::spool::kLocalMonitor, port);  // there already from an earlier run
  plat::spool::PrinterInfo printer;
  printer.name = kPrinter;
  printer.portName = port;
  printer.driverName = kDriver;
  printer.datatype = "RAW";
  uint32_t err = addDriver(out);
  if (err != plat::spool::error::Ok) {
    out.report.push_back("Firmware printer: the driver \"" + std::string(kDriver) +
                         "\" could not be registered (error " + std::to_string(err) +
                         "): a file of it is missing from " + out.programFolder + ", so the printer \"" + kPrinter +
                         "\" is not made");
    return true;
  }
  err = plat::spool::addPrinter(printer, &h);
  if (err != plat::spool::error::Ok) {
    out.report.push_back("Firmware printer: " +
                         cupsRefusal(kPrinter, err, "norvalent", out.programFolder + "/NvSpoolBackend", kDriver));
    return true;
  }
  // The same job-error policy as for a printer there already.
  const std::string policy = policyNotSet(plat::spool::setAbortJobOnError(h));
  plat::spool::closePrinter(h);
  out.report.push_back("Firmware printer: \"" + std::string(kPrinter) + "\" on the port " + port + ", named in " +
                       kSettingsFile + policy);
  return true;
}

}  // namespace suitesetup
