#pragma once
// The open gateway database as the manager holds it: its header texts and
// record list, the 520-byte header exchanged with the server, the owner
// password kept as a salted hash, and the history of databases used
// ("gwdb.his").
#include <gatedesk/GatewayInfo.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gatedesk {

inline constexpr size_t kDbHeaderSize = 520;
inline constexpr size_t kDbRecordSize = 16108;
inline constexpr int32_t kDbFormatVersion = 2;
// The manager's registry key.
inline constexpr const char* kManagerKey = "Software\\Telvora\\Telvora Gateway Manager\\2.00.000";

struct GatewayDatabase {
  std::string name;      // the file's path as the server sees it, at most 99 characters
  std::string logName;   // at most 99
  std::string owner;     // at most 19
  std::string password;  // at most 19; held in clear in memory only
  int32_t recordCount = 0;
  int32_t firstRecord = 0;
  GatewayRecordList records;
};

using DbHeader = std::array<uint8_t, kDbHeaderSize>;

// The header of `db` with `version` and the record count: texts cut to fit
// with their zero byte; the password goes into the reserved bytes as a
// salted hash and its own field stays empty.
DbHeader BuildDbHeader(const GatewayDatabase& db, int32_t version, int32_t recordCount);

// A header's fields.  `password` holds a clear password of an older
// header; `hasHash` tells that the reserved bytes hold a hash instead.
struct DbHeaderFields {
  int32_t version = 0;
  int32_t recordCount = 0;
  int32_t firstRecord = 0;
  std::string name;
  std::string logName;
  std::string owner;
  std::string password;
  bool hasHash = false;
};
DbHeaderFields ReadDbHeader(const DbHeader& header);
// Whether `typed` is the owner password of the header: compared with the
// hash when it holds one, else with its clear password (case counts).
bool PasswordMatches(const DbHeader& header, const std::string& typed);

struct HistoryEntry {
  std::string database;
  std::string server;
  std::string owner;
  std::string recordCount;  // decimal
  bool operator==(const HistoryEntry&) const = default;
};
inline constexpr size_t kHistoryMax = 10;

std::vector<uint8_t> EncodeHistory(const std::vector<HistoryEntry>& entries);
// Appends the entries of `bytes` to `out`; false when the stream is cut short.
bool DecodeHistory(const std::vector<uint8_t>& bytes, std::vector<HistoryEntry>& out);

}  // namespace gatedesk
