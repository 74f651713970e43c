// The socket classes on loopback: the connection states, exact reads across
// partial sends, a peer that closes, time-outs, bounded length-prefixed
// reads, and IPv6 listening.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "gatedb/wire.h"

namespace {

using gatedb::cWinsockClient;

struct Connected {
  cWinsockClient server, client;
  explicit Connected(const char* bind = "127.0.0.1", const char* host = "127.0.0.1") {
    server.SetBindAddress(bind);
    server.SetTimeout(5000);
    client.SetTimeout(5000);
    ok = server.Open(nullptr, 0) == gatedb::S_OK;
    uint16_t port = 0;
    ok = ok && server.GetPortNumber(port) == gatedb::S_OK && client.Open(host, port) == gatedb::S_OK &&
         server.Accept() == gatedb::S_OK;
  }
  bool ok = false;
};

TEST(WinsockClient, StatesExactReadsAndPeerClose) {
  Connected c;
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.server.state(), cWinsockClient::kConnected);
  EXPECT_EQ(c.client.state(), cWinsockClient::kConnected);
  EXPECT_EQ(c.server.Accept(), gatedb::S_OK);  // at once when connected

  // A large block arrives whole although the stream moves it in pieces.
  std::vector<uint8_t> big(3 << 20);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  std::thread sender([&] { EXPECT_EQ(c.client.Write(big.data(), static_cast<unsigned>(big.size())), gatedb::S_OK); });
  std::vector<uint8_t> got(big.size());
  EXPECT_EQ(c.server.Read(got.data(), static_cast<unsigned>(got.size())), gatedb::S_OK);
  sender.join();
  EXPECT_EQ(got, big);

  // Length-prefixed: a length above the capacity is refused.
  ASSERT_EQ(c.client.WriteBuffer("abcdef", 6), gatedb::S_OK);
  char small[4];
  EXPECT_EQ(c.server.ReadBuffer(small, sizeof small), gatedb::E_FAIL);
  ASSERT_EQ(c.client.SendResponseError(), gatedb::S_OK);
  int32_t word = 0;
  c.server.Read(small, 2);  // the rest of "abcdef" after the refused length
  c.server.Read(small, 4);
  EXPECT_EQ(c.server.Read(&word, 4), gatedb::S_OK);
  EXPECT_EQ(word, 2);

  // The peer closing mid-read: -1, back to listening.
  ASSERT_EQ(c.client.Write("xy", 2), gatedb::S_OK);
  c.client.Close();
  EXPECT_EQ(c.client.state(), cWinsockClient::kIdle);
  char four[4];
  EXPECT_EQ(c.server.Read(four, 4), gatedb::kPeerClosed);
  EXPECT_EQ(c.server.state(), cWinsockClient::kListening);
  EXPECT_FALSE(c.server.connected());
  EXPECT_EQ(c.server.Write("z", 1), gatedb::E_FAIL);
  c.server.Close();
  EXPECT_EQ(c.server.state(), cWinsockClient::kIdle);
}

TEST(WinsockClient, TimeOutsAndRefusals) {
  Connected c;
  ASSERT_TRUE(c.ok);
  c.server.SetTimeout(200);
  char byte;
  EXPECT_EQ(c.server.Read(&byte, 1), gatedb::E_FAIL);
  EXPECT_TRUE(c.server.timedOut());
  EXPECT_TRUE(c.server.connected());
  EXPECT_EQ(c.server.CancelCommunication(), gatedb::S_OK);
  EXPECT_EQ(c.server.state(), cWinsockClient::kListening);

  cWinsockClient listener;
  listener.SetBindAddress("127.0.0.1");
  listener.SetTimeout(200);
  ASSERT_EQ(listener.Open(nullptr, 0), gatedb::S_OK);
  EXPECT_EQ(listener.Open(nullptr, 0), gatedb::E_FAIL);  // not idle
  EXPECT_EQ(listener.Accept(), gatedb::E_FAIL);          // nobody came
  uint16_t port = 0;
  ASSERT_EQ(listener.GetPortNumber(port), gatedb::S_OK);
  listener.Close();
  cWinsockClient client;
  client.SetTimeout(1000);
  EXPECT_EQ(client.Open("127.0.0.1", port), gatedb::E_FAIL);  // nothing listens
  EXPECT_EQ(client.Read(&byte, 1), gatedb::E_FAIL);           // not connected
}

TEST(WinsockClient, ListensOnIpv6Loopback) {
  plat::net::Listener probe;
  if (plat::net::Listener::open("::1", 0, 1, probe) != 0) GTEST_SKIP() << "no IPv6 loopback here";
  probe.close();
  Connected c("::1", "::1");
  ASSERT_TRUE(c.ok);
  ASSERT_EQ(c.client.SendResponse(), gatedb::S_OK);
  int32_t word = 0;
  EXPECT_EQ(c.server.Read(&word, 4), gatedb::S_OK);
  EXPECT_EQ(word, 1);
}

}  // namespace
