// The "@MFP" commands of the session: each framed by the PJL exit sequence
// (UEL), one command line and CR LF; all but the binary download end with
// a second UEL.  Replies are CR LF lines: the echo, the line with "CODE=",
// then the data lines.
#include <toollib/mfp_session.h>

#include <toollib/mfp_log.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace toollib {
namespace {

constexpr const char* kUel = "\x1b%-12345X";
constexpr const char* kCrLf = "\r\n";
constexpr const char* kCompany = "\"RQTN\"";
constexpr int kModeRead = 0, kModeWrite = 1, kModeBinaryRead = 0x10, kModeBinaryWrite = 0x11;

std::string Upload(const std::string& attr) {
  return std::string(kUel) + "@MFP UPLOADDATA COMPANY=" + kCompany + " " + attr + kCrLf + kUel;
}

// The data lines: from after the second CR LF, each up to its CR LF; a last
// piece without one is not taken.
void AppendLines(std::string_view reply, std::vector<std::string>& lines) {
  size_t at = reply.find(kCrLf);
  if (at == std::string_view::npos || (at = reply.find(kCrLf, at + 2)) == std::string_view::npos) return;
  for (size_t from = at + 2, end; (end = reply.find(kCrLf, from)) != std::string_view::npos; from = end + 2)
    lines.emplace_back(reply.substr(from, end - from));
}

}  // namespace

bool MfpIsCommandWord(std::string_view name) {
  return !name.empty() && name.find_first_of(std::string_view("\r\n\x1b \t", 5)) == std::string_view::npos;
}

int CMfpSession::Command(int mode, const std::string& command, std::string& reply, bool binaryWait) {
  std::vector<char> buffer;
  size_t length = 0;
  const int r = DCTransfer(mode, command.data(), command.size(), buffer, length, binaryWait);
  if (r == kMfpOk) reply.assign(buffer.data(), length);
  return r;
}

int CMfpSession::CheckCode(std::string_view reply, const std::string& operation) {
  const size_t at = reply.find("CODE=");
  const size_t end = at == std::string_view::npos ? at : reply.find(kCrLf, at + 5);
  if (end == std::string_view::npos) {
    Log(operation + " : NOTHING CODE", std::string(reply));
    lastCode_ = "NOTHING CODE";
    return 0;
  }
  lastCode_ = std::string(reply.substr(at + 5, end - at - 5));
  if (lastCode_ == "M0000") return 1;
  Log(operation + " : Error CODE", lastCode_);
  return lastCode_ == "UNDEF" ? -1 : 0;
}

int CMfpSession::InfoID() {
  std::string reply;
  const int r = Command(kModeRead, std::string(kUel) + "@MFP INFO ID" + kCrLf + kUel, reply);
  if (r != kMfpOk) return r;
  const size_t first = reply.find('"'), last = reply.rfind('"');
  if (first != std::string::npos && last != first) deviceId_ = reply.substr(first + 1, last - first - 1);
  return kMfpOk;
}

int CMfpSession::DCTListPrint(const std::string& list) {
  if (!MfpIsCommandWord(list)) {
    Log("DCTListPrint invalid name", list);
    return -1;
  }
  std::string reply;
  const int r = Command(kModeRead, std::string(kUel) + "@MFP LISTPRINT " + list + kCrLf + kUel, reply);
  if (r != kMfpOk) return r;
  return CheckCode(reply, "DCTListPrint") == 1 ? kMfpOk : kMfpDeviceCode;
}

int CMfpSession::DCTJournal(const std::string& object, std::vector<std::string>& lines) {
  lines.clear();
  if (!MfpIsCommandWord(object)) {
    Log("DCTJournal invalid name", object);
    return -1;
  }
  std::string reply;
  const int r = Command(kModeRead, Upload("ATTR=TEXT OBJ=" + object), reply);
  if (r != kMfpOk) return r;
  if (CheckCode(reply, "DCTJournal") != 1) return kMfpDeviceCode;
  AppendLines(reply, lines);
  return kMfpOk;
}

int CMfpSession::DCTBinList(std::vector<std::string>& lines) {
  lines.clear();
  std::string reply;
  const int r = Command(kModeRead, Upload("ATTR=TEXT EXT=BIN"), reply);
  if (r != kMfpOk) return r;
  if (CheckCode(reply, "DCTBinList") != 1) return kMfpDeviceCode;
  AppendLines(reply, lines);
  return kMfpOk;
}

int CMfpSession::DCTBinUpload(const std::string& object, std::vector<uint8_t>& data) {
  if (!MfpIsCommandWord(object)) {
    Log("DCTBinUpload invalid name", object);
    return -1;
  }
  std::string reply;
  const int r = Command(kModeBinaryRead, Upload("ATTR=BINARY OBJ=" + object), reply, true);
  if (r != kMfpOk) return r;
  if (CheckCode(reply, "DCTBinUpload") != 1) return kMfpDeviceCode;
  const size_t at = reply.find("DATALEN=");
  const size_t end = at == std::string::npos ? at : reply.find(kCrLf, at + 8);
  if (end == std::string::npos) {
    Log("DCTBinUpload NOTHING DATALEN", reply);
    return -1;
  }
  // The length must be a number and the bytes must all be there: a reply
  // cut short is refused, never read past.
  size_t length = 0;
  const char* first = reply.data() + at + 8;
  const char* last = reply.data() + end;
  const auto [stop, ec] = std::from_chars(first, last, length);
  if (ec != std::errc() || stop != last || first == last || length > reply.size() - end - 2) {
    Log("DCTBinUpload BAD DATALEN", reply.substr(at, end - at));
    return -1;
  }
  data.assign(reply.begin() + static_cast<long>(end + 2), reply.begin() + static_cast<long>(end + 2 + length));
  return kMfpOk;
}

int CMfpSession::DCTBinDownload(std::string& object, const void* data, size_t length) {
  std::transform(object.begin(), object.end(), object.begin(), [](unsigned char c) { return std::toupper(c); });
  if (!MfpIsCommandWord(object)) {
    Log("DCTBinDownload invalid name", object);
    return -1;
  }
  std::string command = std::string(kUel) + "@MFP DOWNLOADDATA COMPANY=" + kCompany + " ATTR=BINARY OBJ=" + object +
                        kCrLf + "DATALEN=" + std::to_string(length) + kCrLf;
  command.append(static_cast<const char*>(data), length);
  std::string reply;
  const int r = Command(kModeBinaryWrite, command, reply, true);
  if (r != kMfpOk) return r;
  return CheckCode(reply, "DCTBinDownload") == 1 ? kMfpOk : kMfpDeviceCode;
}

int CMfpSession::DCTTextUpload(const std::string& object, std::vector<std::string>& lines) {
  lines.clear();
  if (!MfpIsCommandWord(object)) {
    Log("DCTTextUpload invalid name", object);
    return -1;
  }
  std::string reply;
  const int r = Command(kModeRead, Upload("ATTR=TEXT OBJ=" + object), reply);
  if (r != kMfpOk) return r;
  const int code = CheckCode(reply, "DCTTextUpload");
  if (code == -1) return kMfpUnknownObject;
  if (code != 1) return kMfpDeviceCode;
  AppendLines(reply, lines);
  return kMfpOk;
}

int CMfpSession::DCTTextDownload(const std::string& object, const std::vector<std::string>& lines) {
  if (!MfpIsCommandWord(object)) {
    Log("DCTTextDownload invalid name", object);
    return -1;
  }
  std::string command = std::string(kUel) + "@MFP DOWNLOADDATA COMPANY=" + kCompany + " ATTR=TEXT OBJ=" + object + kCrLf;
  for (const std::string& line : lines) {
    // A line break inside a line would end it early and could start a command.
    if (line.find_first_of("\r\n") != std::string::npos) {
      Log("DCTTextDownload invalid line", object);
      return -1;
    }
    command += line + kCrLf;
  }
  command += kUel;
  std::string reply;
  const int r = Command(kModeWrite, command, reply);
  if (r != kMfpOk) return r;
  return CheckCode(reply, "DCTTextDownload") == 1 ? kMfpOk : kMfpDeviceCode;
}

int CMfpSession::DCTTextList(std::vector<std::string>& lines) {
  std::string reply;
  const int r = Command(kModeRead, Upload("ATTR=TEXT EXT=CFG"), reply);
  if (r != kMfpOk) return r;
  if (CheckCode(reply, "DCTTextList") == 1) AppendLines(reply, lines);
  return kMfpOk;
}

// ---- retrying forms

int CMfpSession::Retrying(int location, const std::function<int()>& attempt) {
  for (;;) {
    const int r = attempt();
    if (r == kMfpOk) return 1;
    // No reply: the user declined to wait during the wait already.
    if (r == kMfpNoReply) return 0;
    if (!ReportError(r, lastError_, location)) return r == kMfpUnknownObject ? -1 : 0;
  }
}

int CMfpSession::InfoIDRetry() { return Retrying(kLocInfoId, [&] { return InfoID(); }); }
int CMfpSession::DCTListPrintRetry(const std::string& list) {
  return Retrying(kLocListPrint, [&] { return DCTListPrint(list); });
}
int CMfpSession::DCTJournalRetry(const std::string& object, std::vector<std::string>& lines) {
  return Retrying(kLocJournal, [&] { return DCTJournal(object, lines); });
}
int CMfpSession::DCTBinListRetry(std::vector<std::string>& lines) {
  return Retrying(kLocBinList, [&] { return DCTBinList(lines); });
}
int CMfpSession::DCTBinUploadRetry(const std::string& object, std::vector<uint8_t>& data) {
  return Retrying(kLocBinUpload, [&] { return DCTBinUpload(object, data); });
}
int CMfpSession::DCTBinDownloadRetry(std::string& object, const void* data, size_t length) {
  return Retrying(kLocBinDownload, [&] { return DCTBinDownload(object, data, length); });
}
int CMfpSession::DCTTextUploadRetry(const std::string& object, std::vector<std::string>& lines) {
  return Retrying(kLocTextUpload, [&] { return DCTTextUpload(object, lines); });
}
int CMfpSession::DCTTextDownloadRetry(const std::string& object, const std::vector<std::string>& lines) {
  return Retrying(kLocTextDownload, [&] { return DCTTextDownload(object, lines); });
}
int CMfpSession::DCTTextListRetry(std::vector<std::string>& lines) {
  return Retrying(kLocTextList, [&] { return DCTTextList(lines); });
}

}  // namespace toollib
