// Notices to the port controller window, found by its class and caption.
#include "proto.h"

#include <mfp/command_client.h>

#include <plat/message.h>
#include <plat/profile.h>

#include <mfp/settings.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace faxproto {

namespace {

// A port controller that hangs must not hold its caller for ever.
uint32_t noticeTimeoutMs(const mfp::MfpPortBlock& port) {
  return std::max<uint32_t>(port.CommandTimer, 1) * 1000;
}

}  // namespace

int32_t NotifyPorter(Proto& p, uint32_t command, int64_t lParam, bool sync) {
  std::string caption(p.table.SchedulerCaption, strnlen(p.table.SchedulerCaption, sizeof p.table.SchedulerCaption));
  if (caption.empty()) {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return -1;
    char text[64] = {};
    plat::profile::getString("DisplayItem", "SchedulerCaption", "", text, sizeof text, mfp::PtlCtrlPath());
    caption = text;
  }
  mfp::DesktopAccess(&p.table.port, true);
  const plat::message::HWND window = plat::message::findWindow(kPorterWindowClass, caption.c_str());
  plat::message::Result r = plat::message::Result::NotFound;
  if (window != 0) {
    r = sync ? plat::message::sendMessageTimeout(window, plat::message::WM_COMMAND, command, lParam,
                                                 noticeTimeoutMs(p.table.port))
             : plat::message::postMessage(window, plat::message::WM_COMMAND, command, lParam);
  }
  mfp::DesktopAccess(&p.table.port, false);
  if (window == 0) {
    p.log(errno, "the scheduler is not started: no window " + caption);
    return -1;
  }
  if (r != plat::message::Result::Ok) {
    p.log(static_cast<int32_t>(command), "the scheduler did not take the notice");
    return -1;
  }
  return 0;
}

}  // namespace faxproto
