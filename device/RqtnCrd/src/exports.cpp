// The library's load and unload, and its one export.
#include "pty_driver.h"
#include "redirector.h"

#include <plat/export.h>
#include <plat/library.h>
#include <plat/path.h>
#include <plat/port.h>

#include <cstdio>

namespace {

using rqtncrd::RealPort;

RealPort& ThePort() {
  static RealPort port;
  return port;
}

struct Loaded {
  plat::Library bridge;
  rqtncrd::PtyDriver driver;
  rqtncrd::Redirector redirector;
  std::string portName;
  ~Loaded() {
    redirector.stop();
    driver.close();
    if (!portName.empty()) plat::port::registerPort(portName, "");
    ThePort() = RealPort();
    bridge.unload();
  }
};

bool load(Loaded& l) {
  const std::string folder = plat::path::moduleFolder(reinterpret_cast<const void*>(&ThePort));
  // The byte stream comes from this library's own folder, never through a
  // search.
  l.bridge = plat::Library::load(plat::path::join(folder, "FaxBridge.dll"));
  RealPort& p = ThePort();
  if (l.bridge) {
    p.module = &l.bridge;
    p.open = l.bridge.function<faxbridge::FaxOpenFn>("FaxOpen");
    p.write = l.bridge.function<faxbridge::FaxWriteFn>("FaxWrite");
    p.read = l.bridge.function<faxbridge::FaxReadFn>("FaxRead");
    p.dataAvailable = l.bridge.function<faxbridge::FaxDataAvailableFn>("FaxDataAvailable");
    p.close = l.bridge.function<faxbridge::FaxCloseFn>("FaxClose");
  }
  if (!p.complete()) {
    std::fprintf(stderr, "RqtnCrd: the byte stream does not bind: %s\n", l.bridge.error().c_str());
    return false;
  }
  const rqtncrd::Settings settings = rqtncrd::ReadSettings(folder);
  if (settings.starFax != 0)
    rqtncrd::WriteFaxProgramPriorities(settings.mfpSubkey, plat::path::join(folder, "mdmrqtn.inf"));
  if (!l.driver.create(rqtncrd::PortLinkPath(settings.portName))) {
    std::fprintf(stderr, "RqtnCrd: no pseudo-terminal for the port\n");
    return false;
  }
  // Registered by the terminal's path, with this process as its registrar:
  // once the process is gone, the name no longer opens the terminal that
  // number goes to next.
  if (!plat::port::registerPort(settings.portName, l.driver.slavePath())) {
    std::fprintf(stderr, "RqtnCrd: the port name %s cannot be registered\n", settings.portName.c_str());
    return false;
  }
  l.portName = settings.portName;
  if (!l.redirector.start(p, settings, [&l](rqtncrd::PortBlock& b) { return l.driver.attach(b); })) {
    std::fprintf(stderr, "RqtnCrd: %s\n", l.redirector.why().c_str());
    return false;
  }
  return true;
}

}  // namespace

NV_ENTRY int NvLibraryAttach() {
  return plat::guardedEntry(0, [] {
    // Made once per process; a refused load leaves nothing running.
    static Loaded loaded;
    return load(loaded) ? 1 : 0;
  });
}

NV_ENTRY RealPort* Interface() {
  return plat::guardedEntry(static_cast<RealPort*>(nullptr), [] { return &ThePort(); });
}
