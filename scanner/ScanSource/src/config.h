#pragma once
// The load sequence: Config.cfg, the driver folder from the registry,
// drvcfg.cfg, and from them the source's identity, the path of ScanHost,
// the image file library and the file formats.
#include <plat/twain.h>

#include <string>

namespace scansource {

struct TwnIfSession;

// Runs the load sequence into a fresh session; false when the configuration
// is incomplete (the load is then refused).
bool LoadConfiguration(TwnIfSession& s);

// Version.Info when drvcfg.cfg gives no Information: "1.05" for 1 and 5.
std::string VersionText(unsigned major, unsigned minor);

}  // namespace scansource
