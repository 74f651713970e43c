// The request executor's direct channels: open, close, the transfer with
// its reply reading, and the thin steps over the protocol library.
#include "datakeeper/cfplib_if.h"

#include "datakeeper/reply_reading.h"
#include "datakeeper/trace.h"

#include <faxproto/faxproto.h>

#include <chrono>
#include <new>
#include <thread>

namespace datakeeper {

namespace {

// The data format of an open type, 0 for none.
uint32_t DataFormatOf(uint32_t openType) {
  switch (openType) {
    case kCfpOpenStatus: return 14;
    case kCfpOpenOffLine: return 15;
    case kCfpOpenBinary: return 16;
    default: return 0;
  }
}

// Grows the read buffer to `size` bytes; false when memory runs out.
bool GrowTo(std::vector<uint8_t>& buffer, size_t size) {
  try {
    buffer.resize(size);
    return true;
  } catch (const std::bad_alloc&) {
    DkTrace("CCfplibIf: %zu bytes for the reply not allocated\n", size);
    return false;
  }
}

}  // namespace

// ---- the library steps

int CCfplibIf::LibStart() {
  ++m_qwActivity;
  const int32_t r = m_Loader.MfpCtlStart();
  ++m_qwActivity;
  if (r != 0) {
    DkTrace("MfpCtlStart failed: %d (%s)\n", r, DevStatusName(LibGetDevStatus()));
    return 0;
  }
  DkTrace("MfpCtlStart succeeded\n");
  m_bLibStarted = true;
  return 1;
}

int CCfplibIf::Emd() {
  m_bLibStarted = false;
  ++m_qwActivity;
  const int32_t r = m_Loader.MfpCtlEnd();
  ++m_qwActivity;
  if (r != 0) {
    DkTrace("MfpCtlEnd failed: %d (%s)\n", r, DevStatusName(LibGetDevStatus()));
    return 0;
  }
  DkTrace("MfpCtlEnd succeeded\n");
  return 1;
}

int CCfplibIf::LibDCOpen(uint32_t format) {
  uint16_t job = 0;
  uint32_t size = 0;
  ++m_qwActivity;
  const int32_t r = m_Loader.MfpCtlDCOpen(&job, format, &size);
  ++m_qwActivity;
  if (r != 0) {
    DkTrace("MfpCtlDCOpen(format %u) failed: %d\n", format, r);
    return 0;
  }
  DkTrace("MfpCtlDCOpen(format %u) succeeded: job %u, buffer %u\n", format, job, size);
  m_bDCOpened = true;
  m_wJobNo = job;
  m_dwBuffSize = size;
  return 1;
}

void CCfplibIf::ClearChannel() {
  m_wJobNo = 0;
  m_dwOpenType = 0;
  m_dwBuffSize = 0;
}

int CCfplibIf::LibDCClose() {
  ++m_qwActivity;
  const int32_t r = m_Loader.MfpCtlDCClose(m_wJobNo);
  ++m_qwActivity;
  if (r != 0) {
    DkTrace("MfpCtlDCClose(job %u) failed: %d (%s)\n", m_wJobNo, r, DevStatusName(LibGetDevStatus()));
    return 0;
  }
  DkTrace("MfpCtlDCClose(job %u) succeeded\n", m_wJobNo);
  m_bDCOpened = false;
  ClearChannel();
  return 1;
}

int32_t CCfplibIf::LibDCTransfer(faxproto::MfpDcTransfer& block) {
  ++m_qwActivity;
  const int32_t r = m_Loader.MfpCtlDCTransfer(m_wJobNo, &block);
  ++m_qwActivity;
  if (r != 0) DkTrace("MfpCtlDCTransfer(job %u, %u bytes) failed: %d\n", m_wJobNo, block.length, r);
  return r;
}

int32_t CCfplibIf::LibPowerSave(uint16_t mode) {
  ++m_qwActivity;
  const int32_t r = m_Loader.MfpCtlPowerSave(mode);
  DkTrace("MfpCtlPowerSave(%s): %d\n", mode == 1 ? "MCPS_ON" : "MCPS_OFF", r);
  return r;
}

int32_t CCfplibIf::LibFaxRcvReq() {
  ++m_qwActivity;
  const int32_t r = m_Loader.MfpCtlFaxRcvReq();
  if (r != 0)
    DkTrace("MfpCtlFaxRcvReq failed: %d (%s)\n", r, DevStatusName(LibGetDevStatus()));
  else
    DkTrace("MfpCtlFaxRcvReq succeeded\n");
  return r;
}

int32_t CCfplibIf::LibGetPowerSave() {
  ++m_qwActivity;
  const int32_t r = m_Loader.MfpCtlGetPowerSave();
  ++m_qwActivity;
  return r;
}

int32_t CCfplibIf::LibGetDevStatus() {
  const int32_t status = m_Loader.MfpCtlGetDevStatus();
  DkTrace("MfpCtlGetDevStatus: %d %s\n", status, DevStatusName(status));
  return status;
}

void CCfplibIf::Sleep(uint32_t milliseconds) {
  ++m_qwActivity;
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  ++m_qwActivity;
}

uint32_t CCfplibIf::GetDCOpenError() { return DicOpenError(LibGetDevStatus()); }

// ---- channels

uint32_t CCfplibIf::DoSendData(uint32_t openType, const uint8_t* data, uint32_t size, std::vector<uint8_t>& reply) {
  uint32_t result = DoLibDCOpen(openType);
  if (result != DIC_ERR_SUCCESS) {
    DkTrace("CCfplibIf::DoSendData: no channel of open type 0x%x: 0x%x\n", openType, result);
    if (result == DIC_ERR_NOT_REACHED) EndLostSession();
    return result;
  }
  result = DoLibDCTransfer(data, size, reply);
  if (result != DIC_ERR_SUCCESS) DkTrace("CCfplibIf::DoSendData: the transfer ended with 0x%x\n", result);
  const uint32_t closed = DoLibDCClose();
  if (closed != DIC_ERR_SUCCESS) DkTrace("CCfplibIf::DoSendData: the channel close ended with 0x%x\n", closed);
  result = result == DIC_ERR_SUCCESS ? closed : result;
  // An exchange that failed because the device was not reached is the
  // device's silence, not a failure it reported.
  if (result != DIC_ERR_SUCCESS && LibGetDevStatus() == -19) {
    result = DIC_ERR_NOT_REACHED;
    EndLostSession();
  }
  return result;
}

void CCfplibIf::EndLostSession() {
  // The link to a device that went away stays dead while the session keeps
  // the port; a new session opens it again.  The device, switched on again,
  // holds no channel of ours and is not off-line for us any more.
  DkTrace("CCfplibIf: the device was not reached; the session ends so that the next request opens the port again\n");
  Emd();
  m_bDCOpened = false;
  m_bOffLine = false;
  m_bReopened = false;
  ClearChannel();
}

uint32_t CCfplibIf::DoLibDCOpen(uint32_t openType) {
  if (m_bDCOpened && m_dwOpenType == openType) {
    m_bReopened = false;
    return DIC_ERR_SUCCESS;
  }
  const uint32_t format = DataFormatOf(openType);
  if (format == 0) {
    DkTrace("CCfplibIf::DoLibDCOpen: invalid open type 0x%x\n", openType);
    return DIC_ERR_OPEN_FAILED;
  }
  if (m_bDCOpened) {
    if (!LibDCClose()) return DIC_ERR_CLOSE_FAILED;
    m_bReopened = true;
  }
  if (!LibDCOpen(format)) return GetDCOpenError();
  m_dwOpenType = openType;
  return DIC_ERR_SUCCESS;
}

uint32_t CCfplibIf::DoLibDCClose() {
  if (!m_bOffLine) {
    const int closed = LibDCClose();
    m_bDCOpened = false;
    return closed ? DIC_ERR_SUCCESS : DIC_ERR_CLOSE_FAILED;
  }
  if (!m_bReopened) return DIC_ERR_SUCCESS;  // the held channel stays open
  LibDCClose();
  m_bDCOpened = false;
  if (!LibDCOpen(DataFormatOf(kCfpOpenOffLine))) return GetDCOpenError();
  m_dwOpenType = kCfpOpenOffLine;
  return DIC_ERR_SUCCESS;
}

uint32_t CCfplibIf::DummyRead(faxproto::MfpDcTransfer& block, size_t at, size_t& got) {
  static const uint8_t kNothing = 0;
  got = 0;
  for (uint32_t waits = 0;; ++waits) {
    block.data = &kNothing;
    block.length = 0;
    block.taken = 0;
    block.reply = m_vRead.data() + at;
    block.capacity = m_dwBuffSize;
    block.replyLength = 0;
    if (LibDCTransfer(block) != 0) return DIC_ERR_TRANSFER_FAILED;
    if (block.replyLength > 0) {
      got = block.replyLength;
      return DIC_ERR_SUCCESS;
    }
    if (waits >= m_dwDummyReadCount) return DIC_ERR_NO_REPLY;
    // The device has nothing yet: wait before asking again.
    Sleep(m_dwDummyReadItvl);
  }
}

uint32_t CCfplibIf::DoLibDCTransfer(const uint8_t* data, uint32_t size, std::vector<uint8_t>& reply) {
  reply.clear();
  struct Release {
    std::vector<uint8_t>& buffer;
    ~Release() {
      buffer.clear();
      buffer.shrink_to_fit();
    }
  } release{m_vRead};
  if (m_dwBuffSize == 0) {
    DkTrace("CCfplibIf::DoLibDCTransfer: the channel has no buffer\n");
    return DIC_ERR_BROKEN_OFF;
  }
  if (!GrowTo(m_vRead, m_dwBuffSize)) return DIC_ERR_BROKEN_OFF;

  // Write, block by block; the device answers at the earliest with the last.
  faxproto::MfpDcTransfer block;
  size_t got = 0;
  if (size > 0) {
    uint32_t written = 0, reported = 0;
    block.data = data;
    block.length = size;
    block.reply = m_vRead.data();
    block.capacity = m_dwBuffSize;
    for (;;) {
      if (LibDCTransfer(block) != 0) return DIC_ERR_TRANSFER_FAILED;
      written += block.taken;
      got = block.replyLength;
      if (written >= size) break;
      if (m_bProgress && written - reported >= kCfpProgressStep) {
        m_Progress.dwWritten = reported = written;
        PostProgress();
      }
      if (got > 0) {
        DkTrace("CCfplibIf::DoLibDCTransfer: the device answered after %u of %u bytes\n", written, size);
        return DIC_ERR_BROKEN_OFF;
      }
      if (block.taken == 0) {
        DkTrace("CCfplibIf::DoLibDCTransfer: the device takes nothing after %u of %u bytes\n", written, size);
        return DIC_ERR_BROKEN_OFF;
      }
      block.data = data + written;
      block.length = size - written;
      block.taken = 0;
      block.replyLength = 0;
    }
    m_Progress.dwWritten = written;
  }
  if (got == 0) {
    const uint32_t r = DummyRead(block, 0, got);
    if (r != DIC_ERR_SUCCESS) return r;
  }

  // Read on until the reply is complete: a binary one by its announced
  // length, a text one by the form feed that ends its newest chunk.
  size_t total = got, newest = 0;
  uint32_t dataLen = 0, headerLen = 0;
  const bool binary = GetDataLen(m_vRead.data(), got, &dataLen, &headerLen);
  if (binary && size_t{headerLen} + dataLen > kMaxReplyBytes) {
    DkTrace("CCfplibIf::DoLibDCTransfer: a reply of %u bytes is refused (at most %zu)\n", dataLen, kMaxReplyBytes);
    return DIC_ERR_BROKEN_OFF;
  }
  if (m_bProgress) {
    m_Progress.dwDType = binary ? kDicProgressBinaryReply : kDicProgressTextReply;
    m_Progress.dwResBLen = binary ? dataLen : 0;
    m_Progress.dwResTLen = binary ? headerLen : 0;
    m_Progress.dwRead = static_cast<uint32_t>(total);
    PostProgress();
  }
  auto state = [&] {
    return binary ? CheckBinaryEnd(dataLen, headerLen, total) : CheckTextEnd(m_vRead.data() + newest, total - newest);
  };
  size_t reported = total;
  uint32_t chunks = 1;
  int s = state();
  while (s == kReplyMore) {
    if (m_bProgress && total - reported >= kCfpProgressStep) {
      m_Progress.dwRead = static_cast<uint32_t>(reported = total);
      PostProgress();
    }
    if (++chunks > kCfpMaxReadChunks || total > kMaxReplyBytes) {
      DkTrace("CCfplibIf::DoLibDCTransfer: the reply passes %zu bytes or %u reads; refused\n", kMaxReplyBytes,
              kCfpMaxReadChunks);
      return DIC_ERR_BROKEN_OFF;
    }
    if (!GrowTo(m_vRead, total + m_dwBuffSize)) return DIC_ERR_BROKEN_OFF;
    const uint32_t r = DummyRead(block, total, got);
    if (r != DIC_ERR_SUCCESS) {
      DkTrace("CCfplibIf::DoLibDCTransfer: the reply stopped after %zu bytes\n", total);
      return r;
    }
    newest = total;
    total += got;
    s = state();
  }
  if (m_bProgress && total - reported >= kCfpProgressStep) {
    m_Progress.dwRead = static_cast<uint32_t>(total);
    PostProgress();
  }
  if (s != kReplyComplete) {
    DkTrace("CCfplibIf::DoLibDCTransfer: the end of the reply (%zu bytes) cannot be confirmed\n", total);
    return DIC_ERR_BROKEN_OFF;
  }
  m_vRead.resize(total);
  reply.swap(m_vRead);
  return DIC_ERR_SUCCESS;
}

}  // namespace datakeeper
