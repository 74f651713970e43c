// The fax printer's CUPS backend: each raster page of the job made black
// and white (the queue's raster is 1-bit; 8-bit grey levels below half
// are black) and appended, coded T.4
// one-dimensionally at the raster's resolution, to the TIFF the registry
// names, while it holds the named lock every reader and writer of that
// file holds.  The pages are read whole before the lock is taken, so a
// reader waits only for the appending; each is kept coded as it comes, so
// that a job of many pages costs the coded pages' memory, within a bound,
// and goes into the file as it was coded.  The file with them is written
// to a work copy beside it, which then replaces it in one step: a job stopped at
// any moment (killed, a full disk, CUPS stopping it) leaves the file as it
// was, never holding part of the job.
#include <plat/crash_point.h>
#include <plat/file.h>
#include <plat/imagekit.h>
#include <plat/ipc.h>
#include <plat/path.h>
#include <plat/program_options.h>
#include <plat/registry.h>
#include <plat/spool_backend.h>
#include <plat/spool_fax.h>

#include "job_streams.h"

#include <cups/backend.h>
#include <cups/raster.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace ik = plat::imagekit;

// How long a job waits for the lock before it fails.
constexpr uint32_t kLockWaitMs = 120000;

// The largest page a job may bring: 16 MiB at one bit (134 million pixels),
// far above A3 at 600 dpi (7016 x 9921, 70 million); a raster header that
// asks for more is refused before any memory is taken for it.
const ik::Limits kPageLimits{uint64_t{16} << 20, 65535};
// The most coded bytes a job's pages may hold: 256 MiB, thousands of fax
// pages at any resolution the queue offers.
constexpr size_t kMostJobBytes = size_t{256} << 20;
// The file's pages: T.4 one-dimensional at the raster's resolution.
const ik::SaveOptions kFaxCoding{ik::Coding::TiffT4OneD, 0, 0};

// The job's note, for the stop below.
char gNotePath[4096];

// A stop (a cancel, or CUPS ending, which prints the job again later)
// before the pages go in: the job ends at once, and its note goes with it,
// as the user asked for the stop or will have the pages later.
void stopNow(int) {
  if (gNotePath[0]) ::unlink(gNotePath);
  ::_exit(CUPS_BACKEND_FAILED);
}

void logLine(const char* level, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", level, text.c_str());
  std::fflush(stderr);
}

int fail(const std::string& text) {
  logLine("ERROR", text);
  return CUPS_BACKEND_FAILED;
}

// A raster page as a black-and-white bitmap.  False with `why` when the
// page cannot be taken (a depth or colour space the backend does not take,
// a size or line length it cannot hold); `cut` when the data ended inside
// it.
bool readPage(cups_raster_t* raster, const cups_page_header2_t& h, ik::Bitmap& page, std::string& why, bool& cut) {
  const bool grey =
      h.cupsColorSpace == CUPS_CSPACE_W || h.cupsColorSpace == CUPS_CSPACE_SW || h.cupsColorSpace == CUPS_CSPACE_K;
  const bool grey8 = grey && h.cupsBitsPerPixel == 8, bits1 = grey && h.cupsBitsPerPixel == 1;
  if (!grey8 && !bits1) {
    why =
        "raster of " + std::to_string(h.cupsBitsPerPixel) + " bits in colour space " + std::to_string(h.cupsColorSpace);
    return false;
  }
  const bool inkIsHigh = h.cupsColorSpace == CUPS_CSPACE_K;
  // A line must hold the page's pixels, and holds no more than they need.
  const uint64_t lineNeeds = bits1 ? (uint64_t{h.cupsWidth} + 7) / 8 : h.cupsWidth;
  if (h.cupsBytesPerLine != lineNeeds ||
      !page.create(h.cupsWidth, h.cupsHeight, 1, h.HWResolution[0], h.HWResolution[1], kPageLimits)) {
    why = "a page of " + std::to_string(h.cupsWidth) + " x " + std::to_string(h.cupsHeight) + " with lines of " +
          std::to_string(h.cupsBytesPerLine) + " bytes";
    return false;
  }
  page.setGreyPalette();  // 0 black, 1 white
  std::vector<uint8_t> line(h.cupsBytesPerLine);
  for (uint32_t y = 0; y < h.cupsHeight; ++y) {
    uint8_t* out = page.line(y);
    std::fill(out, out + page.stride(), 0xFF);
    // The data ends inside the page when a filter before this one ended
    // part way (killed, or failed on the document): the job is not taken,
    // so that no fax goes out with the end of a page missing.
    if (cupsRasterReadPixels(raster, line.data(), h.cupsBytesPerLine) != h.cupsBytesPerLine) {
      why = "after " + std::to_string(y) + " of its " + std::to_string(h.cupsHeight) + " lines";
      cut = true;
      return false;
    }
    for (uint32_t x = 0; x < h.cupsWidth; ++x) {
      bool ink;
      if (bits1) ink = ((line[x / 8] >> (7 - x % 8)) & 1) == (inkIsHigh ? 1 : 0);
      else ink = inkIsHigh ? line[x] >= 128 : line[x] < 128;
      if (ink) out[x / 8] &= static_cast<uint8_t>(~(0x80u >> (x % 8)));
    }
  }
  return true;
}

// Waits until CUPS has ended the job that this process's parent backend
// ran, and says how it ended: Completed, Cancelled, Failed (stopped or
// aborted: a filter before the backend failed, perhaps between pages),
// Waiting (CUPS runs it again, and that run speaks for it), or Unreachable
// when CUPS cannot be asked for a while (it was stopped, and runs the job
// again at its start).  `startedAt` is when CUPS began the run the parent
// ran: a job that CUPS began again since (a restart of CUPS, a retry, or
// the id of a job since deleted given to another) is Waiting, as the later
// run speaks for it.
plat::spool::PrintJobState awaitJobEnd(int jobId, int startedAt) {
  using State = plat::spool::PrintJobState;
  using Clock = std::chrono::steady_clock;
  auto pause = std::chrono::milliseconds(20);
  Clock::time_point answered = Clock::now();
  for (;;) {
    int began = 0;
    const State state = plat::spool::printJobState(jobId, &began);
    if (state != State::Unreachable && state != State::Unknown && began != startedAt) return State::Waiting;
    if (state != State::Processing && state != State::Unreachable) return state;
    if (state == State::Processing) answered = Clock::now();
    // A restart of CUPS takes a while on a busy server.
    else if (Clock::now() - answered > std::chrono::minutes(5)) return state;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(500));
  }
}

// The work copy of `target`, named after it and this process.
std::string workCopyOf(const std::string& target) {
  const std::filesystem::path t(target);
  return (t.parent_path() / ("." + t.filename().string() + ".printed." + std::to_string(::getpid()) + ".tmp")).string();
}

// Removes the work copies of stopped jobs (and the temporaries of their
// page writes).  Only the holder of the lock makes one, so every one found
// by the holder was left by a job that ended before it replaced the file.
void removeStoppedWork(const std::string& target) {
  namespace fs = std::filesystem;
  const fs::path t(target);
  const std::string mark = "." + t.filename().string() + ".printed.";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(t.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if ((name.starts_with(mark) || name.starts_with("." + mark)) && name.ends_with(".tmp")) fs::remove(e.path(), ec);
  }
}

bool stopAsked() {
  sigset_t pending;
  return sigpending(&pending) == 0 && sigismember(&pending, SIGTERM) == 1;
}

// Appends the pages to `target` through its work copy; false with `why`
// when the file stays as it was.  A job that makes the file names it with
// its title.
bool appendPages(const std::string& target, const std::vector<std::vector<uint8_t>>& pages, const std::string& title,
                 std::string& why) {
  removeStoppedWork(target);
  const std::string work = workCopyOf(target);
  const bool made = !plat::path::exists(target);
  // The file's pages and the job's, as they were coded when they came,
  // go to the work copy in one write; the file is read once and kept.
  if (const ik::Status s = ik::insertEncoded(target, work, pages, kFaxCoding); s != ik::Status::Ok) {
    plat::file::remove(work);
    why = s == ik::Status::WriteFailed
              ? std::string("the pages cannot be written beside ") + target + ": " + ik::describe(s)
              : "the fax pages " + target + " cannot be read: " + ik::describe(s);
    return false;
  }
  if (stopAsked()) {
    plat::file::remove(work);
    why = "the job was stopped before its pages were added to " + target;
    return false;
  }
  if (const plat::file::Status s = plat::file::replace(work, target); s != plat::file::Status::Ok) {
    plat::file::remove(work);
    why = "the fax pages cannot be put in place of " + target + ": " + plat::file::describe(s);
    return false;
  }
  if (made) plat::spool::notePrintedFaxTitle(target, title);
  return true;
}

// Closes the job's back channel (a pipe on 3) and side channel (a socket
// on 4), which CUPS opens for every backend; a file there is the backend's
// own (run without them) and stays.
void closeChannels() {
  for (int f = 3; f <= 4; ++f) {
    struct stat s {};
    if (::fstat(f, &s) == 0 && (S_ISFIFO(s.st_mode) || S_ISSOCK(s.st_mode))) ::close(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "NvFaxBackend",
                         .arguments = "job-id user title copies options [file]",
                         .about = "The fax printer's CUPS backend.",
                         .firstOnly = true});
  // Its last words reach the server before its end does.
  plat::spool::backend::awaitStatusReadAtExit();
  if (argc == 1) {
    std::printf("direct %s \"Unknown\" \"Norvalent fax printer\"\n", plat::spool::kFaxBackendScheme);
    return CUPS_BACKEND_OK;
  }
  if (argc < 6 || argc > 7) return fail("usage: job-id user title copies options [file]");
  // A system-wide server names the suite root only in the device URI.
  if (const std::string why = plat::spool::backend::adoptQueueRoot(); !why.empty()) return fail(why);
  const char* uri = std::getenv("DEVICE_URI");
  const std::string key = plat::spool::faxKeyOfUri(uri ? uri : "");
  plat::registry::Key values;
  std::string target, lockName;
  if (key.empty() ||
      plat::registry::Key::open(plat::registry::Hive::LocalMachine, key, values) != plat::registry::Result::Ok ||
      values.queryString("TIFFFILE NAME", target) != plat::registry::Result::Ok ||
      values.queryString("OBJECT NAME", lockName) != plat::registry::Result::Ok || target.empty())
    return fail("the fax printer's settings are missing under " + key);
  if (plat::path::isWindowsPath(target)) target = plat::path::fromWindows(target);
  // Until the job is done or stopped, a note beside the pages tells the fax
  // sender of it, so that a job that ends without its pages is told of.
  plat::spool::FaxJobNote note(target, std::atoi(argv[1]), argv[3]);
  if (note.path().size() < sizeof gNotePath) std::copy(note.path().begin(), note.path().end(), gNotePath);
  struct sigaction onStop {};
  onStop.sa_handler = stopNow;
  sigaction(SIGTERM, &onStop, nullptr);

  const int fd = argc == 7 ? ::open(argv[6], O_RDONLY | O_CLOEXEC) : 0;
  if (fd < 0) return fail(std::string("the job file cannot be opened: ") + argv[6]);
  JobInput input;
  input.fd = fd;
  cups_raster_t* raster = cupsRasterOpenIO(readJobInput, &input, CUPS_RASTER_READ);
  if (!raster) return fail("the job is no raster");
  input.compressed = input.recent.size() >= 4 && compressedAt(input.recent, 0);
  // Each page is held coded, as it goes into the file, until the job's end.
  std::vector<std::vector<uint8_t>> pages;
  size_t jobBytes = 0;
  cups_page_header2_t header{};
  uint32_t lineBytes = 0;  // the last page's
  std::string why;
  for (;;) {
    if (!cupsRasterReadHeader2(raster, &header)) {
      if (input.ended) break;
      // What follows the last page is no page header: the next document's
      // raster stream, or damaged data.  A job is refused rather than faxed
      // without what came after.
      if (!openNextStream(input, lineBytes, raster, header)) {
        if (raster) cupsRasterClose(raster);
        return fail("the job's data goes on after page " + std::to_string(pages.size()) +
                    " with no page the fax printer reads, so none of its pages were added");
      }
    }
    lineBytes = header.cupsBytesPerLine;
    ik::Bitmap page;
    bool cut = false;
    if (!readPage(raster, header, page, why, cut)) {
      cupsRasterClose(raster);
      if (cut)
        return fail("the job's data ended inside page " + std::to_string(pages.size() + 1) + ", " + why +
                    ", so none of its pages were added");
      return fail("the fax printer cannot take " + why);
    }
    pages.emplace_back();
    if (const ik::Status s = ik::encode(page, kFaxCoding, pages.back()); s != ik::Status::Ok) {
      cupsRasterClose(raster);
      return fail("page " + std::to_string(pages.size()) + " cannot be coded: " + ik::describe(s));
    }
    jobBytes += pages.back().size();
    if (jobBytes > kMostJobBytes) {
      cupsRasterClose(raster);
      return fail("the fax printer cannot take a job of more than " + std::to_string(kMostJobBytes >> 20) +
                  " MB of fax pages (" + std::to_string(pages.size()) + " pages so far)");
    }
    std::fprintf(stderr, "PAGE: %zu 1\n", pages.size());
  }
  cupsRasterClose(raster);
  if (argc == 7) ::close(fd);
  // The input's buffers are not kept for the wait below.
  input = JobInput{};
  // No page came (a filter before this one failed on the document, or it
  // printed no page): the note stays, so that the fax sender says so once
  // CUPS has done with the job.
  if (pages.empty()) return CUPS_BACKEND_OK;

  // The raster has no end mark, so whole pages and then the end of the
  // data are also what a filter before this backend leaves when it fails
  // between pages (killed, or given up on a damaged document).  Only CUPS
  // knows, once the backend has ended, whether the job completed: while it
  // runs the job, the pages wait for that end in a process of their own and
  // go in only for a job that completed.  A job that failed keeps its note,
  // for the fax sender to tell; a cancelled one leaves no word.  A job CUPS
  // does not know (the backend run by hand) adds its pages now.
  const int jobId = std::atoi(argv[1]);
  int startedAt = 0;
  if (plat::spool::printJobState(jobId, &startedAt) == plat::spool::PrintJobState::Processing) {
    const pid_t waiter = ::fork();
    if (waiter < 0) return fail("the pages cannot wait for the job's end: " + std::string(std::strerror(errno)));
    if (waiter > 0) {
      logLine("INFO", std::to_string(pages.size()) + " fax pages go in when the job has ended");
      return CUPS_BACKEND_OK;
    }
    // CUPS ends the job once the backend has exited and the job's pipes
    // have closed: the waiter keeps none of them (the standard files, the
    // back channel on 3 and the side channel on 4), and stands in a session
    // of its own, out of reach of the signals that stop the job's processes
    // (a cancel from here on shows in the job's state).
    ::setsid();
    gNotePath[0] = 0;
    ::signal(SIGTERM, SIG_DFL);
    if (const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC); null >= 0) {
      for (int f = 0; f <= 2; ++f) ::dup2(null, f);
      ::close(null);
    }
    closeChannels();
    const plat::spool::PrintJobState end = awaitJobEnd(jobId, startedAt);
    if (end == plat::spool::PrintJobState::Cancelled || end == plat::spool::PrintJobState::Waiting) {
      note.done();
      return CUPS_BACKEND_OK;
    }
    // A job CUPS forgot once it had run (a server that keeps no job
    // history forgets a completed, cancelled or aborted job alike) is not
    // known to have completed: its note stays, and the fax sender tells of
    // it, rather than faxing pages a failed filter may have cut short.
    if (end != plat::spool::PrintJobState::Completed) return CUPS_BACKEND_FAILED;
  }

  plat::ipc::Mutex lock;
  if (plat::ipc::Mutex::create(lockName, false, lock) != plat::ipc::Result::Ok) return fail("the lock cannot be made");
  if (!plat::ipc::wait(lock, kLockWaitMs).signalled()) return fail("the fax pages stay locked");
  // A stop asked for from here on (a cancel, CUPS ending) is looked at
  // before the pages go in, so that the job is added whole or not at all.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  plat::crashCountFromHere();
  const bool added = appendPages(target, pages, argv[3], why);
  lock.release();
  if (added || stopAsked()) note.done();
  if (!added) return fail(why);
  logLine("INFO", std::to_string(pages.size()) + " fax pages added to " + target);
  return CUPS_BACKEND_OK;
}
