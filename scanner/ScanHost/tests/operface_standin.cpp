// A stand-in of the scan panel for the host's tests: it exports the panel's
// entries, appends one line per call to $OPERFACE_STANDIN_LOG, fails the
// entries that $OPERFACE_STANDIN_FAIL names, and after an entry posts the
// messages that $OPERFACE_STANDIN_POST gives ("Entry:0x4CA,...") to its
// owner; in the entry that $OPERFACE_STANDIN_EXIT names the process ends at
// once, as a host killed there.  Built twice: interface version 2 (with OperfaceMsgProc) and 1.
#include <scanner/operface.h>

#include <plat/export.h>
#include <plat/file.h>
#include <plat/message.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

namespace msg = plat::message;
using scanner::E_ManInfo;
using scanner::E_ManInfoV1;
using scanner::OperfaceSetupInfo;
using scanner::PanelWindow;
using scanner::ScanConfigTable;
using scanner::SelArea;

#ifdef OPERFACE_STANDIN_V1
// Bytes copied when a parameter block crosses the interface. Panel::block is sized for E_ManInfo
// in both builds, so this constant, not the buffer's size, must bound each copy to or from the
// caller.
constexpr size_t kBlockSize = sizeof(E_ManInfoV1);
#else
constexpr size_t kBlockSize = sizeof(E_ManInfo);
#endif

// The state behind all entries, one per process. A null window means the panel is not open; an
// owner of 0 means afterCall has nobody to post to. The block stays zero until OperfaceSetUp or
// OperfaceSetParameter fills it.
struct Panel {
  std::unique_ptr<msg::Window> window;
  PanelWindow owner = 0;
  uint8_t block[sizeof(E_ManInfo)] = {};
};
Panel& panel() {
  static Panel p;
  return p;
}

// An unset variable reads as an empty one. Nothing is cached, so a test can change the script
// between two calls.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void record(const std::string& line) {
  const std::string path = env("OPERFACE_STANDIN_LOG");
  if (!path.empty()) plat::file::appendTo(path, line + "\n");
  const std::string exit = env("OPERFACE_STANDIN_EXIT");
  // The line is logged before the process ends, so the log shows where it stopped. The name
  // matches a whole line or one followed by a space: "OperfaceCheckUI" stops at "OperfaceCheckUI
  // 40" too. _Exit runs no destructors or exit handlers.
  if (!exit.empty() && (line == exit || line.starts_with(exit + " "))) std::_Exit(9);
}

bool fails(const char* entry) {
  // Commas around both list and name let only whole items match: "A,B" is searched as ",A,B,". A
  // space after a comma would prevent the match.
  const std::string list = "," + env("OPERFACE_STANDIN_FAIL") + ",";
  return list.find(std::string(",") + entry + ",") != std::string::npos;
}

// Posts what the script gives for `entry` to the owner.
void afterCall(const char* entry) {
  const std::string script = env("OPERFACE_STANDIN_POST");
  const std::string key = std::string(entry) + ":";
  for (size_t at = script.find(key); at != std::string::npos; at = script.find(key, at + 1)) {
    // Skips a hit inside a longer name; an item starts the script or follows a comma. An entry may
    // be listed several times and posts in script order.
    if (at != 0 && script[at - 1] != ',') continue;
    // Base 16 takes the 0x prefix, and parsing stops at the next comma.
    const auto message = static_cast<uint32_t>(std::strtoul(script.c_str() + at + key.size(), nullptr, 16));
    if (panel().owner) msg::postMessage(panel().owner, message, 0, 0);
  }
}

// Logs, posts, then answers, so scripted messages go out even when the entry is made to fail.
int32_t result(const std::string& entry, int32_t ok, const std::string& detail = "") {
  record(detail.empty() ? entry : entry + " " + detail);
  afterCall(entry.c_str());
  return fails(entry.c_str()) ? 0 : ok;
}

PanelWindow openWindow(PanelWindow owner) {
  Panel& p = panel();
  // A second call reuses the open window. If creation fails the pointer is reset, so the caller
  // gets 0 and the next call tries again.
  if (!p.window) {
    p.window = std::make_unique<msg::Window>();
    if (msg::Window::create("OperfaceStandIn", "panel",
                            [](msg::HWND, uint32_t m, uint64_t w, int64_t) -> int64_t {
                              // Window messages pass through record as well, so the exit script
                              // can name one, as "window 1226".
                              record("window " + std::to_string(m) + " " + std::to_string(w));
                              return 0;
                            },
                            *p.window) != plat::ipc::Result::Ok)
      p.window.reset();
  }
  // An owner of 0 keeps the earlier one.
  if (owner) p.owner = owner;
  return p.window ? p.window->handle() : 0;
}

void defaults(uint8_t* block) {
  std::memset(block, 0, kBlockSize);
  const std::string destination = env("OPERFACE_STANDIN_DESTINATION");
  // Byte 42 is the destination. Only the low eight bits of the number are kept, and text that is
  // no number gives 0.
  block[42] = destination.empty() ? 1 : static_cast<uint8_t>(std::atoi(destination.c_str()));
#ifndef OPERFACE_STANDIN_V1
  // The preview starts at 25 dots per inch, as the panel's own defaults.
  auto* info = reinterpret_cast<E_ManInfo*>(block);
  info->Prescan.PreviewDpi = 25;
  info->Last.PreviewDpi = 25;
#endif
}

}  // namespace

NV_ENTRY int32_t OperfaceSetUp(const char* path) {
  defaults(panel().block);
  return result("OperfaceSetUp", 1, path);
}
NV_ENTRY int32_t OperfaceInitial(const OperfaceSetupInfo* setup, const ScanConfigTable* table, int32_t mode) {
  record(std::string("OperfaceInitial ") + setup->Name + " " + std::to_string(table->TypeNum) + " " +
         std::to_string(mode));
  return fails("OperfaceInitial") ? 0 : 1;
}
NV_ENTRY PanelWindow OperfaceOpenUI(PanelWindow owner, int32_t mode) {
  record("OperfaceOpenUI " + std::to_string(mode));
  // Refused before openWindow, so a failed open leaves window and owner untouched and posts
  // nothing.
  if (fails("OperfaceOpenUI")) return 0;
  const PanelWindow w = openWindow(owner);
  // Runs after openWindow because that stores the owner the messages go to.
  afterCall("OperfaceOpenUI");
  return w;
}
NV_ENTRY int32_t OperfaceCloseUI() {
  panel().window.reset();
  panel().owner = 0;
  return result("OperfaceCloseUI", 1);
}
NV_ENTRY PanelWindow OperfaceScanStartReq(PanelWindow owner) {
  record("OperfaceScanStartReq");
  return openWindow(owner);
}
// $OPERFACE_STANDIN_CANCEL=1: the user has pressed cancel.
NV_ENTRY int32_t OperfaceCheckUI(int32_t percent) {
  // 0xFF reports the cancel. An entry scripted to fail answers 0, the same as no cancel.
  return result("OperfaceCheckUI", env("OPERFACE_STANDIN_CANCEL") == "1" ? 0xFF : 0, std::to_string(percent));
}
NV_ENTRY int32_t OperfaceSuccessReq() { return result("OperfaceSuccessReq", panel().window ? 1 : 0); }
NV_ENTRY int32_t OperfaceInterruptReq() { return result("OperfaceInterruptReq", panel().window ? 1 : 0); }
NV_ENTRY PanelWindow OperfaceRestartUI() {
  record("OperfaceRestartUI");
  return panel().window ? panel().window->handle() : 0;
}
NV_ENTRY int32_t OperfaceSetParameter(void* block) {
  // A refusing panel keeps its parameters.
  if (fails("OperfaceSetParameter")) return result("OperfaceSetParameter", 0);
  uint8_t* mine = panel().block;
  // Byte 41, the units, belongs to the panel: if it holds 0 and the caller sends 9,
  // OperfaceGetParameter still returns 0.
  const uint8_t units = mine[41];
  std::memcpy(mine, block, kBlockSize);
  mine[41] = units;
  std::string detail;
#ifndef OPERFACE_STANDIN_V1
  const SelArea& sel = static_cast<const E_ManInfo*>(block)->Sel;
  char text[96];
  // Logs the selection from the caller's block, the fraction in at least two digits: 2 and 5 give
  // "2.05".
  std::snprintf(text, sizeof text, "sel %d.%02d %d.%02d %d.%02d %d.%02d", sel.Left_W, sel.Left_F, sel.Top_W, sel.Top_F,
                sel.Right_W, sel.Right_F, sel.Bottom_W, sel.Bottom_F);
  detail = text;
#endif
  return result("OperfaceSetParameter", 1, detail);
}
NV_ENTRY int32_t OperfaceGetParameter(void* block) {
  std::memcpy(block, panel().block, kBlockSize);
  return result("OperfaceGetParameter", 1);
}
NV_ENTRY int32_t OperfaceGetDefParameter(void* block, const ScanConfigTable*, int32_t) {
  // Fills only the caller's block; the panel's own parameters stay as they are.
  defaults(static_cast<uint8_t*>(block));
  return result("OperfaceGetDefParameter", 1);
}
NV_ENTRY int32_t OperfaceGetCaption(char* buffer, uint32_t size) {
  std::strncpy(buffer, "QLS Scanner panel", size);
  // strncpy writes no terminator when the text fills the buffer. A size of 8 leaves seven
  // characters and the zero; a size of 0 writes nothing.
  if (size) buffer[size - 1] = '\0';
  return result("OperfaceGetCaption", 1);
}
NV_ENTRY uint32_t OperfaceGetIcon() {
  record("OperfaceGetIcon");
  return 0;
}
NV_ENTRY int32_t OperfaceErrorMsg(int32_t kind) { return result("OperfaceErrorMsg", 1, std::to_string(kind)); }
#ifndef OPERFACE_STANDIN_V1
NV_ENTRY int32_t OperfaceMsgProc(const plat::message::Msg*) { return 0; }
#endif
