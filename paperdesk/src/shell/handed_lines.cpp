#include "handed_lines.h"

#include <plat/file.h>
#include <plat/regular_file.h>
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
constexpr std::string_view kTakingSuffix = ".taking";  // being carried out
constexpr std::string_view kBadSuffix = ".bad";        // could not be read
// A line is a command line: anything longer is no line a later start kept.
constexpr size_t kMostBytes = 4u << 20;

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

// `file` with its suffix `from` replaced by `to`.
std::string resuffixed(const std::string& file, std::string_view from, std::string_view to) {
  return file.substr(0, file.size() - from.size()) + std::string(to);
}

std::string folderOf(const std::string& file) { return std::filesystem::path(file).parent_path().string(); }

// The kept line `file` as text, or why it cannot be read.
plat::file::Status readLine(const std::string& file, std::string& text, std::string& why) {
  // A link is no line a later start kept, and its target could be a mount
  // that no longer answers.
  std::error_code ec;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) {
    why = "a link, not a kept line";
    return plat::file::Status::InvalidArgument;
  }
  plat::file::File f;
  uint64_t size = 0;
  plat::file::Status s = plat::file::openRegularRead(f, file);
  if (s == plat::file::Status::Ok && (s = f.size(size)) == plat::file::Status::Ok && size > kMostBytes) {
    why = "larger than " + std::to_string(kMostBytes >> 20) + " MiB";
    return plat::file::Status::NoMemory;
  }
  std::vector<uint8_t> bytes;
  if (s == plat::file::Status::Ok) s = plat::file::readWhole(f, bytes, kMostBytes);
  if (s != plat::file::Status::Ok) {
    if (!why.empty()) return s;
    why = s == plat::file::Status::InvalidArgument ? "not a regular file" : plat::file::describe(s);
    return s;
  }
  text.assign(bytes.begin(), bytes.end());
  return s;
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
  // Temporaries of keeps that a killed process left (".NAME.<digits>.tmp").
  plat::file::removeLeftTemporaries(folder_, "." + std::string(kPrefix), ".tmp", false);
  std::filesystem::directory_iterator it(folder_, ec), end;
  // Past the opening, an error cuts the listing short: the lines met before
  // it are carried out and only the rest are not.
  const bool opened = !ec;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string(), file = it->path().string();
    const bool unfinished = name.ends_with(kTakingSuffix);
    if (!name.starts_with(kPrefix) || !(unfinished || name.ends_with(kSuffix))) continue;
    HandedLine line{file, {}, unfinished};
    std::string why;
    if (readLine(file, line.text, why) == plat::file::Status::Ok) {
      lines.push_back(std::move(line));
      continue;
    }
    // Moved aside rather than retried at every start, and kept for a look.
    const std::string aside = resuffixed(file, unfinished ? kTakingSuffix : kSuffix, kBadSuffix);
    const plat::file::Status moved = plat::file::renameNoReplace(file, aside);
    if (moved == plat::file::Status::Ok) (void)plat::file::syncFolder(folder_);
    std::fprintf(stderr, "Paperdesk: the kept command line %s cannot be read (%s): it is not carried out, %s%s.\n",
                 file.c_str(), why.c_str(), moved == plat::file::Status::Ok ? "moved aside to " : "left where it is: ",
                 moved == plat::file::Status::Ok ? aside.c_str() : plat::file::describe(moved));
  }
  if (ec && opened)
    std::fprintf(stderr,
                 "Paperdesk: the rest of the kept command lines in %s cannot be listed (%s): those are not carried "
                 "out.\n",
                 folder_.c_str(), ec.message().c_str());
  else if (ec && ec != std::errc::no_such_file_or_directory)
    std::fprintf(stderr, "Paperdesk: the kept command lines in %s cannot be listed (%s): they are not carried out.\n",
                 folder_.c_str(), ec.message().c_str());
  // A line whose marking was cut between its link and its unlink has both
  // names: it was never carried out, so only the plain one stays.
  std::erase_if(lines, [&](const HandedLine& line) {
    if (!line.unfinished) return false;
    const std::string plain = resuffixed(line.file, kTakingSuffix, kSuffix);
    if (std::none_of(lines.begin(), lines.end(), [&](const HandedLine& l) { return l.file == plain; })) return false;
    (void)plat::file::remove(line.file);
    return true;
  });
  std::sort(lines.begin(), lines.end(), [](const HandedLine& a, const HandedLine& b) { return a.file < b.file; });
  return lines;
}

void HandedLines::take(HandedLine& line) {
  if (line.file.empty() || !line.file.ends_with(kSuffix)) return;
  const std::string taking = resuffixed(line.file, kSuffix, kTakingSuffix);
  plat::file::Status s = plat::file::renameNoReplace(line.file, taking);
  if (s == plat::file::Status::Ok) {
    line.file = taking;
    s = plat::file::syncFolder(folderOf(taking));
  }
  if (s == plat::file::Status::Ok) return;
  // Carried out all the same: only a crash while at it would repeat it.
  std::fprintf(stderr, "Paperdesk: the kept command line %s cannot be marked as being carried out (%s).\n",
               line.file.c_str(), plat::file::describe(s));
}

void HandedLines::done(const HandedLine& line) {
  if (line.file.empty()) return;
  const plat::file::Status s = plat::file::remove(line.file);
  if (s == plat::file::Status::Ok) {
    (void)plat::file::syncFolder(folderOf(line.file));
    return;
  }
  // Left, the next start would tell of this finished line as unfinished.
  std::fprintf(stderr, "Paperdesk: the kept command line %s was carried out but cannot be removed (%s).\n",
               line.file.c_str(), plat::file::describe(s));
}

}  // namespace paperdesk
