#pragma once
// A print server on a local socket that stands in for CUPS where a test
// needs answers CUPS would not give: every request is answered with
// success, and `answer` adds what the response holds.  CUPS_SERVER is left
// to the test.
#include <cups/ipp.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testkit {

class IppStandIn {
 public:
  using Answer = std::function<void(ipp_t* request, ipp_t* response)>;
  IppStandIn(const std::string& socket, Answer answer);
  ~IppStandIn();
  IppStandIn(const IppStandIn&) = delete;
  IppStandIn& operator=(const IppStandIn&) = delete;
  bool listening() const { return thread_.joinable(); }
  // The operations of the requests answered so far, in their order.
  std::vector<ipp_op_t> operations() const;

 private:
  void serve(struct _http_s* http);

  Answer answer_;
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<ipp_op_t> operations_;
  std::thread thread_;
};

}  // namespace testkit
