#include <toollib/exchange_log.h>
#include <toollib/mfp_registry.h>

#include <plat/file.h>
#include <plat/log.h>
#include <plat/path.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <span>

namespace toollib {

void CExchangeLog::ReadSettings(const std::string& key, const std::string& sizeValue, const std::string& nameValue,
                                const std::string& defaultName, const std::string& folder) {
  std::string size, name;
  const long long kilobytes = CMfpRegistry::ReadString(key, sizeValue, size) ? std::atoll(size.c_str()) : 1024;
  // The name is joined to the program folder: a path from the registry
  // must not move the log elsewhere.
  if (!CMfpRegistry::ReadString(key, nameValue, name) || !plat::path::isPlainFileName(name)) name = defaultName;
  limit_ = kilobytes * 1024;
  path_ = plat::path::join(folder, name);
}

bool CExchangeLog::Masked(std::string_view object, std::string_view key) const {
  return masked_.contains(std::pair<std::string, std::string>(object, key));
}

std::string CExchangeLog::RecordText(ExchangeKind kind, const std::string& object,
                                     const std::vector<std::string>& lines, std::time_t when) const {
  const plat::log::Stamp t = plat::log::localAt(when);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  std::string out = std::string(kind == ExchangeKind::Send ? "Send Data " : "Recv Data ") + stamp + "\r\n";
  out += object + "\r\n";
  for (const std::string& line : lines) {
    const size_t eq = line.find('=');
    const bool mask = eq != std::string::npos && Masked(object, std::string_view(line).substr(0, eq));
    out += "\t" + (mask ? line.substr(0, eq + 1) + kMaskedValue : line) + "\r\n";
  }
  return out + "\r\n";
}

bool CExchangeLog::Write(ExchangeKind kind, const std::string& object, const std::vector<std::string>& lines,
                         std::time_t when) const {
  if (path_.empty()) return false;
  TrimExchangeLog(path_, limit_);
  return plat::log::appendLine(path_, RecordText(kind, object, lines, when));
}

void TrimExchangeLog(const std::string& path, long long limit) {
  if (limit <= 0) return;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || st.st_size < limit) return;
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(path, bytes) != plat::file::Status::Ok) return;
  const size_t tail = static_cast<size_t>(4 * limit / 5);
  std::span<const uint8_t> kept(bytes);
  if (kept.size() > tail) kept = kept.subspan(kept.size() - tail);
  for (size_t i = 0; i + 1 < kept.size(); ++i)
    if (kept[i] == '\r' && kept[i + 1] == '\n') {
      kept = kept.subspan(i + 2);
      break;
    }
  plat::file::replaceContent(path, kept);
}

}  // namespace toollib
