#pragma once
// The records of the address-book file (".tfb"): an 8-byte header, then one
// record per entry, a distribution list followed at once by its members'
// records (version 2 only).  Integers are 32-bit little-endian; texts are
// NUL-terminated inside their fields, except a domain of the full 256 bytes,
// which the zero bytes after it end.
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the address-book records are read and written in place as little-endian");

#pragma pack(push, 1)

struct ABRECORDHDR {
  int32_t nVersion;  // 1 or 2
  int32_t nEntries;  // top-level entries; list members are not counted
};

// Version 1: 488 bytes, no members.
struct ABRECORD {
  int32_t nAddrType;       // eADDRTYPE
  char szCountryCode[20];  // at most 19 bytes
  char szAreaCode[20];     // at most 19
  char szLocalPhone[24];   // at most 23
  char szAlias[81];        // alias, or a list's name; at most 80
  char szUserName[81];     // IFAX: the e-mail address before its first "@"; at most 80
  char szDomain[256];      // IFAX: the part after it; at most 256
  char reserved[2];        // zero
};

// Version 2: the same fields, then the member count and zeros.
struct ABRECORD_V2 {
  int32_t nAddrType;
  char szCountryCode[20];
  char szAreaCode[20];
  char szLocalPhone[24];
  char szAlias[81];
  char szUserName[81];
  char szDomain[256];
  char reserved[2];
  int32_t nMemberCount;  // records of list members that follow; 0 in all others
  char reserved2[16];    // zero
};

#pragma pack(pop)

static_assert(sizeof(ABRECORDHDR) == 8);
static_assert(sizeof(ABRECORD) == 488);
static_assert(sizeof(ABRECORD_V2) == 508);
static_assert(offsetof(ABRECORD_V2, szCountryCode) == 4);
static_assert(offsetof(ABRECORD_V2, szAreaCode) == 24);
static_assert(offsetof(ABRECORD_V2, szLocalPhone) == 44);
static_assert(offsetof(ABRECORD_V2, szAlias) == 68);
static_assert(offsetof(ABRECORD_V2, szUserName) == 149);
static_assert(offsetof(ABRECORD_V2, szDomain) == 230);
static_assert(offsetof(ABRECORD_V2, reserved) == 486);
static_assert(offsetof(ABRECORD_V2, nMemberCount) == 488);
static_assert(offsetof(ABRECORD_V2, reserved2) == 492);
static_assert(offsetof(ABRECORD, reserved) == 486);
