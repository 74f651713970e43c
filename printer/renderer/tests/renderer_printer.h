#pragma once
// A suite printer whose driver is a build of the renderer, with the sample
// PPD edited for the test, on a file port of the suite root.
#include <gtest/gtest.h>
#include <plat/path.h>
#include <plat/spool.h>
#include <testkit/fixture.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace renderertest {

struct RendererPrinter {
  std::string name;
  std::string driver;  // the renderer build
  std::vector<std::pair<std::string_view, std::string_view>> ppdEdits;  // PPD text replaced
  std::string module;  // the spooler module ("" for none: the port gets the driver's stream)
};
struct InstalledPrinter {
  std::string ppdPath, port;
};

// Installs the driver (with the codec images beside it), the port and the
// printer.  Fails the calling test on an error.
inline void addRendererPrinter(const std::string& root, const RendererPrinter& p, InstalledPrinter& out) {
  namespace spool = plat::spool;
  std::string ppd = testkit::readFile(PPD_SAMPLE);
  for (const auto& [from, to] : p.ppdEdits) {
    auto at = ppd.find(from);
    if (at != std::string::npos) ppd.replace(at, from.size(), to);
  }
  const std::string dir = plat::path::join(root, "driverfiles");
  plat::path::ensureFolder(dir);
  out.ppdPath = dir + "/NVMF4000.PPD";
  ASSERT_TRUE(testkit::writeFile(out.ppdPath, ppd));
  spool::DriverInfo d;
  d.name = "Norvalent Renderer " + p.name;
  d.driverPath = p.driver;
  d.dataFile = out.ppdPath;
  d.configFile = p.driver;
  // The codec images the driver loads from its own folder.
  const std::string bin = plat::path::folderOf(p.driver);
  d.dependentFiles = {plat::path::join(bin, "Pack32.so"), plat::path::join(bin, "QTXJBIG.so")};
  ASSERT_EQ(spool::addPrinterDriver(3, d), 0u);
  out.port = plat::path::join(root, p.name + ".prn");
  ASSERT_EQ(spool::addPort(spool::kLocalMonitor, out.port), 0u);
  spool::PrinterInfo info;
  info.name = p.name;
  info.portName = out.port;
  info.driverName = d.name;
  ASSERT_EQ(spool::addPrinter(info, nullptr), 0u);
  if (p.module.empty()) return;
  spool::Handle h = nullptr;
  ASSERT_EQ(spool::openPrinter(p.name, h), 0u);
  ASSERT_EQ(spool::setPrinterData(h, "SPLUserModePrinterDriver", 1, p.module.c_str(), uint32_t(p.module.size() + 1)),
            0u);
  spool::closePrinter(h);
}

// The CUPS queue of a suite printer ("" when there is none).
inline std::string queueOf(const std::string& printer) {
  std::vector<plat::spool::PrinterInfo> printers;
  if (plat::spool::enumPrinters(plat::spool::kEnumLocal, 2, printers) != 0) return {};
  for (const auto& p : printers)
    if (p.name == printer) return p.queue;
  return {};
}

}  // namespace renderertest
