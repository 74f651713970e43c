// The session's error reports: one of the sixteen [ErrorMessage] texts by
// result, error word and location, written to the communication log and
// then shown; Retry or Cancel where the condition may pass.
#include <toollib/mfp_session.h>

#include <toollib/mfp_log.h>

#include <conduit/IpcMsg.h>

#include <plat/message.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>

namespace toollib {
namespace {

// The CFG texts are printf-style formats from an installed file: each
// conversion (%d, %s, with any flags and width) takes the next argument as
// text and "%%" gives "%", so that no text can make the formatting read
// what was not passed.
std::string FormatText(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out.push_back(format[i]);
      continue;
    }
    if (format[i + 1] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < format.size() && std::string_view("-+ #0123456789.lh").find(format[j]) != std::string_view::npos) ++j;
    if (j == format.size()) {
      out.append(format.substr(i));
      break;
    }
    if (next < args.size()) out += args[next];
    ++next;
    i = j;
  }
  return out;
}

}  // namespace

std::string CMfpSession::Text(MfpMessage index) const { return texts_[index]; }

std::string CMfpSession::Class5(int location, int sub) const {
  return FormatText(texts_[kMsgClass5], {std::to_string(location), std::to_string(sub)});
}

// A program ending with no one to answer (Application::endForced) shows no
// box: messageBox writes its text to stderr and answers as a closed box.
void CMfpSession::ShowWarning(const std::string& text) {
  if (quiet_) return;
  ++asking_;
  plat::ui::messageBox(nullptr, text, title_, plat::ui::mb::Ok | plat::ui::mb::IconWarning);
  --asking_;
}

int CMfpSession::AskRetry(const std::string& text) {
  if (quiet_) return 0;
  ++asking_;
  const int answer =
      plat::ui::messageBox(nullptr, text, title_, plat::ui::mb::RetryCancel | plat::ui::mb::IconWarning);
  --asking_;
  plat::message::Msg quit;
  const bool quitting =
      plat::message::peekMessage(quit, plat::message::Peek::NoRemove, 0, plat::message::WM_QUIT, plat::message::WM_QUIT);
  // A box cancelled at a forced end is no Retry, whatever it returned.
  return answer == plat::ui::id::Retry && !quitting && !plat::ui::Application::endForced() ? 1 : 0;
}

int CMfpSession::ReportError(int result, uint32_t errorWord, int location) {
  std::string text;
  bool retry = false;
  switch (result) {
    case kMfpSendFailed: text = Class5(location, 2); break;
    case kMfpNoReply: text = Text(kMsgClass6), retry = true; break;
    // As when no service could be reached: its text asks to start it and
    // try again, which Retry does (the session opens anew).
    case kMfpServiceStopped: text = Class5(location, 1), retry = true; break;
    case kMfpBadReply: text = Class5(location, 3); break;
    case kMfpDeviceCode: text = FormatText(texts_[kMsgReceiveCode], {lastCode_}); break;
    case kMfpServiceError: return ReportServiceError(errorWord, location);
    case kMfpUnknownObject: text = Text(kMsgUnSupport); break;
    default: return 0;
  }
  Log(text);
  if (retry) return AskRetry(text);
  ShowWarning(text);
  return 0;
}

int CMfpSession::ReportServiceError(uint32_t errorWord, int location) {
  std::string text;
  bool retry = true;
  switch (errorWord) {
    case IPC_ERR_BAD_REQUEST: case IPC_ERR_PRN_NAME: case IPC_ERR_VERSION: case IPC_ERR_SESSION:
      text = Class5(location, static_cast<int>(errorWord) + 2), retry = false;
      break;
    case IPC_ERR_NO_SESSION_ID: case IPC_ERR_REG_REFUSED:
      text = Class5(location, static_cast<int>(errorWord)), retry = false;
      break;
    case IPC_ERR_LIB_START: text = Text(kMsgClass1); break;
    case IPC_ERR_BUSY: text = Text(kMsgClass2Other); break;
    case IPC_ERR_BUSY_PRINTER: case IPC_ERR_BUSY_SCANNER: case IPC_ERR_BUSY_FAX: case IPC_ERR_BUSY_STATUS:
    case IPC_ERR_BUSY_DOWNLOAD: case IPC_ERR_BUSY_UPLOAD:
      text = Text(static_cast<MfpMessage>(kMsgClass2Printer + (errorWord - IPC_ERR_BUSY_PRINTER)));
      break;
    case IPC_ERR_DEVICE: text = Text(kMsgClass3), retry = false; break;
    case IPC_ERR_NO_ANSWER: text = Text(kMsgClass4); break;
    case IPC_ERR_UNSUPPORTED: text = Text(kMsgUnSupport), retry = false; break;
    case IPC_ERR_OFFLINE: text = Text(kMsgOffline), retry = false; break;
    case IPC_ERR_ONLINE: text = Text(kMsgOnline), retry = false; break;
    default: return 0;
  }
  Log(text);
  if (retry) return AskRetry(text);
  ShowWarning(text);
  return 0;
}

}  // namespace toollib
