#include <conduit/Conduit.h>
#include <testkit/wait.h>

#include <plat/last_error.h>
#include <plat/process.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace e = plat::winerr;

constexpr const char* kBase = "Test.Server";

// A server that notes the calls of its hooks and, when asked, sends to a
// client at the moment it is accepted.
class RecordingServer : public IPCServer {
 public:
  RecordingServer() : IPCServer(kBase, 8192) {}
  ~RecordingServer() override { StopAccept(); }
  std::vector<uint32_t> accepted, disconnected;
  int sendOnAccept = -1;

 protected:
  void OnClientAccepted(uint32_t id, const char*) override {
    accepted.push_back(id);
    if (sendOnAccept < 0) {
      sendOnAccept = Send(id, "early", 5);
      earlyError = plat::GetLastError();
    }
  }
  void OnClientDisconnected(uint32_t id) override { disconnected.push_back(id); }

 public:
  uint32_t earlyError = 0;
};

struct Running {
  Running() {
    EXPECT_EQ(server.InitReceiver(), 1);
    EXPECT_EQ(server.StartAccept(4), 1);
    server.SetRecvTimeout(5000);
  }
  std::string recv(uint32_t* from = nullptr) {
    char buf[256];
    uint32_t len = 0, sender = 0;
    EXPECT_EQ(server.Recv(buf, sizeof buf, &len, &sender), 1);
    if (from) *from = sender;
    return std::string(buf, len);
  }
  RecordingServer server;
};

std::string clientRecv(IPCClient& c) {
  char buf[256];
  uint32_t len = 0, from = 0;
  EXPECT_EQ(c.Recv(buf, sizeof buf, &len, &from), 1);
  EXPECT_EQ(from, 1u);
  return std::string(buf, len);
}

TEST(ClientServer, ConnectTalkAndDisconnect) {
  Running s;
  IPCClient client(kBase, 4096);
  client.SetRecvTimeout(5000);
  ASSERT_EQ(client.Connect(IPC_CONNECT_KEY), 1);
  EXPECT_EQ(client.GetID(), 2u);
  EXPECT_EQ(s.server.accepted, std::vector<uint32_t>{2});

  // The first send came before the client had made its receiving channel.
  EXPECT_EQ(s.server.sendOnAccept, 0);
  EXPECT_EQ(s.server.earlyError, e::ERROR_CONNECTION_INVALID);
  SharMap clientMap;
  EXPECT_EQ(clientMap.Open("Test.Server.00000002.RecvSMap"), 1);

  ASSERT_EQ(client.Send("hello", 5), 1);
  ASSERT_EQ(client.SendExpress("first", 5), 1);
  uint32_t from = 0;
  EXPECT_EQ(s.recv(&from), "first");
  EXPECT_EQ(from, 2u);
  EXPECT_EQ(s.recv(), "hello");

  ASSERT_EQ(s.server.Send(2, "reply", 5), 1);
  ASSERT_EQ(s.server.SendExpress(2, "express", 7), 1);
  char none[1];
  uint32_t len = 0;
  EXPECT_EQ(client.Recv(nullptr, 0, &len, &from), 0);
  EXPECT_EQ(plat::GetLastError(), e::ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(len, 7u);
  EXPECT_EQ(client.Peek(none, sizeof none, &len, &from), 0);
  EXPECT_EQ(clientRecv(client), "express");
  EXPECT_EQ(clientRecv(client), "reply");

  ASSERT_EQ(client.Disconnect(), 1);
  ASSERT_EQ(s.server.Send(2, "x", 1), 1) << "the record lives until the notice is read";
  s.server.SetRecvTimeout(50);
  EXPECT_EQ(s.server.Recv(none, sizeof none, &len, &from), 0) << "the notice alone gives no message";
  EXPECT_EQ(s.server.disconnected, std::vector<uint32_t>{2});
  EXPECT_EQ(s.server.Send(2, "x", 1), 0);
  EXPECT_EQ(plat::GetLastError(), e::ERROR_CONNECTION_INVALID);

  IPCClient next(kBase, 4096);
  ASSERT_EQ(next.Connect(IPC_CONNECT_KEY), 1);
  EXPECT_EQ(next.GetID(), 3u) << "ids are not reused";
}

TEST(ClientServer, NoticeBeforeDataIsConsumedByRecvAndPeek) {
  Running s;
  IPCClient a(kBase, 4096), b(kBase, 4096), c(kBase, 4096);
  ASSERT_EQ(a.Connect("key"), 1);
  ASSERT_EQ(b.Connect("key"), 1);
  ASSERT_EQ(c.Connect("key"), 1);
  ASSERT_EQ(b.Send("from b", 6), 1);
  ASSERT_EQ(a.Disconnect(), 1);  // express: ahead of b's message
  uint32_t from = 0;
  EXPECT_EQ(s.recv(&from), "from b");
  EXPECT_EQ(from, b.GetID());
  EXPECT_EQ(s.server.disconnected, std::vector<uint32_t>{a.GetID()});

  ASSERT_EQ(c.Send("from c", 6), 1);
  ASSERT_EQ(b.Disconnect(), 1);
  char buf[16];
  uint32_t len = 0;
  ASSERT_EQ(s.server.Peek(buf, sizeof buf, &len, &from), 1);
  EXPECT_EQ(std::string(buf, len), "from c");
  EXPECT_EQ(s.server.disconnected.size(), 2u);
  EXPECT_EQ(s.recv(), "from c");
}

TEST(ClientServer, ClientsConnectingAtOnceGetTheirOwnIds) {
  Running s;
  IPCClient a(kBase, 4096), b(kBase, 4096);
  int okA = 0, okB = 0;
  std::thread ta([&] { okA = a.Connect("key"); });
  std::thread tb([&] { okB = b.Connect("key"); });
  ta.join();
  tb.join();
  ASSERT_EQ(okA, 1);
  ASSERT_EQ(okB, 1);
  EXPECT_NE(a.GetID(), b.GetID());
  EXPECT_EQ(a.GetID() + b.GetID(), 5u) << "ids 2 and 3";
  ASSERT_EQ(s.server.Send(a.GetID(), "to a", 4), 1);
  ASSERT_EQ(s.server.Send(b.GetID(), "to b", 4), 1);
  a.SetRecvTimeout(1000);
  b.SetRecvTimeout(1000);
  EXPECT_EQ(clientRecv(a), "to a");
  EXPECT_EQ(clientRecv(b), "to b");
}

TEST(ClientServer, RefusalsAndMissingServers) {
  {
    IPCClient lonely(kBase, 4096);
    EXPECT_EQ(lonely.Connect(IPC_CONNECT_KEY), 0) << "no server";
  }
  Running s;
  IPCClient empty(kBase, 4096);
  EXPECT_EQ(empty.Connect(""), 0);
  EXPECT_EQ(empty.GetID(), 0u);
  EXPECT_TRUE(s.server.accepted.empty());
  EXPECT_EQ(s.server.Send(5, "x", 1), 0);
  EXPECT_EQ(plat::GetLastError(), e::ERROR_CONNECTION_INVALID);

  RecordingServer twin;
  EXPECT_EQ(twin.InitReceiver(), 0) << "the base name is taken";
  EXPECT_EQ(twin.StartAccept(4), 0);
}

TEST(ClientServer, ConnectionPointSizeAndNames) {
  std::string longBase(300, 'b');
  IPCServer server(longBase.c_str(), 4096);
  EXPECT_EQ(std::string(server.GetBaseName()), std::string(241, 'b'));
  char name[260];
  ASSERT_EQ(server.GetConnSMapName(name, sizeof name), 1);
  EXPECT_EQ(std::string(name), std::string(241, 'b') + ".ConnSMap");
  EXPECT_EQ(server.GetConnSMapName(name, 250), 0);
  EXPECT_EQ(server.GetConnSMapName(nullptr, 260), 0);

  IPCServer big(IPC_SERVER_NAME, 4096);
  ASSERT_EQ(big.StartAccept(255), 1);
  SharMap conn;
  ASSERT_EQ(conn.Open((std::string(IPC_SERVER_NAME) + ".ConnSMap").c_str()), 1);
  EXPECT_EQ(conn.GetSize() + 8, SharMap::CorrectSize(255 * 1924 + 8));
  EXPECT_EQ(big.StartAccept(4), 0) << "already accepting";
  testkit::waitUntil([&] { return big.GetAcceptStatus() == ACCEPT_STATUS_WAITING; });
  EXPECT_EQ(big.GetAcceptStatus(), ACCEPT_STATUS_WAITING);
  EXPECT_EQ(big.StopAccept(), 1);
  EXPECT_EQ(big.GetAcceptStatus(), ACCEPT_STATUS_STOPPED);
  EXPECT_EQ(big.StopAccept(), 0);
}

TEST(ClientServer, ClientsInOtherProcesses) {
  Running s;
  s.server.SetRecvTimeout(10000);
  std::vector<plat::process::Process> peers(2);
  for (auto& p : peers)
    ASSERT_EQ(plat::process::Process::start({CONDUIT_PEER, "client", kBase, IPC_CONNECT_KEY}, {}, p), plat::ipc::Result::Ok);
  testkit::waitUntil([&] { return s.server.accepted.size() >= 2; });
  ASSERT_EQ(s.server.accepted.size(), 2u);

  // Each client echoes; a send before its channel exists is tried again.
  for (uint32_t id : s.server.accepted) {
    testkit::waitUntil([&] { return s.server.Send(id, "ping", 4) != 0; }, std::chrono::seconds(20),
                       std::chrono::milliseconds(20));
    uint32_t from = 0;
    EXPECT_EQ(s.recv(&from), "echo:ping");
    EXPECT_EQ(from, id);
  }
  // One leaves with a notice, the other just ends.
  ASSERT_EQ(s.server.Send(s.server.accepted[0], "bye", 3), 1);
  ASSERT_EQ(s.server.Send(s.server.accepted[1], "quit", 4), 1);
  for (auto& p : peers) {
    ASSERT_TRUE(p.wait(10000).signalled());
    EXPECT_EQ(p.exitCode(), 0u);
  }
  char buf[8];
  uint32_t len = 0, from = 0;
  s.server.SetRecvTimeout(100);
  EXPECT_EQ(s.server.Recv(buf, sizeof buf, &len, &from), 0);
  EXPECT_EQ(s.server.disconnected, std::vector<uint32_t>{s.server.accepted[0]});
  // The silent one keeps its record; its ring outlives it until full.
  EXPECT_EQ(s.server.Send(s.server.accepted[1], "still", 5), 1);
}

TEST(ClientServer, ServerGoneAway) {
  IPCClient client(kBase, 4096);
  {
    Running s;
    ASSERT_EQ(client.Connect(IPC_CONNECT_KEY), 1);
  }
  client.SetRecvTimeout(50);
  char buf[8];
  uint32_t len = 0, from = 0;
  EXPECT_EQ(client.Recv(buf, sizeof buf, &len, &from), 0) << "times out";
  std::string m(1000, 'm');
  int sent = 0;
  while (client.Send(m.data(), uint32_t(m.size()))) ++sent;
  EXPECT_GT(sent, 0);
  EXPECT_EQ(plat::GetLastError(), e::ERROR_INSUFFICIENT_BUFFER);
}

TEST(IDManager, HandsOutAscendingIdsAndSkipsTheInvalidOne) {
  IDManager ids(0);
  EXPECT_EQ(ids.GetNew(), 1u) << "0 is the invalid id";
  EXPECT_EQ(ids.Add(5), 1);
  EXPECT_EQ(ids.Add(5), 0);
  EXPECT_EQ(ids.Add(0), 0);
  EXPECT_EQ(ids.GetNew(), 6u);
  EXPECT_EQ(ids.Delete(6), 1);
  EXPECT_EQ(ids.GetNew(), 6u) << "the largest freed is the next";
  EXPECT_EQ(ids.Delete(1), 1);
  EXPECT_EQ(ids.GetNew(), 7u) << "lower freed ids stay unused";
  EXPECT_EQ(ids.GetCount(), 3u);
  EXPECT_EQ(ids.Add(0xFFFFFFFFu), 1);
  EXPECT_EQ(ids.GetNew(), 0u) << "exhausted";

  IDManager top(0xFFFFFFFFu);
  EXPECT_EQ(top.GetNew(), 0u);
  EXPECT_EQ(top.Add(0xFFFFFFFEu), 1);
  EXPECT_EQ(top.GetNew(), 0xFFFFFFFFu) << "the invalid id itself";
  EXPECT_EQ(top.DeleteAll(), 1);
  EXPECT_EQ(top.IsExist(0), 0);
}

}  // namespace
