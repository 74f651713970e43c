// The port transport: driver binding, port open and close, raw reads and
// writes, and the frame exchange.
#include "link_state.h"

#include <mfp/frame_assembler.h>
#include <mfp/protocol_log.h>
#include <mfp/settings.h>
#include <portlink/portlink.h>

#include <plat/last_error.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/text.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace portlink {

LinkState& state() {
  static LinkState s;
  return s;
}

void logText(const mfp::MfpPortBlock* port, int32_t code, const char* text) {
  mfp::WriteProtocolLog(port, code, text, 0);
}

void logDump(const mfp::MfpPortBlock* port, int32_t code, const uint8_t* data, uint32_t length) {
  if (length == 0) {
    mfp::WriteProtocolLog(port, code, nullptr, 0);
    return;
  }
  const std::vector<uint8_t> shown = mfp::MaskFrameForLog(data, length);
  mfp::WriteProtocolLog(port, code, shown.data(), static_cast<int32_t>(shown.size()));
}

namespace {

using LinkClock = std::chrono::steady_clock;

// Seconds of the link clock, for the stamps of the port block.
uint32_t linkSeconds() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(LinkClock::now().time_since_epoch()).count() + 1);
}

bool elapsedBeyond(LinkClock::time_point since, uint32_t seconds) {
  return LinkClock::now() - since > std::chrono::seconds(seconds);
}

// ---- attach

int bindDrivers() {
  LinkState& s = state();
  const std::string cfg = mfp::PtlCtrlPath();
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(cfg);
  char portName[16] = {};
  if (!mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, keys.subkey, "Port Name", portName, sizeof portName, "LPT1"))
    return 1;  // no settings: a kind that needs nothing
  const int32_t kind = mfp::PortKindOf(portName);
  if (kind == mfp::kPortParallel) {
    char folder[260] = {};
    char name[260] = {};
    if (!mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, keys.subkey, "Directory Path", folder, sizeof folder, "") ||
        !mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, keys.subkey, "Lpt DLL Name", name, sizeof name, "") ||
        name[0] == '\0')
      return 0;
    const std::string file =
        plat::path::isWindowsPath(name) || std::strchr(name, '/') ? std::string(name) : plat::path::join(folder, name);
    ParallelDriver& d = s.lpt;
    d.library = plat::Library::load(file);
    if (!d.library) return 0;
    d.open = d.library.function<Ieee1284OpenDriverFn>("Ieee1284OpenDriver");
    d.close = d.library.function<Ieee1284CloseDriverFn>("Ieee1284CloseDriver");
    d.write = d.library.function<Ieee1284DataWriteFn>("Ieee1284DataWrite");
    d.read = d.library.function<Ieee1284DataReadFn>("Ieee1284DataRead");
    d.setTimeOut = d.library.function<Ieee1284SetTimeOutFn>("Ieee1284SetTimeOut");
    if (!d.bound()) {
      d = ParallelDriver{};
      return 0;
    }
  } else if (kind == mfp::kPortUsb) {
    char name[260] = {};
    if (!mfp::ReadRegString(mfp::HKEY_LOCAL_MACHINE, keys.subkey, "USB DLL Name", name, sizeof name, "") ||
        name[0] == '\0')
      return 0;
    UsbDriver& d = s.usb;
    d.library = plat::Library::load(name);
    if (!d.library) return 0;
    d.countDevice = d.library.function<UsbCountDeviceFn>("UsbCountDevice");
    d.open = d.library.function<UsbOpenDriverFn>("UsbOpenDriver");
    d.callBackInfo = d.library.function<UsbCallBackInfoFn>("UsbCallBackInfo");
    d.setTimeOut = d.library.function<UsbSetTimeOutFn>("UsbSetTimeOut");
    d.write = d.library.function<UsbWriteDataFn>("UsbWriteData");
    d.read = d.library.function<UsbReadDataFn>("UsbReadData");
    d.close = d.library.function<UsbCloseDriverFn>("UsbCloseDriver");
    if (!d.bound()) {
      d = UsbDriver{};
      return 0;
    }
  }
  return 1;
}

// ---- open and close by kind

// Runs a driver's open; when it fails, keeps why as the driver left it in
// the thread's last error (in the serial port's codes), so that the user is
// told that the port is in use or closed to them as over a serial port.  A
// driver that leaves nothing there tells no reason.
template <typename Open>
bool openedByDriver(Open open) {
  plat::SetLastError(0);
  if (open()) return true;
  state().openError = plat::GetLastError();
  return false;
}

int openParallel(mfp::MfpPortBlock* port) {
  LinkState& s = state();
  if (s.open) {
    logText(port, 0, "> error: LPT1 ﾎﾟｰﾄはすでに開かれています。");
    return -1;
  }
  if (!s.lpt.bound() || !openedByDriver([&] { return s.lpt.open(portNameOf(port).c_str()) != 0; })) {
    logText(port, 0, "> error: LPT1 ﾎﾟｰﾄｵｰﾌﾟﾝに失敗しました。(IEEE1284)");
    return -1;
  }
  s.open = true;
  if (!s.lpt.setTimeOut(port->Timeouts)) {
    logText(port, 0, "(IEEE1284)ﾀｲﾑｱｳﾄの設定に失敗しました。");
    logText(port, 0, ">\terror: ﾀｲﾑｱｳﾄの設定に失敗しました。");
    return -1;
  }
  return 0;
}

int openUsb(mfp::MfpPortBlock* port) {
  LinkState& s = state();
  s.usbPort = port;
  s.usbThreadId = plat::process::currentThreadId();
  if (s.open) {
    logText(port, 0, "> error: USBﾎﾟｰﾄはすでに開かれています。");
    return -1;
  }
  if (!s.usb.bound()) {
    logText(port, 0, "> error: USB接続ﾃﾞﾊﾞｲｽの検出に失敗しました。");
    return -1;
  }
  UsbDeviceList list{};
  const int count = s.usb.countDevice(&list);
  if (count < 0) {
    logText(port, count, "> error: USB接続ﾃﾞﾊﾞｲｽの検出に失敗しました。");
    return -1;
  }
  if (list.count <= 0) {
    logText(port, 0, "USB接続ﾃﾞﾊﾞｲｽが存在しません。");
    return -1;
  }
  list.firstName[sizeof list.firstName - 1] = '\0';
  const std::string found = "USB接続ﾃﾞﾊﾞｲｽ検出(" + std::string(list.firstName) + ")";
  logText(port, 0, found.c_str());
  int handle = -1;
  if (!openedByDriver([&] { return (handle = s.usb.open(list.firstName, &OnUsbCableRemoved)) >= 0; })) {
    logText(port, handle, "> error: USBﾎﾟｰﾄｵｰﾌﾟﾝに失敗しました。");
    return -1;
  }
  s.usbHandle = handle;
  s.open = true;
  if (s.usb.callBackInfo(handle, 1, &OnUsbDeviceEvent, 0) < 0) {
    logText(port, 0, "> error: CallBackInfoに失敗しました。");
    MfpPortClose(nullptr, port);
    return -1;
  }
  if (s.usb.setTimeOut(handle, port->Timeouts) < 0) {
    logText(port, 0, ">\terror: ﾀｲﾑｱｳﾄの設定に失敗しました。");
    MfpPortClose(nullptr, port);
    return -1;
  }
  return 0;
}

// ---- raw port access (the receive total makes reads append)

int portWrite(mfp::MfpPortBlock* port, const uint8_t* data, uint32_t count) {
  LinkState& s = state();
  if (!s.open) {
    logText(port, 0, "        ﾎﾟｰﾄが開かれていないため、ﾎﾟｰﾄを開きます...");
    if (MfpPortOpen(nullptr, port) != 0) return -1;
  }
  s.receiveTotal = 0;
  uint32_t written = 0;
  bool ok = false;
  switch (port->PortKind) {
    case mfp::kPortParallel:
      ok = s.lpt.bound() && s.lpt.write(data, count, &written);
      if (!ok) {
        logText(port, 0, "(IEEE1284)書き込み失敗");
        logText(port, 0, "        > error: WriteFileに失敗しました。");
      }
      break;
    case mfp::kPortSerial:
      ok = fjWrite(data, count, &written) != 0;
      if (!ok) logText(port, static_cast<int32_t>(fjGetErrorCode()), "        > error: WriteFileに失敗しました。");
      break;
    case mfp::kPortUsb:
      ok = s.usb.bound() && s.usb.write(s.usbHandle, data, count, &written, 0) >= 0;
      if (!ok) logText(port, 0, "        > error: UsbWriteDataに失敗しました。");
      break;
    default: break;
  }
  return ok ? static_cast<int>(written) : -1;
}

// Reads into the assembler (after what came since the last write).
int portRead(mfp::MfpPortBlock* port, mfp::FrameAssembler& into, uint32_t wanted) {
  LinkState& s = state();
  if (!s.open) {
    logText(port, 0, "        ﾎﾟｰﾄが開かれていないため、ﾎﾟｰﾄ開いています...");
    if (MfpPortOpen(nullptr, port) != 0) return -1;
  }
  if (wanted > into.room()) wanted = static_cast<uint32_t>(into.room());
  uint32_t got = 0;
  switch (port->PortKind) {
    case mfp::kPortParallel: {
      const int r = s.lpt.bound() ? s.lpt.read(into.writePointer(), wanted, &got) : 3;
      if (r != kIeee1284ReadOk) {
        logText(port, r,
                r == kIeee1284ParameterError ? "(IEEE1284)ユーザパラメータエラー"
                : r == kIeee1284TimeOut      ? "(IEEE1284)タイムアウト発生"
                                             : "(IEEE1284)未定義エラー");
        logText(port, 0, "        > error: ReadFileに失敗しました。");
        return -1;
      }
      break;
    }
    case mfp::kPortSerial:
      if (!fjRead(into.writePointer(), wanted, &got)) {
        logText(port, static_cast<int32_t>(fjGetErrorCode()), "        > error: ReadFileに失敗しました。");
        return -1;
      }
      break;
    case mfp::kPortUsb:
      if (!s.usb.bound() || s.usb.read(s.usbHandle, into.writePointer(), wanted, &got, 0) < 0) {
        logText(port, 0, "        > error: UsbReadDataに失敗しました。");
        return -1;
      }
      break;
    default: return -1;
  }
  if (got > wanted) got = wanted;  // a driver never brings more than asked
  into.appended(got);
  if (got > 0) s.heard = true;
  s.receiveTotal = static_cast<uint32_t>(into.total());
  return static_cast<int>(got);
}

// Reads an answer in the steps its bytes announce (its first byte, a
// frame's head, the rest of the frame), so that no read waits out the
// port's interval time-out after an answer that is already whole; it ends
// at a read that brought less than it asked, or at bytes that are no
// answer, which take what room there is as one read.
int readAnswer(mfp::MfpPortBlock* port, mfp::FrameAssembler& answer) {
  int got = 0;
  for (size_t wanted; (wanted = answer.wanted()) > 0;) {
    const bool noAnswer = wanted == answer.room();
    const int r = portRead(port, answer, static_cast<uint32_t>(wanted));
    if (r < 0) return r;
    got += r;
    if (noAnswer || static_cast<size_t>(r) < wanted) break;
  }
  return got;
}

void logBanner(const mfp::MfpPortBlock* port) {
  for (const char* line :
       {"*****************", "*               *", "* データ送信... *", "*               *", "*****************"})
    logText(port, 0, line);
}

}  // namespace

}  // namespace portlink

extern "C" {

int NvLibraryAttach() {
  portlink::LinkState& s = portlink::state();
  if (s.attachResult < 0) s.attachResult = portlink::bindDrivers();
  return s.attachResult;
}

int MfpPortOpen(void*, mfp::MfpPortBlock* port) {
  portlink::LinkState& s = portlink::state();
  s.openError = 0;
  int result = 0;
  switch (port->PortKind) {
    case mfp::kPortParallel: result = portlink::openParallel(port); break;
    case mfp::kPortSerial: result = portlink::openSerial(port); break;
    case mfp::kPortUsb: result = portlink::openUsb(port); break;
    default: break;
  }
  if (result == 0) s.heard = false;
  return result;
}

int MfpPortHeard() { return portlink::state().heard ? 1 : 0; }

uint32_t MfpPortOpenError() { return portlink::state().openError; }

int MfpPortClose(void*, mfp::MfpPortBlock* port) {
  portlink::LinkState& s = portlink::state();
  switch (port->PortKind) {
    case mfp::kPortParallel:
      if (!s.open) {
        portlink::logText(port, 0, "> error: LPT1 ポートはすでに閉じられています。");
        return 0;
      }
      if (!s.lpt.bound() || !s.lpt.close())
        portlink::logText(port, 0, "> error: LPT1 ﾎﾟｰﾄのｸﾛｰｽﾞに失敗しました。(IEEE1284)");
      s.open = false;
      return 0;
    case mfp::kPortSerial: return portlink::closeSerial(port);
    case mfp::kPortUsb: {
      if (!s.open) {
        portlink::logText(port, 0, "> error: USBポートはすでに閉じられています。");
        return 0;
      }
      int result = 0;
      if (!s.usb.bound() || s.usb.close(s.usbHandle) < 0) {
        portlink::logText(port, 0, "> error: USBﾎﾟｰﾄｸﾛｰｽﾞに失敗しました。");
        result = -1;
      }
      s.open = false;
      s.usbHandle = -1;
      return result;
    }
    default: return 0;
  }
}

int SwitchboardWrite(void*, mfp::MfpPortBlock* port, const uint8_t* data, uint32_t count, void*) {
  const int r = portlink::portWrite(port, data, count);
  portlink::logDump(port, r, data, count);
  return r;
}

int SwitchboardRead(void*, mfp::MfpPortBlock* port, uint8_t* buffer, uint32_t wanted, uint32_t* got) {
  portlink::state().receiveTotal = 0;
  mfp::FrameAssembler raw(buffer, wanted);
  const int r = portlink::portRead(port, raw, wanted);
  if (got) *got = r < 0 ? 0 : static_cast<uint32_t>(r);
  portlink::logDump(port, r, buffer, r < 0 ? 0 : static_cast<uint32_t>(r));
  return r;
}

int SwitchboardSend(void*, mfp::MfpPortBlock* port, uint32_t dataLength, uint8_t* frame, uint32_t* responseLength,
                    uint8_t* response) {
  using Verdict = mfp::FrameAssembler::Verdict;
  portlink::LinkState& s = portlink::state();
  static constexpr char kCancelled[] = "    > error: ｺﾏﾝﾄﾞ送信処理はｷｬﾝｾﾙされました。";
  if (port->CancelRequest == 1) {
    portlink::logText(port, 0, kCancelled);
    port->CancelRequest = 0;
    return kLinkCancelled;
  }
  if (responseLength) *responseLength = 0;
  if (dataLength > 0xFFFF) return -1;
  const uint8_t sequence = s.sequence;
  mfp::SealFrame(frame, sequence, static_cast<uint16_t>(dataLength));
  const uint32_t frameSize = dataLength + static_cast<uint32_t>(mfp::kFrameOverhead);
  portlink::logBanner(port);

  auto sendStamp = portlink::LinkClock::now();
  port->LinkSendStamp = portlink::linkSeconds();
  int w = portlink::portWrite(port, frame, frameSize);
  portlink::logDump(port, w, frame, frameSize);
  bool resendMark = w <= 0;
  int tries = 1;
  s.sequence = static_cast<uint8_t>(s.sequence + 1);

  mfp::FrameAssembler answer(response, port->Sbuffsize);
  answer.reset();
  auto receiveStamp = portlink::LinkClock::now();
  port->LinkReceiveStamp = portlink::linkSeconds();
  bool nakFlag = false;

  for (;;) {
    if (portlink::elapsedBeyond(sendStamp, port->CommandTimer)) {
      portlink::logText(port, kLinkTimeout, "    > error: ﾃﾞｰﾀの受信でﾀｲﾑｱｳﾄが発生しました。");
      port->LinkSendStamp = 0;
      port->LinkReceiveStamp = 0;
      return kLinkTimeout;
    }
    const bool responseLate = portlink::elapsedBeyond(receiveStamp, port->ResponseTimer);
    if (nakFlag || responseLate || resendMark) {
      if (nakFlag) {
        portlink::logText(port, 0, "NAK によるﾃﾞｰﾀ再送");
        nakFlag = false;
      } else if (tries == 2) {
        // A second resend would pass the command limit: wait it out.
        const uint32_t limit = port->CommandTimer;
        std::this_thread::sleep_until(sendStamp + std::chrono::seconds(limit) + std::chrono::milliseconds(1));
        continue;
      }
      portlink::logText(port, static_cast<int32_t>(frameSize), "    ﾃﾞｰﾀを再送しています...");
      resendMark = false;
      w = portlink::portWrite(port, frame, frameSize);
      answer.reset();
      ++tries;
      if (w <= 0) resendMark = true;
      receiveStamp = portlink::LinkClock::now();
      port->LinkReceiveStamp = portlink::linkSeconds();
      if (resendMark) continue;
    }
    const int r = portlink::readAnswer(port, answer);
    if (r < 0) {
      resendMark = true;
      continue;
    }
    switch (answer.verdict()) {
      case Verdict::Complete: {
        const uint32_t length = static_cast<uint32_t>(answer.total());
        portlink::logDump(port, static_cast<int32_t>(length), response, length);
        if (responseLength) *responseLength = length;
        port->LinkSendStamp = 0;
        port->LinkReceiveStamp = 0;
        if (port->CancelRequest == 1) {
          port->CancelRequest = 0;
          portlink::logText(port, 0, kCancelled);
          return kLinkCancelled;
        }
        return kLinkOk;
      }
      case Verdict::Partial:
        if (answer.total() >= mfp::kFrameHeaderSize) {
          char text[64];
          std::snprintf(text, sizeof text, "･････････････････[FRMLEN=%zu]", answer.frameLength());
          portlink::logText(port, 0, text);
        } else {
          portlink::logDump(port, static_cast<int32_t>(answer.total()), response,
                            static_cast<uint32_t>(answer.total()));
        }
        break;
      case Verdict::Nothing: portlink::logText(port, 0, "･････････････････"); break;
      case Verdict::Nak:
        portlink::logDump(port, static_cast<int32_t>(answer.total()), response, static_cast<uint32_t>(answer.total()));
        portlink::logText(port, 0, "NAK 受信...");
        nakFlag = true;
        break;
      case Verdict::Ack: {
        portlink::logDump(port, static_cast<int32_t>(answer.total()), response, static_cast<uint32_t>(answer.total()));
        portlink::logText(port, 0, "ACK 受信...");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        portlink::logText(port, 0, "    BELを送信しています...");
        sendStamp = portlink::LinkClock::now();
        port->LinkSendStamp = portlink::linkSeconds();
        tries = 0;
        const uint8_t bel[2] = {mfp::BEL, sequence};
        if (portlink::portWrite(port, bel, 2) <= 0) {
          portlink::logText(port, 0, "    > error: BELの送信に失敗しました。");
          resendMark = true;
        }
        answer.reset();
        receiveStamp = portlink::LinkClock::now();
        port->LinkReceiveStamp = portlink::linkSeconds();
        break;
      }
      case Verdict::Cancel:
        portlink::logDump(port, 3, response, 3);
        portlink::logText(port, kLinkAborted, "CAN CAN CAN を検出しました。");
        port->LinkSendStamp = 0;
        port->LinkReceiveStamp = 0;
        return kLinkAborted;
      case Verdict::BadFrame:
        // A damaged answer counts as none: it is dropped, and the resend
        // rule asks for it again.
        portlink::logDump(port, static_cast<int32_t>(answer.total()), response, static_cast<uint32_t>(answer.total()));
        portlink::logText(port, 0, "    > error: 応答ﾌﾚｰﾑのﾁｪｯｸｻﾑが不正です。");
        answer.reset();
        break;
    }
  }
}

}  // extern "C"
