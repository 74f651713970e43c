/*
 * Checks how device entries are read from the registry and how their addresses are judged. Write
 * stores one value at a time under a device's own key, and the tests read the entry back through
 * MfpRegUtil or through a CMfpSession given the same base key. Values are added step by step, so
 * the order of the writes decides which reads must fail.
 */
#include <toollib/mfp_device.h>
#include <toollib/mfp_session.h>

#include <plat/registry.h>
#include <testkit/suite_root.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace reg = plat::registry;
using toollib::CMfpDevice;
using toollib::CMfpSession;
using toollib::MfpInetAddr;
using toollib::MfpRegUtil;

const std::string kBase = "SOFTWARE\\Norvalent\\Devices";

// A fatal assertion here returns only from this helper, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop as well. Key::create must also succeed on a key that an earlier
// call made.
void Write(const std::string& device, const std::string& name, reg::Type type, const std::string& bytes) {
  reg::Key key;
  ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, kBase + "\\Version1\\Devices\\" + device, key), reg::Result::Ok);
  ASSERT_EQ(key.set(name, reg::Value{type, {bytes.begin(), bytes.end()}}), reg::Result::Ok);
}

// The raw bytes of the number in the host's own order, which is how Write passes them on.
std::string Dword(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

TEST(DeviceEntry, ReadsTheThreeValuesAndFailsOnAnyMissingOrMistyped) {
  testkit::TempRoot root;
  MfpRegUtil util(kBase);
  EXPECT_EQ(util.GetDevicesKey(), kBase + "\\Version1\\Devices");
  CMfpDevice device{"untouched", 7, "P", "I"};
  EXPECT_FALSE(util.ReadDevice("NONE", device));
  EXPECT_EQ(device.name, "untouched");

  ASSERT_NO_FATAL_FAILURE(Write("LOCAL", "DeviceType", reg::Type::Dword, Dword(1)));
  ASSERT_NO_FATAL_FAILURE(Write("LOCAL", "Port", reg::Type::String, "LPT1:"));
  EXPECT_FALSE(util.ReadDevice("LOCAL", device)) << "no IPAddress, even for DeviceType 1";
  ASSERT_NO_FATAL_FAILURE(Write("LOCAL", "IPAddress", reg::Type::String, ""));
  EXPECT_TRUE(util.ReadDevice("LOCAL", device));
  EXPECT_EQ(device.DeviceType, 1u);
  EXPECT_EQ(device.Port, "LPT1:");

  ASSERT_NO_FATAL_FAILURE(Write("TEXTTYPE", "DeviceType", reg::Type::String, "1"));
  ASSERT_NO_FATAL_FAILURE(Write("TEXTTYPE", "Port", reg::Type::String, "COM2"));
  ASSERT_NO_FATAL_FAILURE(Write("TEXTTYPE", "IPAddress", reg::Type::String, "10.0.0.1"));
  EXPECT_FALSE(util.ReadDevice("TEXTTYPE", device)) << "a DeviceType stored as a string";
  EXPECT_EQ(device.Port, "COM2") << "the other values are still read";
  EXPECT_EQ(device.IPAddress, "10.0.0.1");
}

TEST(DeviceEntry, ANetworkDeviceNeedsAStrictDottedAddress) {
  struct Case {
    const char* address;
    bool valid;
  } cases[] = {{"192.168.1.20", true}, {"0.0.0.0", true}, {"256.1.1.1", false}, {"192.168.1", false},
               {"printer.local", false}, {"1.2.3.4 ", false}, {"01.2.3.4", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(MfpInetAddr(c.address).has_value(), c.valid) << c.address;
  const uint32_t a = *MfpInetAddr("192.168.1.20");
  EXPECT_EQ(std::memcmp(&a, "\xc0\xa8\x01\x14", 4), 0) << "network byte order";

  testkit::TempRoot root;
  CMfpSession session;
  session.SetRegKey(kBase);
  for (const Case& c : {Case{"999.1.1.1", false}, Case{"10.1.2.3", true}}) {
    ASSERT_NO_FATAL_FAILURE(Write("NET", "DeviceType", reg::Type::Dword, Dword(2)));
    ASSERT_NO_FATAL_FAILURE(Write("NET", "Port", reg::Type::String, ""));
    ASSERT_NO_FATAL_FAILURE(Write("NET", "IPAddress", reg::Type::String, c.address));
    session.SetDeviceName("NET");
    EXPECT_EQ(session.ReadDevice(), c.valid) << c.address;
    ASSERT_NO_FATAL_FAILURE(Write("LOC", "DeviceType", reg::Type::Dword, Dword(1)));
    ASSERT_NO_FATAL_FAILURE(Write("LOC", "Port", reg::Type::String, "COM1"));
    ASSERT_NO_FATAL_FAILURE(Write("LOC", "IPAddress", reg::Type::String, c.address));
    session.SetDeviceName("LOC");
    EXPECT_TRUE(session.ReadDevice()) << "a local device's address is not checked";
  }
}

}  // namespace
