// The direct channel: open, transfer, close, and the poll for data that the
// device has to give.
#include "proto.h"

#include <mfp/command_buffers.h>

#include <cstdio>

namespace faxproto {

namespace {

// Moves data over a direct channel: CtlDCOpen takes the table's job flag and keeps it,
// CtlDCTransfer passes blocks, and CtlDCClose gives the flag back. CtlRecvData joins the three to
// ask the device for data. A block is the port's buffer size less 13, so 2061 gives 2048, and 13
// or less gives 0.
uint32_t blockSizeOf(const mfp::MfpPortBlock& port) { return port.Sbuffsize > 13 ? port.Sbuffsize - 13 : 0; }

// A session restart is due when the device sleeps or was asked to wake.
void noteWakeUp(Proto& p) {
  mfp::SharedBuffer demand;
  if (!mfp::OpenSharedBuffer(mfp::kDemandBufferName, demand)) return;
  if (mfp::LoadWord(demand.data(), mfp::kPowerSave) == 1 || mfp::LoadWord(demand.data(), mfp::kWakeUpRequest) == 1) {
    p.table.WakeUpPending = 1;
    p.log(0, "MfpCtlDCOpen: the session starts again to leave power save");
  }
}

}  // namespace

int32_t CtlDCOpen(Proto& p, uint16_t* job, uint32_t type, uint32_t* blockSize) {
  mfp::MfpSystemTable& t = p.table;
  // A successful open leaves the flag set for CtlDCClose to clear; every failing return below has
  // to clear it itself, or later opens would wait in vain.
  if (!TakeJobFlagWithin(t.port.JobActive, t.port.CommandTimer)) {
    p.log(-1, "Other Job Executing");
    return -1;
  }
  noteWakeUp(p);
  if (t.WakeUpPending != 0) {
    const int32_t r = p.seq.init(nullptr, &t);
    // Cleared even when the restart failed, since CtlRecvData returns without polling as long as
    // it is set.
    t.WakeUpPending = 0;
    if (r < 0) {
      SetJobFlag(t.port.JobActive, false);
      return -1;
    }
  }
  const uint16_t number = NextJobNumber(t.DcJobNumber);
  const ChannelFormat format = ChannelFormatOf(type);
  if (p.seq.dcOpen(nullptr, &t, number, format.code, format.subCode) != 0) {
    SetJobFlag(t.port.JobActive, false);
    return -1;
  }
  const uint32_t size = blockSizeOf(t.port);
  if (job != nullptr) *job = number;
  if (blockSize != nullptr) *blockSize = size;
  t.DcJobNumber = number;
  char line[96];
  std::snprintf(line, sizeof line, "JobNo(%u) DataFormat(%u->%08x) BuffSize(%u)", number, type, format.code, size);
  p.log(0, line);
  return 0;
}

int32_t CtlDCTransfer(Proto& p, uint32_t job, MfpDcTransfer* record) {
  if (record == nullptr) return -1;
  // The Dc fields exist once in the table, so a second transfer would overwrite them before the
  // results are copied out.
  std::lock_guard<std::mutex> g(p.transferLock);
  mfp::MfpSystemTable& t = p.table;
  t.DcSendData = const_cast<uint8_t*>(record->data);
  // DcSendLength goes in as the bytes offered and comes back as the bytes taken. With blocks of
  // 2048, a record of 5000 offers 2048; the caller sends the rest in further calls.
  t.DcSendLength = std::min(record->length, blockSizeOf(t.port));
  t.DcReplyBuffer = record->reply;
  t.DcReplyLength = record->reply != nullptr ? record->capacity : 0;
  const int32_t r = p.seq.dcTransfer(nullptr, &t, job & 0xFFFF);
  record->taken = t.DcSendLength;
  record->replyLength = std::min(t.DcReplyLength, record->capacity);
  if (record->replyLength > 0) p.dump(0, record->reply, record->replyLength);
  t.DcSendData = nullptr;
  t.DcReplyBuffer = nullptr;
  return r == 0 ? 0 : -1;
}

int32_t CtlDCClose(Proto& p, uint32_t job) {
  const int32_t r = p.seq.dcClose(nullptr, &p.table, job & 0xFFFF);
  // Released whatever the device answered, so a failed close does not hold up the next open.
  SetJobFlag(p.table.port.JobActive, false);
  return r == 0 ? 0 : -1;
}

int32_t CtlRecvData(Proto& p, uint16_t* job, uint32_t* blockSize, uint32_t capacity, uint32_t* length,
                    uint8_t* buffer) {
  mfp::MfpSystemTable& t = p.table;
  if (length != nullptr) *length = 0;
  if (t.WakeUpPending != 0) return 0;
  // The first call polls, then every "AT Read Count" + 1-th.
  if (t.RecvPollCount != 0) {
    // With AtReadCount 2 the counter runs 0, 1, 2, 0: one call polls, two return empty, the fourth
    // polls again.
    t.RecvPollCount = t.RecvPollCount >= t.AtReadCount ? 0 : static_cast<uint16_t>(t.RecvPollCount + 1);
    return 0;
  }
  t.RecvPollCount = t.AtReadCount > 0 ? 1 : 0;
  uint16_t number = job != nullptr ? *job : 0;
  uint32_t size = blockSize != nullptr ? *blockSize : 0;
  // A size of 0 means the caller has no channel. One opened here is closed again when nothing
  // arrives; otherwise it passes to the caller, who must close it.
  const bool opened = size == 0;
  if (opened) {
    const int32_t r = CtlDCOpen(p, &number, 2, &size);
    if (r != 0) return r;
  }
  MfpDcTransfer poll;
  poll.reply = buffer;
  poll.capacity = buffer != nullptr ? capacity : 0;
  const int32_t r = CtlDCTransfer(p, number, &poll);
  if (r != 0 || poll.replyLength == 0) {
    p.log(r, "MfpCtlRecvData: no data received");
    return opened ? CtlDCClose(p, number) : 0;
  }
  t.RecvCapacity = capacity;
  t.RecvBufferSize = size;
  t.RecvLength = poll.replyLength;
  p.dump(0, buffer, poll.replyLength);
  if (job != nullptr) *job = number;
  if (blockSize != nullptr) *blockSize = size;
  if (length != nullptr) *length = poll.replyLength;
  return 0;
}

}  // namespace faxproto
