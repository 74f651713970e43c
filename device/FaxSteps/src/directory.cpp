// Page directories of received fax files.
#include "directory.h"

#include <plat/bytes.h>
#include <plat/text.h>
#include <plat/tiff.h>

#include <cstring>
#include <ctime>

namespace faxsteps {

namespace {

using plat::tiff::kAscii;
using plat::tiff::kLong;
using plat::tiff::kRational;
using plat::tiff::kShort;

class BlockWriter {
 public:
  BlockWriter(std::vector<uint8_t>& b, uint32_t at) : b_(b), at_(at) {}
  void entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    plat::tiff::putEntry(plat::tiff::kLittleEndian, b_.data() + 2 + plat::tiff::kEntryBytes * n_++, tag, type, count,
                         value);
  }
  // An entry whose value lies at block byte `local`.
  void entryAt(uint16_t tag, uint16_t type, uint32_t count, size_t local) {
    entry(tag, type, count, at_ + static_cast<uint32_t>(local));
  }
  void finish() { plat::bytes::putLe16(b_.data(), static_cast<uint16_t>(n_)); }
  void rational(size_t local, uint32_t numerator) {
    plat::bytes::putLe32(b_.data() + local, numerator);
    plat::bytes::putLe32(b_.data() + local + 4, 1);
  }
  void text(size_t local, const std::string& s, size_t room) {
    plat::text::copyToBuffer(reinterpret_cast<char*>(b_.data() + local), room, s);
  }

 private:
  std::vector<uint8_t>& b_;
  uint32_t at_;
  size_t n_ = 0;
};

}  // namespace

PageKind PageKindOf(uint16_t coding, uint16_t word10) {
  if (coding == kCodingRaw && word10 == 2) return PageKind::Bitmap;
  if (coding == kCodingJpeg) return PageKind::Jpeg;
  return PageKind::Fax;
}

bool ReceivedResolution(uint16_t code, uint32_t& x, uint32_t& y) {
  struct Row {
    uint16_t code;
    uint16_t x, y;
  };
  static constexpr Row kRows[] = {
      {1, 200, 100},        {2, 200, 200},        {4, 300, 300},        {8, 400, 400},        {16, 204, 98},
      {32, 204, 196},       {64, 204, 392},       {0x8001, 50, 50},     {0x8002, 60, 60},     {0x8004, 75, 75},
      {0x8008, 100, 100},   {0x8010, 120, 120},   {0x8020, 150, 150},   {0x8040, 180, 180},   {0x8080, 240, 240},
      {0x8100, 250, 250},   {0x8200, 300, 100},   {0x8400, 300, 200},   {0x8800, 360, 360},   {0x9000, 480, 480},
      {0xA000, 500, 500},
  };
  for (const Row& r : kRows)
    if (r.code == code) {
      x = r.x;
      y = r.y;
      return true;
    }
  return false;
}

bool ReceivedWidth(uint16_t word, uint32_t x, uint32_t& width) {
  width = 0;
  if (word & 0x8000) {
    width = word & 0x7FFF;
    return width != 0;
  }
  int column;
  if (x == 200 || x == 204) column = 0;
  else if (x == 300) column = 1;
  else if (x == 400) column = 2;
  else return false;
  static constexpr uint32_t kWidths[3][3] = {{1728, 2592, 3456}, {2048, 3072, 4096}, {2432, 4096, 4864}};
  const int row = word == 1 ? 0 : word == 2 ? 1 : word == 4 ? 2 : -1;
  if (row < 0) return false;
  width = kWidths[row][column];
  return true;
}

bool BuildDirectory(const PageSetup& setup, uint32_t at, uint16_t pageNumber, uint16_t pageCount,
                    const std::string& stamp, std::vector<uint8_t>& block, std::string& error) {
  uint32_t x = 0, y = 0, width = 0;
  if (!ReceivedResolution(setup.resolution, x, y)) {
    error = "    > error: 解像度異常";
    return false;
  }
  if (!ReceivedWidth(setup.width, x, width)) {
    error = "    > error: 用紙幅異常";
    return false;
  }
  const uint32_t length = (setup.length & 0x8000) ? (setup.length & 0x7FFFu) : 0xFFFFu;
  const uint32_t pages = static_cast<uint32_t>(pageNumber) | (static_cast<uint32_t>(pageCount) << 16);
  if (PageKindOf(setup.coding, setup.word10) == PageKind::Fax) {
    block.assign(kFaxDirectorySize, 0);
    BlockWriter w(block, at);
    const uint16_t c = setup.coding;
    // Compression: T.4 for MH and MR, T.6 for MMR, none for uncoded lines.
    const uint32_t compression = (c == kCodingMh || c == kCodingMr) ? 3 : c == kCodingMmr ? 4 : c == kCodingRaw ? 1 : 0;
    w.entry(254, kLong, 1, 2);
    w.entry(256, kShort, 1, width);
    w.entry(257, kShort, 1, length);
    w.entry(258, kShort, 1, 1);
    w.entry(259, kShort, 1, compression);
    w.entry(262, kShort, 1, 0);
    // The device's data is least significant bit first: FillOrder 2.
    w.entry(266, kShort, 1, 2);
    w.entryAt(269, kAscii, 34, 234);
    w.entryAt(273, kLong, 1, kFaxDirectorySize);
    w.entry(274, kShort, 1, 1);
    w.entry(277, kShort, 1, 1);
    w.entry(278, kLong, 1, 0xFFFFFFFFu);
    w.entry(279, kLong, 1, 0);
    w.entryAt(282, kRational, 1, 268);
    w.entryAt(283, kRational, 1, 276);
    if (c == kCodingMmr) w.entry(293, kLong, 1, 0);
    else w.entry(292, kLong, 1, c == kCodingMh ? 4 : c == kCodingMr ? 5 : 0);
    w.entry(296, kShort, 1, 2);
    w.entry(297, kShort, 2, pages);
    w.entryAt(306, kAscii, 20, 284);
    w.finish();
    w.rational(268, x);
    w.rational(276, y);
    w.text(284, stamp, 20);
    return true;
  }
  block.assign(kColourDirectorySize, 0);
  BlockWriter w(block, at);
  w.entry(254, kLong, 1, 0);
  w.entry(256, kShort, 1, width);
  w.entry(257, kShort, 1, length);
  w.entryAt(258, kShort, 3, 246);
  w.entry(259, kShort, 1, 7);
  // A colour fax page is JPEG over CIELAB (ITU-T L*a*b*), and says so; a
  // bitmap page is RGB.
  w.entry(262, kShort, 1, PageKindOf(setup.coding, setup.word10) == PageKind::Jpeg ? 10 : 2);
  w.entryAt(269, kAscii, 34, 252);
  w.entry(274, kShort, 1, 1);
  w.entry(277, kShort, 1, 3);
  w.entryAt(282, kRational, 1, 286);
  w.entryAt(283, kRational, 1, 294);
  w.entry(284, kShort, 1, 1);
  w.entry(296, kShort, 1, 2);
  w.entry(297, kShort, 2, pages);
  w.entryAt(306, kAscii, 20, 302);
  w.entry(322, kShort, 1, width);
  w.entry(323, kShort, 1, length);
  w.entryAt(324, kLong, 1, kColourDirectorySize);
  w.entry(325, kLong, 1, 0);
  w.entry(512, kShort, 1, 1);
  w.finish();
  for (size_t i = 0; i < 3; ++i) plat::bytes::putLe16(block.data() + 246 + 2 * i, 8);
  w.rational(286, x);
  w.rational(294, y);
  w.text(302, stamp, 20);
  return true;
}

std::string DirectoryStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[80];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace faxsteps
