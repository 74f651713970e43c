// Bilevel kernels for black and white (one plane of bits) and 8 colours
// (three planes, nibble bits 0 to 2): bits are repeated with a half-way
// switch to the next pixel when enlarging, and averaged, thresholded and
// error-diffused when reducing.  Outputs set or clear single bits.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "packing.h"
#include "resconv_kernels.h"
#include "resconv_schedule.h"

namespace morph::resconv {

namespace {

struct Planes {
  unsigned count;  // 1 for black and white, 3 for 8 colours

  unsigned get(const uint8_t* row, uint64_t x, unsigned p) const {
    if (count == 1) return bitAt(row, static_cast<uint32_t>(x));
    return (row[x / 2] >> ((x & 1 ? 0 : 4) + p)) & 1;
  }
  void put(uint8_t* row, uint64_t x, unsigned p, unsigned v) const {
    if (count == 1) return setBit(row, static_cast<uint32_t>(x), v);
    const uint8_t mask = static_cast<uint8_t>(1u << ((x & 1 ? 0 : 4) + p));
    row[x / 2] = static_cast<uint8_t>(v ? row[x / 2] | mask : row[x / 2] & ~mask);
  }
};

Planes planesOf(const Format& f) { return {f.bits == 1 ? 1u : 3u}; }

// Outputs of a run that repeat the pixel itself before switching to the next.
uint64_t ownOutputs(uint32_t from, uint32_t to) {
  const uint64_t m = static_cast<uint64_t>(std::trunc(static_cast<double>(to) / from));
  return std::max<uint64_t>(1, m / 2);
}

// The average of a group (255 a set bit) plus the error carried to it,
// limited and thresholded; the error left over goes on.
inline unsigned diffuse(double sum, double count, double& error) {
  double v = sum / count + error;
  if (v > 255) v = 255;
  else if (v < 0) v = 0;
  const bool on = v > 127.5;
  error = on ? v - 255 : v;
  return on;
}

}  // namespace

void bilevelHorizontal(const Format& f, const Pass& p) {
  const Planes planes = planesOf(f);
  const uint64_t own = p.from < p.to ? ownOutputs(p.from, p.to) : 0;
  for (uint32_t y = 0; y < p.rows; ++y) {
    const uint8_t* in = p.inRow(y);
    uint8_t* out = p.outRow(y);
    if (p.from < p.to) {
      enlargeRuns(p.from, p.to, [&](uint32_t i, uint64_t first, uint64_t n) {
        const uint32_t next = i + 1 < p.from ? i + 1 : i;
        for (unsigned q = 0; q < planes.count; ++q) {
          const unsigned a = planes.get(in, i, q), b = planes.get(in, next, q);
          for (uint64_t k = 0; k < n; ++k) planes.put(out, first + k, q, k < own ? a : b);
        }
      });
      continue;
    }
    double sum[3] = {0, 0, 0}, error[3] = {0, 0, 0};
    unsigned count = 0;
    reduceBilevel(
        p.from, p.to,
        [&](uint32_t i) {
          ++count;
          for (unsigned q = 0; q < planes.count; ++q)
            if (planes.get(in, i, q)) sum[q] += 255;
        },
        [&](uint32_t j) {
          for (unsigned q = 0; q < planes.count; ++q) {
            planes.put(out, j, q, diffuse(sum[q], count, error[q]));
            sum[q] = 0;
          }
          count = 0;
        });
  }
}

int bilevelVertical(const Format& f, const Pass& p) {
  const Planes planes = planesOf(f);
  if (p.from < p.to) {
    const uint64_t own = ownOutputs(p.from, p.to);
    enlargeRuns(p.from, p.to, [&](uint32_t i, uint64_t first, uint64_t n) {
      const uint32_t next = i + 1 < p.from ? i + 1 : i;
      for (uint64_t k = 0; k < n; ++k) std::memcpy(p.outRow(first + k), p.inRow(k < own ? i : next), p.rowLength);
    });
    return 1;
  }
  // A sum and an error a column and plane, carried down the image.
  const size_t cells = size_t(p.width) * planes.count;
  std::unique_ptr<double[]> sum(new (std::nothrow) double[cells ? cells : 1]());
  std::unique_ptr<double[]> error(new (std::nothrow) double[cells ? cells : 1]());
  if (!sum || !error) return 0;
  unsigned rows = 0;
  reduceBilevel(
      p.from, p.to,
      [&](uint32_t i) {
        ++rows;
        const uint8_t* row = p.inRow(i);
        for (uint32_t x = 0; x < p.width; ++x)
          for (unsigned q = 0; q < planes.count; ++q)
            if (planes.get(row, x, q)) sum[size_t(x) * planes.count + q] += 255;
      },
      [&](uint32_t j) {
        uint8_t* row = p.outRow(j);
        for (uint32_t x = 0; x < p.width; ++x) {
          for (unsigned q = 0; q < planes.count; ++q) {
            const size_t c = size_t(x) * planes.count + q;
            planes.put(row, x, q, diffuse(sum[c], rows, error[c]));
            sum[c] = 0;
          }
        }
        rows = 0;
      });
  return 1;
}

}  // namespace morph::resconv
