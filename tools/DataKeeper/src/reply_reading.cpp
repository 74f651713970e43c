#include "datakeeper/reply_reading.h"

#include "datakeeper/dic_message.h"

#include <strings.h>

namespace datakeeper {

namespace {

constexpr char kUel[] = "\x1b%-12345X";
constexpr size_t kStatusWordLimit = 100;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && ::strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

bool IsStatusSeparator(char c) { return c == '\t' || c == '\r' || c == '\n' || c == ' '; }

// The words of a status reply, one at a time.
class StatusWords {
 public:
  explicit StatusWords(std::string_view text) : m_Text(text) {}

  bool Next(std::string_view& word) {
    while (m_Pos < m_Text.size() && IsStatusSeparator(m_Text[m_Pos])) ++m_Pos;
    if (m_Pos >= m_Text.size()) return false;
    if (m_Text[m_Pos] == '=') {
      word = m_Text.substr(m_Pos++, 1);
      return true;
    }
    const size_t start = m_Pos;
    while (m_Pos < m_Text.size() && !IsStatusSeparator(m_Text[m_Pos]) && m_Text[m_Pos] != '=') ++m_Pos;
    if (m_Pos >= m_Text.size() || m_Pos - start > kStatusWordLimit) {
      m_Pos = m_Text.size();
      return false;
    }
    word = m_Text.substr(start, m_Pos - start);
    return true;
  }

  void SkipLine() {
    const size_t end = m_Text.find("\r\n", m_Pos);
    m_Pos = end == std::string_view::npos ? m_Text.size() : end + 2;
  }

 private:
  std::string_view m_Text;
  size_t m_Pos = 0;
};

bool IsSpace(uint8_t c) { return c == ' '; }

}  // namespace

bool GetDataLen(const uint8_t* bytes, size_t count, uint32_t* dataLen, uint32_t* headerLen) {
  static constexpr std::string_view kKey = "DATALEN";
  if (!bytes) return false;
  size_t i = 0;
  for (;; ++i) {
    if (i + kKey.size() + 2 > count) return false;
    if (::strncasecmp(reinterpret_cast<const char*>(bytes + i), kKey.data(), kKey.size()) == 0) break;
  }
  i += kKey.size();
  while (i < count && IsSpace(bytes[i])) ++i;
  if (i >= count || bytes[i] != '=') return false;
  ++i;
  while (i < count && IsSpace(bytes[i])) ++i;
  uint32_t value = 0;
  size_t digits = 0;
  while (i < count && bytes[i] >= '0' && bytes[i] <= '9' && digits < 9) {
    value = value * 10 + static_cast<uint32_t>(bytes[i] - '0');
    ++digits;
    ++i;
  }
  if (digits == 0) return false;
  while (i < count && IsSpace(bytes[i])) ++i;
  if (i + 1 >= count || bytes[i] != '\r' || bytes[i + 1] != '\n') return false;
  if (dataLen) *dataLen = value;
  if (headerLen) *headerLen = static_cast<uint32_t>(i + 2);
  return true;
}

int CheckBinaryEnd(uint32_t dataLen, uint32_t headerLen, size_t total) {
  if (total < headerLen) return kReplyBroken;
  const size_t data = total - headerLen;
  if (data < dataLen) return kReplyMore;
  return data == dataLen ? kReplyComplete : kReplyBroken;
}

int CheckTextEnd(const uint8_t* chunk, size_t count) {
  if (!chunk || count < 2) return kReplyBroken;
  return chunk[count - 1] == 0x0C ? kReplyComplete : kReplyMore;
}

uint32_t ScanStatusReply(std::string_view reply, std::vector<std::string_view>& codes) {
  codes.clear();
  StatusWords words(reply);
  std::string_view w[3];
  for (std::string_view& word : w)
    if (!words.Next(word)) return DIC_ERR_STATUS_UNPARSED;
  if (!StartsWithNoCase(w[0], "@MFP") || !StartsWithNoCase(w[1], "INFO") || !StartsWithNoCase(w[2], "STATUS"))
    return DIC_ERR_STATUS_UNPARSED;
  words.SkipLine();
  enum { kExpectKey, kExpectEquals, kExpectValue } state = kExpectKey;
  std::string_view word;
  while (words.Next(word)) {
    switch (state) {
      case kExpectKey:
        if (StartsWithNoCase(word, "CODE"))
          state = kExpectEquals;
        else if (StartsWithNoCase(word, "DISPLAY"))
          words.SkipLine();
        break;
      case kExpectEquals: state = word == "=" ? kExpectValue : kExpectKey; break;
      case kExpectValue:
        codes.push_back(word);
        state = kExpectKey;
        break;
    }
  }
  return DIC_ERR_SUCCESS;
}

bool CodeMatchesKey(std::string_view code, std::string_view key) { return !key.empty() && StartsWithNoCase(code, key); }

std::string_view StatusQuery() {
  static const std::string query = std::string(kUel) + "@MFP INFO STATUS\r\n" + kUel;
  return query;
}

std::string LocalStatusAnswer(uint32_t result) {
  const char* code = nullptr;
  switch (result) {
    case 0x40001: code = "MS900"; break;
    case 0x40002: code = "MS910"; break;
    case 0x40003: code = "MS920"; break;
    case 0x40004: code = "MS990"; break;
    case 0x40021: code = "MS930"; break;
    case 0x40022: code = "MS940"; break;
    case 0x40023: code = "MS941"; break;
    default: return {};
  }
  return std::string("@MFP INFO STATUS\r\nCODE=") + code + "\r\nDISPLAY=\"\"\r\nONLINE=TRUE\r\n\f";
}

const char* DevStatusName(int32_t status) {
  static constexpr const char* kNames[] = {
      "RMCDS_SUCCESS",     "RMCDS_PRBUSY",      "RMCDS_SCBUSY",       "RMCDS_FXBUSY",     "RMCDS_BUSY",
      "RMCDS_PRNOPAPER",   "RMCDS_PRNOTONER",   "RMCDS_PRJAM",        "RMCDS_PRNOCARTRIDGE", "RMCDS_PRNOCASET",
      "RMCDS_PRERROR",     "RMCDS_SCNOPAPER",   "RMCDS_SCJAM",        "RMCDS_SCERROR",    "RMCDS_FXLINEBUSY",
      "RMCDS_FXERROR",     "RMCDS_CANCEL",      "RMCDS_DOOROPEN",     "RMCDS_MEMORYFULL", "RMCDS_CNCTERR",
      "RMCDS_ERROR",       "RMCDS_STATUSBUSY",  "RMCDS_SETUPINBUSY",  "RMCDS_SETUPOUTBUSY", "RMCDS_NOTSUPPORT"};
  return status <= 0 && status >= -24 ? kNames[-status] : "";
}

}  // namespace datakeeper
