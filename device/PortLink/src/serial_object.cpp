// The serial port object: one per process, three interfaces over the
// platform's serial port, exported as the fj family; and the serial open
// and close of the port transport.
#include "link_state.h"

#include <mfp/protocol_log.h>
#include <portlink/portlink.h>

#include <plat/port.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace portlink {

namespace {

// Open, close, buffer set-up, read, write, last error.
class PortAccess {
 public:
  virtual bool Open(const char* name) = 0;
  virtual bool Close() = 0;
  virtual bool Setup(uint32_t inQueue, uint32_t outQueue) = 0;
  virtual bool Read(void* buffer, uint32_t count, uint32_t* got) = 0;
  virtual bool Write(const void* buffer, uint32_t count, uint32_t* written) = 0;
  virtual uint32_t GetErrorCode() = 0;

 protected:
  ~PortAccess() = default;
};

// The five time-outs.
class PortTimeouts {
 public:
  enum Member { ReadInterval, ReadMultiplier, ReadConstant, WriteMultiplier, WriteConstant };
  virtual bool SetTimeout(Member m, uint32_t value) = 0;
  virtual bool GetTimeout(Member m, uint32_t* value) = 0;

 protected:
  ~PortTimeouts() = default;
};

// The line settings used here.
class LineSettings {
 public:
  virtual bool SetLine(const std::function<void(plat::port::Dcb&)>& change) = 0;
  virtual bool GetLine(plat::port::Dcb& out) = 0;

 protected:
  ~LineSettings() = default;
};

class SerialPortObject final : public PortAccess, public PortTimeouts, public LineSettings {
 public:
  bool Open(const char* name) override {
    if (port_.isOpen()) {
      lastError_ = plat::port::ERROR_ACCESS_DENIED;
      return false;
    }
    const bool ok = name != nullptr && port_.open(name);
    lastError_ = name ? port_.lastError() : plat::port::ERROR_INVALID_PARAMETER;
    return ok;
  }
  bool Close() override { return record(port_.close()); }
  bool Setup(uint32_t in, uint32_t out) override { return record(port_.setup(in, out)); }
  bool Read(void* buffer, uint32_t count, uint32_t* got) override {
    uint32_t n = 0;
    const bool ok = buffer != nullptr && port_.read(buffer, count, n);
    if (got) *got = n;
    return record(ok);
  }
  bool Write(const void* buffer, uint32_t count, uint32_t* written) override {
    uint32_t n = 0;
    const bool ok = buffer != nullptr && port_.write(buffer, count, n);
    if (written) *written = n;
    return record(ok);
  }
  uint32_t GetErrorCode() override { return lastError_; }

  bool SetTimeout(Member m, uint32_t value) override {
    plat::port::CommTimeouts t;
    if (!port_.getTimeouts(t)) return record(false);
    member(t, m) = value;
    return record(port_.setTimeouts(t));
  }
  bool GetTimeout(Member m, uint32_t* value) override {
    plat::port::CommTimeouts t;
    const bool ok = port_.getTimeouts(t);
    if (value) *value = ok ? member(t, m) : 0;
    return record(ok);
  }

  bool SetLine(const std::function<void(plat::port::Dcb&)>& change) override {
    plat::port::Dcb d;
    if (!port_.getState(d)) return record(false);
    change(d);
    return record(port_.setState(d));
  }
  bool GetLine(plat::port::Dcb& out) override { return record(port_.getState(out)); }

 private:
  static uint32_t& member(plat::port::CommTimeouts& t, Member m) {
    switch (m) {
      case ReadInterval: return t.ReadIntervalTimeout;
      case ReadMultiplier: return t.ReadTotalTimeoutMultiplier;
      case ReadConstant: return t.ReadTotalTimeoutConstant;
      case WriteMultiplier: return t.WriteTotalTimeoutMultiplier;
      default: return t.WriteTotalTimeoutConstant;
    }
  }
  // Every operation keeps the error code of what it ran.
  bool record(bool ok) {
    lastError_ = ok ? 0 : (port_.lastError() ? port_.lastError() : plat::port::ERROR_INVALID_HANDLE);
    return ok;
  }

  plat::port::SerialPort port_;
  uint32_t lastError_ = 0;
};

std::unique_ptr<SerialPortObject>& theObject() {
  static std::unique_ptr<SerialPortObject> object;
  return object;
}

SerialPortObject* object() { return theObject().get(); }

int setTimeoutOf(PortTimeouts::Member m, uint32_t v) { return object() && object()->SetTimeout(m, v); }
int getTimeoutOf(PortTimeouts::Member m, uint32_t* v) { return object() && object()->GetTimeout(m, v); }
int setLineWith(const std::function<void(plat::port::Dcb&)>& change) { return object() && object()->SetLine(change); }
template <class F>
int getLineWith(F take) {
  plat::port::Dcb d;
  if (!object() || !object()->GetLine(d)) return 0;
  take(d);
  return 1;
}

// Line configuration in the order the device expects, each failure with its
// own log line.
bool configureSerialPort(mfp::MfpPortBlock* port) {
  struct Step {
    const char* failure;
    std::function<int()> run;
  };
  const mfp::MfpTimeoutRecord& t = port->Timeouts;
  const Step steps[] = {
      {"> error: ReadIntervalTimeout の設定に失敗しました。", [&] { return fjReadIntervalTimeout(t.ReceiveTimer1); }},
      {"> error: ReadTotalTimeoutMultiplier の設定に失敗しました。",
       [&] { return fjReadTotalTimeoutMultiplier(t.ReceiveTimer2); }},
      {"> error: ReadTotalTimeoutConstant の設定に失敗しました。",
       [&] { return fjReadTotalTimeoutConstant(t.ReceiveTimer3); }},
      {"> error: WriteTotalTimeoutMultiplier の設定に失敗しました。",
       [&] { return fjWriteTotalTimeoutMultiplier(t.SendTimer1); }},
      {"> error: WriteTotalTimeoutConstant の設定に失敗しました。",
       [&] { return fjWriteTotalTimeoutConstant(t.SendTimer2); }},
      {"> error: ﾀｲﾑｱｳﾄの設定に失敗しました。", [&] { return fjBaudRate(port->BaudRate); }},
      {"> error: CtsFlow の設定に失敗しました。", [&] { return fjCtsFlow(port->FlowControl != 0); }},
      {"> error: RtsFlow の設定に失敗しました。",
       [&] { return fjRtsFlow(port->FlowControl != 0 ? port->RtsFlow : 1); }},
      {"> error: DsrFlow の設定に失敗しました。", [&] { return fjDsrFlow(port->DsrFlow); }},
      {"> error: DtrControl の設定に失敗しました。", [&] { return fjDtrControl(port->DtrControl); }},
      {"> error: DsrSensitivity の設定に失敗しました。", [&] { return fjDsrSensitivity(port->DsrSensitivity); }},
      {"> error: ByteSize, StopBits の設定に失敗しました。",
       [&] { return fjByteSizeAndStopBits(port->ByteSize, port->StopBits); }},
      {"> error: Parity の設定に失敗しました。", [&] { return fjParity(port->Parity); }},
  };
  for (const Step& step : steps) {
    if (!step.run()) {
      logText(port, static_cast<int32_t>(fjGetErrorCode()), step.failure);
      logText(port, 0, "> error: ﾀｲﾑｱｳﾄの設定に失敗しました。");
      return false;
    }
  }
  return true;
}

}  // namespace

int openSerial(mfp::MfpPortBlock* port) {
  LinkState& s = state();
  if (s.open) {
    logText(port, 0, "> error: ﾎﾟｰﾄはすでに開かれています。");
    return -1;
  }
  if (!fjCreate()) {
    logText(port, 0, "> error: ﾎﾟｰﾄ ｵﾌﾞｼﾞｪｸﾄの生成に失敗しました。");
    return -1;
  }
  auto fail = [&](const char* text) {
    s.openError = fjGetErrorCode();
    logText(port, static_cast<int32_t>(s.openError), text);
    fjClose();
    if (!fjDelete()) logText(port, 0, "> error: ﾎﾟｰﾄ ｵﾌﾞｼﾞｪｸﾄの破棄に失敗しました。");
    s.open = false;
    return -1;
  };
  if (!fjOpen(portNameOf(port).c_str())) return fail("> error: ﾎﾟｰﾄｵｰﾌﾟﾝに失敗しました。");
  s.open = true;
  if (!configureSerialPort(port)) {
    fjClose();
    if (!fjDelete()) logText(port, 0, "> error: ﾎﾟｰﾄ ｵﾌﾞｼﾞｪｸﾄの破棄に失敗しました。");
    s.open = false;
    return -1;
  }
  if (!fjSetup(port->InQueueSize, port->OutQueueSize)) return fail("> error: 送受信バッファの設定に失敗しました。");
  logText(port, static_cast<int32_t>(port->InQueueSize), ":cbInQueue");
  logText(port, static_cast<int32_t>(port->OutQueueSize), ":cbOutQueue");
  return 0;
}

int closeSerial(mfp::MfpPortBlock* port) {
  LinkState& s = state();
  if (!s.open) {
    logText(port, 0, "> error: LPT1 ポートはすでに閉じられています。");
    return 0;
  }
  if (!fjClose()) {
    logText(port, static_cast<int32_t>(fjGetErrorCode()), "> error: ポート クローズに失敗しました。");
    return -1;
  }
  if (!fjDelete()) logText(port, 0, "> error: ﾎﾟｰﾄ ｵﾌﾞｼﾞｪｸﾄの破棄に失敗しました。");
  s.open = false;
  return 0;
}

}  // namespace portlink

extern "C" {

int fjCreate() {
  if (portlink::object()) return 0;
  portlink::theObject() = std::make_unique<portlink::SerialPortObject>();
  return 1;
}
int fjDelete() {
  if (!portlink::object()) return 0;
  portlink::theObject().reset();
  return 1;
}
int fjOpen(const char* name) { return portlink::object() && portlink::object()->Open(name); }
int fjClose() { return portlink::object() && portlink::object()->Close(); }
int fjSetup(uint32_t in, uint32_t out) { return portlink::object() && portlink::object()->Setup(in, out); }
int fjRead(void* buffer, uint32_t count, uint32_t* got) {
  return portlink::object() && portlink::object()->Read(buffer, count, got);
}
int fjWrite(const void* buffer, uint32_t count, uint32_t* written) {
  return portlink::object() && portlink::object()->Write(buffer, count, written);
}
uint32_t fjGetErrorCode() { return portlink::object() ? portlink::object()->GetErrorCode() : 0; }

int fjReadIntervalTimeout(uint32_t v) { return portlink::setTimeoutOf(portlink::PortTimeouts::ReadInterval, v); }
int fjReadTotalTimeoutMultiplier(uint32_t v) {
  return portlink::setTimeoutOf(portlink::PortTimeouts::ReadMultiplier, v);
}
int fjReadTotalTimeoutConstant(uint32_t v) { return portlink::setTimeoutOf(portlink::PortTimeouts::ReadConstant, v); }
int fjWriteTotalTimeoutMultiplier(uint32_t v) {
  return portlink::setTimeoutOf(portlink::PortTimeouts::WriteMultiplier, v);
}
int fjWriteTotalTimeoutConstant(uint32_t v) { return portlink::setTimeoutOf(portlink::PortTimeouts::WriteConstant, v); }
int fjGetReadIntervalTimeout(uint32_t* v) { return portlink::getTimeoutOf(portlink::PortTimeouts::ReadInterval, v); }
int fjGetReadTotalTimeoutMultiplier(uint32_t* v) {
  return portlink::getTimeoutOf(portlink::PortTimeouts::ReadMultiplier, v);
}
int fjGetReadTotalTimeoutConstant(uint32_t* v) {
  return portlink::getTimeoutOf(portlink::PortTimeouts::ReadConstant, v);
}
int fjGetWriteTotalTimeoutMultiplier(uint32_t* v) {
  return portlink::getTimeoutOf(portlink::PortTimeouts::WriteMultiplier, v);
}
int fjGetWriteTotalTimeoutConstant(uint32_t* v) {
  return portlink::getTimeoutOf(portlink::PortTimeouts::WriteConstant, v);
}

int fjBaudRate(uint32_t v) {
  return portlink::setLineWith([&](plat::port::Dcb& d) { d.BaudRate = v; });
}
int fjCtsFlow(uint32_t v) {
  return portlink::setLineWith([&](plat::port::Dcb& d) { d.fOutxCtsFlow = (v & 1) != 0; });
}
int fjRtsFlow(uint32_t v) {
  return portlink::setLineWith([&](plat::port::Dcb& d) { d.fRtsControl = static_cast<uint8_t>(v & 3); });
}
int fjByteSizeAndStopBits(uint8_t byteSize, uint8_t stopBits) {
  return portlink::setLineWith([&](plat::port::Dcb& d) {
    d.ByteSize = byteSize;
    d.StopBits = stopBits;
  });
}
int fjParity(uint8_t v) {
  return portlink::setLineWith([&](plat::port::Dcb& d) { d.Parity = v; });
}
int fjDsrFlow(uint32_t v) {
  return portlink::setLineWith([&](plat::port::Dcb& d) { d.fOutxDsrFlow = (v & 1) != 0; });
}
int fjDtrControl(uint32_t v) {
  return portlink::setLineWith([&](plat::port::Dcb& d) { d.fDtrControl = static_cast<uint8_t>(v & 3); });
}
int fjDsrSensitivity(uint32_t v) {
  return portlink::setLineWith([&](plat::port::Dcb& d) { d.fDsrSensitivity = (v & 1) != 0; });
}

int fjGetBaudRate(uint32_t* v) {
  return portlink::getLineWith([&](const plat::port::Dcb& d) { *v = d.BaudRate; });
}
int fjGetCtsFlow(uint32_t* v) {
  return portlink::getLineWith([&](const plat::port::Dcb& d) { *v = d.fOutxCtsFlow; });
}
int fjGetRtsFlow(uint32_t* v) {
  return portlink::getLineWith([&](const plat::port::Dcb& d) { *v = d.fRtsControl; });
}
int fjGetByteSizeAndStopBits(uint8_t* byteSize, uint8_t* stopBits) {
  return portlink::getLineWith([&](const plat::port::Dcb& d) {
    *byteSize = d.ByteSize;
    *stopBits = d.StopBits;
  });
}
int fjGetParity(uint8_t* v) {
  return portlink::getLineWith([&](const plat::port::Dcb& d) { *v = d.Parity; });
}
int fjGetDsrFlow(uint32_t* v) {
  return portlink::getLineWith([&](const plat::port::Dcb& d) { *v = d.fOutxDsrFlow; });
}
int fjGetDtrControl(uint32_t* v) {
  return portlink::getLineWith([&](const plat::port::Dcb& d) { *v = d.fDtrControl; });
}
int fjGetDsrSensitivity(uint32_t* v) {
  return portlink::getLineWith([&](const plat::port::Dcb& d) { *v = d.fDsrSensitivity; });
}

int fjHexDump(char* text, uint32_t textSize, const uint8_t* data, uint32_t count) {
  if (text == nullptr || textSize == 0) return 0;
  std::memset(text, 0, textSize);
  uint32_t at = 0;
  for (uint32_t i = 0; i < count && data != nullptr && at + 3 + 1 <= textSize; ++i, at += 3)
    std::snprintf(text + at, 4, " %02X", data[i]);
  return 1;
}

}  // extern "C"
