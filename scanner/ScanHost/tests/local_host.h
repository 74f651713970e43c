#pragma once
// The scanner host in the test process: the driver configuration of the
// current folder, the four part libraries bound by name (the stand-in
// panel among them), and "qtscmain" on the test thread, so that the
// routines run as on the host's window thread while the test pumps.
#include <scanhost/host.h>

#include <scanproto/scanproto.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace scanhost::testing {

class LocalHost {
 public:
  LocalHost();
  ~LocalHost();
  // Reads drvcfg.cfg, binds and sets the panel up; false with the reason.
  bool start(std::string& error, uint8_t execMode = scanner::MMSO_TWAIN);
  // The table from a capability record instead of the device.
  bool merge(const PtlDevCap& cap);
  // The panel's block, the saved settings, and the block back to the panel
  // (as DIF_OPENDS does); the restore's result.
  int restore();
  // Handles this thread's messages until `done` (at most 20 s).
  bool pumpUntil(const std::function<bool()>& done, int ms = 20000);
  // A preview request as the panel makes it: the request byte and the
  // preview copy written into the panel's block, then MIF_PRESCANREQ; true
  // when its end check has run.
  bool prescan(const std::function<void(scanner::E_ManInfo&)>& change);

  // How many of a message the window has handled.
  int handled(uint32_t message) const {
    const auto it = handled_.find(message);
    return it == handled_.end() ? 0 : it->second;
  }
  int prescanEnds() const { return handled(scanner::DIF_PRESCNEND); }

  Host host;

 private:
  std::unique_ptr<plat::message::Window> window_;
  std::map<uint32_t, int> handled_;
};

// A capability record of a colour scanner: black and white, 256 greys and
// 16M colours at 75, 150 and 300 dots per inch, a threshold, tone and
// colour controls, papers A4 (2), letter (13) and A5 (4), up to 216 x 356
// millimetres.
PtlDevCap ColourScannerCap();

}  // namespace scanhost::testing
