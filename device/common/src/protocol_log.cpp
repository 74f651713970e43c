// The protocol log writer.
#include <mfp/protocol_log.h>

#include <plat/log.h>
#include <plat/text.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace mfp {

namespace {

constexpr size_t kLogCodeColumn = 22;
constexpr size_t kLogDataColumn = 28;
constexpr size_t kLogCharColumn = 76;
constexpr size_t kLogLineColumns = 128;

// Entries of several threads of one process never interleave.
std::mutex& logThreadLock() {
  static std::mutex m;
  return m;
}

void blankRecord(char* rec) {
  std::memset(rec, ' ', kLogLineColumns);
  rec[128] = '\r';
  rec[129] = '\n';
}

}  // namespace

std::string LogTimeStamp() {
  const plat::log::Stamp t = plat::log::localNow();
  char full[96];
  std::snprintf(full, sizeof full, "%04d/%02d/%02d %02d:%02d:%02d.%03u", t.year, t.month, t.day, t.hour, t.minute,
                t.second, plat::log::tickCount() % 1000u);
  const size_t len = std::strlen(full);
  return std::string(full + (len > 21 ? len - 21 : 0));
}

void FormatLogEntry(const char* stamp, int32_t code, const void* data, int32_t length, uint32_t dataLimit,
                    std::string& out) {
  out.clear();
  char rec[kLogRecordSize];
  blankRecord(rec);
  std::memcpy(rec, stamp, std::min<size_t>(std::strlen(stamp), 21));
  char codeText[16];
  std::snprintf(codeText, sizeof codeText, "%5d", static_cast<int>(code));
  std::memcpy(rec + kLogCodeColumn, codeText, 5);

  if (length <= 0 || data == nullptr) {
    if (data != nullptr) {
      const char* text = static_cast<const char*>(data);
      size_t n = 0;
      while (static_cast<unsigned char>(text[n]) >= 0x20) ++n;
      // A character cut by the column limit is left out whole.
      const std::string_view shown = plat::text::cutAtBoundary(std::string_view(text, n), kLogTextColumns);
      std::memcpy(rec + kLogDataColumn, shown.data(), shown.size());
    }
    out.append(rec, kLogRecordSize);
    return;
  }

  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  const size_t total = std::min<size_t>(static_cast<size_t>(length), dataLimit);
  size_t pos = 0;
  do {
    const size_t n = std::min(kLogDumpBytesPerRecord, total - pos);
    for (size_t i = 0; i < n; ++i) {
      const uint8_t b = bytes[pos + i];
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x ", b);
      std::memcpy(rec + kLogDataColumn + 3 * i, hex, 3);
      // Bytes that are no printable ASCII show as '.', so the file stays UTF-8.
      rec[kLogCharColumn + i] = (b < 0x20 || b > 0x7F) ? '.' : static_cast<char>(b);
    }
    out.append(rec, kLogRecordSize);
    pos += n;
    blankRecord(rec);
  } while (pos < total);
}

std::string ProtocolLogPath(const MfpPortBlock* table) {
  std::string folder(table->LogDirectory, strnlen(table->LogDirectory, sizeof table->LogDirectory));
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + kProtocolLogName;
}

int WriteProtocolLog(const MfpPortBlock* table, int32_t code, const void* data, int32_t length) {
  return WriteProtocolLogTries(table, code, data, length, 1);
}

int WriteProtocolLogTries(const MfpPortBlock* table, int32_t code, const void* data, int32_t length, int openTries) {
  if (table == nullptr || table->LogDataSize == 0 || table->LogFileSize == 0) return 0;
  std::lock_guard<std::mutex> guard(logThreadLock());
  std::string records;
  FormatLogEntry(LogTimeStamp().c_str(), code, data, length, table->LogDataSize, records);
  std::vector<std::string> lines;
  for (size_t off = 0; off < records.size(); off += kLogRecordSize)
    lines.push_back(records.substr(off, kLogRecordSize));
  // Others may read while this process writes; a second writer's open fails.
  const plat::log::RingLayout ring{static_cast<uint32_t>(kLogRecordSize), table->LogFileSize};
  switch (plat::log::writeRing(ProtocolLogPath(table), ring, lines, true, openTries)) {
    case plat::log::RingResult::Written: return 0;
    case plat::log::RingResult::OpenFailed: return kLogOpenFailed;
    case plat::log::RingResult::ReadFailed: return kLogReadFailed;
    case plat::log::RingResult::WriteFailed: return kLogWriteFailed;
  }
  return kLogWriteFailed;
}

}  // namespace mfp
