// Fields of separated texts.
#include <plat/export.h>
#include <zelcmn/gen.h>

#include <cstring>

#include "base/gen.h"

namespace zel::gen {

std::optional<std::string_view> field(std::string_view text, int32_t n, char separator) {
  if (n < 1) return std::nullopt;
  size_t start = 0;
  for (int32_t i = 1; i < n; ++i) {
    size_t next = text.find(separator, start);
    if (next == std::string_view::npos) return std::nullopt;
    start = next + 1;
  }
  size_t end = text.find(separator, start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

int32_t fieldCount(std::string_view text, char separator) {
  int32_t count = 0;
  for (char c : text) count += c == separator;
  return count;
}

}  // namespace zel::gen

NV_ENTRY int32_t GenGetOneFieldFromStr(const char* text, int32_t n, char* out, char separator) {
  return plat::guardedEntry(int32_t(-1), [&]() -> int32_t {
    if (!out) return -1;
    out[0] = '\0';
    if (!text) return -1;
    std::optional<std::string_view> f = zel::gen::field(text, n, separator);
    if (!f) return -1;
    std::memcpy(out, f->data(), f->size());
    out[f->size()] = '\0';
    return 0;
  });
}

NV_ENTRY int32_t GenGetFieldCountFromStr(const char* text, int32_t* count, char separator) {
  return plat::guardedEntry(int32_t(0), [&]() -> int32_t {
    if (count) *count = text ? zel::gen::fieldCount(text, separator) : 0;
    return 0;
  });
}
