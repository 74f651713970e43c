#include "test_areas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace ictest {
namespace {

unsigned bitsOf(uint16_t type) {
  switch (type) {
    case IC_BW: return 1;
    case IC_GRAY16:
    case IC_RGB8:
    case IC_RGB16: return 4;
    case IC_RGB16M: return 24;
    default: return 8;
  }
}

uint32_t mix(uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

}  // namespace

std::string describe(const Picture& p) {
  std::ostringstream o;
  o << "type " << p.type << " " << p.width << "x" << p.height << ":";
  for (uint32_t r = 0; r < p.height && r < 8; ++r) {
    o << "\n ";
    for (uint32_t c = 0; c < p.width && c < 16; ++c) o << " " << std::hex << p.at(c, r) << std::dec;
  }
  return o.str();
}

std::string describe(const Layout& l) {
  std::ostringstream o;
  o << (l.bottomUp ? "bottom-up" : "top-down") << " x " << l.x << " y " << l.y << (l.bgr ? " bgr" : " rgb")
    << (l.linesGiven ? "" : " no-lines");
  return o.str();
}

uint32_t clampToType(uint16_t type, uint32_t v) {
  switch (bitsOf(type)) {
    case 1: return v & 1;
    case 4: return v & 15;
    case 8: return v & 255;
    default: return v & 0xFFFFFF;
  }
}

Picture randomPicture(uint16_t type, uint32_t width, uint32_t height, uint32_t seed) {
  Picture p(type, width, height);
  uint32_t s = seed * 2654435761u + 1;
  for (auto& v : p.px) v = clampToType(type, mix(s));
  return p;
}

std::vector<Layout> allLayouts() {
  return {
      {false, 0, 0, false, true}, {true, 0, 0, true, true},   {false, 3, 2, true, false},
      {true, 5, 1, false, true},  {false, 9, 3, false, true}, {true, 12, 4, true, true},
  };
}

Area::Area(uint16_t type, uint32_t width, uint32_t height, const Layout& l) {
  unsigned bits = bitsOf(type);
  uint32_t stride = static_cast<uint32_t>(((uint64_t(l.x) + width + 5) * bits + 7) / 8 + 3);
  uint32_t lines = l.y + height + 2;
  bytes.resize(size_t(stride) * lines);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x5A ^ (i * 37));
  info.wImgType = type;
  info.wBGROrder = l.bgr ? 1 : 0;
  info.wBottomUp = l.bottomUp ? 1 : 0;
  info.dwX = l.x;
  info.dwY = l.y;
  info.dwWidth = width;
  info.dwHeight = height;
  info.lpBits = bytes.data();
  info.dwBytesPerLine = stride;
  info.dwLines = (l.bottomUp || l.linesGiven) ? lines : 0;
  initial_ = bytes;
  saved_ = bytes;
}

Area::Area(const Picture& p, const Layout& l) : Area(p.type, p.width, p.height, l) {
  load(p);
  initial_ = bytes;
  saved_ = bytes;
}

uint8_t* Area::pixelLine(uint32_t r) {
  uint32_t lines = static_cast<uint32_t>(bytes.size() / info.dwBytesPerLine);
  uint32_t mem = info.wBottomUp ? lines - info.dwY - 1 - r : info.dwY + r;
  return bytes.data() + size_t(mem) * info.dwBytesPerLine;
}
const uint8_t* Area::pixelLine(uint32_t r) const { return const_cast<Area*>(this)->pixelLine(r); }

uint32_t Area::get(uint32_t c, uint32_t r) const {
  const uint8_t* line = pixelLine(r);
  uint64_t x = uint64_t(info.dwX) + c;
  switch (bitsOf(info.wImgType)) {
    case 1: return (line[x / 8] >> (7 - x % 8)) & 1;
    case 4: return x % 2 ? line[x / 2] & 15 : line[x / 2] >> 4;
    case 8: return line[x];
    default: {
      const uint8_t* p = line + 3 * x;
      uint32_t red = info.wBGROrder ? p[2] : p[0], blue = info.wBGROrder ? p[0] : p[2];
      return red << 16 | uint32_t(p[1]) << 8 | blue;
    }
  }
}

void Area::set(uint32_t c, uint32_t r, uint32_t v) {
  uint8_t* line = pixelLine(r);
  uint64_t x = uint64_t(info.dwX) + c;
  switch (bitsOf(info.wImgType)) {
    case 1: {
      uint8_t m = uint8_t(0x80 >> (x % 8));
      line[x / 8] = uint8_t((line[x / 8] & ~m) | ((v & 1) ? m : 0));
      break;
    }
    case 4: {
      uint8_t& b = line[x / 2];
      b = x % 2 ? uint8_t((b & 0xF0) | (v & 15)) : uint8_t((b & 0x0F) | ((v & 15) << 4));
      break;
    }
    case 8: line[x] = uint8_t(v); break;
    default: {
      uint8_t* p = line + 3 * x;
      p[info.wBGROrder ? 2 : 0] = uint8_t(v >> 16);
      p[1] = uint8_t(v >> 8);
      p[info.wBGROrder ? 0 : 2] = uint8_t(v);
    }
  }
}

void Area::load(const Picture& p) {
  for (uint32_t r = 0; r < p.height && r < info.dwHeight; ++r)
    for (uint32_t c = 0; c < p.width && c < info.dwWidth; ++c) set(c, r, p.at(c, r));
}

Picture Area::read() const {
  Picture p(info.wImgType, info.dwWidth, info.dwHeight);
  for (uint32_t r = 0; r < p.height; ++r)
    for (uint32_t c = 0; c < p.width; ++c) p.at(c, r) = get(c, r);
  return p;
}

void Area::fill(uint32_t v) {
  for (uint32_t r = 0; r < info.dwHeight; ++r)
    for (uint32_t c = 0; c < info.dwWidth; ++c) set(c, r, v);
}

bool Area::insideBit(size_t byteIndex, unsigned bit) const {
  uint32_t stride = info.dwBytesPerLine;
  uint32_t lines = static_cast<uint32_t>(bytes.size() / stride);
  uint32_t mem = static_cast<uint32_t>(byteIndex / stride);
  uint32_t y = info.wBottomUp ? lines - 1 - mem : mem;
  if (y < info.dwY || y >= info.dwY + info.dwHeight) return false;
  uint64_t bitInLine = uint64_t(byteIndex % stride) * 8 + bit;
  uint64_t x = bitInLine / bitsOf(info.wImgType);
  return x >= info.dwX && x < uint64_t(info.dwX) + info.dwWidth;
}

bool Area::outsideIntact() const {
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t diff = bytes[i] ^ initial_[i];
    if (!diff) continue;
    for (unsigned bit = 0; bit < 8; ++bit)
      if ((diff & (0x80 >> bit)) && !insideBit(i, bit)) return false;
  }
  return true;
}

std::vector<int>& ProgressLog::steps() {
  static std::vector<int> s;
  return s;
}
void ProgressLog::record(int32_t step, int32_t total) {
  EXPECT_EQ(total, 50);
  steps().push_back(step);
}

Picture convertPlain(const Picture& source, const Picture& before, const Convert& f) {
  Area s(source), d(before);
  EXPECT_EQ(f(&s.info, &d.info), IC_OK);
  return d.read();
}

void expectEveryLayout(const Picture& source, const Picture& before, const Picture& want, const Convert& f) {
  for (const Layout& sl : allLayouts()) {
    for (const Layout& dl : allLayouts()) {
      Area s(source, sl), d(before, dl);
      ASSERT_EQ(f(&s.info, &d.info), IC_OK) << describe(sl) << " into " << describe(dl);
      Picture got = d.read();
      EXPECT_EQ(got, want) << describe(sl) << " into " << describe(dl) << "\n"
                           << describe(got) << "\nwant " << describe(want);
      EXPECT_TRUE(d.outsideIntact()) << describe(sl) << " into " << describe(dl);
      EXPECT_TRUE(s.unchanged()) << describe(sl) << " into " << describe(dl);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

IC_PALINFO fixedPalette(uint16_t type) {
  IC_PALINFO p{};
  p.wImgType = type;
  EXPECT_EQ(icGetColorPalette(&p), IC_OK);
  return p;
}

}  // namespace ictest
