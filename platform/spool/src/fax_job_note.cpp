// The fax printer's job notes: a small file beside the document TIFF that
// names the CUPS job and its document, held with flock(2) by the backend
// for the job's life.  The lock goes with the process, however it ends, so
// a note that no process holds belongs to a run of the job that ended
// without its pages.  CUPS runs a job stopped by its own end (it kills the
// backend) again at its next start: the job is told of only once CUPS has
// done with it, and its next run takes its note over.
#include "internal.h"

#include <plat/file.h>
#include <plat/spool_fax.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <utility>

namespace plat::spool {

namespace fs = std::filesystem;

namespace {

// Notes are ".<document>.job.<job id>.<pid>.<nanoseconds>" holding the
// document's title; one being made ends in ".new".
std::string notePrefix(const fs::path& document) { return "." + document.filename().string() + ".job."; }

// The job id a note's name gives; 0 for none.
int jobOfNote(const std::string& name, const std::string& prefix) {
  if (!name.starts_with(prefix)) return 0;
  int job = 0;
  for (size_t i = prefix.size(); i < name.size() && name[i] >= '0' && name[i] <= '9' && job < 100000000; ++i)
    job = job * 10 + (name[i] - '0');
  return job;
}

// Runs `ended` on every note beside `document` that no process holds, with
// the note open and locked.
template <class Ended>
void forEachEndedNote(const fs::path& document, Ended&& ended) {
  const std::string prefix = notePrefix(document);
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(document.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ended(e.path(), name, jobOfNote(name, prefix), fd);
    ::close(fd);
  }
}

// Whether CUPS will still run the job (pending, held or processing; a
// stopped job waits for the user); nothing when CUPS cannot be asked.
std::optional<bool> stillQueued(int job) {
  switch (printJobState(job)) {
    case PrintJobState::Unreachable: return std::nullopt;
    case PrintJobState::Processing:
    case PrintJobState::Waiting: return true;
    default: return false;
  }
}

}  // namespace

PrintJobState printJobState(int jobId, int* startedAt) {
  if (startedAt) *startedAt = 0;
  detail::Http http = detail::connect();
  if (!http) return PrintJobState::Unreachable;
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", jobId);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  static const char* const wanted[] = {"job-state", "time-at-processing"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
  ipp_t* response = cupsDoRequest(http.get(), request, "/");
  if (!response) return PrintJobState::Unreachable;
  ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
  const int state = a ? ippGetInteger(a, 0) : 0;
  if (ipp_attribute_t* t = ippFindAttribute(response, "time-at-processing", IPP_TAG_INTEGER); t && startedAt)
    *startedAt = ippGetInteger(t, 0);
  ippDelete(response);
  switch (state) {
    case IPP_JSTATE_PROCESSING: return PrintJobState::Processing;
    case IPP_JSTATE_PENDING:
    case IPP_JSTATE_HELD: return PrintJobState::Waiting;
    case IPP_JSTATE_COMPLETED: return PrintJobState::Completed;
    case IPP_JSTATE_CANCELED: return PrintJobState::Cancelled;
    case IPP_JSTATE_STOPPED:
    case IPP_JSTATE_ABORTED: return PrintJobState::Failed;
    default: return PrintJobState::Unknown;
  }
}

FaxJobNote::FaxJobNote(const std::string& document, int jobId, const std::string& title) {
  const fs::path d(document);
  // An earlier run of this job that CUPS ended (it runs it again): this
  // run speaks for it.
  forEachEndedNote(d, [&](const fs::path& note, const std::string&, int job, int) {
    if (job == jobId) ::unlink(note.c_str());
  });
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::string name = notePrefix(d) + std::to_string(jobId) + "." + std::to_string(::getpid()) + "." +
                           std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
  const std::string named = (d.parent_path() / name).string();
  // Made without a name and locked before it is linked under one, so that
  // no reader ever finds the note before this process holds it: a reader
  // polling for ended jobs while the backend starts would otherwise lock
  // the new file first, take it for a backend that died while making it,
  // and remove it, and the job would run with no note at all.
  bool unsupported = false;
  if (const int fd = plat::file::createUnnamed(d.parent_path().string(), 0644, unsupported); fd >= 0) {
    if (::flock(fd, LOCK_EX) == 0 && ::write(fd, title.data(), title.size()) == static_cast<ssize_t>(title.size()) &&
        ::linkat(AT_FDCWD, plat::file::unnamedPath(fd).c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      fd_ = fd;
      path_ = named;
      return;
    }
    // Not linked under its name (a process folder the backend may not
    // see): the note is made the other way below.
    ::close(fd);
  } else if (!unsupported) {
    return;
  }
  // A file system without unnamed files, or one not linked: the note is
  // made as ".new" and renamed once held.
  const std::string made = named + ".new";
  const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const bool ok = ::flock(fd, LOCK_EX) == 0 &&
                  ::write(fd, title.data(), title.size()) == static_cast<ssize_t>(title.size()) &&
                  ::rename(made.c_str(), named.c_str()) == 0;
  if (!ok) {
    ::unlink(made.c_str());
    ::close(fd);
    return;
  }
  fd_ = fd;
  path_ = named;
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
  std::vector<std::pair<fs::file_time_type, std::string>> ended;
  forEachEndedNote(fs::path(document), [&](const fs::path& note, const std::string& name, int job, int fd) {
    // A note in the making (its backend gone before naming it) had no pages
    // coming yet: it goes untold.
    if (name.ends_with(".new")) {
      ::unlink(note.c_str());
      return;
    }
    // Not yet: the queue runs the job again, or cannot be asked.
    if (stillQueued(job).value_or(true)) return;
    std::string title;
    char buf[1024];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) title.append(buf, static_cast<size_t>(n));
    std::error_code ec;
    const fs::file_time_type when = fs::last_write_time(note, ec);
    if (::unlink(note.c_str()) == 0) ended.emplace_back(when, std::move(title));
  });
  std::sort(ended.begin(), ended.end());
  std::vector<std::string> titles;
  for (auto& [when, title] : ended) titles.push_back(std::move(title));
  return titles;
}

namespace {

std::string titlePath(const std::string& document) {
  const fs::path d(document);
  return (d.parent_path() / ("." + d.filename().string() + ".title")).string();
}

}  // namespace

void notePrintedFaxTitle(const std::string& document, const std::string& title) {
  const std::vector<uint8_t> bytes(title.begin(), title.end());
  // A title that cannot be noted must not leave an earlier document's.
  if (title.empty() || plat::file::replaceContent(titlePath(document), bytes) != plat::file::Status::Ok)
    forgetPrintedFaxTitle(document);
}

std::string printedFaxTitle(const std::string& document) {
  std::vector<uint8_t> bytes;
  if (!fs::exists(document) || plat::file::readWhole(titlePath(document), bytes) != plat::file::Status::Ok) return {};
  return std::string(bytes.begin(), bytes.end());
}

void forgetPrintedFaxTitle(const std::string& document) { plat::file::remove(titlePath(document)); }

}  // namespace plat::spool
