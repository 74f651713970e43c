#pragma once
// The capture queue through the private cupsd: the printer "Capture" with a
// driver from the program folder and capdrv as its spooler module, the
// output folder, and the semaphores the document manager names in the INI.
#include "capture_support.h"
#include <testkit/spool_fixture.h>

#include <plat/ipc.h>
#include <plat/path.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace capturetest {

class CaptureSpoolTest : public spooltest::SpoolTest {
 protected:
  // The driver `driverFile` (a file of the program folder) with `dataFile`;
  // capdrv, capdrvcm, Converter and capdrv.ini go beside it, with `extra`
  // (more files of the program folder).
  void setUpCapture(const std::string& name, const std::string& driverFile, const std::string& dataFile,
                    const std::vector<std::string>& extra = {}) {
    const std::string bin = plat::path::programFolder();
    plat::spool::DriverInfo d;
    d.version = 2;
    d.name = name;
    d.driverPath = d.configFile = bin + "/" + driverFile;
    d.dataFile = dataFile;
    std::vector<std::string> files = {"capdrvcm.so", "Converter", "capdrv.ini"};
    if (driverFile != "capdrv.so") files.push_back("capdrv.so");
    files.insert(files.end(), extra.begin(), extra.end());
    for (const auto& f : files) d.dependentFiles.push_back(bin + "/" + f);
    ASSERT_TRUE(addCapturePrinter(d, rootPath("capture.prn")));
    out_ = rootPath("out");
    std::filesystem::create_directories(out_);
    ASSERT_EQ(plat::ipc::Semaphore::create("Capture_INI", 0, 1, iniRead_), plat::ipc::Result::Ok);
    ASSERT_EQ(plat::ipc::Semaphore::create("CapDone", 0, 1, done_), plat::ipc::Result::Ok);
    ASSERT_EQ(plat::ipc::Semaphore::create("CapAbort", 0, 1, abort_), plat::ipc::Result::Ok);
  }
  void TearDown() override {
    if (HasFailure()) {
      std::ifstream err(plat::path::join(plat::path::fromWindows("C:\\Windows"), "capdrv.err"));
      std::fprintf(stderr, "capdrv.err:\n%s\n", std::string(std::istreambuf_iterator<char>(err), {}).c_str());
    }
    spooltest::SpoolTest::TearDown();
  }
  std::string out_;
  plat::ipc::Semaphore iniRead_, done_, abort_;
};

}  // namespace capturetest
