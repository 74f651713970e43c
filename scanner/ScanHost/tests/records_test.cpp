// The records as bytes: the worked offsets of the mappings and blocks, and
// the line-size rule.
#include <scanner/records.h>

#include <plat/bytes.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using scanner::DevIfDevInfoGet;
using scanner::DevIfFileMapScn;
using scanner::E_ManInfo;
using scanner::E_ManInfoV1;
using scanner::GetBytesPerLine;
using scanner::OperfaceSetupInfo;
using scanner::TwnIfMsgProcRtnCd;

// Copies the record's memory as it lies, so a test can check offsets directly. T must be trivially
// copyable for memcpy.
template <class T>
std::vector<uint8_t> bytesOf(const T& record) {
  std::vector<uint8_t> out(sizeof record);
  std::memcpy(out.data(), &record, sizeof record);
  return out;
}

TEST(ScannerRecords, MappingsPlaceTheirRecordsWhereTheSourceReadsThem) {
  auto info = std::make_unique<DevIfDevInfoGet>();
  std::memset(info.get(), 0, sizeof *info);
  info->Valid = 1;
  info->Table.TypeNum = 3;
  info->Table.Types[0].ImageType = 22;
  info->Table.Types[0].Resolutions[0].XResolution = 300.0f;
  info->Table.MaxWidth = 216;
  info->Table.PaperWidth[1] = 210;
  std::strcpy(info->Table.DeviceText2, "SIM");
  const auto b = bytesOf(*info);
  EXPECT_EQ(b[1], 3);   // TypeNum one byte in
  EXPECT_EQ(b[2], 22);  // the first entry's ImageType
  float x = 0;
  // The table starts at byte 1, its first type at 2, that type's resolutions 55 bytes further, and
  // X after the unit byte. Offset 58 is not a multiple of four, so the float is copied out and not
  // read through a pointer.
  std::memcpy(&x, &b[2 + 55 + 1], 4);
  EXPECT_EQ(x, 300.0f);
  EXPECT_EQ(plat::bytes::le32(&b[1 + 29821]), 216u);
  // The second paper's width, four bytes past the first.
  EXPECT_EQ(plat::bytes::le32(&b[1 + 32518 + 4]), 210u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[1 + 33071]), "SIM");

  DevIfFileMapScn band{};
  band.Para.Area = {11, 22, 33, 44};
  band.Para.PaperSize = 5;
  band.LinesWanted = 100;
  band.LinesDelivered = 7;
  band.PaletteCount = 256;
  std::strcpy(band.ImagePath, "/tmp/band.raw");
  const auto f = bytesOf(band);
  EXPECT_EQ(plat::bytes::le32(&f[45]), 11u);
  EXPECT_EQ(plat::bytes::le32(&f[49]), 22u);
  EXPECT_EQ(plat::bytes::le32(&f[53]), 33u);
  EXPECT_EQ(plat::bytes::le32(&f[57]), 44u);
  // Para starts at byte 3, so its paper byte is at 44, directly before the area at 45.
  EXPECT_EQ(f[3 + 41], 5);
  EXPECT_EQ(plat::bytes::le32(&f[61]), 100u);
  EXPECT_EQ(plat::bytes::le32(&f[65]), 7u);
  // 256 needs the second byte, so a count stored in one byte would fail here.
  EXPECT_EQ(plat::bytes::le16(&f[77]), 256u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&f[847]), "/tmp/band.raw");

  TwnIfMsgProcRtnCd reply{2, 1};
  const auto r = bytesOf(reply);
  // Comparing whole vectors checks the size as well: three bytes without padding.
  EXPECT_EQ(r, (std::vector<uint8_t>{2, 1, 0}));
}

TEST(ScannerRecords, PanelBlocksKeepPaperAndAreaApart) {
  E_ManInfo m{};
  m.Head.Values[8] = -5;  // Shadow
  m.Units = 9;
  m.Destination = 1;
  m.PaperSize = 4;
  // Four different bytes, so a wrong byte order or a shifted offset cannot pass. The area starts
  // at 44, right after the paper byte at 43.
  m.Area.Left = 0x01020304;
  m.Sel.Bottom_F = 50;
  m.Prescan.PreviewDpi = 25;
  m.Last.SelBottom = 77;
  const auto b = bytesOf(m);
  EXPECT_EQ(static_cast<int32_t>(plat::bytes::le32(&b[34])), -5);
  EXPECT_EQ(b[41], 9);
  EXPECT_EQ(b[42], 1);
  EXPECT_EQ(b[43], 4);
  EXPECT_EQ(plat::bytes::le32(&b[44]), 0x01020304u);
  EXPECT_EQ(plat::bytes::le32(&b[88]), 50u);
  EXPECT_EQ(plat::bytes::le32(&b[96]), 25u);
  EXPECT_EQ(plat::bytes::le32(&b[1264]), 77u);

  E_ManInfoV1 v1{};
  v1.Area.Left = 8;
  v1.Area.Bottom = 9;
  const auto o = bytesOf(v1);
  EXPECT_EQ(plat::bytes::le32(&o[43]), 8u);  // one byte earlier, no paper byte
  // Bottom is the fourth four-byte edge: 43 + 12 = 55.
  EXPECT_EQ(plat::bytes::le32(&o[55]), 9u);

  OperfaceSetupInfo s{};
  // Unequal bytes reveal a swapped order, which would read as 0x0201.
  s.MajorVersion = 0x0102;
  s.MinorVersion = 7;
  const auto sb = bytesOf(s);
  EXPECT_EQ(plat::bytes::le16(&sb[123]), 0x0102u);
  EXPECT_EQ(plat::bytes::le16(&sb[125]), 7u);
}

TEST(ScannerRecords, LinesArePaddedToFourBytes) {
  struct Case {
    uint8_t depth;
    uint32_t width;
    uint32_t bytes;
  };
  // Depth, width and expected bytes: the line's bits are rounded up to a multiple of 32. 24 bits
  // by 3 pixels is 72 bits, so 96 bits or 12 bytes. Width 0 and the depths 2 and 16 give 0.
  const Case cases[] = {{1, 1, 4},  {1, 8, 4},  {1, 9, 4},  {1, 32, 4},  {1, 33, 8}, {4, 7, 4},
                        {4, 9, 8},  {8, 5, 8},  {24, 1, 4}, {24, 3, 12}, {24, 4, 12}, {1, 0, 0},
                        {4, 0, 0},  {8, 0, 0},  {24, 0, 0}, {2, 100, 0}, {16, 100, 0}};
  for (const Case& c : cases) EXPECT_EQ(GetBytesPerLine(c.depth, c.width), c.bytes) << int(c.depth) << "/" << c.width;
  // A width whose bytes pass 32 bits still gives a result, not a wrapped one.
  EXPECT_EQ(GetBytesPerLine(24, 0x40000000u), 0xC0000000u);
}

}  // namespace
