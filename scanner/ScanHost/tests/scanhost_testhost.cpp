// The scanner host with stand-ins for the capability merge and the settings
// restore, which are not built yet: the table lists the configured image
// types with their dot/inch resolutions and the configured papers, and the
// restored settings are the panel's defaults.  $SCANHOST_RESTORE_FAILS=1
// makes the restore fail.
#include <scanhost/host.h>

#include <cstdlib>
#include <cstring>

namespace {

using scanhost::CfgImageType;
using scanhost::CfgPaper;
using scanhost::DriverConfig;
using scanhost::Host;
using scanhost::LaterRoutines;
using scanhost::Routines;
using scanhost::RunScanHost;

int merge(Host& host) {
  scanner::ScanConfigTable& t = host.table;
  t = {};
  const DriverConfig& c = host.config;
  for (const CfgImageType& type : c.ImageTypes) {
    scanner::ScanTypeEntry& e = t.Types[t.TypeNum++];
    e.ImageType = type.Type;
    std::strncpy(e.Name, type.Name.c_str(), sizeof e.Name - 1);
    if (type.DpiResolution < c.DpiLists.size()) {
      for (const auto& r : c.DpiLists[type.DpiResolution].Entries) {
        scanner::ScanResEntry& res = e.Resolutions[e.ResolutionNum++];
        res.Unit = 1;
        res.XResolution = static_cast<float>(r.XResolution);
        res.YResolution = static_cast<float>(r.YResolution);
      }
    }
  }
  for (const CfgPaper& p : c.Papers) {
    t.PaperType[t.PaperNum] = p.Type;
    t.PaperWidth[t.PaperNum] = p.Width;
    t.PaperHeight[t.PaperNum++] = p.Height;
  }
  std::strcpy(t.DeviceText2, "SIM");
  return 1;
}

int restore(Host& host) {
  const char* fails = std::getenv("SCANHOST_RESTORE_FAILS");
  if (fails && std::strcmp(fails, "1") == 0) return 0;
  return host.libs.panel.GetDefParameter(host.CurrentBlock(), &host.table, host.ExecMd);
}

}  // namespace

int main(int argc, char** argv) {
  Routines r = LaterRoutines();
  r.MergeCapabilities = merge;
  r.RestoreSettings = restore;
  return RunScanHost(std::vector<std::string>(argv + 1, argv + argc), r);
}
