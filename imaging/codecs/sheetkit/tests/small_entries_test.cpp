// The small questions: free space, the journal folder, the install folder,
// the device's capability flags, its address list, and the named lock.
#include <free_space.h>
#include <plat/ipc.h>
#include <plat/path.h>
#include <unistd.h>

#include <thread>

#include "support.h"

namespace {

using sktest::Bytes;
using sktest::SheetKitTest;
using sktest::writeBytes;

TEST(FreeSpace, ComparesTheFreeBytesWithTheLimit) {
  struct Case {
    uint64_t free;
    uint32_t limit;
    int32_t unit, answer;
  } const cases[] = {
      {1'000'000, 1000, 2, -1},
      {1'000'001, 1000, 2, 0},
      {5, 0, 2, 0},
      {0, 0, 1, 0},
      {1000, 1000, 1, -1},
      {1001, 1000, 1, 0},
      {2'000'000, 2, 3, -1},
      {2'000'001, 2, 3, 0},
      {0, 1000, 4, 0},
      {0, 1000, 0, 0},
      // The product is a 32-bit number: 5,000 millions wraps to 705,032,704.
      {705'032'705, 5000, 3, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sheetkit::roomFor(c.free, c.limit, c.unit), c.answer) << c.free << " " << c.limit << " " << c.unit;
}

class SmallEntries : public SheetKitTest {};

TEST_F(SmallEntries, FreeSpaceOfADriveAndOfAMissingOne) {
  ASSERT_TRUE(plat::path::ensureFolder(at("c")));
  int32_t limit = 1, unit = 1;
  EXPECT_EQ(kit().getSystemFreeSpace("C:\\", &limit, &unit), 0);
  limit = 1000, unit = 2;
  EXPECT_EQ(kit().getSystemFreeSpace("Q:\\", &limit, &unit), 3);
  EXPECT_EQ(kit().getSystemFreeSpace("", &limit, &unit), 3);
  EXPECT_EQ(limit, 1000);  // the caller's variables are only read
  EXPECT_EQ(unit, 2);
}

TEST_F(SmallEntries, JournalFolderIsGivenWithItsSeparator) {
  ASSERT_TRUE(plat::path::ensureFolder(at("c/Data")));
  EXPECT_EQ(kit().systemIsDirectory("C:\\Data\\"), 0);
  ASSERT_TRUE(testkit::writeFile(at("c/Data/SndLogbook.mdb"), "db"));
  EXPECT_EQ(kit().systemIsDirectory("C:\\Data\\"), 1);
  EXPECT_EQ(kit().systemIsDirectory("c:\\data\\"), 1);  // letter case as Win32 ignores it
  EXPECT_EQ(kit().systemIsDirectory("C:\\Data"), 0);
  EXPECT_EQ(kit().systemIsDirectory((at("c/Data") + "/").c_str()), 1);
}

TEST_F(SmallEntries, InstallDirectoryIsTheCurrentFolder) {
  EXPECT_EQ(kit().getInstallDirectory(), int32_t(root().size()));
}

TEST_F(SmallEntries, CapabilityFlagsComeFromTwoBytesOfTheTable) {
  int16_t flags[7];
  auto table = [&](std::initializer_list<std::pair<size_t, uint8_t>> bytes, size_t size) {
    Bytes b(size, 0);
    for (auto [at, v] : bytes) b[at] = v;
    writeBytes(at("LCAPA.TBL"), b);
  };
  table({{22, 0x30}, {26, 0x05}}, 64);
  EXPECT_EQ(kit().getDevcStatus(at("LCAPA.TBL").c_str(), flags), 1);
  EXPECT_EQ(std::vector<int16_t>(flags, flags + 7), (std::vector<int16_t>{1, 1, 0, 0, 1, 0, 1}));
  table({{22, 0xFF}, {26, 0xFF}}, 27);
  EXPECT_EQ(kit().getDevcStatus(at("LCAPA.TBL").c_str(), flags), 1);
  EXPECT_EQ(std::vector<int16_t>(flags, flags + 7), (std::vector<int16_t>{1, 1, 1, 1, 1, 1, 1}));
  table({{22, 0xC0}}, 23);  // too short for the paper byte
  EXPECT_EQ(kit().getDevcStatus(at("LCAPA.TBL").c_str(), flags), 1);
  EXPECT_EQ(std::vector<int16_t>(flags, flags + 7), (std::vector<int16_t>{0, 0, 1, 1, 0, 0, 0}));
  EXPECT_EQ(kit().getDevcStatus(at("missing.TBL").c_str(), flags), IMG_ERR_FILE);
  EXPECT_EQ(std::vector<int16_t>(flags, flags + 7), std::vector<int16_t>(7, 0));
}

TEST_F(SmallEntries, DevicePhoneBookIsReplacedByAFixedText) {
  const std::string csv = at("f/Telvora/DATA/DevPhone.csv");
  EXPECT_EQ(kit().getDevicePhoneBook(), 0);  // no folder: nothing written
  EXPECT_FALSE(plat::path::exists(csv));
  ASSERT_TRUE(plat::path::ensureFolder(at("f/Telvora/DATA")));
  ASSERT_TRUE(testkit::writeFile(csv, std::string(500, 'x')));
  EXPECT_EQ(kit().getDevicePhoneBook(), 0);
  EXPECT_EQ(testkit::readFile(csv).size(), 16u);
}

class NamedLock : public SheetKitTest {};

TEST_F(NamedLock, IsTakenReleasedAndTakenAgain) {
  int32_t timeout = 100;
  int32_t handle = kit().createObject("SendFiles", &timeout);
  ASSERT_GT(handle, 0);
  EXPECT_EQ(kit().releaseObject(&handle), 1);
  EXPECT_EQ(kit().releaseObject(&handle), 0);  // no longer held
  int32_t again = kit().createObject("SendFiles", &timeout);
  ASSERT_GT(again, 0);
  EXPECT_EQ(kit().releaseObject(&again), 1);
  int32_t unknown = 12345;
  EXPECT_EQ(kit().releaseObject(&unknown), 0);
}

TEST_F(NamedLock, TimesOutWhileAnotherHolderHasIt) {
  // The other holder is a thread: the lock belongs to the thread that took
  // it, as it would to another process.
  plat::ipc::Event taken, done;
  ASSERT_EQ(plat::ipc::Event::create("HolderTook", plat::ipc::Event::Reset::Manual, false, taken),
            plat::ipc::Result::Ok);
  ASSERT_EQ(plat::ipc::Event::create("HolderMayGo", plat::ipc::Event::Reset::Manual, false, done),
            plat::ipc::Result::Ok);
  std::thread holder([&] {
    plat::ipc::Mutex m;
    plat::ipc::Mutex::create("SendFiles", true, m);
    taken.set();
    plat::ipc::wait(done);
    m.release();
  });
  plat::ipc::wait(taken);
  int32_t timeout = 50;
  EXPECT_EQ(kit().createObject("SendFiles", &timeout), IMG_LOCK_TIMEOUT);
  done.set();
  holder.join();
  int32_t handle = kit().createObject("SendFiles", &timeout);
  EXPECT_GT(handle, 0);
  EXPECT_EQ(kit().releaseObject(&handle), 1);
}

TEST_F(NamedLock, ALockLeftByAHolderThatEndedIsTaken) {
  std::thread holder([] {
    plat::ipc::Mutex m;
    plat::ipc::Mutex::create("SendFiles", true, m);
    // Ends without releasing; its handle stays open in another object.
    static plat::ipc::Mutex keep;
    m.duplicate(keep);
  });
  holder.join();
  int32_t timeout = 1000;
  int32_t handle = kit().createObject("SendFiles", &timeout);
  ASSERT_GT(handle, 0);
  // A handle is released only by the thread that holds it.
  int32_t result = -1;
  std::thread other([&] { result = kit().releaseObject(&handle); });
  other.join();
  EXPECT_EQ(result, 0);
}

}  // namespace
