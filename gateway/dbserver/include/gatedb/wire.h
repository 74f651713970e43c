#pragma once
// The socket classes of the gateway database protocol, one source for the
// server and its client: one end of a TCP connection (`cWinsockClient`),
// the client's pair of connections (`CClientProtocol`) and the server's pair
// (`CServerProtocol`).  Replies move on one connection and requests on the
// other; nothing frames a message, each side reads exactly what the command
// defines.
#include <plat/socket.h>

#include <cstdint>
#include <string>

#include "gatedb/records.h"

namespace gatedb {

// Read's answer when the peer closed the connection.
inline constexpr HRESULT kPeerClosed = -1;

class cWinsockClient {
 public:
  enum State : int32_t { kIdle = 0, kListening = 1, kConnected = 2 };

  cWinsockClient();
  ~cWinsockClient();
  cWinsockClient(const cWinsockClient&) = delete;
  cWinsockClient& operator=(const cWinsockClient&) = delete;

  // With no host: listens on `port` of the bind address; with a host:
  // connects to it.
  HRESULT Open(const char* host, int port) { return Open(host, 0, port); }
  // Accepts one connection in the listening state (at once when connected).
  HRESULT Accept();
  HRESULT GetPortNumber(uint16_t& port);
  HRESULT Write(const void* data, unsigned size);
  // Exactly `size` bytes; kPeerClosed when the peer closed.
  HRESULT Read(void* buffer, unsigned size);
  // An int32 length, then that many bytes.
  HRESULT WriteBuffer(const void* data, unsigned size);
  HRESULT ReadBuffer(void* buffer, unsigned capacity);
  HRESULT SendResponse();
  HRESULT SendResponseError();
  HRESULT CheckOnResponse(int ignored);
  HRESULT CancelCommunication();
  // Drops an accepted connection; idle afterwards, or still listening when
  // asked to keep listening.
  HRESULT Close(bool keepListening = false);

  // Where listening binds ("" every IPv4 address) and how long accepting,
  // connecting, reading and writing may wait (0: for ever; a connect waits
  // 20 seconds then).
  void SetBindAddress(const std::string& address) { bindAddress_ = address; }
  void SetTimeout(int ms) { timeoutMs_ = ms; }
  int Timeout() const { return timeoutMs_; }
  // Every wait ends, failing, once `stop` is raised.
  void SetStop(const plat::net::StopSignal* stop);
  // Takes an already connected socket (a socket pair in fuzzing, for one).
  void Adopt(int fd) { Adopt(plat::net::Socket(fd)); }
  void Adopt(plat::net::Socket socket);
  // The listening socket; nullptr when not listening.
  plat::net::Listener* listener() { return state_ == kListening && listener_.valid() ? &listener_ : nullptr; }
  int32_t state() const { return state_; }
  bool connected() const { return connected_ != 0; }
  bool timedOut() const { return timedOut_; }

 protected:
  HRESULT Open(const char* host, int ignored, int port);

 private:
  std::string bindAddress_;
  plat::net::Listener listener_;
  plat::net::Socket data_;
  const plat::net::StopSignal* stop_ = nullptr;
  int32_t state_ = kIdle;
  int32_t connected_ = 0;
  int timeoutMs_ = 0;
  bool timedOut_ = false;
};

class CClientProtocol {
 public:
  CClientProtocol() = default;
  ~CClientProtocol();
  CClientProtocol(const CClientProtocol&) = delete;
  CClientProtocol& operator=(const CClientProtocol&) = delete;

  // Connects the reading socket to the reply port, then the writing socket
  // to the request port.
  HRESULT Open(const char* host, uint16_t requestPort, uint16_t replyPort);
  HRESULT Read(void* buffer, unsigned size);
  HRESULT ReadBuffer(void* buffer, unsigned capacity);
  HRESULT CheckOnResponse(int ignored);
  HRESULT Write(const void* data, unsigned size);
  HRESULT WriteBuffer(const void* data, unsigned size);
  HRESULT Close();
  bool IsOpen() const { return open_; }
  // The local port of the reading connection.
  HRESULT GetReadingPort(uint16_t& port) { return reading_.GetPortNumber(port); }
  void SetTimeout(int ms) {
    reading_.SetTimeout(ms);
    writing_.SetTimeout(ms);
  }
  // Takes two connected sockets as an open pair (fuzzing, for one).
  void Adopt(int readingFd, int writingFd);

 private:
  HRESULT cancelOnClose(HRESULT hr);

  cWinsockClient reading_;
  cWinsockClient writing_;
  bool open_ = false;
};

class CServerProtocol {
 public:
  CServerProtocol() = default;
  ~CServerProtocol();
  CServerProtocol(const CServerProtocol&) = delete;
  CServerProtocol& operator=(const CServerProtocol&) = delete;

  // Listens on the request port, then the reply port (0: the system chooses).
  HRESULT Listen(uint16_t requestPort, uint16_t replyPort);
  HRESULT GetPortNumbers(uint16_t& requestPort, uint16_t& replyPort);
  // Accepts on the reply socket first, then on the request socket.
  HRESULT Accept();
  HRESULT Read(void* buffer, unsigned size);
  HRESULT ReadBuffer(void* buffer, unsigned capacity);
  HRESULT Close(bool keepListening);

  cWinsockClient& request() { return request_; }
  cWinsockClient& reply() { return reply_; }
  void SetBindAddress(const std::string& address) {
    request_.SetBindAddress(address);
    reply_.SetBindAddress(address);
  }
  void SetTimeout(int ms) {
    request_.SetTimeout(ms);
    reply_.SetTimeout(ms);
  }
  void SetStop(const plat::net::StopSignal* stop) {
    request_.SetStop(stop);
    reply_.SetStop(stop);
  }
  // Takes two connected sockets as an accepted pair.
  void Adopt(int requestFd, int replyFd) { Adopt(plat::net::Socket(requestFd), plat::net::Socket(replyFd)); }
  void Adopt(plat::net::Socket request, plat::net::Socket reply);

 private:
  HRESULT cancelOnClose(HRESULT hr);

  cWinsockClient request_;
  cWinsockClient reply_;
  bool open_ = false;
};

}  // namespace gatedb
