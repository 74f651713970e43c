// The dialogs of the device setting tools, with the texts of the
// definition files the suite ships (their main windows, on every page,
// are checked against the shipped device in setting_tools_fit_test.cpp),
// and of the small tools: the port set-up, the setup disc's launcher, the
// firmware wizard, the LPR port monitor and the printer
// driver's PIN and About dialogs.
#include <dialbook/common_cfg.h>
#include <dialbook/insert_dlg.h>
#include <plat/library.h>
#include <plat/spool_monitor.h>
#include <prefs/common_cfg.h>
#include <prefs/service_dlg.h>
#include <qtxpass/qtxpass.h>
#include <qtxrzdlg/qtxrzdlg.h>
#include "../htui/htui.h"  // the halftone stand-in's records, beside the driver's headers
#include <sentinel/message_dlg.h>
#include <testkit/program_folder.h>
#include <testkit/suite_root.h>
#include <toollib/tool_dialogs.h>

#include <plat/ui/about_box.h>

#include <QPushButton>
#include <QWizard>

#include <gtest/gtest.h>

#include "catalog.h"
#include "fit_check.h"
#include <flasher/flasher_wizard.h>
#include <menu/menu_window.h>
#include "modal_walk.h"
#include <portreg/port_definition.h>
#include <portreg/port_dialog.h>

namespace {

using suite::Listed;

std::string cfgFolder() { return testkit::buildProgramFolder() + "/CFG/"; }

const prefs::CMfpCommonCfg& prefsTexts() {
  static const prefs::CMfpCommonCfg texts = [] {
    prefs::CMfpCommonCfg t;
    t.SetFolder(cfgFolder());
    t.Read();
    return t;
  }();
  return texts;
}

const dialbook::CAddrCommonCfg& dialbookTexts() {
  static const dialbook::CAddrCommonCfg texts = [] {
    dialbook::CAddrCommonCfg t;
    t.SetFolder(cfgFolder());
    t.Load();
    return t;
  }();
  return texts;
}

const Listed kVersion{"ToolLib/Version", [] {
  return std::make_unique<plat::ui::AboutBox>(
      std::vector<std::string>{"Device Settings", "Version 1.00", "Copyright (C) Norvalent"}, QIcon());
}};

const Listed kNoReply{"ToolLib/No reply", [] {
  return std::make_unique<toollib::CNoReplyDlg>(toollib::NoReplyTexts{
      "Device Settings", "The device does not answer. Check that it is switched on and connected, then choose.",
      "&Retry", "Work &offline", "E&xit", "OK"});
}};

// A device's long name in the title widens the window past its texts.
const Listed kNoReplyLongTitle{"ToolLib/No reply, long title", [] {
  return std::make_unique<toollib::CNoReplyDlg>(toollib::NoReplyTexts{
      "Norvalent MFP on the second floor, by the window - Device Settings",
      "The device does not answer.\r\nCheck that it is switched on and connected, then choose.", "&Retry",
      "Work &offline", "E&xit", "OK"});
}};

const Listed kSplash{"ToolLib/Start-up message", [] {
  return std::make_unique<toollib::CSplashMessageDlg>("Connecting to the device, please wait...", "");
}};

const Listed kPrefsSplash{"Prefs/Start-up message", [] {
  return std::make_unique<toollib::CSplashMessageDlg>(prefsTexts().Get("MainWindow", "StartString"),
                                                      testkit::buildProgramFolder() + "/SplSetng.bmp");
}};
const Listed kPrefsPasswordChange{"Prefs/Change password", [] {
  return std::make_unique<prefs::CServiceManChangeDlg>(prefsTexts(), "Device Settings",
                                                       prefs::CServicePassword::Default("MFP"));
}};
const Listed kDialbookSplash{"Dialbook/Start-up message", [] {
  return std::make_unique<toollib::CSplashMessageDlg>(dialbookTexts().Get("[MainWindow]", "StartString"),
                                                      testkit::buildProgramFolder() + "/SplAddrs.bmp");
}};
const Listed kDialbookInsert{"Dialbook/Insert",
                             [] { return std::make_unique<dialbook::CInsertDlg>(dialbookTexts()); }};

// The monitor's message box with the text it shows while it connects.
const Listed kMonitorMessage{"Sentinel/Message", [] {
  auto d = std::make_unique<sentinel::CMonitorMessageDlg>();
  d->SetTitle("Device Status Monitor");
  d->SetMessage("Connecting to the device...");
  return d;
}};

// ---- the small tools






// The port definition only the installer writes, from a suite laid out once.
std::string installedPortDefinition() {
  static testkit::TempFolder root;
  static const std::string folder = suite::installSuite(root.path());
  return folder + "/Pset.cfg";
}

const Listed kPortReg{"PortReg/Device port", [] {
  static portreg::PortSetupDefinition def;
  if (def.caption.empty()) {
    EXPECT_TRUE(portreg::loadPortDefinition(def, installedPortDefinition()));
  }
  return std::make_unique<portreg::PortDialog>(def, portreg::Selection{}, portreg::screenFontMeasure());
}};

menu::Launcher& launcher() {
  static menu::Launcher l(1, false, testkit::buildProgramFolder() + "/menu_art");
  return l;
}

const Listed kMenuPages{"menu/Pages", suite::Walks{[](const suite::Check& check) {
  using menu::PageKind;
  const std::pair<PageKind, const char*> pages[] = {
      {PageKind::UsMenu, "menu"}, {PageKind::Suite, "suite"}, {PageKind::PrinterDriverNt, "printer driver"},
      {PageKind::FaxGateway, "fax gateway"}, {PageKind::Firmware, "firmware"}};
  for (const auto& [kind, name] : pages) {
    menu::MenuPage page(menu::pageSpec(kind), launcher());
    page.show();
    check(name, page);
  }
}}};
const Listed kMenuModel{"menu/Model", suite::Opens{[] { menu::askModel(nullptr); }}};
const Listed kMenuReadMe{"menu/Read me first", suite::Opens{[] { menu::askReadMe(nullptr); }}};

// The firmware wizard on each page a user fills in (the printer's page only
// passes on, the last one sends the firmware), and its print queue window.
const Listed kFlasher{"Flasher/Wizard", suite::Walks{[](const suite::Check& check) {
  flasher::FlasherWizard wizard;
  const std::pair<int, const char*> pages[] = {{flasher::FlasherWizard::kWelcome, "welcome"},
                                               {flasher::FlasherWizard::kFile, "file"},
                                               {flasher::FlasherWizard::kInfo, "information"}};
  for (const auto& [id, name] : pages) {
    wizard.setStartId(id);
    wizard.restart();
    wizard.show();
    check(name, wizard);
  }
  // The print queue's window the last page opens.
  wizard.printerName = "Office";
  wizard.openQueueWindow();
  if (QWidget* queue = wizard.queueWindow()) check("queue", *queue);
  else ADD_FAILURE() << "no queue window";
}}};

// The LPR port monitor's Add Port dialog, as the spooler opens it.
const Listed kLprPort{"queuelink/Port name", suite::Opens{[] {
  plat::Library lib = plat::Library::load(testkit::buildProgramFolder() + "/queuelink.so");
  auto init = lib.function<NvInitializeMonitorExFn>("InitializeMonitorEx");
  NvMonitorTable table{};
  if (!init || !init("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\QUEUELINK", &table))
    return ADD_FAILURE() << "queuelink.so: " << lib.error();
  table.AddPort(nullptr, nullptr, "QUEUELINK");
}}};

// ---- the printer driver's small dialogs




// The halftone dialogs' stand-in, as the driver's pages load it.
template <class F>
F htuiEntry(const char* name) {
  static plat::Library lib = plat::Library::load(testkit::buildProgramFolder() + "/htui.so");
  F entry = lib.function<F>(name);
  if (!entry) ADD_FAILURE() << "htui.so: " << lib.error();
  return entry;
}
const Listed kColourAdjustment{"htui/Colour adjustment", suite::Opens{[] {
  rqtn::ColorAdjustment adjustment{};
  if (auto f = htuiEntry<decltype(&HTUI_ColorAdjustmentW)>("HTUI_ColorAdjustmentW"))
    f(u"Norvalent MFP", nullptr, nullptr, &adjustment, 0, 1);
}}};
const Listed kDeviceColourAdjustment{"htui/Device colour adjustment", suite::Opens{[] {
  rqtn::DevHtInfo defaults{}, adjusted{};
  DEVHTADJDATA data{0, 600, 600, &defaults, &adjusted};
  if (auto f = htuiEntry<decltype(&HTUI_DeviceColorAdjustmentW)>("HTUI_DeviceColorAdjustmentW")) f(u"Norvalent MFP", &data);
}}};

const Listed kSecurityPin{"Qtxpass/Security PIN", suite::Opens{[] {
  char pin[8] = {};
  fnQtxpass(0, pin);
}}};
// The driver's name as the installer registers it, the model its PPD names.
constexpr const char* kDeviceDriver = "Norvalent MF 4000";
const Listed kDriverAbout{"qtxrzdlg/About", suite::Opens{[] { ShowVersionDialog3232(0, kDeviceDriver, 1, 0); }}};
// The detail window its Detail button opens.
const Listed kDriverDetail{"qtxrzdlg/Detail", suite::Walks{[](const suite::Check& check) {
  suite::walkModal([] { ShowVersionDialog3232(0, kDeviceDriver, 1, 0); }, check,
                   [](QDialog& about, const suite::Check& checkDetail) {
                     auto* detail = about.findChild<QPushButton*>("1002");
                     if (!detail) return ADD_FAILURE() << "no Detail button";
                     suite::walkModal([detail] { detail->click(); }, checkDetail,
                                      [](QDialog& d, const suite::Check& c) { c("", d); });
                   });
}}};

}  // namespace
