#pragma once
// Address books of the older format: a 32-byte header (first number 0, the
// record count at offset 24), an index of 16004 bytes that is read past,
// then 336-byte records of a fax number or an Internet-fax address.
#include <vornaddrbook/VornAddr.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace bookkeeper {

inline constexpr size_t kOldHeaderSize = 32;
inline constexpr size_t kOldIndexSize = 16004;
inline constexpr size_t kOldRecordSize = 336;

// True when the file opens and its first four bytes are 0.
bool isOldBook(const std::string& path);

// The entries of an old book's bytes, one per record, in file order.  The
// records end at the header's count or at the end of the bytes, whichever
// comes first; a record cut short by the end is dropped.
CVornAddrArray decodeOldBook(std::span<const uint8_t> bytes);

// Reads the old book at `path`; false when it cannot be read.
bool readOldBook(const std::string& path, CVornAddrArray& out);

}  // namespace bookkeeper
