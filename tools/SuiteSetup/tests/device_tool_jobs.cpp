// The first jobs of the device's setting tools, the status monitor and the
// scanner, against the shipped simulated device.
#include "first_jobs.h"

#include <testkit/wait.h>

#include <plat/path.h>

#include <filesystem>

namespace programs {

namespace {

// A setting tool's Save File: its question answered Yes, the file named
// in its save dialog; true once the file holds `deviceText`, a value that
// the device sent and the window showed.
bool savedToFile(Suite& suite, Job& job, const std::string& title, const std::string& question,
                 const std::string& dialog, const std::string& deviceText) {
  const std::string file = suite.at(job.own("device-") + ".txt");
  if (job.step == 0) {
    job.step = 1;
    suite.focus(title);
    if (!suite.tabTo(title, "1004")) return false;
    job.expectedBoxes += question + "\n";
    suite.press({"space"});
    // Yes, the question's default button.
    if (!suite.answerBox(job, "")) return false;
    if (!suite.waitForFocus(dialog, "fileNameEdit")) return false;
    suite.type(suite.focus(dialog), file);
    if (!suite.check(suite.enterUntilClosed(dialog), dialog + ": Enter")) return false;
  }
  return testkit::readFile(file).find(deviceText) != std::string::npos;
}

}  // namespace

// The settings editor's first job: the device's settings, read from it and
// shown, saved to a file; the device's station id is in it.
bool deviceSettingsSaved(Suite& suite, Job& job) {
  return savedToFile(suite, job, "Norvalent MFP - Device Settings", "Device Settings: Save the settings to a file?",
                     "Save Settings File", "STATION_ID=OFFICE1\r\n");
}

// The address-book editor's first job: the device's address book, read
// from it and shown, saved to a file; the device's entry is in it.
bool deviceAddressesSaved(Suite& suite, Job& job) {
  return savedToFile(suite, job, "Norvalent MFP - Device Address Book",
                     "Device Address Book: Do you want to save the addresses to a file?", "Save Address File",
                     "NAME=Oak\t");
}

// The status monitor's first job: the device's status asked through the
// device data service, as its trace shows.
bool statusAsked(Suite& suite, Job& job) {
  const std::string trace = plat::path::join(suite.folder("Program"), "MfpTrace.log");
  if (job.step == 0) {
    job.step = 1;
    job.count = static_cast<int>(occurrences(testkit::readFile(trace), "@MFP INFO STATUS"));
  }
  return occurrences(testkit::readFile(trace), "@MFP INFO STATUS") != static_cast<size_t>(job.count);
}

// The scan panel's first job in the stand-alone scanner: Enter on the panel
// is its Scan, whose save dialog takes the file; the page the device drew
// is a TIFF file there.
bool panelScanSaved(Suite& suite, Job& job) {
  const std::string file = suite.at(job.own("Scans/Panel") + ".tif");
  if (job.step == 0) {
    // Enter on the Scan button (20), the panel's first focus: the walk
    // makes sure the keyboard is there before the key goes.
    const std::string panel = suite.focus("QLS Scanner");
    if (!suite.tabTo("QLS Scanner", "20")) return false;
    suite.type(panel, "", {"Return"});
    ++job.step;
  } else if (job.step == 1) {
    if (const std::string save = suite.focus("Save As"); !save.empty()) {
      suite.type(save, file);
      ++job.step;
      if (!suite.check(suite.enterUntilClosed("Save As"), "Save As: Enter")) return false;
    }
  }
  // Done once the panel's progress window has gone.
  const std::string bytes = testkit::readFile(file);
  return (bytes.starts_with("II*") || bytes.starts_with("MM")) && suite.processOfWindow("^Scanning") == 0;
}

// A scan through the TWAIN source, which drives the scanner device
// interface: the scanning program's document with its first page, in the
// fresh scan folder its caller made for it.
bool pageScanned(Suite& suite, Job& job) {
  const std::string folder = suite.at(job.own("Scans/Twain") + "/");
  if (job.step == 0) {
    job.step = 1;
    std::filesystem::create_directories(folder);
  }
  return plat::path::exists(folder + "Doc01/Scan_001.tif");
}

}  // namespace programs
