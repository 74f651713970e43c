#include "tables.h"

#include <cmath>
#include <cstring>

namespace morph {

int64_t roundTenths(double x) {
  if (!(x == x)) return 0;
  x = std::fmax(-1e15, std::fmin(1e15, x));
  double whole = std::trunc(x);
  if (x >= 0 && static_cast<int>((x - whole) * 10) >= 5) whole += 1;
  return static_cast<int64_t>(whole);
}

namespace {

// The base patterns of the ordered dithers, row by row.  Kind 6 is an
// irregular pattern (29 and 43 twice, no 27 and 42) and stays as it is.
const uint8_t kBase2a[4] = {0, 2, 3, 1};
const uint8_t kBase4a[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
const uint8_t kBase8a[64] = {0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26, 12, 44, 4,  36, 14, 46,
                             6,  38, 60, 28, 52, 20, 62, 30, 54, 22, 3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27,
                             49, 17, 57, 25, 15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};
const uint8_t kBase2b[4] = {0, 3, 2, 1};
const uint8_t kBase4b[16] = {0, 2, 14, 12, 8, 10, 5, 7, 15, 13, 1, 3, 4, 6, 9, 11};
const uint8_t kBase8b[64] = {5,  15, 51, 57, 62, 47, 21, 7,  17, 29, 33, 41, 49, 39, 31, 19, 45, 37, 25, 9,  11, 28,
                             35, 53, 61, 55, 23, 0,  3,  13, 43, 59, 63, 46, 20, 6,  4,  14, 50, 56, 48, 38, 30, 18,
                             16, 29, 32, 40, 10, 26, 34, 52, 44, 36, 24, 8,  2,  12, 43, 58, 60, 54, 22, 1};

}  // namespace

int BuildThresholdMatrix(unsigned kind, uint8_t matrix[256]) {
  struct Base {
    const uint8_t* rows;
    unsigned n;
  };
  static const Base kBases[7] = {{nullptr, 0}, {kBase2a, 2}, {kBase4a, 4}, {kBase8a, 8},
                                 {kBase2b, 2}, {kBase4b, 4}, {kBase8b, 8}};
  if (kind > 6) return 0;
  if (kind == 0) {
    std::memset(matrix, 128, 256);
    return 1;
  }
  const Base& b = kBases[kind];
  for (unsigned r = 0; r < 16; ++r) {
    for (unsigned c = 0; c < 16; ++c) {
      unsigned v = b.rows[(r % b.n) * b.n + c % b.n];
      matrix[r * 16 + c] = static_cast<uint8_t>(v * 256 / b.n / b.n + 128 / b.n / b.n);
    }
  }
  return 1;
}

namespace {

// Fills `table` by level: level k covers the grey values from the boundary
// between levels k - 1 and k (the mid-point of their values, rounded) up to
// the next boundary; `valueOf` gives what a level stores.
template <class ValueOf>
int buildLevels(unsigned n, uint8_t table[256], ValueOf valueOf) {
  if (n < 1 || n > 256) return 0;
  if (n == 1) {
    std::memset(table, 0, 256);
    return 1;
  }
  auto levelValue = [n](unsigned k) { return static_cast<double>(k * 255) / (n - 1); };
  auto boundary = [&](unsigned k) { return static_cast<unsigned>((levelValue(k - 1) + levelValue(k)) / 2 + 0.5); };
  unsigned level = 0;
  for (unsigned v = 0; v < 256; ++v) {
    while (level + 1 < n && v >= boundary(level + 1)) ++level;
    table[v] = valueOf(level, levelValue(level));
  }
  return 1;
}

}  // namespace

int BuildLevelIndexTable(unsigned n, uint8_t table[256]) {
  return buildLevels(n, table, [](unsigned k, double) { return static_cast<uint8_t>(k); });
}

int BuildLevelValueTable(unsigned n, uint8_t table[256]) {
  return buildLevels(n, table, [](unsigned, double value) { return static_cast<uint8_t>(value + 0.5); });
}

std::optional<uint8_t> thresholdOf(const ImgCvRange& range) {
  int64_t span = int64_t(range.max) - range.min;
  if (span == 0) return std::nullopt;
  double t = std::trunc(static_cast<double>(int64_t(range.value) - range.min) * 255 / span + 0.5);
  return static_cast<uint8_t>(t < 0 ? 0 : t > 255 ? 255 : t);
}

}  // namespace morph
