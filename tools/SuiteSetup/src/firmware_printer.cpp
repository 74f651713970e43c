// The firmware wizard's printer: the device's printer on the parallel
// port, the cable the wizard asks for, through which Flasher sends a
// firmware file as one raw job; and the wizard's settings file that names
// it.  The printer is made when a CUPS
// server is reachable; without one the installer says so, and the wizard
// reports the printer missing until a later run makes it.
#include "steps.h"

#include <plat/path.h>
#include <plat/profile.h>
#include <plat/spool.h>

#include <cups/cups.h>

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

uint32_t addDriver(const Installation& out) {
  plat::spool::DriverInfo existing;
  if (plat::spool::getDriver(kDriver, existing) == plat::spool::error::Ok) return plat::spool::error::Ok;
  plat::spool::DriverInfo driver;
  driver.name = kDriver;
  driver.environment = plat::spool::kEnvironment;
  driver.driverPath = plat::path::join(out.programFolder, "QTXNTRZM.so");
  driver.dataFile = plat::path::join(out.programFolder, "NVMF4000.PPD");
  driver.configFile = plat::path::join(out.programFolder, "QTXRZMUI.so");
  return plat::spool::addPrinterDriver(2, driver);
}

}  // namespace

bool installFirmwarePrinter(const Options&, Installation& out) {
  chooseSetting("PRNDriver Name", kPrinter);
  chooseSetting("Device Selectable", "0");
  const std::string port = kPort;
  std::string server;
  if (!cupsReachable(server)) {
    out.report.push_back("Firmware printer: no CUPS server is reachable (" + server + "), so the printer \"" +
                         std::string(kPrinter) + "\" that the firmware wizard sends through is not made; run "
                         "SuiteSetup again once CUPS runs");
    return true;
  }
  plat::spool::Handle h = nullptr;
  if (plat::spool::openPrinter(kPrinter, h) == plat::spool::error::Ok) {
    plat::spool::closePrinter(h);
    out.report.push_back("Firmware printer: \"" + std::string(kPrinter) + "\" (there already)");
    return true;
  }
  plat::spool::addPort(plat::spool::kLocalMonitor, port);  // there already from an earlier run
  plat::spool::PrinterInfo printer;
  printer.name = kPrinter;
  printer.portName = port;
  printer.driverName = kDriver;
  printer.datatype = "RAW";
  uint32_t err = addDriver(out);
  if (err == plat::spool::error::Ok) err = plat::spool::addPrinter(printer, nullptr);
  if (err != plat::spool::error::Ok) {
    out.report.push_back("Firmware printer: the CUPS server (" + server + ") did not take the printer \"" +
                         std::string(kPrinter) + "\" (error " + std::to_string(err) + ", " + cupsLastErrorString() +
                         "); it needs the backend \"norvalent\", a link to " + out.programFolder +
                         "/NvSpoolBackend in its backend folder");
    return true;
  }
  out.report.push_back("Firmware printer: \"" + std::string(kPrinter) + "\" on the port " + port + ", named in " +
                       kSettingsFile);
  return true;
}

}  // namespace suitesetup
