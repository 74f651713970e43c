#include <conduit/SyncObjects.h>

#include <plat/last_error.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(SharMap, SizesAreWholePagesLessTheHead) {
  const uint32_t page = static_cast<uint32_t>(plat::ipc::pageSize());
  struct Case {
    uint32_t asked;
    uint32_t usable;
  } cases[] = {{0, page - 8}, {1, page - 8}, {page, page - 8}, {page + 1, 2 * page - 8}, {8u << 20, 8388600}};
  int n = 0;
  for (const Case& c : cases) {
    SharMap map;
    std::string name = "Test.Sizes." + std::to_string(n++);
    ASSERT_EQ(map.CreateNew(name.c_str(), c.asked), 1) << c.asked;
    EXPECT_EQ(map.GetSize(), c.usable) << c.asked;
    EXPECT_NE(map.GetMem(), nullptr);
  }
  EXPECT_EQ(SharMap::CorrectSize(0xFFFFFFFFu), 0xFFFFFFFFu);
}

TEST(SharMap, SecondCreateFailsAndOpenSharesTheMemory) {
  SharMap first, second, opened;
  ASSERT_EQ(first.CreateNew("Test.Shared", 100), 1);
  std::memcpy(first.GetMem(), "hello", 6);

  plat::SetLastError(0);
  EXPECT_EQ(second.CreateNew("Test.Shared", 100), 0);
  EXPECT_EQ(plat::GetLastError(), plat::winerr::ERROR_ALREADY_EXISTS);
  EXPECT_STREQ(static_cast<char*>(first.GetMem()), "hello");

  ASSERT_EQ(opened.Open("Test.Shared"), 1);
  EXPECT_STREQ(static_cast<char*>(opened.GetMem()), "hello");
  EXPECT_EQ(opened.GetSize(), first.GetSize());
  EXPECT_EQ(opened.Open("Test.Shared"), 0) << "a held map is not opened again";

  SharMap missing;
  EXPECT_EQ(missing.Open("Test.NoSuchMap"), 0);
  EXPECT_EQ(missing.GetMem(), nullptr);
  EXPECT_EQ(missing.GetSize(), 0u);
}

TEST(SharMap, HeadWithoutTheVersionGivesNoMemory) {
  SharMap map, view;
  ASSERT_EQ(map.CreateNew("Test.BadHead", 64), 1);
  ASSERT_EQ(view.Open("Test.BadHead"), 1);
  // The head sits just before the usable memory.
  auto* head = static_cast<uint32_t*>(map.GetMem()) - 2;
  head[0] = 0x00020000;
  EXPECT_EQ(view.GetMem(), nullptr);
  EXPECT_EQ(view.GetSize(), 0u);
}

TEST(MutexAndEvent, CreateOpensButCreateNewRefusesATakenName) {
  Mutex owner, again, opened, shared;
  ASSERT_EQ(owner.CreateNew("Test.Mutex"), 1);
  EXPECT_STREQ(owner.GetName(), "Test.Mutex");
  EXPECT_EQ(again.CreateNew("Test.Mutex"), 0);
  EXPECT_EQ(plat::GetLastError(), plat::winerr::ERROR_ALREADY_EXISTS);
  EXPECT_EQ(again.GetHandle(), nullptr);
  EXPECT_EQ(shared.Create("Test.Mutex"), 1);
  EXPECT_EQ(opened.Open("Test.Mutex"), 1);
  EXPECT_EQ(opened.Release(), 0) << "not owned by this thread";

  Mutex never;
  EXPECT_EQ(never.Open("Test.NoMutex"), 0);
  EXPECT_EQ(never.Release(), 0);
  EXPECT_EQ(never.Close(), 1);
}

TEST(MutexAndEvent, EventIsManualReset) {
  Event ev, other;
  ASSERT_EQ(ev.CreateNew("Test.Event"), 1);
  ASSERT_EQ(other.Open("Test.Event"), 1);
  EXPECT_EQ(plat::ipc::wait(*other.GetHandle(), 0).status, plat::ipc::WaitResult::Timeout);
  ASSERT_EQ(ev.Set(), 1);
  EXPECT_TRUE(plat::ipc::wait(*other.GetHandle(), 0).signalled());
  EXPECT_TRUE(plat::ipc::wait(*other.GetHandle(), 0).signalled());
  ASSERT_EQ(other.Reset(), 1);
  EXPECT_EQ(plat::ipc::wait(*ev.GetHandle(), 0).status, plat::ipc::WaitResult::Timeout);
  Event taken;
  EXPECT_EQ(taken.CreateNew("Test.Event"), 0);
}

TEST(ObjectName, BackslashesBecomeDotsAndLengthIsCut) {
  ObjectName n("A\\B");
  n += ".C";
  EXPECT_STREQ(n.GetName(), "A.B.C");
  n += nullptr;
  EXPECT_STREQ(n.GetName(), "A.B.C");

  ObjectName longName(std::string(300, 'x').c_str());
  EXPECT_EQ(longName.GetNameLen(), 259u);
  longName += ".more";
  EXPECT_EQ(longName.GetNameLen(), 259u);

  ObjectName copy(n);
  EXPECT_STREQ(copy.GetName(), "A.B.C");
  ObjectName empty;
  EXPECT_EQ(empty.GetNameLen(), 0u);
  empty += "\\x";
  EXPECT_STREQ(empty.GetName(), ".x");
}

TEST(Security, DescriptorHelpersSucceedForTheUsersOwnObjects) {
  EXPECT_EQ(OSVersion::IsNT4OrLater(), 1);
  EXPECT_EQ(OSVersion::GetPlatformId(), VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(OSVersion::IsWindows(), 0);
  SD sd;
  void* descriptor = nullptr;
  ASSERT_EQ(sd.InitSDwithNullDACL(descriptor), 1);
  SD::FreeSD(descriptor);
  Event ev;
  ASSERT_EQ(ev.CreateNew("Test.SecuredEvent"), 1);
  EXPECT_EQ(sd.AllowAccessForWellknownGroup(ev.GetHandle(), SE_KERNEL_OBJECT, "Everyone", 0), 1);
  EXPECT_EQ(sd.AllowAccessForWellknownGroup(nullptr, SE_KERNEL_OBJECT, "Everyone", 0), 0);
}

}  // namespace
