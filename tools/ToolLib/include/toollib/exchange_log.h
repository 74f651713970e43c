#pragma once
// The setting editors' exchange log: a record of every object read from
// or sent to the device, appended to a text file in the program folder
// whose name and size limit come from the registry.  A record is a "Send
// Data" or "Recv Data" line with the local time, the object's name, one
// TAB-led line per device line and an empty line, each ending in CR LF.
// Before each record a file that has reached the limit is cut to the last
// four fifths of the limit, starting after their first line end.  Values
// of the (object, key) pairs set as masked are written as "********".
#include <ctime>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace toollib {

enum class ExchangeKind { Send, Receive };

inline constexpr const char* kMaskedValue = "********";

class CExchangeLog {
 public:
  using MaskSet = std::set<std::pair<std::string, std::string>, std::less<>>;

  void SetPath(std::string path) { path_ = std::move(path); }
  const std::string& Path() const { return path_; }
  // Bytes; 0 never trims.
  void SetLimit(long long bytes) { limit_ = bytes; }
  long long Limit() const { return limit_; }
  // The limit and the file from the registry, below HKEY_LOCAL_MACHINE
  // `key`: `sizeValue` a decimal number of kilobytes (missing: 1024; no
  // number: 0, no limit), `nameValue` a plain file name in `folder`
  // (missing, empty or with a folder part: `defaultName`).
  void ReadSettings(const std::string& key, const std::string& sizeValue, const std::string& nameValue,
                    const std::string& defaultName, const std::string& folder);

  void SetMasked(MaskSet masked) { masked_ = std::move(masked); }
  bool Masked(std::string_view object, std::string_view key) const;

  // Trims, then appends the record; false when the file cannot be written
  // (the record is dropped).
  bool Write(ExchangeKind kind, const std::string& object, const std::vector<std::string>& lines,
             std::time_t when) const;
  std::string RecordText(ExchangeKind kind, const std::string& object, const std::vector<std::string>& lines,
                         std::time_t when) const;

 private:
  std::string path_;
  long long limit_ = 0;
  MaskSet masked_;
};

// Cuts the file at `path` to the last ⌊4 × limit / 5⌋ bytes after their
// first CR LF when it holds at least `limit` bytes, through a temporary
// file; nothing for limit 0 or a file that cannot be read.
void TrimExchangeLog(const std::string& path, long long limit);

}  // namespace toollib
