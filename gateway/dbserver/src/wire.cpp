#include "gatedb/wire.h"

#include <sys/socket.h>

#include <cerrno>

namespace gatedb {

namespace {

using plat::net::Deadline;
using plat::net::Io;

constexpr int kConnectWaitMs = 20000;
constexpr int kListenBacklog = SOMAXCONN;

}  // namespace

cWinsockClient::cWinsockClient() = default;

cWinsockClient::~cWinsockClient() = default;

HRESULT cWinsockClient::Open(const char* host, int /*ignored*/, int port) {
  if (state_ != kIdle || listener_.valid() || data_.valid() || port < 0 || port > 0xFFFF) return E_FAIL;
  if (host == nullptr || host[0] == '\0') {
    // errno keeps the system's reason for the hosts' error reports.
    if (const int e = plat::net::Listener::open(bindAddress_, static_cast<uint16_t>(port), kListenBacklog, listener_);
        e != 0) {
      errno = e;
      return E_FAIL;
    }
    listener_.watch(stop_);
    state_ = kListening;
    return S_OK;
  }
  const Deadline by = Deadline::afterMs(timeoutMs_ > 0 ? timeoutMs_ : kConnectWaitMs);
  if (plat::net::connect(host, static_cast<uint16_t>(port), by, data_) != 0) return E_FAIL;
  data_.watch(stop_);
  connected_ = 1;
  state_ = kConnected;
  return S_OK;
}

void cWinsockClient::SetStop(const plat::net::StopSignal* stop) {
  stop_ = stop;
  listener_.watch(stop);
  data_.watch(stop);
}

void cWinsockClient::Adopt(plat::net::Socket socket) {
  Close();
  data_ = std::move(socket);
  data_.watch(stop_);
  connected_ = 1;
  state_ = kConnected;
}

HRESULT cWinsockClient::Accept() {
  if (state_ == kConnected) return S_OK;
  if (state_ != kListening) return E_FAIL;
  const Io io = listener_.accept(data_, Deadline::afterMs(timeoutMs_));
  timedOut_ = io == Io::TimedOut;
  if (io != Io::Ok) return E_FAIL;
  connected_ = 1;
  state_ = kConnected;
  return S_OK;
}

HRESULT cWinsockClient::GetPortNumber(uint16_t& port) {
  port = listener_.valid() ? listener_.port() : data_.localPort();
  return port != 0 ? S_OK : E_FAIL;
}

HRESULT cWinsockClient::Write(const void* data, unsigned size) {
  if (!connected_) return E_FAIL;
  const Io io = data_.writeAll(data, size, Deadline::afterMs(timeoutMs_));
  timedOut_ = io == Io::TimedOut;
  return io == Io::Ok ? S_OK : E_FAIL;
}

HRESULT cWinsockClient::Read(void* buffer, unsigned size) {
  if (!connected_) return E_FAIL;
  const Io io = data_.readExactly(buffer, size, Deadline::afterMs(timeoutMs_));
  timedOut_ = io == Io::TimedOut;
  if (io == Io::Closed || io == Io::Reset) {
    connected_ = 0;
    state_ = kListening;
    return kPeerClosed;
  }
  return io == Io::Ok ? S_OK : E_FAIL;
}

HRESULT cWinsockClient::WriteBuffer(const void* data, unsigned size) {
  int32_t length = static_cast<int32_t>(size);
  HRESULT hr = Write(&length, sizeof length);
  return hr != S_OK ? hr : Write(data, size);
}

HRESULT cWinsockClient::ReadBuffer(void* buffer, unsigned capacity) {
  int32_t length = 0;
  HRESULT hr = Read(&length, sizeof length);
  if (hr != S_OK) return hr;
  if (length < 0 || static_cast<unsigned>(length) > capacity) return E_FAIL;
  return Read(buffer, static_cast<unsigned>(length));
}

HRESULT cWinsockClient::SendResponse() {
  int32_t word = 1;
  return Write(&word, sizeof word);
}

HRESULT cWinsockClient::SendResponseError() {
  int32_t word = 2;
  return Write(&word, sizeof word);
}

HRESULT cWinsockClient::CheckOnResponse(int /*ignored*/) {
  char discard[2];
  return Read(discard, sizeof discard);
}

HRESULT cWinsockClient::CancelCommunication() {
  connected_ = 0;
  state_ = kListening;
  return S_OK;
}

HRESULT cWinsockClient::Close(bool keepListening) {
  data_.close();
  connected_ = 0;
  if (!keepListening) listener_.close();
  state_ = listener_.valid() ? kListening : kIdle;
  return S_OK;
}

// --- the client's pair ---

CClientProtocol::~CClientProtocol() { Close(); }

HRESULT CClientProtocol::Open(const char* host, uint16_t requestPort, uint16_t replyPort) {
  if (reading_.Open(host, replyPort) != S_OK) return E_FAIL;
  if (writing_.Open(host, requestPort) != S_OK) {
    reading_.Close();
    return E_FAIL;
  }
  open_ = true;
  return S_OK;
}

HRESULT CClientProtocol::cancelOnClose(HRESULT hr) {
  if (hr == kPeerClosed) {
    reading_.CancelCommunication();
    writing_.CancelCommunication();
  }
  return hr;
}

HRESULT CClientProtocol::Read(void* buffer, unsigned size) { return cancelOnClose(reading_.Read(buffer, size)); }
HRESULT CClientProtocol::ReadBuffer(void* buffer, unsigned capacity) {
  return cancelOnClose(reading_.ReadBuffer(buffer, capacity));
}
HRESULT CClientProtocol::CheckOnResponse(int ignored) { return cancelOnClose(reading_.CheckOnResponse(ignored)); }
HRESULT CClientProtocol::Write(const void* data, unsigned size) { return writing_.Write(data, size); }
HRESULT CClientProtocol::WriteBuffer(const void* data, unsigned size) { return writing_.WriteBuffer(data, size); }

HRESULT CClientProtocol::Close() {
  if (open_) {
    writing_.Close();
    reading_.Close();
    open_ = false;
  }
  return S_OK;
}

void CClientProtocol::Adopt(int readingFd, int writingFd) {
  reading_.Adopt(readingFd);
  writing_.Adopt(writingFd);
  open_ = true;
}

// --- the server's pair ---

CServerProtocol::~CServerProtocol() { Close(false); }

HRESULT CServerProtocol::Listen(uint16_t requestPort, uint16_t replyPort) {
  if (request_.Open(nullptr, requestPort) != S_OK) return E_FAIL;
  if (reply_.Open(nullptr, replyPort) != S_OK) {
    const int reason = errno;  // the hosts report it
    request_.Close();
    errno = reason;
    return E_FAIL;
  }
  open_ = true;
  return S_OK;
}

HRESULT CServerProtocol::GetPortNumbers(uint16_t& requestPort, uint16_t& replyPort) {
  if (request_.GetPortNumber(requestPort) != S_OK) return E_FAIL;
  return reply_.GetPortNumber(replyPort);
}

HRESULT CServerProtocol::Accept() {
  if (!open_) return E_FAIL;
  if (reply_.Accept() != S_OK) return E_FAIL;
  return request_.Accept();
}

HRESULT CServerProtocol::cancelOnClose(HRESULT hr) {
  if (hr == kPeerClosed) {
    request_.CancelCommunication();
    reply_.CancelCommunication();
  }
  return hr;
}

HRESULT CServerProtocol::Read(void* buffer, unsigned size) { return cancelOnClose(request_.Read(buffer, size)); }
HRESULT CServerProtocol::ReadBuffer(void* buffer, unsigned capacity) {
  return cancelOnClose(request_.ReadBuffer(buffer, capacity));
}

HRESULT CServerProtocol::Close(bool keepListening) {
  if (keepListening) {
    request_.Close(true);
    reply_.Close(true);
  } else if (open_) {
    request_.Close();
    reply_.Close();
    open_ = false;
  }
  return S_OK;
}

void CServerProtocol::Adopt(plat::net::Socket request, plat::net::Socket reply) {
  request_.Adopt(std::move(request));
  reply_.Adopt(std::move(reply));
  open_ = true;
}

}  // namespace gatedb
