// The firmware job the device takes on its port.
#include <devsim/firmware_job.h>

#include <plat/bytes.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace devsim {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr std::string_view kName = "@RQTN FILE NAME=", kSize = "@RQTN FILE SIZE=", kDestination = "@RQTN DESTINATION=";

// Reads `key` at `at` of the record, moving on past it.
bool expect(const uint8_t* record, size_t size, size_t& at, std::string_view key) {
  if (size - at < key.size() || std::memcmp(record + at, key.data(), key.size()) != 0) return false;
  at += key.size();
  return true;
}

// A zero-ended text at `at`, moving on past its 00.
bool text(const uint8_t* record, size_t size, size_t& at, std::string& out) {
  const void* end = std::memchr(record + at, 0, size - at);
  if (!end) return false;
  const size_t n = static_cast<const uint8_t*>(end) - (record + at);
  out.assign(reinterpret_cast<const char*>(record + at), n);
  at += n + 1;
  return true;
}

}  // namespace

std::string FirmwareJob::line() const {
  return "name=" + fileName + " size=" + std::to_string(fileSize) + " destination=" + destination +
         " checksum=" + (checksumOk ? "ok" : "bad") + " end=" + (endOk ? "ok" : "bad") +
         " sum=" + std::to_string(fileSum);
}

FirmwareRead readFirmwareJob(const uint8_t* data, size_t size, FirmwareJob& job, size_t& length) {
  static const uint8_t kStart[3] = {kEsc, '\'', '1'};
  if (size > 0 && data[0] != kEsc) return FirmwareRead::NotAJob;
  if (std::memcmp(data, kStart, std::min<size_t>(size, 3)) != 0) return FirmwareRead::NotAJob;
  if (size < 6) return FirmwareRead::Incomplete;
  // The record: ESC, its length from the letter on, the letter and kind.
  const size_t recordLength = plat::bytes::le16(data + 4);
  if (data[3] != kEsc || recordLength < 2) {
    length = 3;
    return FirmwareRead::Damaged;
  }
  if (size < 6 + recordLength) return FirmwareRead::Incomplete;
  const uint8_t* record = data + 6;
  size_t at = 2;
  job = FirmwareJob{};
  std::string sizeText;
  const bool read = record[0] == 'h' && record[1] == 2 && expect(record, recordLength, at, kName) &&
                    text(record, recordLength, at, job.fileName) && expect(record, recordLength, at, kSize) &&
                    recordLength - at >= 4;
  if (!read) {
    length = 6 + recordLength;
    return FirmwareRead::Damaged;
  }
  job.fileSize = plat::bytes::le32(record + at);
  at += 4;
  if (!expect(record, recordLength, at, kDestination) || !text(record, recordLength, at, job.destination) ||
      at + 1 != recordLength) {
    length = 6 + recordLength;
    return FirmwareRead::Damaged;
  }
  uint8_t sum = 0;
  for (size_t i = 2; i < recordLength; ++i) sum = static_cast<uint8_t>(sum + record[i]);
  job.checksumOk = sum == 0;
  const size_t file = 6 + recordLength;
  if (size < file + job.fileSize + 3) return FirmwareRead::Incomplete;
  for (size_t i = 0; i < job.fileSize; ++i) job.fileSum = static_cast<uint8_t>(job.fileSum + data[file + i]);
  const uint8_t* end = data + file + job.fileSize;
  job.endOk = end[0] == kEsc && end[1] == 0 && end[2] == 0;
  length = file + job.fileSize + 3;
  return FirmwareRead::Complete;
}

std::string PrintJob::line() const {
  return "pages=" + std::to_string(pages) + " document=" + (documentEnd ? "whole" : "dropped");
}

bool startsPrintJob(const uint8_t* data, size_t size) {
  return size >= 7 && data[0] == kEsc && data[1] == '\'' && data[2] == '1' && data[3] == kEsc && data[6] == 'c';
}

FirmwareRead readPrintJob(const uint8_t* data, size_t size, PrintJob& job, size_t& length) {
  job = PrintJob{};
  size_t at = 3;
  while (at < size) {
    if (data[at] != kEsc) {
      ++at;
      continue;
    }
    // Job-control text: PJL after its universal exit, SIC commands.
    bool text = false;
    for (const std::string_view control : {std::string_view("%-12345X"), std::string_view("[K")}) {
      const size_t have = std::min(size - at - 1, control.size());
      if (std::memcmp(data + at + 1, control.data(), have) != 0) continue;
      if (have < control.size()) return FirmwareRead::Incomplete;
      at += 1 + control.size();
      text = true;
    }
    if (text) continue;
    if (size - at < 3) return FirmwareRead::Incomplete;
    const size_t recordLength = plat::bytes::le16(data + at + 1);
    if (recordLength == 0) {
      length = at + 3;
      return FirmwareRead::Complete;
    }
    if (size - at < 3 + recordLength) return FirmwareRead::Incomplete;
    const uint8_t letter = data[at + 3];
    if (letter == 'q') ++job.pages;
    if (letter == 'D') job.documentEnd = true;
    at += 3 + recordLength;
  }
  return FirmwareRead::Incomplete;
}

}  // namespace devsim
