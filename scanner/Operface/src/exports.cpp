// The panel's sixteen exports, as the scanner host calls them.
#include "front.h"
#include "icon.h"
#include "panel.h"
#include "trace.h"

#include <scanner/operface.h>

#include <plat/export.h>
#include <plat/ui/form_window.h>
#include <plat/ui/message_box.h>
#include <plat/ui/ui_thread.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

namespace {

namespace msg = plat::message;
using operface::Panel;
using operface::panel;
using operface::Trace;
using scanner::E_ManInfo;
using scanner::PanelWindow;

void send(uint32_t message, uint64_t wParam = 0) {
  if (const operface::HWND f = panel().front) msg::sendMessage(f, message, wParam, 0);
}

// Closes the open panel: its windows close and go.
void closePanel() {
  Panel& p = panel();
  // The message has to go out while front is still set, since send does nothing without it. Its
  // handler hides the windows and ends the help, DestroyFront then deletes them, and the handles
  // are zeroed last so that the next open starts afresh.
  send(operface::UM_CLOSEPANEL);
  operface::DestroyFront();
  p.front = 0;
  p.owner = 0;
}

void traceSelArea(const scanner::SelArea& s) {
  const std::pair<const char*, int32_t> fields[] = {
      {"E_ManInfo.SelArea.Left_W", s.Left_W},     {"E_ManInfo.SelArea.Left_F", s.Left_F},
      {"E_ManInfo.SelArea.Top_W", s.Top_W},       {"E_ManInfo.SelArea.Top_F", s.Top_F},
      {"E_ManInfo.SelArea.Right_W", s.Right_W},   {"E_ManInfo.SelArea.Right_F", s.Right_F},
      {"E_ManInfo.SelArea.Bottom_W", s.Bottom_W}, {"E_ManInfo.SelArea.Bottom_F", s.Bottom_F}};
  for (const auto& [name, value] : fields) Trace(name, value);
}

// The module's state is cleared when the library is loaded; a panel still
// open when it is unloaded is taken down first, while its code is there.
__attribute__((constructor)) void onLoad() { operface::resetPanel(); }
// Qt windows cannot be taken down once the application object is gone, so without one the panel is
// left as it is.
__attribute__((destructor)) void onUnload() {
  if (panel().front && QCoreApplication::instance()) closePanel();
}

}  // namespace

// Starts the module over: the blocks from the host are zeroed, initialised is cleared and the
// configuration is read. The texts and DefUnit that other exports use come from here, so it has to
// be called before them. A null path gives 0 and leaves the previous configuration in place.
NV_ENTRY int32_t OperfaceSetUp(const char* cfgPath) {
  return plat::guardedEntry(int32_t{0}, [&] {
    Trace(">>>OperfaceSetUp Start");
    Panel& p = panel();
    std::memset(&p.setup, 0, sizeof p.setup);
    std::memset(&p.table, 0, sizeof p.table);
    std::memset(&p.manInfo, 0, sizeof p.manInfo);
    p.initialised = false;
    const bool ok = cfgPath && operface::ReadPanelConfig(cfgPath, p.config);
    std::memset(p.caption, 0, sizeof p.caption);
    std::strncpy(p.caption, p.config.Name.c_str(), operface::kCaptionRoom - 1);
    Trace("ConfigRead (1:Success 0:NG)", ok ? 1 : 0);
    Trace("<<<OperfaceSetUp Return");
    return int32_t{ok ? 1 : 0};
  });
}

NV_ENTRY int32_t OperfaceInitial(const scanner::OperfaceSetupInfo* setup, const scanner::ScanConfigTable* table,
                                 int32_t mode) {
  return plat::guardedEntry(int32_t{0}, [&] {
    Trace(">>>OperfaceInitial Start");
    Panel& p = panel();
    if (setup) p.setup = *setup;
    if (table) std::memcpy(&p.table, table, sizeof p.table);
    // OperfaceErrorMsg reads this flag to tell a device error during start-up from one after it.
    p.initialised = true;
    // The length is bounded by the field, because a name that fills it completely has no
    // terminator.
    const std::string name(p.setup.Name, strnlen(p.setup.Name, sizeof p.setup.Name));
    const std::string device(p.table.DeviceText2, strnlen(p.table.DeviceText2, sizeof p.table.DeviceText2));
    std::memset(p.caption, 0, sizeof p.caption);
    std::strncpy(p.caption, (name + " " + device).c_str(), operface::kCaptionRoom - 1);
    // The defaults depend on the table copied above and on DefUnit, so both must be in place
    // first. The area is then derived from the selection just filled in.
    operface::FillDefaults(p.manInfo, p.table, static_cast<uint8_t>(mode), p.config.DefUnit);
    p.area = operface::AreaOf(p.manInfo.Sel);
    Trace("<<<OperfaceInitial Return");
    return int32_t{1};
  });
}

NV_ENTRY PanelWindow OperfaceOpenUI(PanelWindow owner, int32_t) {
  return plat::guardedEntry(PanelWindow{0}, [&] {
    Trace(">>>OperfaceOpenUI Start");
    Panel& p = panel();
    p.scanState = operface::kIdle;
    p.progress = 0;
    p.cancel = 0;
    // CreateFront gives 0 when a front window already exists; front then keeps the handle of the
    // open one, although the caller receives 0.
    const PanelWindow made = operface::CreateFront(owner, false);
    if (made) p.front = made;
    Trace("<<<OperfaceOpenUI Return");
    return made;
  });
}

NV_ENTRY int32_t OperfaceCloseUI() {
  return plat::guardedEntry(int32_t{1}, [&] {
    Trace(">>>OperfaceCloseUI Start");
    closePanel();
    Trace("<<<OperfaceCloseUI Return");
    return int32_t{1};
  });
}

NV_ENTRY PanelWindow OperfaceScanStartReq(PanelWindow owner) {
  return plat::guardedEntry(PanelWindow{0}, [&] {
    Trace(">>>OperfaceScanStartReq Start");
    Panel& p = panel();
    p.scanState = operface::kScanning;
    // With no panel open, a hidden front window is made to carry the progress window. CreateFront
    // records no owner for it, which is how OperfaceRestartUI knows to take it down after the
    // scan.
    if (!p.front) p.front = operface::CreateFront(owner, true);
    send(operface::UM_SCANSTATE);
    Trace("<<<OperfaceScanStartReq Return");
    return PanelWindow{p.front};
  });
}

// Answers 0 to go on, -1 when a cancel was asked for and -2 when no scan is running or the
// percentage is out of range.
NV_ENTRY int32_t OperfaceCheckUI(int32_t percent) {
  return plat::guardedEntry(int32_t{-2}, [&] {
    Trace(">>>OperfaceCheckUI Start");
    Panel& p = panel();
    // Just the low byte counts: -1 becomes 255 and is refused with -2.
    const auto value = static_cast<uint8_t>(percent);
    int32_t result = -2;
    if (p.front && p.scanState == operface::kScanning && value <= 100) {
      p.progress = value;
      send(operface::UM_PROGRESS);
      // The cancel flag is looked at after the message, so a cancel set while it is handled is
      // reported by this same call.
      result = p.cancel == 1 ? -1 : 0;
    }
    Trace("<<<OperfaceCheckUI Return", result);
    return result;
  });
}

NV_ENTRY int32_t OperfaceSuccessReq() {
  return plat::guardedEntry(int32_t{0}, [&] {
    Trace(">>>OperfaceSuccessReq Start");
    Panel& p = panel();
    if (!p.front) {
      Trace("<<<OperfaceSuccessReq Return(Error)");
      return int32_t{0};
    }
    p.scanState = operface::kFinished;
    send(operface::UM_SCANSTATE);
    // The finished state stays in view for a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    Trace("<<<OperfaceSuccessReq Return");
    return int32_t{1};
  });
}

NV_ENTRY int32_t OperfaceInterruptReq() {
  return plat::guardedEntry(int32_t{0}, [&] {
    Trace(">>>OperfaceInterruptReq Start");
    Panel& p = panel();
    if (!p.front) {
      Trace("<<<OperfaceInterruptReq Return(Error)");
      return int32_t{0};
    }
    // The state leaves kScanning here, so a later OperfaceCheckUI in this state answers -2 and not
    // -1, even though cancel is set.
    p.cancel = 1;
    p.scanState = operface::kInterrupted;
    send(operface::UM_SCANSTATE);
    Trace("<<<OperfaceInterruptReq Return");
    return int32_t{1};
  });
}

NV_ENTRY PanelWindow OperfaceRestartUI() {
  return plat::guardedEntry(PanelWindow{0}, [&] {
    Trace(">>>OperfaceRestartUI Start");
    Panel& p = panel();
    if (p.front) {
      p.scanState = operface::kIdle;
      p.cancel = 0;
      p.progress = 0;
      // The non-zero wParam closes the progress window, where 0 would update it.
      send(operface::UM_PROGRESS, 1);
      // An owner of 0 marks the hidden window of a scan without an open panel: it goes, and the
      // value returned below is then 0. A panel with an owner stays, and its handle is returned.
      if (!p.owner) closePanel();
    }
    Trace("<<<OperfaceRestartUI Return");
    return PanelWindow{p.front};
  });
}

NV_ENTRY int32_t OperfaceSetParameter(const void* block) {
  return plat::guardedEntry(int32_t{0}, [&] {
    Trace(">>>OperfaceSetParameter Start");
    if (!block) return int32_t{0};
    Panel& p = panel();
    // The panel keeps its own Units across the copy of the caller's block, which must hold a whole
    // E_ManInfo.
    const uint8_t units = p.manInfo.Units;
    std::memcpy(&p.manInfo, block, sizeof(E_ManInfo));
    p.manInfo.Units = units;
    traceSelArea(p.manInfo.Sel);
    // The area is derived before the message goes out, because the handler refreshes the parameter
    // window, the tone windows and the preview.
    p.area = operface::AreaOf(p.manInfo.Sel);
    send(operface::UM_PARAMCHANGED);
    Trace("<<<OperfaceSetParameter Return");
    return int32_t{1};
  });
}

NV_ENTRY int32_t OperfaceGetParameter(void* block) {
  return plat::guardedEntry(int32_t{0}, [&] {
    Trace(">>>OperfaceGetParameter Start");
    if (!block) return int32_t{0};
    Panel& p = panel();
    // The reverse of the step in OperfaceSetParameter: the area is written back to manInfo, so the
    // block shows a selection changed since then. FillPreviewCopy then works on a copy, and
    // manInfo does not receive its changes.
    operface::StoreArea(p.manInfo, p.area);
    E_ManInfo out = p.manInfo;
    operface::FillPreviewCopy(out, p.table);
    std::memcpy(block, &out, sizeof out);
    Trace("OperfaceGetParameter Right_W", out.Sel.Right_W);
    Trace("OperfaceGetParameter Right_F", out.Sel.Right_F);
    Trace("<<<OperfaceGetParameter Return");
    return int32_t{1};
  });
}

// Works on a block of its own, so the panel's current settings stay untouched; from the panel it
// takes just DefUnit. The table comes from the caller and need not be the one given to
// OperfaceInitial.
NV_ENTRY int32_t OperfaceGetDefParameter(void* block, const scanner::ScanConfigTable* table, int32_t mode) {
  return plat::guardedEntry(int32_t{0}, [&] {
    Trace(">>>OperfaceGetDefParameter Start");
    if (!block || !table) return int32_t{0};
    E_ManInfo m{};
    operface::FillDefaults(m, *table, static_cast<uint8_t>(mode), panel().config.DefUnit);
    scanner::PrescanInfo& pre = m.Prescan;
    pre.TypeIndex = m.Head.ImageType;
    pre.PreviewDpi = 25;
    std::memcpy(pre.Values, m.Head.Values, sizeof pre.Values);
    pre.DropOutColor = m.Head.DropOutColor;
    pre.EdgeEnhancement = m.Head.EdgeEnhancement;
    pre.Invert = m.Head.Invert;
    pre.PaperIndex = m.PaperSize;
    pre.SelLeft = m.Area.Left;
    pre.SelTop = m.Area.Top;
    pre.SelRight = m.Area.Right;
    pre.SelBottom = m.Area.Bottom;
    std::memcpy(block, &m, sizeof m);
    Trace("<<<OperfaceGetDefParameter Return");
    return int32_t{1};
  });
}

NV_ENTRY int32_t OperfaceGetCaption(char* buffer, uint32_t size) {
  return plat::guardedEntry(int32_t{0}, [&] {
    Trace(">>>OperfaceGetCaption Start");
    if (!buffer || size == 0) return int32_t{0};
    const Panel& p = panel();
    // A size of 10 copies ten bytes and turns the tenth into the terminator, leaving at most nine
    // characters. Size 0 has been refused above, since n - 1 would then wrap.
    const uint32_t n = std::min<uint32_t>(size, operface::kCaptionRoom);
    std::memcpy(buffer, p.caption, n);
    // A buffer shorter than the caption still gets a terminated text.
    buffer[n - 1] = '\0';
    Trace("<<<OperfaceGetCaption Return");
    return int32_t{1};
  });
}

NV_ENTRY uint32_t OperfaceGetIcon() {
  return plat::guardedEntry(uint32_t{0}, [&] {
    Trace(">>>OperfaceGetIcon Start");
    const uint32_t icon = operface::PanelIcon();
    Trace("<<<OperfaceGetIcon Return");
    return icon;
  });
}

NV_ENTRY int32_t OperfaceErrorMsg(int32_t kind) {
  return plat::guardedEntry(int32_t{1}, [&] {
    Trace(">>>OperfaceErrorMsg Start");
    const auto k = static_cast<uint8_t>(kind);
    const operface::PanelConfig& c = panel().config;
    // "OtherError" stands unless a branch below finds a closer text, so an unknown kind still
    // shows something.
    std::string text = c.Errors[9];
    if (k <= 8) text = c.Errors[k];
    else if (kind == scanner::MMER_SAVE && !c.SaveError.empty()) text = c.SaveError;
    else if (kind >= scanner::MMER_STACKDOWN && kind <= scanner::MMER_PORTDENIED) {
      // The index needs the kinds from MMER_STACKDOWN to MMER_PORTDENIED to follow one another in
      // the order in which ReadPanelConfig fills LinkErrors.
      const std::string& own = c.LinkErrors[kind - scanner::MMER_STACKDOWN];
      // A file without the text: a device that cannot be reached is one
      // that does not answer ("Connect"); a port another program holds is
      // busy ("Busy"); a port the user may not open keeps the scanner from
      // starting ("Initial"), as the device's own error does while it
      // starts (the scanner's table has not come yet), else the scan failed
      // ("OtherError").
      if (!own.empty()) text = own;
      else if (kind == scanner::MMER_PORTINUSE) text = c.Errors[scanner::MMER_BUSY];
      else if (kind == scanner::MMER_PORTDENIED) text = c.Errors[scanner::MMER_INITIAL];
      else if (kind != scanner::MMER_DEVICEERROR) text = c.Errors[scanner::MMER_CONNECT];
      else if (!panel().initialised) text = c.Errors[scanner::MMER_INITIAL];
    }
    const std::string caption = panel().captionText();
    // The owner is looked up inside the call, on the thread where the panel's windows live. The
    // text and caption are captured by reference, so onUiThread has to run the box before it
    // returns.
    plat::ui::onUiThread([&] {
      QWidget* owner = operface::BoxOwner();
      Trace(!owner                                                    ? "ErrorMsg owner: no panel window"
            : operface::front() && owner == operface::front()->window ? "ErrorMsg owner: parameter window"
                                                                      : "ErrorMsg owner: progress window");
      return plat::ui::messageBox(owner, text, caption,
                                  plat::ui::mb::Ok | plat::ui::mb::IconWarning | plat::ui::mb::SetForeground);
    });
    return int32_t{1};
  });
}

// The panel's windows are Qt windows: their keys and clicks are Qt's
// events, which never pass through the host's message queue, and Qt gives
// them their dialog navigation itself.  No message of the queue is the
// panel's.
NV_ENTRY int32_t OperfaceMsgProc(const msg::Msg* message) {
  return plat::guardedEntry(int32_t{0}, [&] {
    (void)message;
    return int32_t{0};
  });
}
