// Atoms, blocks and a conversation with a server in another process.
#include <gtest/gtest.h>

#include <plat/dde.h>
#include <plat/message.h>
#include <plat/process.h>

#include <testkit/message_wait.h>
#include <testkit/suite_root.h>
#include <testkit/without_suite_root.h>

#include <chrono>
#include <span>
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
  EXPECT_FALSE(dde::globalRead(h, bytes, 259));
  ASSERT_TRUE(dde::globalRead(h, bytes, 260));
  EXPECT_EQ(bytes.size(), 260u);
  EXPECT_EQ(dde::globalText(h), "[print]");
  EXPECT_NE(dde::globalAlloc(1), h);
  EXPECT_TRUE(dde::globalFree(h));
  EXPECT_FALSE(dde::globalFree(h));
  EXPECT_FALSE(dde::globalRead(h, bytes));
}

// Without a suite root there is no table of atoms and no folder of blocks:
// each call fails, and nothing lands where the program was started.
TEST(DdeBlocks, WithoutASuiteRootNothingIsMadeWhereTheProgramStarted) {
  if (!testkit::canRunWithoutSuiteRoot()) GTEST_SKIP() << "only root can take a user id without a home";
  const testkit::RunWithoutSuiteRoot run = testkit::runWithoutSuiteRoot([] {
    if (dde::globalAddAtom("AcroView") != 0 || dde::globalFindAtom("AcroView") != 0) return 1;
    const dde::HGLOBAL h = dde::globalAlloc(16);
    std::vector<uint8_t> bytes;
    return h == 0 && !dde::globalRead(0x1234, bytes) && !dde::globalFree(0x1234) ? 0 : 2;
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.leftBehind, "");
}

using testkit::pumpUntil;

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

// A test server process, ready to converse.
struct TestServer {
  plat::process::Process process;
  std::string log;
  bool start(testkit::TempRoot& root, const std::string& service) {
    log = root.at(service + ".log");
    const std::string ready = root.at(service + ".ready");
    plat::process::StartOptions options;
    options.endsWithStarter = true;
    if (plat::process::Process::start({DDE_TEST_SERVER, service, "System", log, "--ready", ready}, options,
                                      process) != plat::ipc::Result::Ok) {
      return false;
    }
    return pumpUntil([&] { return std::filesystem::exists(ready) && !slurpFile(ready).empty(); });
  }
  ~TestServer() {
    if (process.running()) process.terminate(1);
  }
};

std::string dataText(dde::Client& c, dde::HDDEDATA h) {
  std::string text(c.getData(h, nullptr, 0), '\0');
  c.getData(h, text.data(), text.size());
  return text;
}

TEST(DdeClient, RequestsPokesAndAdviseLinksAcrossProcesses) {
  testkit::TempRoot root;
  TestServer server;
  ASSERT_TRUE(server.start(root, "Peer"));
  std::vector<std::string> advised;
  dde::Client c;
  ASSERT_EQ(c.initialize([&](uint32_t type, uint32_t format, dde::HCONV, dde::HSZ item, dde::HDDEDATA data) {
    if (type == dde::XTYP_ADVDATA) advised.push_back(c.queryString(item) + ":" + std::to_string(format) + ":" +
                                                     (data ? dataText(c, data).c_str() : "(notice)"));
  }),
            dde::DMLERR_NO_ERROR);
  EXPECT_EQ(c.initialize(), dde::DMLERR_DLL_USAGE);
  const dde::HSZ service = c.createStringHandle("peer"), topic = c.createStringHandle("System");
  const dde::HSZ other = c.createStringHandle("Other");
  ASSERT_TRUE(service && topic && other);
  EXPECT_EQ(c.connect(other, topic), 0u);
  EXPECT_EQ(c.getLastError(), dde::DMLERR_NO_CONV_ESTABLISHED);
  EXPECT_EQ(c.getLastError(), dde::DMLERR_NO_ERROR);
  const dde::HCONV conv = c.connect(service, topic);
  ASSERT_NE(conv, 0u);

  // Requests in both formats; the data handle is the caller's until freed.
  const dde::HSZ text = c.createStringHandle("Text"), dib = c.createStringHandle("Dib");
  const dde::HSZ value = c.createStringHandle("Value"), missing = c.createStringHandle("Missing");
  dde::HDDEDATA h = c.clientTransaction({}, conv, text, dde::CF_TEXT, dde::XTYP_REQUEST, 5000);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(dataText(c, h), std::string("hello", 6));
  char part[3] = {};
  EXPECT_EQ(c.getData(h, part, 2, 3), 2u);
  EXPECT_STREQ(part, "lo");
  EXPECT_TRUE(c.freeDataHandle(h));
  EXPECT_FALSE(c.freeDataHandle(h));
  h = c.clientTransaction({}, conv, dib, dde::CF_DIB, dde::XTYP_REQUEST, 5000);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(c.getData(h, nullptr, 0), 8u);
  c.freeDataHandle(h);
  EXPECT_EQ(c.clientTransaction({}, conv, missing, dde::CF_TEXT, dde::XTYP_REQUEST, 5000), 0u);
  EXPECT_EQ(c.getLastError(), dde::DMLERR_NOTPROCESSED);

  // A poke changes the item and an advise link hears of it, with data or
  // as a notice; the link ends with ADVSTOP.
  ASSERT_EQ(c.clientTransaction({}, conv, value, dde::CF_TEXT, dde::XTYP_ADVSTART, 5000), 1u);
  const std::string seven = "0007";
  const auto bytes = [](const std::string& t) {
    return std::span(reinterpret_cast<const uint8_t*>(t.c_str()), t.size() + 1);
  };
  uint32_t status = 0;
  ASSERT_EQ(c.clientTransaction(bytes(seven), conv, value, dde::CF_TEXT, dde::XTYP_POKE, 5000, &status), 1u);
  EXPECT_EQ(status, dde::kAckPositive);
  ASSERT_TRUE(pumpUntil([&] { return advised.size() == 1; }));
  EXPECT_EQ(advised[0], "Value:1:0007");
  EXPECT_EQ(c.clientTransaction(bytes("x"), conv, missing, dde::CF_TEXT, dde::XTYP_POKE, 5000), 0u);
  EXPECT_EQ(c.getLastError(), dde::DMLERR_NOTPROCESSED);
  ASSERT_EQ(c.clientTransaction({}, conv, value, dde::CF_TEXT, dde::XTYP_ADVSTART | dde::XTYPF_NODATA, 5000), 1u);
  ASSERT_EQ(c.clientTransaction(bytes("12"), conv, value, dde::CF_TEXT, dde::XTYP_POKE, 5000), 1u);
  ASSERT_TRUE(pumpUntil([&] { return advised.size() == 2; }));
  EXPECT_EQ(advised[1], "Value:1:(notice)");
  ASSERT_EQ(c.clientTransaction({}, conv, value, dde::CF_TEXT, dde::XTYP_ADVSTOP, 5000), 1u);
  ASSERT_EQ(c.clientTransaction(bytes("13"), conv, value, dde::CF_TEXT, dde::XTYP_POKE, 5000), 1u);
  h = c.clientTransaction({}, conv, value, dde::CF_TEXT, dde::XTYP_REQUEST, 5000);
  EXPECT_EQ(dataText(c, h), std::string("13", 3));
  EXPECT_EQ(advised.size(), 2u);

  // Execute still runs through the instance.
  const std::string command = "[open]";
  ASSERT_EQ(c.clientTransaction(std::span(reinterpret_cast<const uint8_t*>(command.data()), command.size()), conv, 0,
                                0, dde::XTYP_EXECUTE, 5000),
            1u);
  EXPECT_NE(slurpFile(server.log).find("[open]\n"), std::string::npos);
  EXPECT_NE(slurpFile(server.log).find("REQUEST Dib 8\n"), std::string::npos);
  EXPECT_TRUE(c.disconnect(conv));
  c.uninitialize();
  for (dde::HSZ s : {service, topic, other, text, dib, value, missing}) dde::globalDeleteAtom(s);
  // Every reference of an item that went with a message came back with its
  // answer, and every block has been freed by its receiver.
  for (const char* name : {"Text", "Dib", "Value", "Missing", "Peer", "System"}) {
    EXPECT_EQ(dde::globalFindAtom(name), 0) << name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(root.at("dde/blocks")));
}

// A peer's block larger than a server reads is refused unread and freed,
// and the server goes on serving; a block of exactly the limit is taken.
TEST(DdeServer, RefusesBlocksLargerThanItReads) {
  testkit::TempRoot root;
  TestServer server;
  ASSERT_TRUE(server.start(root, "Flood"));
  dde::Client c;
  ASSERT_EQ(c.initialize(), dde::DMLERR_NO_ERROR);
  const dde::HSZ service = c.createStringHandle("Flood"), topic = c.createStringHandle("System");
  const dde::HSZ value = c.createStringHandle("Value");
  const dde::HCONV conv = c.connect(service, topic);
  ASSERT_NE(conv, 0u);

  const auto padded = [](const std::string& text, size_t size) {
    std::vector<uint8_t> block(size, 0);
    std::copy(text.begin(), text.end(), block.begin());
    return block;
  };
  // An execute's block holds the command and a zero after it.
  const std::vector<uint8_t> over = padded("[over]", dde::kMostPeerBlockBytes);
  EXPECT_EQ(c.clientTransaction(over, conv, 0, 0, dde::XTYP_EXECUTE, 10000), 0u);
  EXPECT_EQ(c.getLastError(), dde::DMLERR_NOTPROCESSED);
  // A poke's data block holds two words before the bytes.
  const std::vector<uint8_t> overPoke = padded("9", dde::kMostPeerBlockBytes - 3);
  EXPECT_EQ(c.clientTransaction(overPoke, conv, value, dde::CF_TEXT, dde::XTYP_POKE, 10000), 0u);
  EXPECT_EQ(c.getLastError(), dde::DMLERR_NOTPROCESSED);

  EXPECT_EQ(c.clientTransaction(padded("[fits]", dde::kMostPeerBlockBytes - 1), conv, 0, 0, dde::XTYP_EXECUTE, 10000),
            1u);
  EXPECT_EQ(c.clientTransaction(padded("8", dde::kMostPeerBlockBytes - 4), conv, value, dde::CF_TEXT, dde::XTYP_POKE,
                                10000),
            1u);
  const dde::HDDEDATA h = c.clientTransaction({}, conv, value, dde::CF_TEXT, dde::XTYP_REQUEST, 10000);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(c.getData(h, nullptr, 0), dde::kMostPeerBlockBytes - 4);
  c.freeDataHandle(h);
  const std::string log = slurpFile(server.log);
  EXPECT_EQ(log.find("[over]"), std::string::npos);
  EXPECT_NE(log.find("[fits]\n"), std::string::npos);
  EXPECT_TRUE(c.disconnect(conv));
  c.uninitialize();
  for (dde::HSZ s : {service, topic, value}) dde::globalDeleteAtom(s);
  EXPECT_TRUE(std::filesystem::is_empty(root.at("dde/blocks")));
}

TEST(DdeClient, TimeOutsLateAnswersReentranceAndAServerThatEnds) {
  testkit::TempRoot root;
  TestServer server;
  ASSERT_TRUE(server.start(root, "Slow"));
  dde::Client c;
  uint32_t nested = 0;
  bool disconnected = false;
  dde::HCONV conv = 0;
  dde::HSZ text = 0;
  ASSERT_EQ(c.initialize([&](uint32_t type, uint32_t, dde::HCONV, dde::HSZ, dde::HDDEDATA) {
    if (type == dde::XTYP_DISCONNECT) disconnected = true;
    if (type != dde::XTYP_ADVDATA) return;
    // A transaction started while the thread waits in another one.
    EXPECT_EQ(c.clientTransaction({}, conv, text, dde::CF_TEXT, dde::XTYP_REQUEST, 5000), 0u);
    nested = c.getLastError();
  }),
            dde::DMLERR_NO_ERROR);
  const dde::HSZ service = c.createStringHandle("Slow"), topic = c.createStringHandle("System");
  conv = c.connect(service, topic);
  ASSERT_NE(conv, 0u);
  text = c.createStringHandle("Text");
  const dde::HSZ late = c.createStringHandle("Late"), value = c.createStringHandle("Value"),
                 quit = c.createStringHandle("Quit");

  // No answer in time; the late answer is not taken for the next request's.
  EXPECT_EQ(c.clientTransaction({}, conv, late, dde::CF_TEXT, dde::XTYP_REQUEST, 200), 0u);
  EXPECT_EQ(c.getLastError(), dde::DMLERR_DATAACKTIMEOUT);
  // Asked again, the item gets the answer to the new request, not the late
  // one of the request given up.
  dde::HDDEDATA h = c.clientTransaction({}, conv, late, dde::CF_TEXT, dde::XTYP_REQUEST, 20000);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(dataText(c, h), std::string("late2", 6));
  EXPECT_EQ(c.clientTransaction({}, conv, late, dde::CF_TEXT, dde::XTYP_REQUEST, 200), 0u);
  h = c.clientTransaction({}, conv, text, dde::CF_TEXT, dde::XTYP_REQUEST, 10000);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(dataText(c, h), std::string("hello", 6));
  // The late answer still named its item, and handed its reference back.
  EXPECT_NE(slurpFile(server.log).find("REQUEST Late 1\n"), std::string::npos);
  c.freeStringHandle(late);
  EXPECT_EQ(dde::globalFindAtom("Late"), 0);

  // Advise data that arrives while a poke waits runs the callback, whose
  // own transaction is refused as re-entrant.
  ASSERT_EQ(c.clientTransaction({}, conv, value, dde::CF_TEXT, dde::XTYP_ADVSTART, 5000), 1u);
  const uint8_t one[] = {'1', 0};
  ASSERT_EQ(c.clientTransaction(one, conv, value, dde::CF_TEXT, dde::XTYP_POKE, 5000), 1u);
  EXPECT_EQ(nested, dde::DMLERR_REENTRANCY);

  // A server that ends during a request: no wait for the time-out.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(c.clientTransaction({}, conv, quit, dde::CF_TEXT, dde::XTYP_REQUEST, 60000), 0u);
  EXPECT_EQ(c.getLastError(), dde::DMLERR_SERVER_DIED);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_EQ(c.clientTransaction({}, conv, text, dde::CF_TEXT, dde::XTYP_REQUEST, 100), 0u);
  EXPECT_EQ(c.getLastError(), dde::DMLERR_SERVER_DIED);
  EXPECT_FALSE(disconnected);  // it ended without a word
  EXPECT_TRUE(c.disconnect(conv));
}

}  // namespace
