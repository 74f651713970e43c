// The print sequences, the direct-channel primitives and raw port access.
#include "sequences.h"

#include <mfp/command_client.h>

#include <plat/file.h>

#include <algorithm>
#include <cstring>

namespace faxsteps {

namespace {

// Direct-print block flags.
constexpr uint16_t kFirstBlock = 0x9300;
constexpr uint16_t kWholeBlock = 0x9100;
constexpr uint16_t kFinalPartBlock = 0x9108;

int directChOpen(Steps& s, uint16_t job, uint32_t format, uint16_t subCode) {
  std::vector<uint8_t> params;
  if (format != 0) {
    plat::bytes::appendLe32(params, format);
    if (format & 0x80000000u) plat::bytes::appendLe16(params, subCode);
  }
  return s.send(mfp::DirectChOpen, 0, job, params, Check::CommonClears);
}

int directChClose(Steps& s, uint16_t job) { return s.send(mfp::DirectChClose, 0, job, {}, Check::CommonClears); }

// A failure of a print sequence: the row's code, and the document erased
// unless the link itself failed.
int printFailure(Steps& s, int r) {
  s.setOutError(s.failureCode());
  if (r != kNotCarried) s.eraseFile(s.job().Frn);
  return r;
}

// The job file streamed over the open channel.
int streamJobFile(Steps& s) {
  const std::string path = OutputFilePath(s);
  plat::file::File f;
  if (f.openRead(path) != plat::file::Status::Ok) return kJobFileOpenFailed;
  uint64_t size = 0;
  if (f.size(size) != plat::file::Status::Ok) return kJobFileOpenFailed;
  const uint32_t block = s.blockSize();
  if (block == 0) return kNotCarried;
  const uint64_t whole = size / block;
  std::vector<uint8_t> data(block);
  uint64_t index = 0;
  for (uint64_t at = 0; at < size; at += block, ++index) {
    size_t got = 0;
    if (f.readSomeAt(at, data.data(), static_cast<size_t>(std::min<uint64_t>(block, size - at)), got) !=
            plat::file::Status::Ok ||
        got == 0)
      break;  // a failed read ends the stream with what went
    const uint16_t flags = index == 0 ? kFirstBlock : index < whole ? kWholeBlock : kFinalPartBlock;
    const int r = s.send(mfp::DirectChTransfer, flags, s.job().OutJobNumber, std::span(data.data(), got),
                         Check::Common, nullptr, true);
    if (r != kOk) return r;
  }
  return kOk;
}

}  // namespace

int32_t SeqMprntProc(Steps& s) {
  mfp::MfpJobBlock& jb = s.job();
  uint32_t start = 1;
  int r = BeginMemoryJob(s, start, nullptr);
  if (r != kOk) return r;
  if ((r = DownloadDocument(s, start, true)) != kOk) return r;
  uint8_t params[6];
  plat::bytes::putLe16(params, jb.Frn);
  plat::bytes::putLe16(params + 2, 1);
  plat::bytes::putLe16(params + 4, 0);
  if ((r = s.send(mfp::MemoryPrint, 0, jb.OutJobNumber, params, Check::CommonClears)) != kOk)
    return printFailure(s, r);
  return kOk;
}

int32_t SeqDprntProc(Steps& s) {
  mfp::MfpJobBlock& jb = s.job();
  uint16_t freeKilobytes = 0;
  int r = s.listFiles(freeKilobytes, nullptr);
  if (r != kOk) return printFailure(s, r);
  if (uint64_t{freeKilobytes} * 1024 < s.port().Sbuffsize) {
    s.setOutError(-1);
    s.eraseFile(jb.Frn);
    return kDeviceFull;
  }
  if ((r = directChOpen(s, jb.OutJobNumber, 0, 0)) != kOk) return printFailure(s, r);
  const int stream = streamJobFile(s);
  if (stream == kOk) {
    if ((r = directChClose(s, jb.OutJobNumber)) != kOk) return printFailure(s, r);
    return kOk;
  }
  if (stream == kLinkBroken) {
    s.setOutError(0);
    directChClose(s, jb.OutJobNumber);
    return kLinkBroken;
  }
  s.setOutError(s.failureCode());
  if (stream != kNotCarried) s.eraseFile(jb.Frn);
  directChClose(s, jb.OutJobNumber);
  return stream;
}

int32_t SeqDCOpen(Steps& s, uint16_t jobNumber, uint32_t format, uint16_t subCode) {
  s.log(0, "seqDCOpen[DirectChOpenCall Start]");
  const int r = directChOpen(s, jobNumber, format, subCode);
  if (r != kOk && r != kNotCarried && s.port().ErrorCode < 128) {
    uint16_t detail;
    int32_t result;
    s.jobStatus(jobNumber, detail, result);
    if (s.port().ErrorCode == 7) s.port().ErrorCode = static_cast<uint16_t>(result);
  }
  s.log(r, "seqDCOpen[DirectChOpenCall End]");
  return r;
}

int32_t SeqDCTransfer(Steps& s, uint16_t jobNumber) {
  s.log(0, "seqDCTransfer[DirectChTransferCall Start]");
  mfp::MfpSystemTable& t = s.table();
  const uint32_t length = t.DcSendLength & 0xFFFF;
  int r;
  if (length > 0 && t.DcSendData == nullptr) {
    t.port.ErrorCode = 0xFFFF;
    r = kNotCarried;
  } else {
    Answer a;
    r = s.send(mfp::DirectChTransfer, 0, jobNumber, std::span<const uint8_t>(t.DcSendData, length), Check::Common,
               &a);
    if (r == kOk) {
      t.port.ErrorCode = 0;
      const size_t n = t.DcReplyBuffer != nullptr ? std::min<size_t>(a.params.size, t.DcReplyLength) : 0;
      if (n > 0) std::memcpy(t.DcReplyBuffer, a.params.data, n);
      t.DcReplyLength = static_cast<uint32_t>(n);
    } else if (r == kDeviceError) {
      t.DcReplyLength = 0;
      if (a.params.size >= 3) {  // the device took the block in part
        t.port.ErrorCode = 0;
        t.DcSendLength = a.params.word(2);
        r = kOk;
      }
    }
  }
  s.log(r, "seqDCTransfer[DirectChTransferCall End]");
  return r;
}

int32_t SeqDCClose(Steps& s, uint16_t jobNumber) {
  s.log(0, "seqDCClose[DirectChCloseCall Start]");
  const uint16_t before = s.port().ErrorCode;
  const int r = directChClose(s, jobNumber);
  if (r != kNotCarried) {
    uint16_t detail;
    int32_t result;
    s.jobStatus(jobNumber, detail, result);
    if (before == 7 || s.port().ErrorCode == 7) s.port().ErrorCode = static_cast<uint16_t>(result);
  }
  s.log(r, "seqDCClose[DirectChCloseCall End]");
  return r;
}

int32_t SeqPortRead(Steps& s, uint8_t* buffer, uint32_t length, uint32_t* got) {
  s.log(static_cast<int32_t>(length), "seqPortRead[Start]");
  mfp::MfpPortBlock& p = s.port();
  uint32_t read = 0;
  int32_t result = kOk;
  if (buffer == nullptr || length > p.Sbuffsize || p.lpsRecvBuf == nullptr) {
    p.ErrorCode = 0xFFFF;
    result = kNotCarried;
  } else {
    std::memset(p.lpsRecvBuf, 0, p.Sbuffsize);
    const int r = mfp::ClientRead(&p, p.lpsRecvBuf, length, &read);
    if (r != 0) {
      s.log(r, "    > error: ﾎﾟｰﾄﾃﾞｰﾀの読み込みに失敗しました。");
      p.ErrorCode = 0xFFFF;
      result = kNotCarried;
      read = 0;
    } else {
      std::memcpy(buffer, p.lpsRecvBuf, length);
      p.ErrorCode = 0;
    }
  }
  if (got != nullptr) *got = read;
  s.log(result, "seqPortRead[End]");
  return result;
}

int32_t SeqPortWrite(Steps& s, const uint8_t* data, uint32_t length, uint32_t* written) {
  s.log(static_cast<int32_t>(length), "seqPortWrite[Start]");
  mfp::MfpPortBlock& p = s.port();
  uint32_t done = 0;
  int32_t result = kOk;
  const int r = data == nullptr && length > 0 ? -1 : mfp::ClientWrite(&p, data, length, &done);
  if (r != 0) {
    s.log(r, "    > error: ﾎﾟｰﾄﾃﾞｰﾀの書き込みに失敗しました。");
    p.ErrorCode = 0xFFFF;
    result = kNotCarried;
  } else {
    p.ErrorCode = 0;
  }
  if (written != nullptr) *written = done;
  s.log(result, "seqPortWrite[End]");
  return result;
}

}  // namespace faxsteps
