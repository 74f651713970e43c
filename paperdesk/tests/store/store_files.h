#pragma once
// Reading a store file's bytes and its little-endian fields in tests.
#include <gtest/gtest.h>
#include <plat/file.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pdtest {

inline std::vector<uint8_t> bytesOf(const std::string& path) {
  std::vector<uint8_t> out;
  EXPECT_EQ(plat::file::readWhole(path, out), plat::file::Status::Ok) << path;
  return out;
}
inline uint32_t wordAt(const std::vector<uint8_t>& b, size_t offset) {
  uint32_t v = 0;
  if (offset + 4 <= b.size()) std::memcpy(&v, b.data() + offset, 4);
  return v;
}
inline std::string textAt(const std::vector<uint8_t>& b, size_t offset) {
  return offset < b.size() ? std::string(reinterpret_cast<const char*>(b.data() + offset), strnlen(reinterpret_cast<const char*>(b.data() + offset), b.size() - offset)) : std::string();
}

}  // namespace pdtest
