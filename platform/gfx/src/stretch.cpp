// Stretching a source rectangle onto a target rectangle.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "blit.h"
#include "pixels.h"

namespace plat::gfx {

namespace {

// Source pixels [first, first + weights.size()) and their shares of one
// target pixel, in units of 1 / target length; the shares add up to the
// source length.
struct Footprint {
  int first = 0;
  std::vector<int64_t> weights;
};

Footprint footprint(int index, int srcLength, int dstLength) {
  int64_t start = int64_t(index) * srcLength, end = start + srcLength;
  Footprint f;
  f.first = int(start / dstLength);
  int last = int((end - 1) / dstLength);
  for (int j = f.first; j <= last; ++j) {
    int64_t lo = std::max(start, int64_t(j) * dstLength);
    int64_t hi = std::min(end, int64_t(j + 1) * dstLength);
    f.weights.push_back(hi - lo);
  }
  return f;
}

// Source index under the centre of target pixel i.
int centreSample(int i, int srcLength, int dstLength) {
  return int((int64_t(2 * i + 1) * srcLength) / (int64_t(2) * dstLength));
}

// The 8 x 8 ordered-dither thresholds (2..254) of halftoned 1-bit targets.
constexpr uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

class Stretcher {
 public:
  Stretcher(Surface& dst, const Rect& target, const Rect& source,
            const detail::SourceReader& reader, const detail::RopTable& op, const Region* clip)
      : dst_(dst), target_(target), source_(source), reader_(reader), op_(op), clip_(clip) {}

  // Sampling modes: each target pixel takes one source pixel, or (black on
  // white) the AND of the pixels it covers when the stretch shrinks.
  void sample(const Rect& area, bool combine) {
    int sw = source_.width(), sh = source_.height(), dw = target_.width(), dh = target_.height();
    bool mono = dst_.format() == PixelFormat::Mono1;
    // AND with white as all ones: an OR of black bits on 1-bit targets.
    auto merge = [mono](uint32_t a, uint32_t b) { return mono ? (a | b) : (a & b); };
    std::vector<uint32_t> row(static_cast<size_t>(sw)), merged(row), out(static_cast<size_t>(area.width()));
    for (int y = area.top; y < area.bottom; ++y) {
      int j = y - target_.top;
      int r0, r1;
      if (combine && dh < sh) {
        r0 = int(int64_t(j) * sh / dh);
        r1 = std::max(r0 + 1, int(int64_t(j + 1) * sh / dh));
      } else {
        r0 = centreSample(j, sh, dh);
        r1 = r0 + 1;
      }
      for (int r = r0; r < r1; ++r) {
        reader_.values(source_.top + r, source_.left, sw, r == r0 ? merged.data() : row.data());
        if (r != r0) {
          for (int i = 0; i < sw; ++i) merged[size_t(i)] = merge(merged[size_t(i)], row[size_t(i)]);
        }
      }
      for (int x = area.left; x < area.right; ++x) {
        int i = x - target_.left;
        uint32_t v;
        if (combine && dw < sw) {
          int c0 = int(int64_t(i) * sw / dw);
          int c1 = std::max(c0 + 1, int(int64_t(i + 1) * sw / dw));
          v = merged[size_t(c0)];
          for (int c = c0 + 1; c < c1; ++c) v = merge(v, merged[size_t(c)]);
        } else {
          v = merged[size_t(centreSample(i, sw, dw))];
        }
        out[size_t(x - area.left)] = v;
      }
      write(y, area, out);
    }
  }

  // Halftone: the area average of the covered source pixels, dithered on
  // 1-bit targets with a pattern aligned to the target's origin.
  void halftone(const Rect& area) {
    int sw = source_.width(), sh = source_.height(), dw = target_.width(), dh = target_.height();
    std::vector<Footprint> columns;
    for (int x = area.left; x < area.right; ++x) columns.push_back(footprint(x - target_.left, sw, dw));
    std::vector<Rgb> colours(static_cast<size_t>(sw));
    // Grey and 1-bit targets need the luminance only: one channel, not three.
    const bool grey = dst_.format() == PixelFormat::Mono1 || dst_.format() == PixelFormat::Grey8;
    const size_t channels = grey ? 1 : 3;
    std::vector<int64_t> sum(size_t(sw) * channels);
    std::vector<uint32_t> out(size_t(area.width()));
    const int64_t total = int64_t(sw) * sh;
    for (int y = area.top; y < area.bottom; ++y) {
      Footprint rows = footprint(y - target_.top, sh, dh);
      std::fill(sum.begin(), sum.end(), 0);
      for (size_t k = 0; k < rows.weights.size(); ++k) {
        reader_.colours(source_.top + rows.first + int(k), source_.left, sw, colours.data());
        int64_t w = rows.weights[k];
        for (size_t i = 0; i < size_t(sw); ++i) {
          const Rgb& c = colours[i];
          if (grey) {
            sum[i] += w * c.luma();
          } else {
            sum[i * 3] += w * c.r;
            sum[i * 3 + 1] += w * c.g;
            sum[i * 3 + 2] += w * c.b;
          }
        }
      }
      for (int x = area.left; x < area.right; ++x) {
        const Footprint& f = columns[size_t(x - area.left)];
        int64_t acc[3] = {0, 0, 0};
        for (size_t k = 0; k < f.weights.size(); ++k) {
          size_t i = size_t(f.first) + k;
          for (size_t c = 0; c < channels; ++c) acc[c] += f.weights[k] * sum[i * channels + c];
        }
        auto mean = [&](int64_t v) { return uint8_t((v + total / 2) / total); };
        uint32_t v;
        if (dst_.format() == PixelFormat::Mono1) {
          int threshold = kBayer[y & 7][x & 7] * 4 + 2;
          v = mean(acc[0]) > threshold ? 0u : 1u;
        } else if (grey) {
          v = mean(acc[0]);
        } else {
          v = detail::valueOf(dst_, Rgb{mean(acc[0]), mean(acc[1]), mean(acc[2])});
        }
        out[size_t(x - area.left)] = v;
      }
      write(y, area, out);
    }
  }

 private:
  void write(int y, const Rect& area, const std::vector<uint32_t>& values) {
    // The clip test stays out of the loop of an unclipped page.
    if (!clip_) {
      for (int x = area.left; x < area.right; ++x)
        detail::putValue(dst_, x, y, op_.apply(values[size_t(x - area.left)], detail::valueAt(dst_, x, y)));
      return;
    }
    for (int x = area.left; x < area.right; ++x) {
      if (!clip_->contains(x, y)) continue;
      detail::putValue(dst_, x, y, op_.apply(values[size_t(x - area.left)], detail::valueAt(dst_, x, y)));
    }
  }

  Surface& dst_;
  Rect target_;
  Rect source_;
  const detail::SourceReader& reader_;
  const detail::RopTable& op_;
  const Region* clip_;
};

}  // namespace

namespace detail {

bool stretchFrom(Surface& dst, const DeviceContext::State& st, const Rect& target,
                 const Surface& source, const Rect& from, Rop rop, Rgb srcBackground) {
  auto op = ropTable(rop, dst.format());
  if (!op || !dst.valid() || !source.valid()) return false;
  // Mirrored rectangles are not supported; a source rectangle must lie in the source.
  if (target.width() < 0 || target.height() < 0 || from.width() < 0 || from.height() < 0) return false;
  if (from.intersected(source.bounds()) != from) return false;
  if (target.empty() || from.empty()) return true;
  if (target.width() == from.width() && target.height() == from.height()) {
    return blitFrom(dst, st, target.left, target.top, target.width(), target.height(), source,
                    from.left, from.top, rop, srcBackground);
  }
  Rect area = target.intersected(st.drawable(dst));
  if (area.empty()) return true;
  Surface copy;
  const Surface& src = unaliased(source, dst, copy);
  SourceReader reader(src, srcBackground, dst, st.textColour, st.backgroundColour);
  Stretcher s(dst, target, from, reader, *op, st.region.get());
  switch (st.stretchMode) {
    case StretchMode::Halftone: s.halftone(area); break;
    case StretchMode::Nearest: s.sample(area, false); break;
    default: s.sample(area, true); break;
  }
  return true;
}

}  // namespace detail

bool DeviceContext::stretchBlt(const Rect& target, const Surface& src, const Rect& source, Rop rop) {
  return detail::stretchFrom(*target_, *state_, target, src, source, rop, kWhite);
}

bool DeviceContext::stretchBlt(const Rect& target, const DeviceContext& src, const Rect& source,
                               Rop rop) {
  return detail::stretchFrom(*target_, *state_, target, src.surface(), source, rop,
                             src.backgroundColour());
}

}  // namespace plat::gfx
