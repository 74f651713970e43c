#include "smtp_send.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>

namespace plat::mapi {
namespace {

void curlInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isAsciiText(const std::string& s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

// An encoded word for a header text that is not plain ASCII.
std::string encodedWord(const std::string& text) {
  if (isAsciiText(text)) return text;
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string b64;
  size_t i = 0;
  for (; i + 2 < text.size(); i += 3) {
    const uint32_t v =
        (uint32_t(uint8_t(text[i])) << 16) | (uint32_t(uint8_t(text[i + 1])) << 8) | uint8_t(text[i + 2]);
    for (int k = 18; k >= 0; k -= 6) b64.push_back(digits[(v >> k) & 63]);
  }
  if (i < text.size()) {
    uint32_t v = uint32_t(uint8_t(text[i])) << 16;
    if (i + 1 < text.size()) v |= uint32_t(uint8_t(text[i + 1])) << 8;
    b64.push_back(digits[(v >> 18) & 63]);
    b64.push_back(digits[(v >> 12) & 63]);
    b64.push_back(i + 1 < text.size() ? digits[(v >> 6) & 63] : '=');
    b64.push_back('=');
  }
  return "=?UTF-8?B?" + b64 + "?=";
}

// "Name" <address>, or the bare address when the name adds nothing.
std::string mailbox(const Party& p) {
  const std::string name = headerSafe(p.name);
  if (name.empty() || name == p.address) return "<" + p.address + ">";
  if (!isAsciiText(name)) return encodedWord(name) + " <" + p.address + ">";
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return quoted + "\" <" + p.address + ">";
}

std::string addressList(const std::vector<Party>& parties) {
  std::string out;
  for (const Party& p : parties) {
    if (!out.empty()) out += ", ";
    out += mailbox(p);
  }
  return out;
}

std::string mimeTypeOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "tif" || ext == "tiff") return "image/tiff";
  if (ext == "pdf") return "application/pdf";
  if (ext == "txt") return "text/plain";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  return "application/octet-stream";
}

std::string dateHeader() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char zone[8];
  std::strftime(zone, sizeof zone, "%z", &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "Date: %s, %02d %s %04d %02d:%02d:%02d %s", days[tm.tm_wday], tm.tm_mday,
                months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, zone);
  return buf;
}

struct CurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(curl_mime* m) const { curl_mime_free(m); }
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

  Party sender{profile.senderName, profile.sender};
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, dateHeader().c_str());
  headers = curl_slist_append(headers, ("From: " + mailbox(sender)).c_str());
  if (!m.to.empty()) headers = curl_slist_append(headers, ("To: " + addressList(m.to)).c_str());
  if (!m.cc.empty()) headers = curl_slist_append(headers, ("Cc: " + addressList(m.cc)).c_str());
  headers = curl_slist_append(headers, ("Subject: " + encodedWord(headerSafe(m.subject))).c_str());
  std::unique_ptr<curl_slist, CurlFree> headerHolder(headers);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);

  std::unique_ptr<curl_mime, CurlFree> mime(curl_mime_init(c));
  curl_mimepart* text = curl_mime_addpart(mime.get());
  curl_mime_data(text, m.body.c_str(), m.body.size());
  curl_mime_type(text, "text/plain; charset=UTF-8");
  curl_mime_encoder(text, "quoted-printable");
  for (const Attachment& a : m.attachments) {
    // The part reads the file while it is sent: it is never held in memory whole.
    curl_mimepart* part = curl_mime_addpart(mime.get());
    if (curl_mime_filedata(part, a.path.c_str()) != CURLE_OK) return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    const std::string name = headerSafe(a.fileName.empty() ? a.path.substr(a.path.rfind('/') + 1) : a.fileName);
    curl_mime_filename(part, name.c_str());
    curl_mime_type(part, mimeTypeOf(name).c_str());
    curl_mime_encoder(part, "base64");
  }
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

  const CURLcode code = curl_easy_perform(c);
  long response = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response);
  return mapCurlResult(code, response, error);
}

}  // namespace plat::mapi
