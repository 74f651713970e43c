#pragma once
// Little-endian numbers in byte buffers.
#include <faxcodec/tiff_layout.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sheetkit {

using Bytes = std::vector<uint8_t>;

inline uint16_t getU16(const uint8_t* p) { return faxcodec::kLittleEndian.get16(p); }
inline uint32_t getU32(const uint8_t* p) { return faxcodec::kLittleEndian.get32(p); }
inline void putU16(uint8_t* p, uint32_t v) { faxcodec::kLittleEndian.put16(p, v); }
inline void putU32(uint8_t* p, uint32_t v) { faxcodec::kLittleEndian.put32(p, v); }

inline void appendU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

}  // namespace sheetkit
