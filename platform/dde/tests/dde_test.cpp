// Atoms, blocks and a conversation with a server in another process.
#include <gtest/gtest.h>

#include <plat/dde.h>
#include <plat/message.h>
#include <plat/process.h>

#include <testkit/suite_root.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace dde = plat::dde;
namespace msg = plat::message;

TEST(DdeAtoms, CountedCaseInsensitiveNames) {
  testkit::TempRoot root;
  const dde::ATOM a = dde::globalAddAtom("AcroView");
  ASSERT_GE(a, 0xC000);
  EXPECT_EQ(dde::globalAddAtom("acroview"), a);
  EXPECT_EQ(dde::globalFindAtom("ACROVIEW"), a);
  EXPECT_EQ(dde::globalGetAtomName(a), "AcroView");
  const dde::ATOM b = dde::globalAddAtom("Control");
  EXPECT_NE(b, a);
  EXPECT_EQ(dde::globalDeleteAtom(a), 0);
  EXPECT_EQ(dde::globalFindAtom("AcroView"), a);  // one reference left
  EXPECT_EQ(dde::globalDeleteAtom(a), 0);
  EXPECT_EQ(dde::globalFindAtom("AcroView"), 0);
  EXPECT_EQ(dde::globalDeleteAtom(a), a);
  EXPECT_EQ(dde::globalAddAtom(""), 0);
  EXPECT_EQ(dde::globalAddAtom(std::string(256, 'x')), 0);
  EXPECT_EQ(dde::globalGetAtomName(b), "Control");
}

TEST(DdeBlocks, SharedBytesUntilFreed) {
  testkit::TempRoot root;
  const dde::HGLOBAL h = dde::globalAlloc(260);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(dde::globalSize(h), 260u);
  EXPECT_EQ(dde::globalText(h), "");
  ASSERT_TRUE(dde::globalWrite(h, "[print]", 7));
  EXPECT_FALSE(dde::globalWrite(h, "x", 1, 261));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(dde::globalRead(h, bytes));
  EXPECT_EQ(bytes.size(), 260u);
  EXPECT_EQ(dde::globalText(h), "[print]");
  EXPECT_NE(dde::globalAlloc(1), h);
  EXPECT_TRUE(dde::globalFree(h));
  EXPECT_FALSE(dde::globalFree(h));
  EXPECT_FALSE(dde::globalRead(h, bytes));
}

// Pumps this thread's queue until `done` or about five seconds passed.
template <typename F>
bool pumpUntil(F done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    msg::waitMessage(50);
    msg::Msg m;
    while (msg::peekMessage(m, msg::Peek::Remove)) msg::dispatchMessage(m);
  }
  return true;
}

std::string slurpFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DdeConversation, InitiateExecuteTerminateAcrossProcesses) {
  testkit::TempRoot root;
  const std::string log = root.at("server.log"), ready = root.at("ready");
  const std::string from = root.at("doc.txt"), to = root.at("out file.tif");
  std::ofstream(from) << "PAGES";
  plat::process::Process server;
  ASSERT_EQ(plat::process::Process::start(
                {DDE_TEST_SERVER, "TestApp", "System", log, "--exit-on-terminate", "--ready", ready}, {}, server),
            plat::ipc::Result::Ok);
  ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(ready) && !slurpFile(ready).empty(); }));
  const auto serverWindow = static_cast<msg::HWND>(std::stoul(slurpFile(ready)));

  msg::HWND answered = 0;
  int acks = 0;
  uint16_t lastStatus = 0;
  bool terminated = false;
  msg::Window client;
  ASSERT_EQ(msg::Window::create("DdeClient", "client",
                                [&](msg::HWND, uint32_t m, uint64_t w, int64_t l) -> int64_t {
                                  if (m == dde::WM_DDE_ACK) {
                                    if (!answered) answered = static_cast<msg::HWND>(w);
                                    ++acks;
                                    lastStatus = dde::lowWord(l);
                                  }
                                  if (m == dde::WM_DDE_TERMINATE) terminated = true;
                                  return 0;
                                },
                                client),
            plat::ipc::Result::Ok);

  // Another topic: nobody answers.
  dde::broadcastInitiate(client.handle(), "TestApp", "Other");
  EXPECT_EQ(answered, 0u);
  dde::broadcastInitiate(client.handle(), "testapp", "SYSTEM");
  ASSERT_EQ(answered, serverWindow);
  // The atoms of the broadcast are gone again.
  EXPECT_EQ(dde::globalFindAtom("TestApp"), 0);

  ASSERT_TRUE(dde::postExecute(answered, client.handle(), "COPY|" + from + "|" + to, 260));
  ASSERT_TRUE(pumpUntil([&] { return acks == 2; }));
  EXPECT_EQ(lastStatus, dde::kAckPositive);
  EXPECT_EQ(slurpFile(to), "PAGES");
  ASSERT_TRUE(dde::sendExecute(answered, client.handle(), "[other]"));
  ASSERT_TRUE(pumpUntil([&] { return acks == 3; }));
  EXPECT_EQ(slurpFile(log), "COPY|" + from + "|" + to + "\n[other]\n");

  ASSERT_TRUE(dde::postTerminate(answered, client.handle()));
  ASSERT_TRUE(pumpUntil([&] { return terminated; }));
  EXPECT_TRUE(server.wait(5000).signalled());
  EXPECT_EQ(server.exitCode(), 0u);
}

}  // namespace
