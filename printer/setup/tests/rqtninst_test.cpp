/*
 * Loads RQTNInst.dll and calls its exported functions by name, so the tests cover the names a
 * setup program would use as well as the results. The fixture supplies the spooler, and each test
 * adds the printers or ports it needs step by step, so the order of the calls matters.
 */
#include <testkit/spool_fixture.h>

#include <plat/library.h>

namespace {

using GetPrinterNameFn = uint32_t (*)(char*, const char*, const char*);
using GetLocaleCodeFn = int (*)(uint32_t, uint32_t, int*);
using CheckPortNameFn = int (*)(const char*);
using GetDefPrinterFn = uint32_t (*)(char*);
using GetTimeZoneFn = uint32_t (*)(int32_t*);

class RqtnInstTest : public spooltest::SpoolTest {
 protected:
  void SetUp() override {
    spooltest::SpoolTest::SetUp();
    lib_ = plat::Library::load("RQTNInst.dll");
    ASSERT_TRUE(lib_) << lib_.error();
  }
  plat::Library lib_;
};

TEST_F(RqtnInstTest, FreePrinterNamesAndTheDefaultPrinter) {
  auto getName = lib_.function<GetPrinterNameFn>("GetPrinterName");
  auto getDef = lib_.function<GetDefPrinterFn>("GetDefPrinter");
  ASSERT_TRUE(getName && getDef);
  char name[512] = {};
  EXPECT_EQ(getDef(name), plat::spool::error::FileNotFound);

  addDriver();
  // The name is tried by opening it. No printer P exists yet, so it comes back without a suffix.
  ASSERT_EQ(getName(name, "P", "(%d)"), 0u);
  EXPECT_STREQ(name, "P");
  addPrinter("P");
  ASSERT_EQ(getName(name, "P", "(%d)"), 0u);
  EXPECT_STREQ(name, "P (2)");
  addPrinter("P (2)");
  // P and P (2) both open, which raises the counter from 1 to 3.
  ASSERT_EQ(getName(name, "P", "(%d)"), 0u);
  EXPECT_STREQ(name, "P (3)");
  // A suffix format that would read more than one number is refused.
  EXPECT_EQ(getName(name, "P", "(%d) %s"), 87u);

  ASSERT_EQ(plat::spool::setDefaultPrinter("P (2)"), 0u);
  ASSERT_EQ(getDef(name), 0u);
  EXPECT_STREQ(name, "P (2)");
}

TEST_F(RqtnInstTest, PortsLocaleAndTimeZone) {
  auto check = lib_.function<CheckPortNameFn>("CheckPortName");
  EXPECT_EQ(check("LPT1:"), -1);
  ASSERT_EQ(plat::spool::addPort(plat::spool::kLocalMonitor, "LPT1:"), 0u);
  EXPECT_EQ(check("LPT1:"), 0);
  // Port names are compared byte by byte, so case matters.
  EXPECT_EQ(check("lpt1:"), -1);

  auto locale = lib_.function<GetLocaleCodeFn>("GetLocaleCode");
  int error = 0;
  EXPECT_EQ(locale(0x0409, 0x1004, &error), 1252);
  EXPECT_EQ(locale(0x0411, 0x1004, &error), 932);
  EXPECT_EQ(locale(0x0411, 0x0005, &error), 81);
  EXPECT_EQ(locale(0x1234, 0x1004, &error), -1);
  EXPECT_EQ(error, 87);

  auto tz = lib_.function<GetTimeZoneFn>("GetTimeZone");
  ::setenv("TZ", "Asia/Tokyo", 1);
  // Starts at a value neither zone gives, so an output left unwritten shows up. Tokyo is nine
  // hours ahead of UTC, hence -(9 * 60) = -540.
  int32_t bias = 1;
  EXPECT_EQ(tz(&bias), 0u);
  EXPECT_EQ(bias, -540);
  ::setenv("TZ", "UTC", 1);
  EXPECT_EQ(tz(&bias), 0u);
  EXPECT_EQ(bias, 0);
  ::unsetenv("TZ");
}

}  // namespace
