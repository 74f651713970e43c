// The command routines of the worker thread: one device command each, its
// answer decoded into the status table; and the EnquiryStatus polling loop.
#include "requests.h"

#include <mfp/capability_items.h>
#include <mfp/command_buffers.h>
#include <mfp/command_block.h>
#include <mfp/command_client.h>
#include <mfp/link_results.h>
#include <mfp/settings.h>
#include <plat/bytes.h>

#include <plat/message.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace scansteps {

namespace {

constexpr uint16_t kDeviceRunningFirst = 16;
constexpr uint16_t kDeviceRunningLast = 20;
constexpr uint16_t kJobResultToAsk = 7;
constexpr uint16_t kCancelOtherJob = 8;
constexpr uint32_t kSmallestBufferKilobytes = 3;
constexpr uint32_t kDefaultMaxBufferKilobytes = 32781;
constexpr size_t kCapabilityCopySize = 2061;

// The answer of the last command, read from the response buffer.
struct Answer {
  mfp::CommandView block;
  uint32_t length = 0;  // bytes in the response buffer
  uint16_t word(size_t i) const { return plat::bytes::le16Within({block.params, block.paramLength}, 2 * i); }
  bool hasWord(size_t i) const { return 2 * i + 1 < block.paramLength; }
};

enum class Outcome { NotCarried, DeviceError, Ok };

// Sends one command: clears both buffers, writes the block, hands it to the
// command client.  `clientResult` keeps the client's own result.
Outcome sendCommand(mfp::ScanTable& t, uint16_t code, uint16_t job, const uint8_t* params, uint16_t paramLength,
                    Answer& answer, int* clientResult = nullptr) {
  mfp::MfpPortBlock& port = t.sys.port;
  std::memset(port.lpsSendBuf, 0, port.Sbuffsize);
  std::memset(port.lpsRecvBuf, 0, port.Sbuffsize);
  if (size_t{mfp::kFrameHeaderSize} + mfp::kCommandBlockHeader + paramLength + 1 > port.Sbuffsize) {
    port.ErrorCode = 0xFFFF;
    t.LinkFailure = mfp::kLinkCarried;
    return Outcome::NotCarried;
  }
  const uint16_t length = mfp::PutCommandBlock(port.lpsSendBuf, code, 0, job, params, paramLength);
  uint32_t got = 0;
  const int r = mfp::ClientSend(&port, length, port.lpsSendBuf, &got, port.lpsRecvBuf);
  t.LinkFailure = LinkFailureOf(r, mfp::ClientLastOutcome(), mfp::ClientLastPortFault());
  if (clientResult != nullptr) *clientResult = r;
  if (r != 0 || got > port.Sbuffsize || !mfp::ReadCommandBlock(port.lpsRecvBuf, got, answer.block)) {
    port.ErrorCode = 0xFFFF;
    return Outcome::NotCarried;
  }
  answer.length = got;
  // The parameter length as far as the answer holds parameters, for the
  // copies of the answer that are read later.
  plat::bytes::putLe16(port.lpsRecvBuf + mfp::kFrameHeaderSize + 6, answer.block.paramLength);
  if (answer.block.flags & mfp::kCfpErrorFlag) {
    if (answer.block.paramLength >= 2) port.ErrorCode = answer.word(0);
    Trace(t, "Error code " + std::to_string(port.ErrorCode));
    return Outcome::DeviceError;
  }
  return Outcome::Ok;
}

int32_t commonResult(mfp::ScanTable& t, Outcome o) {
  switch (o) {
    case Outcome::NotCarried: return -1;
    case Outcome::DeviceError: return -2;
    case Outcome::Ok: t.sys.port.ErrorCode = 0; return 0;
  }
  return -1;
}

int32_t plainCommand(mfp::ScanTable& t, uint16_t code, uint16_t job, const uint8_t* params = nullptr,
                     uint16_t paramLength = 0) {
  Answer a;
  return commonResult(t, sendCommand(t, code, job, params, paramLength, a));
}

// A buffer of `size` zero bytes in place of `old`.
uint8_t* reallocate(uint8_t* old, uint32_t size) {
  std::free(old);
  return static_cast<uint8_t*>(std::calloc(size, 1));
}

// The upper bound of a command buffer: the port server's shared buffers.
uint32_t sharedBufferCeiling(mfp::ScanTable& t) {
  const std::string cfg = std::string(t.sys.ProgramDirectory) + "/" + mfp::kPtlCtrlFileName;
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(cfg);
  const uint64_t s =
      mfp::SharedBufferSize(mfp::SettingDword(keys.subkey, "CFP MaxBufferSize", kDefaultMaxBufferKilobytes, cfg));
  // The port server's response buffer keeps its two words in front of the
  // frame.
  return static_cast<uint32_t>(std::min<uint64_t>(s - mfp::kRespDataOffset, UINT32_MAX));
}

int32_t localCapabilities(mfp::ScanTable& t) {
  Answer a;
  const int32_t r = commonResult(t, sendCommand(t, mfp::LocalCapabilitiesRequest, 0, nullptr, 0, a));
  if (r != 0) return r;
  mfp::MfpPortBlock& port = t.sys.port;
  std::memset(port.lpsLocBuf, 0, kCapabilityCopySize);
  std::memcpy(port.lpsLocBuf, port.lpsRecvBuf, std::min<size_t>(a.length, kCapabilityCopySize));

  std::memset(t.SupportedCommands, 0, sizeof t.SupportedCommands);
  if (a.hasWord(20)) {
    const size_t most = (sizeof t.SupportedCommands - 2) / 2;
    size_t count = a.word(20);
    count = std::min(count, most);
    size_t stored = 0;
    while (stored < count && a.hasWord(21 + stored)) {
      plat::bytes::putLe16(t.SupportedCommands + 2 + 2 * stored, a.word(21 + stored));
      ++stored;
    }
    plat::bytes::putLe16(t.SupportedCommands, static_cast<uint16_t>(stored));
  }
  std::memset(t.LocalCapaFields, 0, sizeof t.LocalCapaFields);
  std::memcpy(t.LocalCapaFields, a.block.params, std::min<size_t>(a.block.paramLength, sizeof t.LocalCapaFields));

  const uint32_t kilobytes = a.word(19);
  if (kilobytes < kSmallestBufferKilobytes) {
    Trace(t, "装置バッファサイズ " + std::to_string(kilobytes) + "KB: Sbuffsize は変わりません。");
    return 0;
  }
  const uint64_t wanted = uint64_t{kilobytes} * 1024u + 13u;
  const uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(wanted, sharedBufferCeiling(t)));
  port.Sbuffsize = size;
  // The table is packed: its pointers are assigned, never bound.
  port.lpsSendBuf = reallocate(port.lpsSendBuf, size);
  port.lpsRecvBuf = reallocate(port.lpsRecvBuf, size);
  port.lpsExtBuf = reallocate(port.lpsExtBuf, std::max<uint32_t>(size, kCapabilityCopySize));
  t.lpPageSetup = reallocate(t.lpPageSetup, size);
  if (port.lpsSendBuf == nullptr || port.lpsRecvBuf == nullptr || port.lpsExtBuf == nullptr ||
      t.lpPageSetup == nullptr) {
    Trace(t, "バッファの再確保に失敗しました。");
    return -1;
  }
  if (port.PortKind == mfp::kPortSerial) {
    // A tty has no input and output queue sizes to set; the port server's
    // port takes frames of any length.
    Trace(t, "シリアルポートの送受信バッファサイズは設定しません。Sbuffsize=" + std::to_string(size));
  }
  return 0;
}

int32_t extendedCapabilities(mfp::ScanTable& t) {
  Answer a;
  const int32_t r = commonResult(t, sendCommand(t, mfp::ExtendedCapabilitiesRequest, 0, nullptr, 0, a));
  if (r != 0) return r;
  mfp::MfpPortBlock& port = t.sys.port;
  const size_t room = std::max<size_t>(port.Sbuffsize, kCapabilityCopySize);
  std::memset(port.lpsExtBuf, 0, kCapabilityCopySize);
  std::memcpy(port.lpsExtBuf, port.lpsRecvBuf, std::min<size_t>(a.length, room));
  mfp::ForEachCapabilityItem(a.block.params, a.block.paramLength,
                             [&](uint8_t number, const uint8_t* data, size_t length, const uint8_t*, size_t) {
                               if (number == 2 || number == 3) {
                                 uint8_t* field = number == 2 ? t.ExtCapaItem2 : t.ExtCapaItem3;
                                 std::memset(field, 0, 34);
                                 std::memcpy(field, data, std::min<size_t>(length, 34));
                               } else if (number == 81) {
                                 if (length >= 2) t.ExtCapaItem81[0] = plat::bytes::le16(data);
                                 if (length >= 4) t.ExtCapaItem81[1] = plat::bytes::le16(data + 2);
                               }
                             });
  return 0;
}

int32_t scanCommand(mfp::ScanTable& t, uint16_t code) {
  const mfp::ScanJobBlock* job = t.lpScanJob;
  if (job == nullptr) return -1;
  uint8_t params[58 + 768];
  for (int i = 0; i < 29; ++i) plat::bytes::putLe16(params + 2 * i, i == 4 ? 0x8000 : job->Words[i]);
  uint16_t length = 58;
  if (job->Words[29] == 1) {
    std::memcpy(params + 58, job->Table, 256);
    length = 314;
  } else if (job->Words[29] == 2) {
    std::memcpy(params + 58, job->Table, 768);
    length = 826;
  }
  Answer a;
  const Outcome o = sendCommand(t, code, t.sys.port.JobNumber, params, length, a);
  // Error codes above 128 are the busy answers made in the device's place.
  if (code == mfp::DirectScan && o == Outcome::DeviceError && t.sys.port.ErrorCode > mfp::kSessionAlreadyOpen)
    return -1;
  return commonResult(t, o);
}

int32_t pageTransfer(mfp::ScanTable& t) {
  Answer a;
  const int32_t r = commonResult(t, sendCommand(t, mfp::PageTransferRequest, t.sys.port.JobNumber, nullptr, 0, a));
  if (r != 0) return r;
  t.isEndOfPage = (a.block.flags & 0x0004) ? 1 : 0;
  t.isLastPage = (a.block.flags & 0x0008) ? 1 : 0;
  t.PageDataLength = a.block.paramLength;
  if (!t.isEndOfPage) return 1;
  return t.isLastPage ? 0 : 2;
}

int32_t jobStatus(mfp::ScanTable& t) {
  Answer a;
  const Outcome o = sendCommand(t, mfp::JobStatus, t.sys.port.JobNumber, nullptr, 0, a);
  if (o != Outcome::Ok) return commonResult(t, o);
  // On success the code of the command before stays, refined when it asks
  // for the job's result.
  if (t.sys.port.ErrorCode == kJobResultToAsk) {
    t.sys.port.ErrorCode = static_cast<uint16_t>(1000 + a.word(2));
    t.JobDetail = a.word(1);
  }
  if (t.FileRefNumber == 0) t.FileRefNumber = a.word(6);
  return 0;
}

int32_t cancelJob(mfp::ScanTable& t) {
  Answer a;
  const Outcome o = sendCommand(t, mfp::CancelJob, t.CancelJobNumber, nullptr, 0, a);
  if (o == Outcome::DeviceError && t.sys.port.ErrorCode == kCancelOtherJob) t.sys.port.JobNumber = a.block.job;
  return commonResult(t, o);
}

int32_t listCommand(mfp::ScanTable& t, uint16_t code) {
  Answer a;
  const int32_t r = commonResult(t, sendCommand(t, code, 0, nullptr, 0, a));
  if (r == 0 && code == mfp::ListFiles) t.ListFilesWord = a.word(0);
  return r;
}

int32_t eraseFile(mfp::ScanTable& t) {
  uint8_t params[2];
  plat::bytes::putLe16(params, t.FileRefNumber);
  Answer a;
  int clientResult = -1;
  sendCommand(t, mfp::EraseFile, 0, params, 2, a, &clientResult);
  return clientResult;
}

int32_t localCopy(mfp::ScanTable& t) {
  t.sys.port.JobNumber = static_cast<uint16_t>(t.sys.port.JobNumber + 1);
  uint8_t params[8] = {};
  plat::bytes::putLe16(params + 6, static_cast<uint16_t>(t.RemoteCopyValue * 2));
  return plainCommand(t, mfp::LocalCopy, t.sys.port.JobNumber, params, 8);
}

// One EnquiryStatus: 2 running, 0 ended, 4 cancelled, -1 not carried, -2
// device error.
int32_t enquiry(mfp::ScanTable& t) {
  Answer a;
  int clientResult = 0;
  const Outcome o = sendCommand(t, mfp::EnquiryStatus, t.sys.port.JobNumber, nullptr, 0, a, &clientResult);
  if (o == Outcome::NotCarried) {
    if (clientResult == 4) return 4;
    return -1;
  }
  if (o == Outcome::DeviceError) {
    const uint16_t code = a.word(0);
    if (a.hasWord(0) && code >= kDeviceRunningFirst && code <= kDeviceRunningLast) {
      t.sys.port.ErrorCode = 0;
      return 2;
    }
    return -2;
  }
  t.sys.port.ErrorCode = 0;
  const uint16_t status = a.word(0);
  return (status & 0x0002) || (status & 0x0800) ? 0 : 2;
}

int32_t pollEnquiry(mfp::ScanTable& t, SeqRequest& request) {
  auto state = mfp::jobStateOf(t);
  t.FileRefNumber = 0;
  switch (enquiry(t)) {
    case -2: state.store(-2); return -2;
    case 4: state.store(4); return 4;
    case 0: state.store(0); return 0;
    case -1: Trace(t, "command error... EnquiryStatus"); [[fallthrough]];
    default: state.store(2); break;
  }
  const uint32_t timer = plat::message::setTimer(0, 0, t.sys.port.EnquiryPollingTimer);
  if (timer == 0) {
    request.threadStatus = kThreadNoTimer;
    request.errorCode = errno;
    Trace(t, "SetTimer 失敗");
    return -1;
  }
  int32_t result = 0;
  plat::message::Msg m;
  bool running = true;
  while (running && plat::message::getMessage(m)) {
    // A waiting request raises CancelRequest; it is looked at before each
    // enquiry too, so that a device that keeps running cannot hold it up.
    if (mfp::cancelRequestOf(t).load() == 1) {
      mfp::cancelRequestOf(t).store(0);
      result = -1;
      break;
    }
    if (m.message != plat::message::WM_TIMER) continue;
    switch (enquiry(t)) {
      case -2:
        state.store(-2);
        running = false;
        break;
      case -1:
        if (t.sys.EnableWriteFileError != 0) {
          Trace(t, "コマンドエラーでポーリングを終了します。");
          state.store(-1);
          running = false;
        } else {
          Trace(t, "コマンドエラーを無視します。");
          state.store(2);
        }
        break;
      case 4:
        state.store(4);
        running = false;
        break;
      case 0:
        state.store(0);
        running = false;
        break;
      default: state.store(2); break;
    }
  }
  plat::message::killTimer(0, timer);
  return result;
}

}  // namespace

int32_t LinkFailureOf(int clientResult, mfp::ClientOutcome how, mfp::PortFault fault) {
  switch (how) {
    case mfp::ClientOutcome::NoServer: return mfp::kLinkStackDown;
    case mfp::ClientOutcome::Refused: return mfp::OpenFailureOf(fault);
    case mfp::ClientOutcome::Served: break;
  }
  // No answer from a port that never gave a byte: nothing is there.
  if (clientResult == kLinkTimeout) return fault == mfp::kPortNeverAnswered ? mfp::kLinkNoDevice : mfp::kLinkSilent;
  if (clientResult == kLinkAborted) return mfp::kLinkBrokenOff;
  return mfp::kLinkCarried;
}

int32_t RunRoutine(mfp::ScanTable& t, SeqRequest& request) {
  mfp::MfpPortBlock& port = t.sys.port;
  switch (request.number) {
    case kReqOpenLink: return plainCommand(t, mfp::OpenLink, 0);
    case kReqStartSession: {
      const std::vector<uint8_t> p = mfp::StartSessionParameters();
      return plainCommand(t, mfp::StartSession, 0, p.data(), static_cast<uint16_t>(p.size()));
    }
    case kReqEndSession: {
      mfp::cancelRequestOf(t).store(0);
      Answer a;
      const Outcome o = sendCommand(t, mfp::EndSession, 0, nullptr, 0, a);
      if (o == Outcome::DeviceError && port.ErrorCode == mfp::kSessionAlreadyOpen) return 0;
      return commonResult(t, o);
    }
    case kReqLocalCapabilities: return localCapabilities(t);
    case kReqMemoryUpload: {
      uint8_t p[2];
      plat::bytes::putLe16(p, t.FileRefNumber);
      return plainCommand(t, mfp::MemoryUpload, port.JobNumber, p, 2);
    }
    case kReqMemoryScan: return scanCommand(t, mfp::MemoryScan);
    case kReqDirectScan: return scanCommand(t, mfp::DirectScan);
    case kReqPageSetup: {
      Answer a;
      const int32_t r = commonResult(t, sendCommand(t, mfp::PageSetupRequest, port.JobNumber, nullptr, 0, a));
      return r;
    }
    case kReqPageTransfer: return pageTransfer(t);
    case kReqJobStatus: return jobStatus(t);
    case kReqEnquiryPolling: return pollEnquiry(t, request);
    case kReqCancelJob: return cancelJob(t);
    case kReqEraseFile: return eraseFile(t);
    case kReqLocalCopy: return localCopy(t);
    case kReqExtendedCapabilities: return extendedCapabilities(t);
    case kReqListJobs: return listCommand(t, mfp::ListJobs);
    case kReqListFiles: return listCommand(t, mfp::ListFiles);
    default: return -1;
  }
}

}  // namespace scansteps
