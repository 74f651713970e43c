#pragma once
// Little-endian fields of the tool messages, and the trace dump of each
// message that the status monitor sends or receives.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace sentinel {

inline uint32_t ReadU32(const std::vector<uint8_t>& m, size_t at) {
  uint32_t v = 0;
  if (m.size() >= at + 4) std::memcpy(&v, m.data() + at, 4);
  return v;
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  const auto* b = reinterpret_cast<const uint8_t*>(&v);
  out.insert(out.end(), b, b + 4);
}

inline void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  const auto* b = reinterpret_cast<const uint8_t*>(&v);
  out.insert(out.end(), b, b + 2);
}

inline void PutBytes(std::vector<uint8_t>& out, std::string_view bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// The bytes [at, at + n) of a message as text (empty when they are not all
// there).
inline std::string_view TextAt(const std::vector<uint8_t>& m, size_t at, size_t n) {
  if (m.size() < at || m.size() - at < n) return {};
  return {reinterpret_cast<const char*>(m.data()) + at, n};
}

// "<what> bRet = <result>" with the header fields, then the lines of the
// message's kind.
void TraceMessage(const char* what, int result, const std::vector<uint8_t>& message);

}  // namespace sentinel
