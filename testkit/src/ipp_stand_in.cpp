/*
 * Answers IPP requests on a Unix socket from a thread of its own, so that client code can be
 * tested without a daemon. The thread accepts one connection at a time and serve handles its
 * requests in turn, records each operation and lets the answer callback fill the response.
 */
#include <testkit/ipp_stand_in.h>

#include <cups/cups.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace testkit {

IppStandIn::IppStandIn(const std::string& socket, Answer answer) : answer_(std::move(answer)) {
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  // No thread starts after a failure here; the destructor copes with that and closes whatever
  // descriptor exists.
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_, 4) != 0)
    return;
  thread_ = std::thread([this] {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The 50 ms limit lets an idle thread notice stop_ soon.
      if (::poll(&p, 1, 50) > 0) serve(httpAcceptConnection(fd_, 1));
    }
  });
}

IppStandIn::~IppStandIn() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

std::vector<ipp_op_t> IppStandIn::operations() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return operations_;
}

void IppStandIn::serve(http_t* http) {
  if (!http) return;
  char uri[1024];
  while (httpReadRequest(http, uri, sizeof uri) == HTTP_STATE_POST) {
    while (httpUpdate(http) == HTTP_STATUS_CONTINUE) {
    }
    ipp_t* request = ippNew();
    ipp_state_t state;
    while ((state = ippRead(http, request)) != IPP_STATE_DATA && state != IPP_STATE_ERROR) {
    }
    ipp_t* response = ippNewResponse(request);
    if (state == IPP_STATE_DATA) {
      const std::lock_guard<std::mutex> lock(mutex_);
      operations_.push_back(ippGetOperation(request));
    }
    // Runs on the server thread without the lock, so the callback may itself call operations().
    if (answer_) answer_(request, response);
    httpClearFields(http);
    httpSetField(http, HTTP_FIELD_CONTENT_TYPE, "application/ipp");
    httpSetLength(http, ippLength(response));
    if (state == IPP_STATE_DATA && httpWriteResponse(http, HTTP_STATUS_OK) == 0) {
      // ippWrite continues from the message's state, so it must be idle for the header to be
      // written first.
      ippSetState(response, IPP_STATE_IDLE);
      while ((state = ippWrite(http, response)) != IPP_STATE_DATA && state != IPP_STATE_ERROR) {
      }
    }
    ippDelete(request);
    ippDelete(response);
    // state now holds the result of the write, or of the read if nothing was written; the
    // connection is kept only after a complete exchange.
    if (state != IPP_STATE_DATA) break;
  }
  httpClose(http);
}

}  // namespace testkit
