/*
 * Appends, overwrites or reads 16- and 32-bit values low byte first; the 32-bit writers are built
 * from two 16-bit ones, low half first.
 */
#pragma once
// Little-endian numbers in byte buffers, for the headers the viewer writes
// and reads.
#include <faxcodec/tiff_layout.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pageglass {

inline void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
// Overwrites in place without growing the buffer, so at + 2 must not exceed b.size(); 0x1234 is
// stored as 34 12.
inline void set16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  set16(b, at, v & 0xFFFF);
  set16(b, at + 2, v >> 16);
}
inline uint16_t get16(const uint8_t* p) { return faxcodec::kLittleEndian.get16(p); }
inline uint32_t get32(const uint8_t* p) { return faxcodec::kLittleEndian.get32(p); }

}  // namespace pageglass
