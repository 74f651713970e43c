// The capture printer "Norvalent Capture": a CUPS queue through which any
// program's printout becomes image files (and the document manager imports
// application files).  Its driver is the colour graphics driver with the
// capture PPD, and its spooler module capdrv, which loads capdrvcm and
// Converter from the driver's folder; capdrv.ini beside them holds the
// capture settings.  The queue is made when a CUPS server is reachable and
// lets this user add printers; otherwise the installer says why and goes
// on, and a later run makes it.
#include "steps.h"

#include <plat/folders.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/spool.h>
#include <plat/spool_backend.h>
#include <plat/spool_drivers.h>

#include <filesystem>

namespace suitesetup {

namespace {

// The document manager finds the capture printer by this driver name
// (Paperdesk.cfg "ConvertionPrinterDriverName"); the printer bears it too.
constexpr const char* kCapturePrinter = "Norvalent Capture";
constexpr const char* kCaptureDriver = "Norvalent Capture";
constexpr const char* kCaptureIni = "capdrv.ini";

constexpr const char* kPagesFolder = "C:\\Norvalent\\Paperdesk\\Import";

std::string captureDriverFolder() { return plat::path::join(plat::spool::printerDriverDirectory(), "2"); }

// The driver of version 2 with the files capdrv loads from its folder.
// capdrv.ini is not one of them: the document manager and the user write
// it, so it is placed once as a copy of the shipped one and a later run
// keeps it.
uint32_t addCaptureDriver(const Installation& out) {
  const auto file = [&](const char* name) { return plat::path::join(out.programFolder, name); };
  plat::spool::DriverInfo driver;
  driver.version = 2;
  driver.name = kCaptureDriver;
  driver.environment = plat::spool::kEnvironment;
  driver.driverPath = driver.configFile = file("QTXNTIPM.so");
  driver.dataFile = file("NVCAPT.PPD");
  for (const char* name : {"capdrv.so", "capdrvcm.so", "Converter", "Pack32.so", "QTXJBIG.so"})
    driver.dependentFiles.push_back(file(name));
  if (const uint32_t err = plat::spool::addPrinterDriver(3, driver)) return err;
  const std::string ini = plat::path::join(captureDriverFolder(), kCaptureIni);
  std::error_code ec;
  if (!std::filesystem::exists(ini, ec)) {
    const std::string part = ini + ".part";
    if (!std::filesystem::copy_file(file(kCaptureIni), part, std::filesystem::copy_options::overwrite_existing, ec) ||
        (std::filesystem::rename(part, ini, ec), ec)) {
      std::filesystem::remove(part, ec);
      return plat::spool::error::FileNotFound;
    }
  }
  // The pages and the status file go where the document manager looks for
  // them: its "Convert Path" (its folder's Import), which it takes when
  // the INI names no output folder; the printer's own choice then would be
  // the temporary folder, where the document manager finds no status file.
  // Named in the root's Windows form, so that a moved root keeps it.
  if (plat::profile::getText("Store", "Output Dir", "", ini).empty() &&
      (!plat::path::ensureFolder(plat::path::fromWindows(kPagesFolder)) ||
       !plat::profile::writeString("Store", "Output Dir", kPagesFolder, ini)))
    return plat::spool::error::AccessDenied;
  return plat::spool::error::Ok;
}

// The document manager writes its signals' names into the INI the printer
// reads: the driver's, not the copy of the program folder that its shipped
// Paperdesk.cfg names.  A value the user set stays.  The path is the
// root's Windows form, so that a moved root keeps it.
constexpr const char* kShippedIniSetting = "capdrv.ini";
constexpr const char* kDriverIni = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\capdrv.ini";
void nameDriverIni(const Installation& out) {
  for (const std::string& folder : {plat::path::join(out.root, "c/Norvalent/Paperdesk"), out.programFolder}) {
    const std::string cfg = plat::path::join(folder, "Paperdesk.cfg");
    if (plat::profile::getText("Document Manager", "ConvertionPrinterDriverIniFile", "", cfg) == kShippedIniSetting)
      plat::profile::writeString("Document Manager", "ConvertionPrinterDriverIniFile", kDriverIni, cfg);
  }
}

// Names capdrv as the printer's spooler module, through which the backend
// runs every rendered job.
uint32_t nameCaptureModule(plat::spool::Handle h) {
  const std::string module = plat::path::join(captureDriverFolder(), "capdrv.so");
  return plat::spool::setPrinterData(h, "SPLUserModePrinterDriver", 1, module.c_str(),
                                     static_cast<uint32_t>(module.size() + 1));
}

std::string capturePagesFolder() {
  const std::string ini = plat::path::join(captureDriverFolder(), kCaptureIni);
  const std::string dir = plat::profile::getText("Store", "Output Dir", "", ini);
  return "its pages go to " + (plat::path::isWindowsPath(dir) ? plat::path::fromWindows(dir) : dir) +
         " ([Store] Output Dir of " + ini + ")";
}

// A root moved here keeps, in its queue's device, the port of its old
// place (the printer's record follows the root), which this root's jobs
// cannot open.  This root's port is added and the queue pointed at it.
// What the report tells when that failed.
std::string portOfThisRoot(plat::spool::Handle h, const std::string& port) {
  namespace sp = plat::spool;
  sp::PrinterInfo info;
  std::string device;
  if (sp::getPrinter(h, 2, info) != sp::error::Ok || sp::queueDevice(info.queue, device) != sp::error::Ok) return {};
  const std::string was = sp::backend::portOfUri(device);
  if (was.empty() || was == port) return {};
  uint32_t err = sp::addPort(sp::kLocalMonitor, port);
  if (err == sp::error::Ok || err == sp::error::AlreadyExists)
    err = sp::setQueueDevice(kCapturePrinter,
                             sp::backend::withSuiteRoot(sp::backend::uriOfPort(port), plat::path::suiteRoot()));
  if (err == sp::error::Ok) return {};
  return "; its queue still prints to " + was + ", the port of the root's old place, as " + port +
         " could not be set (error " + std::to_string(err) + "): run SuiteSetup again";
}

}  // namespace

bool installCapturePrinter(const Options&, Installation& out) {
  const std::string server = plat::spool::printServerName();
  if (!plat::spool::printServerReachable()) {
    out.report.push_back("Capture printer: no CUPS server is reachable (" + server + "), so the printer \"" +
                         std::string(kCapturePrinter) +
                         "\" that turns what programs print into image files is not made; run SuiteSetup again "
                         "once CUPS runs");
    return true;
  }
  if (const uint32_t err = addCaptureDriver(out)) {
    const std::string why = err == plat::spool::error::FileNotFound
                                ? "a file of it is missing from " + out.programFolder
                                : captureDriverFolder() + " or the document manager's Import folder cannot be written";
    out.report.push_back("Capture printer: the driver \"" + std::string(kCaptureDriver) +
                         "\" could not be registered (error " + std::to_string(err) + "): " + why +
                         ", so the printer \"" + kCapturePrinter + "\" is not made");
    return true;
  }
  nameDriverIni(out);
  // The port takes nothing: capdrv writes the pages itself.
  const std::string port = plat::path::join(plat::folders::windowsFolder(), "capture.prn");
  plat::spool::Handle h = nullptr;
  // A printer of an earlier run whose queue the server no longer has, or
  // whose queue is another root's, is made again below.  A capture job
  // that fails (a full disk, the converter gone) ends with its error and
  // the printer takes the next one.
  if (plat::spool::openPrinter(kCapturePrinter, h) == plat::spool::error::Ok) {
    std::string words;
    const bool kept = keepEarlierPrinter(kCapturePrinter, h, words);
    if (kept) words += portOfThisRoot(h, port);
    const uint32_t err = kept ? nameCaptureModule(h) : plat::spool::error::Ok;
    plat::spool::closePrinter(h);
    if (kept) {
      out.report.push_back("Capture printer: \"" + std::string(kCapturePrinter) + "\" (there already" + words +
                           (err ? "; its spooler module could not be named, error " + std::to_string(err) : "") + ")");
      return true;
    }
  }
  // There already from an earlier run, or made now.
  if (const uint32_t err = plat::spool::addPort(plat::spool::kLocalMonitor, port);
      err != plat::spool::error::Ok && err != plat::spool::error::AlreadyExists) {
    out.report.push_back("Capture printer: its port " + port + " could not be registered (error " +
                         std::to_string(err) + "), so the printer \"" + kCapturePrinter + "\" is not made");
    return true;
  }
  plat::spool::PrinterInfo printer;
  printer.name = kCapturePrinter;
  printer.portName = port;
  printer.driverName = kCaptureDriver;
  if (const uint32_t err = plat::spool::addPrinter(printer, &h)) {
    out.report.push_back("Capture printer: " + cupsRefusal(kCapturePrinter, err, "norvalent",
                                                           out.programFolder + "/NvSpoolBackend", kCaptureDriver));
    return true;
  }
  const uint32_t err = nameCaptureModule(h);
  plat::spool::setAbortJobOnError(h);
  plat::spool::closePrinter(h);
  if (err) {
    out.report.push_back("Capture printer: \"" + std::string(kCapturePrinter) +
                         "\" is made but its spooler module could not be named (error " + std::to_string(err) +
                         "): its jobs make no pages; run SuiteSetup again");
    return true;
  }
  out.report.push_back("Capture printer: \"" + std::string(kCapturePrinter) +
                       "\", the CUPS queue of what programs print into image files; " + capturePagesFolder());
  return true;
}

}  // namespace suitesetup
