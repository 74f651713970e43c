// The fax printer's job notes: a small file beside the document TIFF that
// names the job's document, held with flock(2) by the backend for the
// job's life.  The lock goes with the process, however it ends, so a note
// that no process holds belongs to a job that ended without its pages.
#include <plat/spool_fax.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>

namespace plat::spool {

namespace fs = std::filesystem;

namespace {

// Notes are ".<document>.job.<pid>.<nanoseconds>"; one being made ends in ".new".
std::string notePrefix(const fs::path& document) { return "." + document.filename().string() + ".job."; }

}  // namespace

FaxJobNote::FaxJobNote(const std::string& document, const std::string& title) {
  const fs::path d(document);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::string name = notePrefix(d) + std::to_string(::getpid()) + "." +
                           std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
  const std::string made = (d.parent_path() / (name + ".new")).string();
  const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // Held before it has its name, so that a reader never takes a note in the
  // making for an ended job's.
  const bool ok = ::flock(fd, LOCK_EX) == 0 &&
                  ::write(fd, title.data(), title.size()) == static_cast<ssize_t>(title.size()) &&
                  ::rename(made.c_str(), (d.parent_path() / name).c_str()) == 0;
  if (!ok) {
    ::unlink(made.c_str());
    ::close(fd);
    return;
  }
  fd_ = fd;
  path_ = (d.parent_path() / name).string();
}

FaxJobNote::~FaxJobNote() {
  if (fd_ >= 0) ::close(fd_);
}

void FaxJobNote::done() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

std::vector<std::string> takeEndedFaxJobs(const std::string& document) {
  const fs::path d(document);
  const std::string prefix = notePrefix(d);
  std::vector<std::pair<fs::file_time_type, std::string>> ended;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(d.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      std::string title;
      char buf[1024];
      for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) title.append(buf, static_cast<size_t>(n));
      const fs::file_time_type when = fs::last_write_time(e.path(), ec);
      // A note in the making (its backend gone before naming it) had no
      // pages coming yet: it goes untold.
      if (::unlink(e.path().c_str()) == 0 && !name.ends_with(".new")) ended.emplace_back(when, title);
    }
    ::close(fd);
  }
  std::sort(ended.begin(), ended.end());
  std::vector<std::string> titles;
  for (auto& [when, title] : ended) titles.push_back(std::move(title));
  return titles;
}

}  // namespace plat::spool
