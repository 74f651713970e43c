#include "handed_lines.h"

#include <plat/file.h>
#include <plat/path.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace paperdesk {

namespace {

constexpr std::string_view kPrefix = "Paperdesk-";
constexpr std::string_view kSuffix = ".line";

// Names that sort as the lines were taken: the time in nanoseconds, fixed
// width, then the process and a count for lines taken in the same tick.
std::string freshName() {
  static std::atomic<uint32_t> count{0};
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  char name[96];
  std::snprintf(name, sizeof name, "%s%020lld-%d-%06u%s", kPrefix.data(), static_cast<long long>(ns),
                static_cast<int>(::getpid()), count++, kSuffix.data());
  return name;
}

}  // namespace

// Without a suite root (no home folder) nothing can be kept.
HandedLines::HandedLines(std::string folder) : folder_(std::move(folder)) {
  if (const std::string root = plat::path::suiteRoot(); folder_.empty() && !root.empty())
    folder_ = plat::path::join(root, "requests");
}

HandedLine HandedLines::keep(const std::string& text) {
  HandedLine line{plat::path::join(folder_, freshName()), text};
  const plat::file::Status s =
      !folder_.empty() && plat::path::ensureFolder(folder_)
          ? plat::file::replaceContent(line.file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                                       0600)
          : plat::file::Status::NotFound;
  if (s != plat::file::Status::Ok) {
    std::fprintf(stderr,
                 "Paperdesk: a later start's line cannot be kept in %s (%s): it is lost if Paperdesk ends "
                 "before carrying it out.\n",
                 folder_.c_str(), plat::file::describe(s));
    line.file.clear();
  }
  return line;
}

std::vector<HandedLine> HandedLines::left() const {
  std::vector<HandedLine> lines;
  std::error_code ec;
  if (folder_.empty()) return lines;
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A temporary of a keep that a stopped process left starts with a dot.
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix) || !it->is_regular_file(ec)) continue;
    std::vector<uint8_t> bytes;
    if (plat::file::readWhole(it->path().string(), bytes) != plat::file::Status::Ok) continue;
    lines.push_back({it->path().string(), std::string(bytes.begin(), bytes.end())});
  }
  std::sort(lines.begin(), lines.end(), [](const HandedLine& a, const HandedLine& b) { return a.file < b.file; });
  return lines;
}

void HandedLines::done(const HandedLine& line) {
  if (!line.file.empty()) (void)plat::file::remove(line.file);
}

}  // namespace paperdesk
