#include <gtest/gtest.h>
#include <plat/bytes.h>

#include <array>
#include <string>

namespace {

namespace bytes = plat::bytes;

TEST(Bytes, NumbersInBothOrders) {
  const uint8_t p[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};
  EXPECT_EQ(bytes::le16(p), 0x0201);
  EXPECT_EQ(bytes::le24(p + 5), 0x880706u);
  EXPECT_EQ(bytes::le32(p), 0x04030201u);
  EXPECT_EQ(bytes::le64(p), 0x8807060504030201u);
  EXPECT_EQ(bytes::be16(p), 0x0102);
  EXPECT_EQ(bytes::be32(p + 4), 0x05060788u);
  // Bytes of any one-byte type; high bits never spread from a signed char.
  const char c[] = "\xff\x80";
  EXPECT_EQ(bytes::le16(c), 0x80FF);
  EXPECT_EQ(bytes::be16(c), 0xFF80);
  // Past the end of a short answer the bytes read as zero.
  const std::span<const uint8_t> three(p, 3);
  EXPECT_EQ(bytes::le16Padded(three, 1), 0x0302);
  EXPECT_EQ(bytes::le16Padded(three, 2), 0x0003);
  EXPECT_EQ(bytes::le16Padded(three, 3), 0);
  EXPECT_EQ(bytes::le16Padded(three, SIZE_MAX), 0);
  // Or as zero unless the number lies whole in the answer.
  EXPECT_EQ(bytes::le16Within(three, 1), 0x0302);
  EXPECT_EQ(bytes::le16Within(three, 2), 0);
  EXPECT_EQ(bytes::le16Within(three, SIZE_MAX), 0);

  std::array<uint8_t, 8> out{};
  bytes::putLe32(out.data(), 0xA1B2C3D4);
  bytes::putBe16(out.data() + 4, 0x1234);
  bytes::putLe16(out.data() + 6, 0xBEEF);
  EXPECT_EQ(out, (std::array<uint8_t, 8>{0xD4, 0xC3, 0xB2, 0xA1, 0x12, 0x34, 0xEF, 0xBE}));
  bytes::putLe24(out.data() + 1, 0x11223344);  // the high byte is not written
  EXPECT_EQ(out, (std::array<uint8_t, 8>{0xD4, 0x44, 0x33, 0x22, 0x12, 0x34, 0xEF, 0xBE}));
  bytes::putBe24(out.data() + 4, 0x11223344);
  EXPECT_EQ(bytes::be24(out.data() + 4), 0x223344u);
  EXPECT_EQ(out[7], 0xBE);
  bytes::putLe64(out.data(), 0x0102030405060708u);
  EXPECT_EQ(bytes::le64(out.data()), 0x0102030405060708u);
  bytes::putBe32(out.data(), 0x01020304);
  EXPECT_EQ(bytes::be32(out.data()), 0x01020304u);

  std::string grown;
  bytes::appendLe16(grown, 0x0102);
  bytes::appendBe32(grown, 0x03040506);
  bytes::appendLe32(grown, 0x0A090807);
  bytes::appendBe16(grown, 0x0B0C);
  EXPECT_EQ(grown, std::string("\x02\x01\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12));

  for (bytes::ByteOrder o : {bytes::kLittleEndian, bytes::kBigEndian}) {
    uint8_t b[4];
    o.put32(b, 0xCAFEF00D);
    EXPECT_EQ(o.get32(b), 0xCAFEF00Du);
    EXPECT_EQ(b[0], o.big ? 0xCA : 0x0D);
    o.put16(b, 0x1234);
    EXPECT_EQ(o.get16(b), 0x1234);
  }
}

TEST(Bytes, ReaderNeverPassesTheEnd) {
  const uint8_t rec[] = {0x2A, 0x00, 0x01, 0x00, 0x00, 0x80, 'a', 'b', ' ', 0, 'x', 'y', 'z'};
  bytes::Reader r(rec);
  EXPECT_EQ(r.u16(), 42);
  EXPECT_EQ(r.i32(), int32_t(0x80000001u));
  EXPECT_EQ(r.field(4), "ab");
  EXPECT_EQ(r.terminated(2), "xy");
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 1u);
  // One byte left: a 16-bit read fails, gives 0, and every later read fails.
  EXPECT_EQ(r.u16(), 0);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.u8(), 0);
  EXPECT_TRUE(r.bytes(0).empty());
  EXPECT_EQ(r.remaining(), 0u);

  bytes::Reader big(rec, bytes::kBigEndian);
  EXPECT_EQ(big.u16(), 0x2A00);
  big.seek(6);
  EXPECT_EQ(big.bytes(2).size(), 2u);
  big.seek(sizeof rec + 1);
  EXPECT_FALSE(big.ok());

  bytes::Reader huge(rec);
  huge.skip(SIZE_MAX);  // a length that would wrap a position
  EXPECT_FALSE(huge.ok());
}

TEST(Bytes, WriterFillsARecordAndStopsAtItsEnd) {
  std::array<uint8_t, 12> rec;
  rec.fill(0xEE);
  bytes::Writer w(rec);
  w.u16(0x0102);
  w.field(4, "日", '\0');   // 3 bytes and a pad
  w.terminated(4, "日本");  // cut to 3 bytes, never inside a character
  w.u8(7);
  EXPECT_TRUE(w.ok());
  w.u32(1);  // one byte left
  EXPECT_FALSE(w.ok());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec.data()), 11),
            std::string("\x02\x01\xe6\x97\xa5\0\xe6\x97\xa5\0\x07", 11));
  EXPECT_EQ(rec[11], 0xEE);
}

}  // namespace
