// The dialogs the device setting tools share.
#include <sentinel/message_dlg.h>
#include <toollib/tool_dialogs.h>
#include <toollib/version_dlg.h>

#include "catalog.h"

namespace {

using suite::Listed;

const Listed kVersion{"ToolLib/Version", [] {
  return std::make_unique<toollib::CVersionDlg>(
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

const Listed kMonitorMessage{"Sentinel/Message", [] { return std::make_unique<sentinel::CMonitorMessageDlg>(); }};

}  // namespace
