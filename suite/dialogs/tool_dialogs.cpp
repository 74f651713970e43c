// The dialogs of the device setting tools, with the texts of the
// definition files the suite ships (their main windows, on every page,
// are checked against the shipped device in setting_tools_fit_test.cpp).
#include <dialbook/common_cfg.h>
#include <dialbook/insert_dlg.h>
#include <prefs/common_cfg.h>
#include <prefs/service_dlg.h>
#include <sentinel/message_dlg.h>
#include <testkit/program_folder.h>
#include <toollib/tool_dialogs.h>

#include <plat/ui/about_box.h>

#include "catalog.h"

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

const Listed kMonitorMessage{"Sentinel/Message", [] { return std::make_unique<sentinel::CMonitorMessageDlg>(); }};

}  // namespace
