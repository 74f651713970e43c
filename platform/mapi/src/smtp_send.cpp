#include <plat/mapi/smtp_send.h>
#include "mime_message.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace plat::mapi {
namespace {

void curlInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct FdClose {
  void operator()(const int* fd) const { ::close(*fd); }
};

// The composed message as the session reads it; `whole` once its end was
// handed over.
struct MessageFile {
  int fd = -1;
  bool whole = false;
};

size_t readFromFile(char* buffer, size_t size, size_t count, void* data) {
  auto* file = static_cast<MessageFile*>(data);
  for (;;) {
    const ssize_t n = ::read(file->fd, buffer, size * count);
    if (n == 0) file->whole = true;
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) return CURL_READFUNC_ABORT;
  }
}

struct CurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

ULONG mapCurlResult(CURLcode code, long response, const char* error) {
  switch (code) {
    case CURLE_OK: return SUCCESS_SUCCESS;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR: return MAPI_E_LOGON_FAILURE;
    case CURLE_OUT_OF_MEMORY: return MAPI_E_INSUFFICIENT_MEMORY;
    case CURLE_READ_ERROR:
    case CURLE_SEND_FAIL_REWIND:
    case CURLE_FILE_COULDNT_READ_FILE: return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_WEIRD_SERVER_REPLY:
      // The server's refusals reach us as send errors with its answer.
      if (std::strncmp(error, "RCPT", 4) == 0) return MAPI_E_UNKNOWN_RECIPIENT;
      if (response == 530 || response == 534 || response == 535 || response == 538) return MAPI_E_LOGON_FAILURE;
      if (response == 552) return MAPI_E_TEXT_TOO_LARGE;
      if (response >= 400) return MAPI_E_FAILURE;
      return MAPI_E_NETWORK_FAILURE;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return MAPI_E_FAILURE;
    default: return MAPI_E_NETWORK_FAILURE;
  }
}

// What the server was last asked, its first refusal, and when it last
// answered or took part of the message.  Before any command the server is
// asked for the connection itself: its greeting.
struct Conversation {
  std::string asked = "the connection";
  std::string refusal;
  // The refusal was the answer to EHLO: a server without the extended
  // greeting is asked HELO next, and only when that is taken was the
  // refusal no cause.  A server that refused and closed the connection
  // never answers the HELO, and its refusal stays the cause.
  bool refusalOfEhlo = false;
  bool askedEhlo = false;
  bool askedHelo = false;
  std::chrono::steady_clock::time_point heard = std::chrono::steady_clock::now();
};

constexpr const char* kLogin = "the login";

thread_local std::string tRefusal;
thread_local bool tUnconfirmed = false;

int watchConversation(CURL*, curl_infotype type, char* data, size_t size, void* userdata) {
  auto* talk = static_cast<Conversation*>(userdata);
  std::string line(data, size);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (type == CURLINFO_HEADER_IN || type == CURLINFO_DATA_IN || type == CURLINFO_DATA_OUT)
    talk->heard = std::chrono::steady_clock::now();
  // Only the envelope's commands are kept: others may carry secrets.
  if (type == CURLINFO_HEADER_OUT) {
    talk->askedEhlo = line.starts_with("EHLO ");
    talk->askedHelo = line.starts_with("HELO ");
    if (line.starts_with("EHLO ") || line.starts_with("HELO ")) talk->asked = "the connection";
    else if (line.starts_with("STARTTLS")) talk->asked = "the encrypted connection";
    else if (line.starts_with("RCPT TO:")) talk->asked = "the recipient " + line.substr(8, 200);
    else if (line.starts_with("MAIL FROM:")) talk->asked = "the sender " + line.substr(10, 200);
    else if (line.starts_with("DATA") || line == ".") talk->asked = "the message";
    // The login's further lines (the encoded name and password) keep it
    // the thing asked, and are never kept themselves.
    else if (line.starts_with("AUTH ")) talk->asked = kLogin;
    else if (talk->asked != kLogin) talk->asked.clear();
  }
  if (type == CURLINFO_HEADER_IN && talk->askedHelo && talk->refusalOfEhlo && line.starts_with('2')) {
    talk->refusal.clear();
    talk->refusalOfEhlo = false;
  }
  // The first refusal is the cause: the server's farewell follows it.
  if (type == CURLINFO_HEADER_IN && talk->refusal.empty() && (line.starts_with('4') || line.starts_with('5'))) {
    talk->refusal = (talk->asked.empty() ? std::string("the message") : talk->asked) + ": " + line.substr(0, 200);
    talk->refusalOfEhlo = talk->askedEhlo;
  }
  return 0;
}

// The server as the user named it, without any user name or password
// written into it.
std::string serverShown(const std::string& url) {
  const size_t scheme = url.find("://");
  const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t pathStart = url.find('/', hostStart);
  const size_t at = url.rfind('@', pathStart == std::string::npos ? url.size() : pathStart);
  std::string shown = url;
  if (at != std::string::npos && at >= hostStart) shown = url.substr(0, hostStart) + url.substr(at + 1);
  return headerSafe(shown).substr(0, 200);
}

// Why a send that the server neither took nor refused did not happen: it
// could not be reached, its encrypted connection could not be had or not
// be trusted, or it stopped answering (or the whole send's time ran out)
// before the message was whole, so that nothing was delivered; empty for
// other failures.  `silentMs` is how long the server had said nothing and
// taken nothing when the send ended.
std::string unreachedText(CURLcode code, const Profile& profile, bool messageWhole, int64_t silentMs) {
  const std::string server = "The mail server " + serverShown(profile.server);
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: return server + " could not be reached; nothing was sent";
    case CURLE_USE_SSL_FAILED: return server + " offers no encrypted connection; nothing was sent";
    case CURLE_PEER_FAILED_VERIFICATION:
      return server + " could not prove who it is (its certificate is not trusted); nothing was sent";
    case CURLE_SSL_CONNECT_ERROR:
      return "The encrypted connection to the mail server " + serverShown(profile.server) + " failed; nothing was sent";
    case CURLE_OPERATION_TIMEDOUT: {
      if (messageWhole) return {};
      // The wait for one answer is bounded by the profile's time, the whole
      // send by twice that and the message's time: a server that went quiet
      // runs out of an answer wait first.  Only a send that was still moving
      // (the server heard from within the last half of an answer wait: a
      // slow line) is told as not finished in time; the half leaves room for
      // the connection's own bound, which counts from the start.
      const int seconds = std::max(profile.timeoutSeconds, 1);
      if (silentMs * 2 < int64_t{seconds} * 1000)
        return "The send to the mail server " + serverShown(profile.server) +
               " did not finish within the time allowed; nothing was sent";
      return server + " did not answer within " + std::to_string(seconds) + " seconds; nothing was sent";
    }
    default: return {};
  }
}

// The whole transaction's bound: twice the profile's time, and for a
// message too long to go in a moment, the time it takes at a slow line's
// speed on top.  A server that stops answering, before or after the
// message, ends the send earlier, by an answer wait.
constexpr int64_t kSlowLineBytesPerSecond = 32 * 1024;

int64_t transactionMs(const Profile& profile, int file) {
  struct stat st {};
  const int64_t bytes = ::fstat(file, &st) == 0 ? st.st_size : 0;
  return int64_t{std::max(profile.timeoutSeconds, 1)} * 2000 + bytes * 1000 / kSlowLineBytesPerSecond;
}

}  // namespace

std::string envelopeAddress(const std::string& address) {
  size_t b = address.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  std::string a = address.substr(b);
  if (a.size() >= 5 && strncasecmp(a.c_str(), "SMTP:", 5) == 0) a = a.substr(5);
  b = a.find_first_not_of(" \t");
  const size_t e = a.find_last_not_of(" \t");
  if (b == std::string::npos) return {};
  a = a.substr(b, e - b + 1);
  // Angle brackets and line breaks belong to the envelope's syntax, never to an address.
  for (char c : a) {
    if (c == '<' || c == '>' || c == '\r' || c == '\n') return {};
  }
  return a;
}

std::string headerSafe(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

ULONG checkAttachments(const Outgoing& m) {
  for (const Attachment& a : m.attachments) {
    struct stat st {};
    if (a.path.empty() || ::stat(a.path.c_str(), &st) != 0) {
      return errno == ENOENT || a.path.empty() ? MAPI_E_ATTACHMENT_NOT_FOUND : MAPI_E_ATTACHMENT_OPEN_FAILURE;
    }
    if (!S_ISREG(st.st_mode)) return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    const int fd = ::open(a.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    ::close(fd);
  }
  return SUCCESS_SUCCESS;
}

ULONG sendSmtp(const Profile& profile, const std::string& password, const Outgoing& m) {
  if (const ULONG files = checkAttachments(m)) return files;
  if (m.to.empty() && m.cc.empty() && m.bcc.empty()) return MAPI_E_INVALID_RECIPS;
  curlInitOnce();
  std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
  if (!curl) return MAPI_E_INSUFFICIENT_MEMORY;
  CURL* c = curl.get();
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_URL, profile.server.c_str());
  const std::string from = "<" + profile.sender + ">";
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());

  curl_slist* rcpt = nullptr;
  for (const auto* list : {&m.to, &m.cc, &m.bcc}) {
    for (const Party& p : *list) rcpt = curl_slist_append(rcpt, ("<" + p.address + ">").c_str());
  }
  std::unique_ptr<curl_slist, CurlFree> rcptHolder(rcpt);
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);

  if (!profile.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, profile.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
  }
  curl_easy_setopt(c, CURLOPT_USE_SSL,
                   profile.security == "none" ? static_cast<long>(CURLUSESSL_NONE) : static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!profile.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, profile.caFile.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(profile.timeoutSeconds));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(profile.timeoutSeconds));
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(profile.timeoutSeconds));

  // The message goes from a file that only this call sees: the
  // attachments are read from their files while it is written, never held
  // whole in memory.
  int file = composedMessage(profile, m);
  if (file == kComposeNoMemory) return MAPI_E_INSUFFICIENT_MEMORY;
  if (file == kComposeDiskFull) return MAPI_E_DISK_FULL;
  if (file < 0) return MAPI_E_ATTACHMENT_OPEN_FAILURE;
  std::unique_ptr<int, FdClose> fileHolder(&file);
  MessageFile message{file};
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, readFromFile);
  curl_easy_setopt(c, CURLOPT_READDATA, &message);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(transactionMs(profile, file)));

  Conversation talk;
  curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, watchConversation);
  curl_easy_setopt(c, CURLOPT_DEBUGDATA, &talk);
  curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  const CURLcode code = curl_easy_perform(c);
  // A send that failed leaves a connection whose QUIT would wait for the
  // server's answer once more: it is cut instead.
  curl_socket_t socket = CURL_SOCKET_BAD;
  if (code != CURLE_OK && curl_easy_getinfo(c, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK && socket != CURL_SOCKET_BAD)
    ::shutdown(socket, SHUT_RDWR);
  long response = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response);
  if (code != CURLE_OK && !talk.refusal.empty()) tRefusal = "The mail server refused " + talk.refusal;
  else if (code != CURLE_OK) {
    const auto silent = std::chrono::steady_clock::now() - talk.heard;
    tRefusal = unreachedText(code, profile, message.whole,
                             std::chrono::duration_cast<std::chrono::milliseconds>(silent).count());
  }
  // The whole message went and no answer came back: the server may have
  // taken it, and sending it again may deliver it twice.
  tUnconfirmed = code != CURLE_OK && message.whole && talk.refusal.empty();
  return mapCurlResult(code, response, error);
}

std::string lastRefusal() { return tRefusal; }
void noteRefusal(std::string text) { tRefusal = std::move(text); }
bool lastUnconfirmed() { return tUnconfirmed; }
void forgetRefusal() {
  tRefusal.clear();
  tUnconfirmed = false;
}

}  // namespace plat::mapi
