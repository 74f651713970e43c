#pragma once
// The fixed blocks of the gateway database: the 520-byte database header,
// the 16108-byte gateway record with its twenty service-area groups, and the
// 500-byte job-log entry.  Every integer is little-endian.
#include <cstddef>
#include <cstdint>

namespace gatedb {

// HRESULT-style results of the store and the socket classes (0 success).
using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);

inline constexpr size_t kHeaderSize = 520;
inline constexpr size_t kRecordSize = 16108;
inline constexpr size_t kLogEntrySize = 500;
inline constexpr size_t kPathSize = 100;
inline constexpr size_t kCodeChars = 19;
inline constexpr size_t kNameChars = 20;
inline constexpr size_t kDomainChars = 50;
inline constexpr size_t kGroups = 20;
inline constexpr size_t kAreasPerGroup = 40;

#pragma pack(push, 1)
struct GatewayDBHeader {
  int32_t zero;
  int32_t version;
  int32_t recordCount;
  int32_t firstRecord;
  char name[100];
  char logName[100];
  char owner[20];
  char password[284];
};
static_assert(sizeof(GatewayDBHeader) == kHeaderSize);

struct ServiceGroup {
  char country[kCodeChars];
  char areas[kAreasPerGroup][kCodeChars];
  uint8_t padding;
  int32_t areaCount;
  int32_t allAreas;
};
static_assert(sizeof(ServiceGroup) == 788);

struct GatewayRecord {
  int32_t id;
  char name[kNameChars];
  char text1[20], text2[20], text3[20], text4[20], text5[20];
  char country[kCodeChars];
  char area[kCodeChars];
  char localNumber[23];
  char domain[kDomainChars];
  char text6[21];
  int32_t value;
  int32_t groupCount;
  int32_t reserved1;
  uint32_t usage;
  int32_t flags;
  uint8_t reserved2[72];
  ServiceGroup groups[kGroups];
};
static_assert(sizeof(GatewayRecord) == kRecordSize);
static_assert(offsetof(GatewayRecord, country) == 124);
static_assert(offsetof(GatewayRecord, domain) == 185);
static_assert(offsetof(GatewayRecord, usage) == 268);
static_assert(offsetof(GatewayRecord, flags) == 272);
static_assert(offsetof(GatewayRecord, groups) == 348);
#pragma pack(pop)

// Where the key block of a code query carries its two codes.
inline constexpr size_t kKeyCountryOffset = 0;
inline constexpr size_t kKeyAreaOffset = 18;

// The status word: status in the low half, the low 16 bits of the byte
// length in the high half.
inline constexpr uint32_t statusWord(uint16_t status, uint32_t length) {
  return uint32_t{status} | ((length & 0xFFFFu) << 16);
}
inline constexpr uint16_t statusOf(uint32_t word) { return static_cast<uint16_t>(word & 0xFFFFu); }
inline constexpr uint16_t lengthOf(uint32_t word) { return static_cast<uint16_t>(word >> 16); }

// Lookup modes sent with a lookup.
inline constexpr int32_t kAllMatches = 90;
inline constexpr int32_t kFirstMatch = 91;
inline constexpr int32_t kLeastUsed = 92;

// The length of a code field's text: up to its NUL, at most 19 characters.
size_t GetStringLength(const char* text, size_t max = kCodeChars);

}  // namespace gatedb
