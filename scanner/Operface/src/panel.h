#pragma once
// The panel's module-wide state: one panel per process.  The exports run
// on the host's window thread, except OperfaceCheckUI and OperfaceErrorMsg,
// which the host's workers call too: they read only the atomics and reach
// the windows by sending messages to the front window.
#include "config.h"

#include <scanner/records.h>

#include <plat/message.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace operface {

using plat::message::HWND;

inline constexpr size_t kCaptionRoom = 129;

// Panel-private messages to the front window.
inline constexpr uint32_t UM_PARAMCHANGED = 0x4FB;
inline constexpr uint32_t UM_PROGRESS = 0x4FC;
inline constexpr uint32_t UM_SCANSTATE = 0x4FD;
inline constexpr uint32_t UM_FOCUSITEM = 0x4FE;
inline constexpr uint32_t UM_CLOSEPANEL = 0x4FF;

enum ScanState : uint8_t { kIdle = 0, kScanning = 1, kFinished = 2, kInterrupted = 3 };

// The working area: the selected area's edges in scan pixels with their
// fractions.
struct WorkArea {
  double left = 0, top = 0, right = 0, bottom = 0;
};

struct Panel {
  char caption[kCaptionRoom + 1] = {};
  scanner::OperfaceSetupInfo setup{};
  scanner::ScanConfigTable table{};  // with the byte after the table
  scanner::E_ManInfo manInfo{};
  // Set by OperfaceInitial, cleared by OperfaceSetUp: until then the host
  // is starting and asks the device what it can do.
  bool initialised = false;
  WorkArea area;
  PanelConfig config;
  // Read by the host's workers too.
  std::atomic<HWND> front{0};  // the front window's handle, 0 when no panel is open
  std::atomic<HWND> owner{0};  // 0 for a panel that OperfaceScanStartReq made
  std::atomic<uint8_t> scanState{kIdle};
  std::atomic<uint8_t> progress{0};
  std::atomic<uint8_t> cancel{0};
  bool suppress = false;  // no MIF_ messages while the image type changes
  std::string captionText() const { return caption; }
};

Panel& panel();
// Clears the records and the state, as at the library's load.
void resetPanel();

// The range record of picture value k (0 threshold .. 8 shadow).
const scanner::ScanParamRange& RangeOf(const scanner::ScanTypeEntry& e, int k);

// The defaults of a table and execution mode (without the preview copy).
void FillDefaults(scanner::E_ManInfo& m, const scanner::ScanConfigTable& t, uint8_t mode, int defUnit);
// The preview copy of the settings, bytes 95 to 155 of the record.
void FillPreviewCopy(scanner::E_ManInfo& m, const scanner::ScanConfigTable& t);
// The area and SelArea from the working area.
void StoreArea(scanner::E_ManInfo& m, const WorkArea& a);
WorkArea AreaOf(const scanner::SelArea& s);

// Posts a MIF_ message to the owner when one is recorded and nothing
// suppresses it.
void PostToOwner(uint32_t message);

}  // namespace operface
