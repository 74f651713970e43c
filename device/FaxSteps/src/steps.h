#pragma once
// What every sequence shares: one command built in the table's send buffer,
// carried by the command client, and its answer tested; the log; the row
// fields as decimal text.
#include <faxsteps/faxsteps.h>
#include <faxsteps/job_rows.h>
#include <mfp/command_block.h>
#include <mfp/system_table.h>
#include <plat/bytes.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace faxsteps {

// The parameters of an answer, read within what arrived: a byte beyond them
// reads as 0.
struct Params {
  const uint8_t* data = nullptr;
  size_t size = 0;
  uint8_t byte(size_t at) const { return at < size ? data[at] : 0; }
  uint16_t word(size_t at) const { return plat::bytes::le16Padded({data, size}, at); }
  // `n` bytes from `at`, zero beyond the parameters.
  void copy(size_t at, uint8_t* out, size_t n) const {
    for (size_t i = 0; i < n; ++i) out[i] = byte(at + i);
  }
};

struct Answer {
  uint16_t code = 0;
  uint16_t flags = 0;
  uint16_t job = 0;
  uint16_t paramLength = 0;  // as the answer states it
  Params params;             // what of them arrived
  bool error() const { return (flags & mfp::kCfpErrorFlag) != 0; }
};

// How an answer is tested.
enum class Check {
  Common,        // error answer: ErrorCode from it, two log lines, -2
  CommonClears,  // the same, and a plain answer sets ErrorCode 0
  Short,         // error answer: its flags logged, -2, ErrorCode kept
  None,          // the answer is not looked at: the client's result
  Quiet,         // as Common, but a command not carried gives -1 without a log line
};

// The most page data one command carries: the send buffer's room and the
// 16-bit length of a frame.
inline constexpr uint32_t kLargestParameters = 0xFFFF - mfp::kCommandBlockHeader;

class Steps {
 public:
  Steps(void* caller, mfp::MfpSystemTable& table) : caller_(caller), t_(table) {}

  mfp::MfpSystemTable& table() { return t_; }
  mfp::MfpPortBlock& port() { return t_.port; }
  mfp::MfpJobBlock& job() { return *t_.lpJobBlock; }
  uint8_t* outRow() { return t_.lpJobBlock->OutRow; }
  uint8_t* inRow() { return t_.lpJobBlock->InRow; }

  void log(int32_t code, std::string_view text);
  void logDump(int32_t code, const uint8_t* data, size_t n);

  // One command: clears both buffers, builds the block, sends it and tests
  // the answer.  0, -1 (not carried: ErrorCode 0xFFFF), -2, or for a
  // command sent with `passBreak` the link's 24.
  int send(uint16_t code, uint16_t flags, uint16_t jobNumber, std::span<const uint8_t> params, Check check,
           Answer* answer = nullptr, bool passBreak = false);

  // Page data that fits one command.
  uint32_t blockSize() const;

  // The commands shared by several sequences.
  int listFiles(uint16_t& freeKilobytes, std::vector<uint16_t>* files);
  // JobStatus: the detail word and the job result (1000 + result, or 0);
  // both 0 on failure.  The answer stays in the reply buffer.
  int jobStatus(uint16_t jobNumber, uint16_t& detail, int32_t& result, Answer* answer = nullptr);
  // EraseFile, unless "Erase File" is 0.
  int eraseFile(uint16_t frn);
  // A failure's code for the send row: ErrorCode, or -1 when it is 0.
  int32_t failureCode() const { return t_.port.ErrorCode != 0 ? static_cast<int32_t>(t_.port.ErrorCode) : -1; }
  void setOutError(int32_t code) { setRowInt(outRow(), out_row::ErrCode, code); }
  void setInError(int32_t code) { setRowInt(inRow(), in_row::ErrCode, code); }

 private:
  void* caller_;
  mfp::MfpSystemTable& t_;
};

// Row texts.
// The number in a decimal text field (blanks skipped; 0 when there is none).
int32_t fieldNumber(const uint8_t* row, RowField f);
// Writes `value` with printf format `format` into the field, cut to its
// width and blank-padded on the right when shorter.
void setFieldNumber(uint8_t* row, RowField f, const char* format, int32_t value);
// The text of a field up to its first zero byte.
std::string fieldText(const uint8_t* row, RowField f);

// The speed table: row k is 2400 (k + 1) bits per second, in byte 2 - k / 8
// bit k % 8 of the 3-byte speed field.
int speedOfBit(int byteIndex, int bit);
// The speed field of a rate; all zero for a rate not in the table.
void speedField(int32_t bitsPerSecond, uint8_t out[3]);

// Fax resolutions as the send table knows them: 204 taken as 203 and 392
// as 391, as fax pages carry them.
uint16_t SendResolutionCode(uint32_t x, uint32_t y);

// The file reference and job numbers of a list answer: a count word at
// `at`, then that many words (as many as arrived).
std::vector<uint16_t> listedWords(const Params& p, size_t at);

// Log texts shared by the sequences.
inline constexpr char kLogSendFailed[] = "    > error: ｺﾏﾝﾄﾞの送信に失敗しました。";
inline constexpr char kLogErrorAnswer[] = "    > error: ｺﾏﾝﾄﾞのﾚｽﾎﾟﾝｽにｴﾗｰが検出されました。";
inline constexpr char kLogTransferError[] = "RqtnDataTransfer Error!";
inline constexpr char kLogStartPageError[] = "StartPageNo >= DonePage Error";

}  // namespace faxsteps
