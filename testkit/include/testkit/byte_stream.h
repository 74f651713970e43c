#pragma once
// Bytes in memory behind the (context, buffer, size) read and write
// callbacks that stream readers and writers take (CUPS raster's, for one).
#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testkit {

struct ByteStream {
  std::vector<uint8_t> bytes;
  size_t at = 0;  // the next byte `get` reads

  static ssize_t put(void* ctx, unsigned char* data, size_t n) {
    auto* s = static_cast<ByteStream*>(ctx);
    s->bytes.insert(s->bytes.end(), data, data + n);
    return ssize_t(n);
  }
  static ssize_t get(void* ctx, unsigned char* data, size_t n) {
    auto* s = static_cast<ByteStream*>(ctx);
    n = std::min(n, s->bytes.size() - s->at);
    std::memcpy(data, s->bytes.data() + s->at, n);
    s->at += n;
    return ssize_t(n);
  }
};

}  // namespace testkit
