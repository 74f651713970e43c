// The scanner: "Directory Path" of the scanner driver's key (the key that
// drvcfg.cfg's driver information names), where the scanner device
// interface and the TWAIN source find the scan panel and the libraries,
// and the folder the TWAIN source manager looks for sources in; and the
// scanners that the viewer's page-adding menus offer.
#include "steps.h"

#include <plat/path.h>
#include <plat/profile.h>

namespace suitesetup {

namespace {

constexpr const char* kTwainKey = "SOFTWARE\\Norvalent\\Platform\\TWAIN";

}  // namespace

bool installScanner(const Options&, Installation& out) {
  const std::string cfg = plat::path::join(out.programFolder, "drvcfg.cfg");
  if (!plat::path::exists(cfg)) {
    out.report.push_back("Scanner: not built");
    return true;
  }
  const char* info = "Driver Information";
  const std::string maker = plat::profile::getText(info, "Manufacturer", "", cfg),
                    family = plat::profile::getText(info, "ProductFamily", "", cfg),
                    name = plat::profile::getText(info, "Name", "", cfg);
  if (maker.empty() || family.empty() || name.empty()) {
    return failOnSettingsFile(out, "drvcfg.cfg", "names no driver");
  }
  plat::registry::Key driver, twain;
  if (!machineKey("SOFTWARE\\" + maker + "\\" + family + "\\" + name, driver, out) ||
      !machineKey(kTwainKey, twain, out))
    return false;
  driver.setString("Directory Path", out.programFolder + "/");
  twain.setString("Source Folders", out.programFolder);
  // The viewer offers a scanner program in its Add, Insert and Replace Page
  // menus only when KvsScan.ini declares its scanner.  The device scans as
  // the standard scanner and through TWAIN; it has no large-format scanner.
  const std::string scanners = plat::path::join(out.programFolder, "KvsScan.ini");
  chooseCfg(scanners, "SCANNER", "HScan", "1");
  chooseCfg(scanners, "SCANNER", "Scanlet", "0");
  chooseCfg(scanners, "SCANNER", "Twain", "1");
  out.report.push_back("Scanner: \"" + name + "\" in " + out.programFolder);
  return true;
}

}  // namespace suitesetup
