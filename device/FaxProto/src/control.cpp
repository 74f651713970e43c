// Session start and end, capabilities, cancel, status, power save, raw port
// data and the log for other modules.
#include "proto.h"

#include <mfp/command_buffers.h>
#include <mfp/protocol_log.h>

#include <plat/file.h>
#include <plat/path.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace faxproto {

namespace {

// The marker left when the settings cannot be read: the log may not be set
// up yet.
void leaveSettingsMarker(int32_t result) {
  // Starts and ends the device session and serves the requests that need no direct channel, all on
  // the one table in Proto. CtlStart reads the settings into that table before it runs the first
  // sequence, and keeps the reason of a failure for CtlGetStartFailure. Power save travels two
  // ways: as words in a shared buffer, which CtlDCOpen also reads to decide on a session restart,
  // and as a notice to the port controller.
  char name[64];
  std::snprintf(name, sizeof name, "MfpGetSystemValueError(%d)", result);
  plat::file::File f;
  if (f.create(name) == plat::file::Status::Ok) f.close();
}

std::string textOf(const uint8_t* p, size_t n) {
  // A text that fills its whole field has no terminating zero, so the length is bounded by n.
  const char* c = reinterpret_cast<const char*>(p);
  return std::string(c, strnlen(c, n));
}

}  // namespace

int32_t CtlStart(Proto& p) {
  mfp::MfpSystemTable& t = p.table;
  p.startFailure = 0;
  const int r = mfp::GetSystemValue(t, 0);
  if (r != 0) {
    leaveSettingsMarker(r);
    p.startFailure = r;
    return -1;
  }
  p.log(0, "MfpCtlStart Start");
  p.log(t.port.PortKind, "PortKind");
  p.log(static_cast<int32_t>(t.EnableWriteFileError), "EnableWriteFileError");
  p.log(static_cast<int32_t>(t.Platform), "Platform");
  SetJobFlag(t.port.JobActive, true);
  const int32_t s = p.seq.init(nullptr, &t);
  SetJobFlag(t.port.JobActive, false);
  if (s < 0) {
    // Result -2 gives way to the port's ErrorCode when one is set: -2 with ErrorCode -406 is kept
    // as -406, while -2 with ErrorCode 0 stays -2.
    p.startFailure = s == -2 && t.port.ErrorCode != 0 ? t.port.ErrorCode : s;
    p.log(t.port.ErrorCode, "MfpCtlStart ErrorCode");
    p.log(-1, "MfpCtlStart End");
    return -1;
  }
  p.log(0, "MfpCtlStart End");
  return 0;
}

int32_t CtlEnd(Proto& p) {
  p.log(0, "MfpCtlEnd Start");
  const int32_t r = p.seq.exit(nullptr, &p.table) < 0 ? -1 : 0;
  p.log(r, "MfpCtlEnd End");
  return r;
}

int32_t CtlGetDevCap(Proto& p, uint8_t* buffer) {
  // The caller's buffer must hold all three texts, 3 * 32 = 96 bytes, as no size is passed in.
  if (buffer == nullptr) return -1;
  SetJobFlag(p.table.port.JobActive, true);
  uint8_t texts[kDevCapSize];
  DevCapTexts(p.table.port.lpsExtBuf, p.table.port.lpsLocBuf, mfp::kInitialSbuffsize, texts);
  std::memcpy(buffer, texts, sizeof texts);
  SetJobFlag(p.table.port.JobActive, false);
  for (size_t i = 0; i < 3; ++i) p.log(static_cast<int32_t>(i + 1), "DevCap:" + textOf(texts + i * kDevCapTextSize, kDevCapTextSize));
  return 0;
}

int32_t CtlReqCancelJob(Proto& p, uint32_t job) {
  SetJobFlag(p.table.port.JobActive, true);
  const int32_t r = p.seq.cancel(nullptr, &p.table, job);
  SetJobFlag(p.table.port.JobActive, false);
  p.log(p.table.port.ErrorCode, "MfpCtlReqCancelJob ErrorCode");
  return r == 0 ? 0 : -1;
}

// Asks the device nothing: the status is made from the ErrorCode that the table holds at this
// moment.
int32_t CtlGetDevStatus(Proto& p) { return DevStatusOf(p.table.port.ErrorCode); }

int32_t CtlGetStartFailure(Proto& p) { return p.startFailure; }

int32_t CtlFaxRcvReq(Proto& p) { return NotifyPorter(p, kNoticeFaxWaiting, 0, false); }

int32_t CtlStartScannerReq(Proto& p) { return NotifyPorter(p, kNoticeStartScanner, 0, false); }

int32_t CtlPowerSave(Proto& p, uint32_t on) {
  // Only the low 16 bits count, and every value but 1 switches power save off.
  const bool saveOn = (on & 0xFFFF) == 1;
  mfp::SharedBuffer demand;
  if (mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand)) {
    uint8_t* d = demand.data();
    if (saveOn) {
      if (mfp::LoadWord(d, mfp::kPowerSave) != 1) mfp::StoreWord(d, mfp::kPowerSave, 1);
    } else if (mfp::LoadWord(d, mfp::kPowerSave) != 0) {
      mfp::StoreWord(d, mfp::kPowerSave, 0);
      // With the power save word back at 0, this request is what still tells the next CtlDCOpen to
      // restart the session. Switching off when the word is already 0 leaves no request.
      mfp::StoreWord(d, mfp::kWakeUpRequest, 1);
    }
  }
  // The notice goes out even when the shared buffer could not be opened, and its result does not
  // reach the caller.
  NotifyPorter(p, kNoticePowerSave, static_cast<int64_t>(on & 0xFFFF), true);
  return 0;
}

int32_t CtlGetPowerSave(Proto& p) {
  mfp::SharedBuffer demand;
  if (!mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand)) return 0;
  if (mfp::LoadWord(demand.data(), mfp::kPowerSave) != 1 || mfp::LoadWord(demand.data(), mfp::kWakeUpRequest) != 0)
    return 0;
  // A device that answers a raw read with a zero byte is awake.
  uint8_t byte = 0xFF;
  uint32_t count = 0;
  // The byte starts as 0xFF so that only a zero really read counts as awake. A failed read, an
  // empty one or another value all end in -1, power save on.
  if (CtlReadPortData(p, &byte, 1, &count) == 0 && count >= 1 && byte == 0) return 0;
  return -1;
}

int32_t CtlReadPortData(Proto& p, uint8_t* buffer, uint32_t length, uint32_t* count) {
  uint32_t got = 0;
  const int32_t r = p.seq.portRead(nullptr, &p.table, buffer, length, &got);
  // The count is handed over on failure too, but the bytes are dumped only after a successful
  // read.
  if (count != nullptr) *count = got;
  p.log(static_cast<int32_t>(got), "MfpCtlReadPortData count");
  if (r == 0) p.dump(0, buffer, got);
  return r == 0 ? 0 : -1;
}

int32_t CtlWritePortData(Proto& p, const uint8_t* data, uint32_t length, uint32_t* written) {
  return p.seq.portWrite(nullptr, &p.table, data, length, written) == 0 ? 0 : -1;
}

int32_t CtlLog(Proto& p, int32_t code, const void* data, int32_t length) {
  mfp::MfpPortBlock& port = p.table.port;
  const uint32_t dataSize = port.LogDataSize;
  // A data size of 0 is raised to 256 for this one entry and put back afterwards, so the table's
  // own setting stays as it was.
  if (dataSize == 0) port.LogDataSize = 256;
  const int r = mfp::WriteProtocolLogTries(&port, code, data, length, mfp::kServerLogOpenTries);
  if (dataSize == 0) port.LogDataSize = 0;
  return r;
}

void* CtlGetAddress(Proto& p, const char* name, uint32_t* out) {
  if (name == nullptr) return nullptr;
  uint8_t* buffer = nullptr;
  if (std::strcmp(name, "lpt_status->lpsExtBuf") == 0) buffer = p.table.port.lpsExtBuf;
  else if (std::strcmp(name, "lpt_status->lpsLocBuf") == 0) buffer = p.table.port.lpsLocBuf;
  else return nullptr;
  if (out != nullptr) *out = 0;
  // The buffer still belongs to the table, so the caller must not free it.
  return buffer;
}

}  // namespace faxproto
