/*
 * Creates print queues on the CUPS daemon and lets a test see what comes out of them. Both kinds
 * of queue go through addQueue, which sends the IPP requests and returns an error text that ends
 * up in failure_. One kind prints to a loopback socket that a background thread drains into a
 * buffer under lock_. The other prints through the pass-through PPD into a file, and its progress
 * is learned by polling the daemon for job states.
 */
#include <cups/cups.h>
#include <testkit/raw_queue.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace testkit {

namespace {

// A PPD whose one filter hands PDF and raw documents on unchanged.
constexpr const char* kPassThroughPpd =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n*PCFileName: \"PASS.PPD\"\n*Manufacturer: \"Norvalent\"\n"
    "*Product: \"(Pass Through)\"\n*ModelName: \"Pass Through\"\n*ShortNickName: \"Pass Through\"\n"
    "*NickName: \"Pass Through\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n"
    "*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n"
    "*TTRasterizer: Type42\n*cupsFilter: \"application/pdf 0 gziptoany\"\n"
    "*cupsFilter: \"application/vnd.cups-raw 0 gziptoany\"\n*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
    "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
    "*DefaultPageRegion: A4\n*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
    "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n"
    "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n";

// The assembler percent-encodes the queue name, so "a b" becomes /printers/a%20b.
std::string queueUri(const std::string& queue) {
  char uri[1024];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   queue.c_str());
  return uri;
}

// Adds the queue on the device, with the PPD file when one is named,
// accepting and enabled; why not, or "".
std::string addQueue(const std::string& queue, const std::string& device, const std::string& ppd) {
  http_t* http =
      httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000, nullptr);
  if (!http) return "no connection to the daemon";
  const std::string uri = queueUri(queue);
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, device.c_str());
  ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
  ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
  // Both calls free the request themselves, so only the response is left to delete here.
  ippDelete(ppd.empty() ? cupsDoRequest(http, request, "/admin/")
                        : cupsDoFileRequest(http, request, "/admin/", ppd.c_str()));
  std::string failure;
  // cupsLastError speaks of the latest request only, so it is read before the loop below sends
  // more. Codes up to this constant are the successful ones.
  if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) failure = cupsLastErrorString();
  for (ipp_op_t op : {IPP_OP_CUPS_ACCEPT_JOBS, IPP_OP_RESUME_PRINTER}) {
    ipp_t* r = ippNewRequest(op);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippDelete(cupsDoRequest(http, r, "/admin/"));
  }
  httpClose(http);
  return failure;
}

}  // namespace

RawQueuePeer::RawQueuePeer(const std::string& queue) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // Port 0 in the address lets the kernel pick a free one, and getsockname must come last to read
  // which it was. On failure the thread is never started, hence the joinable check in the
  // destructor.
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    failure_ = "no listening socket";
    return;
  }
  port_ = ntohs(a.sin_port);
  // Connections are served one after another. The 100 ms poll limit lets the loop notice stop_
  // while nobody connects.
  thread_ = std::thread([this] {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      char buf[65536];
      for (ssize_t n; (n = ::read(c, buf, sizeof buf)) > 0;) {
        std::lock_guard g(lock_);
        bytes_.append(buf, static_cast<size_t>(n));
      }
      ::close(c);
      // Counted only after the last read, so once waitForConnections(n) succeeds, bytes() holds
      // everything those n connections sent.
      ++finished_;
    }
  });

  failure_ = addQueue(queue, "socket://127.0.0.1:" + std::to_string(port_), "");
}

RawQueuePeer::~RawQueuePeer() {
  // The thread uses fd_ until it ends, so the descriptor is closed only after the join.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

std::string RawQueuePeer::bytes() const {
  std::lock_guard g(lock_);
  return bytes_;
}

bool RawQueuePeer::waitForConnections(int n, int seconds) const {
  return waitUntil([&] { return finished_ >= n; }, std::chrono::seconds(seconds), std::chrono::milliseconds(20));
}

FileQueue::FileQueue(const std::string& queue, std::string output) : queue_(queue), output_(std::move(output)) {
  const std::string ppd = output_ + ".ppd";
  if (!writeFile(ppd, kPassThroughPpd)) {
    failure_ = "the PPD could not be written beside " + output_;
    return;
  }
  failure_ = addQueue(queue, "file://" + output_, ppd);
  ::unlink(ppd.c_str());
}

// Any finished job in a state other than completed ends the wait early, as waiting longer would
// not mend it. With n = 2, one completed and one aborted job give false at once; with n = 1 the
// same pair gives true.
bool FileQueue::waitForCompletedJobs(int n, int seconds) const {
  bool failed = false;
  int completed = 0;
  waitUntil(
      [&] {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue_.c_str(), 0, CUPS_WHICHJOBS_COMPLETED);
        // Each poll counts the whole list afresh, so both results are reset or earlier polls would
        // be added in.
        completed = 0;
        failed = false;
        for (int i = 0; i < count; ++i) {
          if (jobs[i].state == IPP_JSTATE_COMPLETED) ++completed;
          else failed = true;
        }
        cupsFreeJobs(count, jobs);
        return completed >= n || failed;
      },
      std::chrono::seconds(seconds), std::chrono::milliseconds(20));
  return completed >= n;
}

}  // namespace testkit
