// The USB driver's callbacks: the cable was removed, and the device sent an
// event (its scan button).
#include "link_state.h"

#include <mfp/command_block.h>
#include <mfp/protocol_log.h>
#include <mfp/settings.h>

#include <plat/ipc.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/profile.h>

#include <string>

namespace portlink {

namespace {

constexpr char kDemandBufferName[] = "_MFP_SHARED_MEMORY_DEMAND_BUFFER_";
constexpr char kAskHelperName[] = "PtlAsk";
constexpr int kAskAnswerOk = 1;
constexpr int kAskAnswerCancel = 2;

constexpr char kAskCaption[] = "USBｲﾝﾀﾗﾌﾟﾄ転送ﾃｽﾄ";
constexpr char kNoApplicationText[] =
    "The device asks for the scanner application, but none is set up: nothing was started.";
constexpr char kNotStartedText[] = "The scanner application could not be started: ";

// The question to the user, asked by a helper process with a window of its
// own (the port server has none); with `tellOnly` a notice with OK alone.
// The helper's answer (1 OK, 2 Cancel), or 0 when it could not ask.
int askUser(const mfp::MfpPortBlock* port, const std::string& text, bool tellOnly) {
  std::vector<std::string> args = {plat::path::join(plat::path::programFolder(), kAskHelperName), text,
                                   kAskCaption};
  if (tellOnly) args.push_back("ok");
  plat::process::Process helper;
  if (plat::process::Process::start(args, {}, helper) != plat::ipc::Result::Ok) {
    logText(port, 0, "[画像Application起動] the question helper PtlAsk does not start");
    return 0;
  }
  helper.wait();
  const int answer = static_cast<int>(helper.exitCode());
  if (answer != kAskAnswerOk && answer != kAskAnswerCancel) {
    logText(port, answer, "[画像Application起動] the question helper PtlAsk gave no answer");
    return 0;
  }
  return answer;
}

}  // namespace

void OnUsbCableRemoved(int) {
  const mfp::MfpPortBlock* port = state().usbPort.load();
  logText(port, 0, "<CallBack ケーブルが抜かれました>");
  plat::ipc::FileMapping demand;
  if (plat::ipc::FileMapping::open(kDemandBufferName, demand) == plat::ipc::Result::Ok) {
    plat::message::postThreadMessage(state().usbThreadId.load(), plat::message::WM_TIMER, 0, 0);
    logText(port, 0, "<CallBack 接続確認タイマ起動>");
  }
  logText(port, 0, "<CallBack 終了>");
}

void OnUsbDeviceEvent(int, uint32_t count, const uint8_t* bytes) {
  const mfp::MfpPortBlock* port = state().usbPort.load();
  logText(port, 0, "<CallBack スキャナよりイベントが発生しました>");
  logDump(port, static_cast<int32_t>(count), bytes, bytes ? count : 0);
  if (bytes == nullptr || count != 3 || bytes[0] != mfp::ENQ || bytes[1] != mfp::ENQ || bytes[2] != mfp::ENQ) {
    logText(port, 0, "<CallBack スキャナからのイベントが異常です>");
    return;
  }
  logText(port, 0, "<CallBack スキャナからENQを受信しました>");
  const std::string cfg = mfp::PtlCtrlPath();
  char caption[64] = {};
  plat::profile::getString("DisplayItem", "SchedulerCaption", "", caption, sizeof caption, cfg);
  if (plat::message::findWindow("cPorter", caption) == 0) {
    logText(port, 0, "<Call Back スケジューラが起動されていません。>");
    return;
  }
  // The application is looked up before the question: a question to start
  // one that is not set up would be answered with nothing at all.
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(cfg);
  char program[260] = {};
  if (!mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, keys.mfpSubkey, "Start Scanner Application", program, sizeof program,
                          "") ||
      program[0] == '\0') {
    logText(port, 0, "[画像Application起動] no Start Scanner Application is set up");
    askUser(port, kNoApplicationText, true);
    return;
  }
  const int answer = askUser(port, "装置から起動要求を受信しました。指定アプリケーションを起動しますか？", false);
  if (answer != kAskAnswerOk) {
    if (answer == kAskAnswerCancel) logText(port, 0, "[画像Application起動] キャンセルされました。");
    return;
  }
  plat::process::Process app;
  if (plat::process::Process::start("\"" + std::string(program) + "\"", {}, app) != plat::ipc::Result::Ok) {
    logText(port, 0, "[画像Application起動] CreateProcess 失敗");
    askUser(port, kNotStartedText + std::string(program), true);
    return;
  }
  // A program without a message loop is given a few seconds.
  if (app.waitForInputIdle(5000).status == plat::ipc::WaitResult::Failed) {
    logText(port, 0, "[画像Application起動] WaitForInputIdle 失敗");
    return;
  }
  logText(port, 0, "[画像Application起動] Application起動成功");
}

}  // namespace portlink
