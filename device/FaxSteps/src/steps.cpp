// One command at a time through the command client, and the helpers every
// sequence shares.
#include "steps.h"

#include <mfp/command_client.h>
#include <mfp/protocol_log.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace faxsteps {

void Steps::log(int32_t code, std::string_view text) {
  const std::string line(text);
  mfp::WriteProtocolLogTries(&t_.port, code, line.c_str(), 0, mfp::kServerLogOpenTries);
}

void Steps::logDump(int32_t code, const uint8_t* data, size_t n) {
  if (n == 0) return;
  mfp::WriteProtocolLogTries(&t_.port, code, data, static_cast<int32_t>(std::min<size_t>(n, 0x7FFFFFFF)),
                             mfp::kServerLogOpenTries);
}

uint32_t Steps::blockSize() const {
  const uint32_t size = t_.port.Sbuffsize;
  if (size <= 13) return 0;
  return std::min<uint32_t>(size - 13, kLargestParameters);
}

int Steps::send(uint16_t code, uint16_t flags, uint16_t jobNumber, std::span<const uint8_t> params, Check check,
                Answer* answer, bool passBreak) {
  (void)caller_;  // the command client's operations take no caller word
  mfp::MfpPortBlock& p = t_.port;
  const uint32_t capacity = p.Sbuffsize;
  if (p.lpsSendBuf == nullptr || p.lpsRecvBuf == nullptr || capacity < mfp::kFrameOverhead + 8) {
    p.ErrorCode = 0xFFFF;
    return kNotCarried;
  }
  std::memset(p.lpsSendBuf, 0, capacity);
  std::memset(p.lpsRecvBuf, 0, capacity);
  if (params.size() > blockSize()) {
    log(kNotCarried, "    > error: ｺﾏﾝﾄﾞがﾊﾞｯﾌｧに収まりません。");
    p.ErrorCode = 0xFFFF;
    return kNotCarried;
  }
  const uint16_t length = mfp::PutCommandBlock(p.lpsSendBuf, code, flags, jobNumber, params.data(),
                                               static_cast<uint16_t>(params.size()));
  uint32_t got = 0;
  const int r = mfp::ClientSend(&p, length, p.lpsSendBuf, &got, p.lpsRecvBuf);
  if (check == Check::None) return r;
  if (r != 0) {
    if (check != Check::Quiet) log(r, kLogSendFailed);
    p.ErrorCode = 0xFFFF;
    return passBreak && r == kLinkBroken ? kLinkBroken : kNotCarried;
  }
  got = std::min(got, capacity);
  mfp::CommandView view;
  if (!mfp::ReadCommandBlock(p.lpsRecvBuf, got, view)) {
    log(kNotCarried, "    > error: ﾚｽﾎﾟﾝｽが短すぎます。");
    p.ErrorCode = 0xFFFF;
    return kNotCarried;
  }
  Answer a;
  a.code = view.code;
  a.flags = view.flags;
  a.job = view.job;
  a.paramLength = view.paramLength;
  a.params.data = p.lpsRecvBuf + mfp::kFrameHeaderSize + mfp::kCommandBlockHeader;
  const size_t arrived = got - (mfp::kFrameHeaderSize + mfp::kCommandBlockHeader);
  a.params.size = std::min<size_t>(view.paramLength, arrived);
  if (answer != nullptr) *answer = a;
  if (a.error()) {
    if (check == Check::Short) {
      log(a.flags, "Responce ErrorCheck");
      return kDeviceError;
    }
    if (a.paramLength != 0) p.ErrorCode = a.params.word(0);
    log(p.ErrorCode, "Error code");
    log(kDeviceError, kLogErrorAnswer);
    return kDeviceError;
  }
  if (check == Check::CommonClears) p.ErrorCode = 0;
  return kOk;
}

int Steps::listFiles(uint16_t& freeKilobytes, std::vector<uint16_t>* files) {
  Answer a;
  freeKilobytes = 0;
  const int r = send(mfp::ListFiles, 0, 0, {}, Check::CommonClears, &a);
  if (r != kOk) return r;
  freeKilobytes = a.params.word(0);
  if (files != nullptr) *files = listedWords(a.params, 2);
  return kOk;
}

int Steps::jobStatus(uint16_t jobNumber, uint16_t& detail, int32_t& result, Answer* answer) {
  Answer a;
  detail = 0;
  result = 0;
  const int r = send(mfp::JobStatus, 0, jobNumber, {}, Check::Short, &a);
  if (answer != nullptr) *answer = a;
  if (r != kOk) return r;
  detail = a.params.word(2);
  const uint16_t w = a.params.word(4);
  result = w != 0 ? 1000 + w : 0;
  return kOk;
}

int Steps::eraseFile(uint16_t frn) {
  if (t_.port.EraseFileSetting == 0) {
    log(0, "EraseFile=0のためEraseFileｺﾏﾝﾄﾞを発行しない");
    return kOk;
  }
  uint8_t params[2];
  plat::bytes::putLe16(params, frn);
  return send(mfp::EraseFile, 0, 0, params, Check::None);
}

std::vector<uint16_t> listedWords(const Params& p, size_t at) {
  std::vector<uint16_t> out;
  const uint16_t count = p.word(at);
  for (size_t i = 0; i < count && at + 2 + 2 * i + 1 < p.size; ++i) out.push_back(p.word(at + 2 + 2 * i));
  return out;
}

int32_t fieldNumber(const uint8_t* row, RowField f) {
  size_t i = 0;
  while (i < f.width && (row[f.offset + i] == ' ' || row[f.offset + i] == '\t')) ++i;
  bool negative = false;
  if (i < f.width && (row[f.offset + i] == '-' || row[f.offset + i] == '+')) negative = row[f.offset + i++] == '-';
  int64_t v = 0;
  for (; i < f.width && row[f.offset + i] >= '0' && row[f.offset + i] <= '9'; ++i)
    v = std::min<int64_t>(v * 10 + (row[f.offset + i] - '0'), 0x7FFFFFFF);
  return static_cast<int32_t>(negative ? -v : v);
}

void setFieldNumber(uint8_t* row, RowField f, const char* format, int32_t value) {
  char text[32];
  const int n = std::snprintf(text, sizeof text, format, value);
  const size_t len = n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), f.width);
  std::memset(row + f.offset, ' ', f.width);
  std::memcpy(row + f.offset, text, len);
}

std::string fieldText(const uint8_t* row, RowField f) {
  const char* p = reinterpret_cast<const char*>(row + f.offset);
  return std::string(p, strnlen(p, f.width));
}

int speedOfBit(int byteIndex, int bit) {
  const int rowIndex = (2 - byteIndex) * 8 + bit;
  return 2400 * (rowIndex + 1);
}

void speedField(int32_t bitsPerSecond, uint8_t out[3]) {
  out[0] = out[1] = out[2] = 0;
  if (bitsPerSecond <= 0 || bitsPerSecond % 2400 != 0) return;
  const int rowIndex = bitsPerSecond / 2400 - 1;
  if (rowIndex > 23) return;
  out[2 - rowIndex / 8] = static_cast<uint8_t>(1u << (rowIndex % 8));
}

uint16_t SendResolutionCode(uint32_t x, uint32_t y) {
  if (x == 204) x = 203;
  if (y == 392) y = 391;
  if (x > 0xFFFF || y > 0xFFFF) return 0;
  return mfp::CfpResolutionCode(static_cast<int>(x), static_cast<int>(y));
}

}  // namespace faxsteps
