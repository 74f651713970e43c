#pragma once
// The command codes of a session and the sub-operations of the lookups, one
// list for the server's dispatcher and its client.
#include <cstdint>

namespace gatedb {

enum DBServerCommand : int32_t {
  kGetHeader = 11,
  kSetHeader = 12,
  kGetRecordList = 13,
  kSetRecordList = 14,
  kLookup = 15,
  kSetRecord = 16,
  kAppendRecords = 17,
  kGetLog = 18,
  kQuery = 28,
  kAppendToLog = 29,
  kGetAll = 31,
  kSetAll = 32,
  kOpenReadWrite = 201,
  kCreate = 202,
  kOpenReadOnly = 203,
  kCloseFile = 204,
  // The suite's own addition: the database files and data folders the
  // server offers, for a client to choose from.  Reply: int32 205, uint32
  // count, then `count` paths of kPathSize bytes, folders ending in '\'.
  // A server without it ends the session, as for any unknown code.
  kListDatabases = 205,
};

// Sub-operations of 15 and 28.
inline constexpr int32_t kByName = 50;
inline constexpr int32_t kById = 51;
inline constexpr int32_t kByDomain = '<';
inline constexpr int32_t kByCode = '=';

// Reply words.
inline constexpr int32_t kReplyOk = 1;
inline constexpr int32_t kReplyFailed = 2;

}  // namespace gatedb
