// The upload requests, the reply reader and the address file.
#include "address_lists.h"

#include <addrfetch/addrfetch.h>

#include <plat/file.h>
#include <plat/text.h>

#include <cstring>

namespace addrfetch {

std::string UploadRequest(bool abbreviated) {
  std::string r = "\x1b%-12345X@MFP UPLOADDATA COMPANY=\"RQTN\"";
  r += abbreviated ? " ATTR=TEXT OBJ=ABBRNO" : " ATTR=TEXT OBJ=ONETOUCH2";
  r += "\r\n\x1b%-12345X";
  return r;
}

namespace {

// A value from `at` to its end mark; `next` is where the search goes on.
std::string_view valueAt(std::string_view text, size_t at, size_t& next) {
  for (size_t i = at; i < text.size(); ++i) {
    if (text[i] == '\t') {
      next = i + 1;
      return text.substr(at, i - at);
    }
    if (text[i] == '\r') {
      next = i + 2;  // CR is taken to be followed by LF
      return text.substr(at, i - at);
    }
  }
  // A value that runs to the end: the search goes on right behind its key.
  next = at;
  return text.substr(at);
}

}  // namespace

std::vector<ReplyEntry> ParseReply(const uint8_t* reply, size_t length, std::string_view prefix) {
  std::vector<ReplyEntry> out;
  if (reply == nullptr) return out;
  const char* c = reinterpret_cast<const char*>(reply);
  const std::string_view text(c, strnlen(c, length));
  const std::string numberKey = std::string(prefix) + "008=";
  const std::string nameKey = std::string(prefix) + "009=";
  size_t pos = 0;
  for (;;) {
    const size_t nk = text.find(numberKey, pos);
    if (nk == std::string_view::npos) break;
    size_t next = 0;
    const std::string_view number = valueAt(text, nk + numberKey.size(), next);
    const size_t mk = text.find(nameKey, std::min(next, text.size()));
    if (mk == std::string_view::npos) break;
    const std::string_view name = valueAt(text, mk + nameKey.size(), next);
    out.push_back({std::string(name), std::string(number)});
    pos = std::min(next, text.size());
  }
  return out;
}

bool FormatLine(const ReplyEntry& entry, std::string& line) {
  std::string number = entry.number;
  for (char& ch : number)
    if (ch == '-') ch = ',';
  if (number.size() > kMostNumberBytes) return false;
  // The device writes its texts in Shift JIS; the file is UTF-8.
  line = plat::text::fromShiftJis(entry.name) + "\t" + plat::text::fromShiftJis(number) + "\r\n";
  return line.size() <= kMostLineBytes;
}

int32_t WriteList(const std::string& path, const std::vector<ReplyEntry>& entries, bool anew, size_t& skipped) {
  plat::file::File f;
  if (anew) {
    if (f.open(path, plat::file::kReadWrite, plat::file::kShareRead, plat::file::Create::Always) !=
        plat::file::Status::Ok)
      return kCreateFailed;
  } else {
    uint64_t size = 0;
    if (f.open(path, plat::file::kReadWrite, plat::file::kShareRead, plat::file::Create::OpenExisting) !=
            plat::file::Status::Ok ||
        f.size(size) != plat::file::Status::Ok || f.seek(size) != plat::file::Status::Ok)
      return kAppendOpenFailed;
  }
  int32_t result = 0;
  for (const ReplyEntry& e : entries) {
    std::string line;
    if (!FormatLine(e, line)) {
      ++skipped;
      continue;
    }
    if (f.write(line.data(), line.size()) != plat::file::Status::Ok) {
      result = kLineWriteFailed;
      break;
    }
  }
  if (f.close() != plat::file::Status::Ok && result == 0 && !anew) result = kLineWriteFailed;
  return result;
}

}  // namespace addrfetch
