#pragma once
// The protocol log "PtlLog.log": a ring of 130-byte records (128 columns and
// CR LF) shared by every device-stack process.  Record 0 holds the offset of
// the next record to write; writing wraps to offset 130 when the next offset
// reaches "Log File Size".  An entry is a text line or a hex dump.
//
// The file is opened for every entry with other writers denied, so the
// header and the records of one entry form one unit across processes; a
// writer that finds the file busy may retry.
#include <mfp/port_block.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace mfp {

inline constexpr const char* kProtocolLogName = "PtlLog.log";
inline constexpr size_t kLogRecordSize = 130;
inline constexpr size_t kLogTextColumns = 100;
inline constexpr size_t kLogDumpBytesPerRecord = 16;

// Results.
inline constexpr int kLogOpenFailed = -61;
inline constexpr int kLogReadFailed = -63;
inline constexpr int kLogWriteFailed = -64;

// Writes one entry.  `length` 0: `data` is a text (or null); above 0: that
// many bytes of `data` are dumped, at most LogDataSize.  0 when the entry was
// written or the log is off (LogFileSize or LogDataSize 0).
int WriteProtocolLog(const MfpPortBlock* table, int32_t code, const void* data, int32_t length);

// The same with `openTries` attempts to open the file, 1 ms apart.
int WriteProtocolLogTries(const MfpPortBlock* table, int32_t code, const void* data, int32_t length, int openTries);

// The attempts of the port server, the fax protocol and its sequences,
// which write while their clients write.
inline constexpr int kServerLogOpenTries = 7;

// The log file of a table: LogDirectory + "/PtlLog.log".
std::string ProtocolLogPath(const MfpPortBlock* table);

// Formats the records of one entry (without the header) into `out`; used by
// the writer and by tests.  `stamp` is the 21-character time stamp.
void FormatLogEntry(const char* stamp, int32_t code, const void* data, int32_t length, uint32_t dataLimit,
                    std::string& out);

// The time stamp of now: "yy/mm/dd hh:mm:ss.mmm".
std::string LogTimeStamp();

}  // namespace mfp
