// The container readers and the reply containers, on blocks built here:
// the readers' family table, the checks of an application's container
// against its block, and the replies byte for byte.
#include "container_bytes.h"
#include "containers.h"

#include <plat/bytes.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

namespace {

using scansource::CheckContainer;
using scansource::Container;
using scansource::Fix32Item;
using scansource::MakeFix32;
using scansource::ReplyArray;
using scansource::ReplyEnumeration;
using scansource::ReplyOneValue;
using scansource::ReplyRange;
using scansource::testing::Bytes;
using scansource::testing::fix;
using scansource::testing::list;
using scansource::testing::oneValue;
using scansource::testing::range;
using scansource::TwnIfContainerToFloat;
using scansource::TwnIfContainerToInt16;
using scansource::TwnIfContainerToInt32;
using scansource::TwnIfContainerToInt8;
using scansource::TwnIfContainerToUInt16;
using scansource::TwnIfContainerToUInt32;
using scansource::TwnIfContainerToUInt8;

// Checks the container code without a source or host, on blocks built in memory. CheckContainer
// first compares a container with the size of its block, and the readers then turn the accepted
// Container into a number of their own type or refuse it. The reply functions work the other way,
// filling a TW_CAPABILITY with a new block whose bytes are compared with the expected layout. The
// helpers here can also build blocks with a false count or a cut end, for the cases that must be
// refused.
Bytes enumeration(TW_UINT16 type, std::vector<TW_UINT32> items, TW_UINT32 current,
                  uint32_t claimed = 0xffffffff) {
  Bytes b = list(type, items, current);
  if (claimed != 0xffffffff) plat::bytes::putLe32(b.data() + 2, claimed);
  return b;
}

// Minimum, maximum and step stay zero, as the cases here are about the default and the current
// value, the last two fields.
Bytes range(TW_UINT16 type, TW_UINT32 byDefault, TW_UINT32 current) {
  return scansource::testing::range(type, {0, 0, 0, byDefault, current});
}

// A size other than 0 replaces the length of the bytes, so a cut block can be tried without
// rebuilding it.
std::optional<Container> check(const std::vector<uint8_t>& bytes, TW_UINT16 conType, size_t size = 0) {
  Container c;
  if (!CheckContainer(bytes.data(), size ? size : bytes.size(), conType, c)) return std::nullopt;
  return c;
}

// What each reader makes of one container: its value, or nothing when refused.
struct Reads {
  // 64 bits hold every value of the six integer types, so 0xffff and -1 stay different in a
  // comparison.
  std::optional<int64_t> u8, i8, u16, i16, u32, i32;
  std::optional<float> f;
};
Reads readAll(const Container& c) {
  Reads r;
  // A marker that no case expects as a value. If it has changed after a refusal, the reader wrote
  // its output before it had finished checking.
  uint8_t u8 = 0xEE;
  int8_t i8 = 0;
  TW_UINT16 u16 = 0;
  TW_INT16 i16 = 0;
  TW_UINT32 u32 = 0;
  TW_INT32 i32 = 0;
  float f = 0;
  if (TwnIfContainerToUInt8(u8, c)) r.u8 = u8;
  else EXPECT_EQ(u8, 0xEE) << "a refusal wrote its output";
  if (TwnIfContainerToInt8(i8, c)) r.i8 = i8;
  if (TwnIfContainerToUInt16(u16, c)) r.u16 = u16;
  if (TwnIfContainerToInt16(i16, c)) r.i16 = i16;
  if (TwnIfContainerToUInt32(u32, c)) r.u32 = u32;
  if (TwnIfContainerToInt32(i32, c)) r.i32 = i32;
  if (TwnIfContainerToFloat(f, c)) r.f = f;
  return r;
}

constexpr std::nullopt_t no = std::nullopt;

// The expected values stand in the order of Reads: u8, i8, u16, i16, u32, i32, f. A reader refuses
// what it cannot hold exactly as a whole number: 300.0 passes from 16 bits up, 300.5 nowhere, not
// even as a float. 0x80000000 is taken by the unsigned 32-bit reader alone.
TEST(Readers, EachReaderTakesTheWholeValuesOfItsRange) {
  struct Case {
    const char* what;
    std::vector<uint8_t> container;
    TW_UINT16 conType;
    Reads want;
  };
  const Case cases[] = {
      {"FIX32 300.0", oneValue(TWTY_FIX32, fix(300)), TWON_ONEVALUE, {no, no, 300, 300, 300, 300, 300.0f}},
      {"FIX32 300.5", oneValue(TWTY_FIX32, fix(300, 0x8000)), TWON_ONEVALUE, {no, no, no, no, no, no, no}},
      {"FIX32 -2.0", oneValue(TWTY_FIX32, fix(-2)), TWON_ONEVALUE, {no, -2, no, -2, no, -2, -2.0f}},
      {"INT16 -1", oneValue(TWTY_INT16, 0xffff), TWON_ONEVALUE, {no, -1, no, -1, no, -1, -1.0f}},
      {"INT32 128", oneValue(TWTY_INT32, 128), TWON_ONEVALUE, {128, no, 128, 128, 128, 128, 128.0f}},
      {"INT32 70000", oneValue(TWTY_INT32, 70000), TWON_ONEVALUE, {no, no, no, no, 70000, 70000, 70000.0f}},
      {"UINT32 0x80000000", oneValue(TWTY_UINT32, 0x80000000), TWON_ONEVALUE,
       {no, no, no, no, 0x80000000, no, no}},
      {"UINT16 40000", oneValue(TWTY_UINT16, 40000), TWON_ONEVALUE, {no, no, 40000, no, 40000, 40000, 40000.0f}},
      // A BOOL counts as unsigned, but the 16-bit signed reader takes any.
      {"BOOL 0xffff", oneValue(TWTY_BOOL, 0xffff), TWON_ONEVALUE, {no, no, 0xffff, -1, 0xffff, 0xffff, 65535.0f}},
      {"INT8 -128", oneValue(TWTY_INT8, 0x80), TWON_ONEVALUE, {no, -128, no, -128, no, -128, -128.0f}},
      {"UINT8 200 in the low byte only", oneValue(TWTY_UINT8, 0xffffff00 | 200), TWON_ONEVALUE,
       {200, no, 200, 200, 200, 200, 200.0f}},
      {"enumeration current item", enumeration(TWTY_UINT16, {100, 200, 300}, 2), TWON_ENUMERATION,
       {no, no, 300, 300, 300, 300, 300.0f}},
      {"enumeration index past its list", enumeration(TWTY_UINT16, {100, 200, 300}, 3), TWON_ENUMERATION,
       {no, no, no, no, no, no, no}},
      {"range current, not default", range(TWTY_INT32, 7, 9), TWON_RANGE, {9, 9, 9, 9, 9, 9, 9.0f}},
      {"array", enumeration(TWTY_UINT16, {1}, 0), TWON_ARRAY, {no, no, no, no, no, no, no}},
      {"STR32 items", enumeration(TWTY_STR32, {0}, 0), TWON_ENUMERATION, {no, no, no, no, no, no, no}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // These containers all pass the block check, even the array and the index past its list, so a
    // refusal below comes from the reader itself.
    const auto container = check(c.container, c.conType);
    ASSERT_TRUE(container);
    const Reads got = readAll(*container);
    EXPECT_EQ(got.u8, c.want.u8);
    EXPECT_EQ(got.i8, c.want.i8);
    EXPECT_EQ(got.u16, c.want.u16);
    EXPECT_EQ(got.i16, c.want.i16);
    EXPECT_EQ(got.u32, c.want.u32);
    EXPECT_EQ(got.i32, c.want.i32);
    EXPECT_EQ(got.f, c.want.f);
  }
}

TEST(Readers, AContainerMustFitItsBlock) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    TW_UINT16 conType;
    size_t size;  // 0: the bytes' own
    bool usable;
  };
  // A one-value takes 6 bytes and a range 22, so 5 and 21 are each one short. Three 16-bit items
  // need 14 + 6 = 20 bytes, but the block has 18. The count 0x40000001 times 4 is 0x100000004,
  // which cut to 32 bits would be 4, just the one item present; the size has to be worked out in
  // more than 32 bits.
  const Case cases[] = {
      {"one-value", oneValue(TWTY_UINT16, 1), TWON_ONEVALUE, 0, true},
      {"one-value cut", oneValue(TWTY_UINT16, 1), TWON_ONEVALUE, 5, false},
      {"an unknown item type", oneValue(0x0040, 1), TWON_ONEVALUE, 0, false},
      {"a range cut", range(TWTY_UINT16, 0, 0), TWON_RANGE, 21, false},
      {"an enumeration claiming more items than it holds", enumeration(TWTY_UINT16, {1, 2}, 0, 3),
       TWON_ENUMERATION, 0, false},
      {"a count whose byte size passes 32 bits", enumeration(TWTY_FIX32, {1}, 0, 0x40000001), TWON_ENUMERATION, 0,
       false},
      {"an array of its items", enumeration(TWTY_UINT16, {1, 2}, 0), TWON_ARRAY, 0, true},
      {"a header without its count", {4, 0, 1}, TWON_ARRAY, 0, false},
      {"no item type", {4}, TWON_ONEVALUE, 0, false},
      {"an unknown container type", oneValue(TWTY_UINT16, 1), 7, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(check(c.bytes, c.conType, c.size).has_value(), c.usable);
  }
}

std::vector<uint8_t> replyBytes(TW_CAPABILITY& cap, size_t n) {
  const auto* b = static_cast<const uint8_t*>(twGlobalLock(cap.hContainer));
  EXPECT_GE(twGlobalSize(cap.hContainer), n);
  std::vector<uint8_t> out(b, b + n);
  // The caller of a reply function owns the block, so it is freed here, after the copy. Clearing
  // the handle lets the same TW_CAPABILITY serve the next reply.
  twGlobalFree(cap.hContainer);
  cap.hContainer = nullptr;
  return out;
}

TEST(Replies, TheStandardLayoutsByteForByte) {
  TW_CAPABILITY cap{ICAP_UNITS, 0, nullptr};
  ASSERT_TRUE(ReplyOneValue(cap, TWTY_BOOL, 1));
  EXPECT_EQ(cap.ConType, TWON_ONEVALUE);
  EXPECT_EQ(replyBytes(cap, 6), (std::vector<uint8_t>{6, 0, 1, 0, 0, 0}));
  ASSERT_TRUE(ReplyOneValue(cap, TWTY_INT16, 0xffff));
  // The item field is four bytes wide, but a 16-bit -1 fills only the lower two and the rest stays
  // zero.
  EXPECT_EQ(replyBytes(cap, 6), (std::vector<uint8_t>{1, 0, 0xff, 0xff, 0, 0}));

  const TW_UINT32 units[] = {TWUN_INCHES, TWUN_CENTIMETERS};
  ASSERT_TRUE(ReplyEnumeration(cap, TWTY_UINT16, units, 1, 0));
  EXPECT_EQ(cap.ConType, TWON_ENUMERATION);
  // Type, count 2, current index 1 and default index 0 take 14 bytes, then come two items of two
  // bytes each.
  EXPECT_EQ(replyBytes(cap, 18), (std::vector<uint8_t>{4, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));

  const TW_UINT32 dpi[] = {Fix32Item(203.2f)};
  ASSERT_TRUE(ReplyEnumeration(cap, TWTY_FIX32, dpi, 0, 0));
  // The whole part comes first, then the fraction: 0.2 of 65536 is 13107, or 0x3333.
  EXPECT_EQ(replyBytes(cap, 18), (std::vector<uint8_t>{7, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 203, 0, 0x33, 0x33}));

  ASSERT_TRUE(ReplyArray(cap, TWTY_UINT16, {}));
  EXPECT_EQ(cap.ConType, TWON_ARRAY);
  // An empty list still gets a reply, made of the type and a count of zero.
  EXPECT_EQ(replyBytes(cap, 6), (std::vector<uint8_t>{4, 0, 0, 0, 0, 0}));

  ASSERT_TRUE(ReplyRange(cap, TWTY_FIX32, Fix32Item(0), Fix32Item(255), Fix32Item(2), Fix32Item(128), Fix32Item(64)));
  EXPECT_EQ(cap.ConType, TWON_RANGE);
  EXPECT_EQ(replyBytes(cap, 22), (std::vector<uint8_t>{7, 0, 0, 0, 0, 0, 255, 0, 0, 0, 2, 0, 0, 0, 128, 0, 0, 0,
                                                       64, 0, 0, 0}));
}

TEST(Replies, MakeFix32RoundsToTheNearestSixtyFourThousandth) {
  struct Case {
    double v;
    int16_t whole;
    uint16_t frac;
  };
  // The value is scaled by 65536, a half is added and the result truncated. Whole is the upper
  // half of that number and Frac counts up from it, so -98303 splits into -2 and 32769, because
  // -131072 + 32769 = -98303.
  const Case cases[] = {
      {8 * 25.4f, 203, 13107},    // 203.2 from 8 dots per millimetre in single precision
      {200 / 2.54f, 78, 48507},   // 78.74
      {210 / 25.4f, 8, 17545},    // 8.2677
      {0.0, 0, 0},
      {-1.5, -2, 0x8001},         // -98303.5 truncated towards zero
      {1e9, 0x7fff, 0xffff},      // beyond the fixed point's room: the largest value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v);
    const TW_FIX32 f = MakeFix32(c.v);
    EXPECT_EQ(f.Whole, c.whole);
    EXPECT_EQ(f.Frac, c.frac);
  }
}

}  // namespace
