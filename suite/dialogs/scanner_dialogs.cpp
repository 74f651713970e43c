// The scan panel as the scanner host opens it, with the image types,
// resolutions and papers of the shipped scanner configuration: the front
// window with its parameter window, each tone window of its Tools menu,
// the version window and the progress window of a scan.
#include <scanner/operface.h>

#include <plat/library.h>
#include <plat/message.h>
#include <plat/qt_message_pump.h>
#include <plat/ui/form_window.h>
#include <plat/ui/script.h>
#include <testkit/program_folder.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "catalog.h"

namespace {

using scanner::MMSO_STANDALONE;
using scanner::OperfaceCloseUIFn;
using scanner::OperfaceInitialFn;
using scanner::OperfaceInterruptReqFn;
using scanner::OperfaceOpenUIFn;
using scanner::OperfaceRestartUIFn;
using scanner::OperfaceScanStartReqFn;
using scanner::OperfaceSetUpFn;
using scanner::OperfaceSetupInfo;
using scanner::ScanConfigTable;
using scanner::ScanTypeEntry;
namespace msg = plat::message;

// The panel's menu commands and the front window's caption.
constexpr int kGammaCommand = 0x550, kColourCommand = 0x560, kHighlightCommand = 0x570, kDropOutCommand = 0x580,
              kAboutCommand = 0x5E0;
constexpr int kImageTypeList = 5632;
constexpr const char* kScannerName = "Norvalent Scanner";
constexpr const char* kPanelCaption = "Norvalent Scanner Norvalent MFP";

// The names and ranges drvcfg.cfg gives the shipped device's types.
ScanConfigTable shippedTable() {
  ScanConfigTable t{};
  const auto type = [&t](const char* name, uint8_t depth, std::initializer_list<const char*> resolutions) {
    ScanTypeEntry& e = t.Types[t.TypeNum++];
    std::strcpy(e.Name, name);
    e.BitDepth = depth;
    for (const char* r : resolutions) {
      const float dpi = static_cast<float>(std::atof(r));
      e.Resolutions[e.ResolutionNum++] = {1, dpi, dpi, {}};
      std::strcpy(e.Resolutions[e.ResolutionNum - 1].Name, r);
    }
    e.Brightness = {1, 0, -127, 127, 1};
    e.Contrast = {1, 0, -127, 127, 1};
    e.GammaCurve = {1, 22, 10, 30, 1};
    e.Highlight = {1, 255, 128, 255, 1};
    e.Invert = 1;
    return &e;
  };
  type("Black and White", 1, {"200 dpi", "300 dpi", "600 dpi"});
  type("Error Diffusion", 1, {"200 dpi", "300 dpi", "600 dpi"});
  type("256 Grey", 8, {"150 dpi", "300 dpi"});
  ScanTypeEntry* colour = type("Full Colour", 24, {"150 dpi", "300 dpi"});
  colour->Hue = {1, 0, -127, 127, 1};
  colour->Saturation = {1, 0, -127, 127, 1};
  t.Types[0].DropOutColor = 1;
  t.MaxWidth = 216;
  t.MaxHeight = 297;
  const struct {
    const char* name;
    uint16_t width, height;
  } papers[] = {{"A4", 210, 297}, {"Letter", 216, 279}, {"A5", 148, 210}};
  for (const auto& p : papers) {
    std::strcpy(t.PaperName[t.PaperNum], p.name);
    t.PaperWidth[t.PaperNum] = p.width;
    t.PaperHeight[t.PaperNum] = p.height;
    ++t.PaperNum;
  }
  std::strcpy(t.DeviceText2, "Norvalent MFP");
  std::strcpy(t.DeviceText3, "1.00");
  return t;
}

template <class F>
F entry(plat::Library& lib, const char* name) {
  return reinterpret_cast<F>(lib.symbol(name));
}

// The panel's windows shown now that were not shown before.
std::vector<QWidget*> newWindows(const std::set<QWidget*>& before) {
  std::vector<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !before.count(w) && dynamic_cast<plat::ui::FormWindow*>(w)) out.push_back(w);
  return out;
}

std::set<QWidget*> shownWindows() {
  std::set<QWidget*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) out.insert(w);
  return out;
}

const suite::Listed kScanPanel{"Operface/Scan panel", suite::Walks{[](const suite::Check& check) {
  // The library stays loaded, as in the host.
  static plat::Library lib = plat::Library::load("Operface.dll");
  if (!lib) return ADD_FAILURE() << "Operface.so does not load";
  const plat::qt::MessagePump pump;
  const std::string folder = testkit::buildProgramFolder();
  if (entry<OperfaceSetUpFn>(lib, "OperfaceSetUp")((folder + "/Operface.cfg").c_str()) != 1)
    return ADD_FAILURE() << "the panel does not read " << folder << "/Operface.cfg";
  const ScanConfigTable table = shippedTable();
  OperfaceSetupInfo setup{};
  std::strcpy(setup.Name, kScannerName);
  setup.MajorVersion = 1;
  if (entry<OperfaceInitialFn>(lib, "OperfaceInitial")(&setup, &table, MMSO_STANDALONE) != 1)
    return ADD_FAILURE() << "the panel refuses the table";
  msg::Window owner;
  if (msg::Window::create("PanelOwner", "owner", [](msg::HWND, uint32_t, uint64_t, int64_t) -> int64_t { return 0; },
                          owner) != plat::ipc::Result::Ok)
    return ADD_FAILURE() << "no owner window";
  const auto close = entry<OperfaceCloseUIFn>(lib, "OperfaceCloseUI");

  entry<OperfaceOpenUIFn>(lib, "OperfaceOpenUI")(owner.handle(), MMSO_STANDALONE);
  QApplication::processEvents();
  plat::ui::script::DialogDriver front = plat::ui::script::findDialog(kPanelCaption);
  if (!front) {
    close();
    return ADD_FAILURE() << "no window \"" << kPanelCaption << "\"";
  }
  check("", *front.window());

  // Each tone window with the type that offers it: the first type for the
  // drop-out colour, the colour type for the hue.
  const struct {
    int command;
    const char* state;
  } tools[] = {{kGammaCommand, "gamma"},       {kHighlightCommand, "highlight"}, {kDropOutCommand, "drop-out colour"},
               {kAboutCommand, "version"},     {kColourCommand, "colour"}};
  for (const auto& t : tools) {
    // The colour window belongs to the colour type.
    if (t.command == kColourCommand)
      plat::ui::script::DialogDriver(front.window()->findChild<plat::ui::FormWindow*>("cSCNpara"))
          .choose(kImageTypeList, "Full Colour");
    const std::set<QWidget*> shown = shownWindows();
    front.chooseMenuCommand(t.command);
    QApplication::processEvents();
    for (QWidget* w : newWindows(shown)) {
      check(t.state, *w);
      w->close();
      QApplication::processEvents();
    }
  }
  close();
  // The progress window of a scan without the panel.
  const std::set<QWidget*> shown = shownWindows();
  entry<OperfaceScanStartReqFn>(lib, "OperfaceScanStartReq")(owner.handle());
  QApplication::processEvents();
  for (QWidget* w : newWindows(shown)) check("progress", *w);
  entry<OperfaceInterruptReqFn>(lib, "OperfaceInterruptReq")();
  entry<OperfaceRestartUIFn>(lib, "OperfaceRestartUI")();
  close();
  owner.destroy();
}}};

}  // namespace
