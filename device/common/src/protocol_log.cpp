// The protocol log writer.
#include <mfp/protocol_log.h>

#include <plat/file.h>
#include <plat/text.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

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
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  const auto tick =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  char full[96];
  std::snprintf(full, sizeof full, "%04d/%02d/%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(tick % 1000));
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
  const std::string path = ProtocolLogPath(table);
  // Others may read while this process writes; a second writer's open fails.
  plat::file::File file;
  plat::file::Status opened = plat::file::Status::IoError;
  for (int attempt = 0; attempt < std::max(openTries, 1); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    opened = file.open(path, plat::file::kReadWrite, plat::file::kShareRead, plat::file::Create::OpenAlways);
    if (opened == plat::file::Status::Ok) break;
  }
  if (opened != plat::file::Status::Ok) return kLogOpenFailed;

  uint64_t size = 0;
  uint64_t next = kLogRecordSize;
  char header[kLogRecordSize];
  if (file.size(size) == plat::file::Status::Ok && size == 0) {
    blankRecord(header);
    if (file.writeAt(0, header, kLogRecordSize) != plat::file::Status::Ok) return kLogWriteFailed;
  } else {
    if (file.readAt(0, header, kLogRecordSize) != plat::file::Status::Ok) return kLogReadFailed;
    // The decimal number before the first space.
    uint64_t v = 0;
    for (size_t i = 0; i < kLogRecordSize && header[i] >= '0' && header[i] <= '9' && v < (1ull << 40); ++i)
      v = v * 10 + static_cast<uint64_t>(header[i] - '0');
    next = v;
  }
  // A damaged header (not on a record boundary, or past the ring) starts
  // the ring again.
  if (next < kLogRecordSize || next % kLogRecordSize != 0 || next >= table->LogFileSize) next = kLogRecordSize;

  std::string records;
  FormatLogEntry(LogTimeStamp().c_str(), code, data, length, table->LogDataSize, records);
  for (size_t off = 0; off < records.size(); off += kLogRecordSize) {
    if (file.writeAt(next, records.data() + off, kLogRecordSize) != plat::file::Status::Ok) return kLogWriteFailed;
    next += kLogRecordSize;
    if (next >= table->LogFileSize) next = kLogRecordSize;
  }
  blankRecord(header);
  char num[24];
  const int len = std::snprintf(num, sizeof num, "%llu", static_cast<unsigned long long>(next));
  std::memcpy(header, num, static_cast<size_t>(len));
  if (file.writeAt(0, header, kLogRecordSize) != plat::file::Status::Ok) return kLogWriteFailed;
  return 0;
}

}  // namespace mfp
