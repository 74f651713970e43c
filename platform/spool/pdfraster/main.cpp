// The CUPS filter of suite queues for PDF (what pdftopdf and the
// pre-filter make of every document):
//   NvPdfRaster job user title copies options [file]
// It makes raster of the pages with CUPS's own rasteriser, gstoraster,
// and hands that raster to NvRasterFilter, which sends the device's job on
// standard output, as gstoraster and NvRasterFilter one after the other
// would.  One gstoraster renders the whole document while the driver's
// filter codes the pages it has made.  NORVALENT_RASTERISERS=n asks for n
// processes at once instead: process i of n renders pages i+1, i+1+n, ...
// (Ghostscript's PageList), and their raster streams are joined in page
// order.  Each page is rendered alone from the same file with the same
// settings, so the raster is the one a single process makes, byte for
// byte.  Pages whose back sides the rasteriser turns (the PPD's
// cupsBackSide, cupsFlipDuplex) depend on their place in its run and go
// through one process, as does a PDF whose pages cannot be counted.
#include <fcntl.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/program_options.h>
#include <plat/spool_backend.h>
#include <plat/spool_raster.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver_messages.h"
#include "page_count.h"
#include "page_join.h"

extern char** environ;

namespace {

// At most this many rasterisers, each at least two pages.  Each one starts
// Ghostscript and reads the whole document: on text pages one rasteriser,
// its raster coded by the driver's filter as it comes, ends as soon as
// several and takes a processor for far less time.
constexpr int kMostRasterisers = 4;
constexpr int kLeastPagesEach = 2;

// The children, for the signal that cancels the job, and the copy of
// standard input.
pid_t gChildren[kMostRasterisers + 1];
int gChildCount = 0;
char gSpoolCopy[4096];
// The job was cancelled; standard input is being copied (nothing started).
volatile std::sig_atomic_t gCancelled = 0, gSpooling = 0;

// The rasterisers lead process groups of their own: a signal to the group
// reaches the Ghostscript each one starts, which its own end leaves running.
void stopRasteriser(pid_t rasteriser) { ::kill(-rasteriser, SIGTERM); }

void stopChildren() {
  // The first child is the driver's filter, the others rasterisers.
  for (int i = 0; i < gChildCount; ++i) {
    if (gChildren[i] <= 0) continue;
    if (i == 0) ::kill(gChildren[i], SIGTERM);
    else stopRasteriser(gChildren[i]);
  }
}

// The children are stopped and the filter ends the way it ends on a
// failure: once they have ended, the handles it holds of them go, and with
// them the names they own in the root's runtime folder.  Ending here would
// leave those behind.  While standard input is copied nothing is started
// yet, and the filter ends at once.
void cancelled(int) {
  gCancelled = 1;
  if (gSpooling) {
    if (gSpoolCopy[0]) ::unlink(gSpoolCopy);
    ::_exit(1);
  }
  stopChildren();
}

// A child started joins those the cancel's handler stops.  The fences keep
// the compiler from moving the stores past the test of the flag: a cancel
// that comes meanwhile stops the child in the handler or here.
void keepChild(pid_t child) {
  gChildren[gChildCount] = child;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  ++gChildCount;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (gCancelled) stopChildren();
}

// One rasteriser; NORVALENT_RASTERISERS, when set to a number, asks for
// more (tests of the join, documents whose pages cost more to render than
// a Ghostscript start).
int rasteriserSlots() {
  if (const char* n = std::getenv("NORVALENT_RASTERISERS"); n && std::atoi(n) > 0) return std::atoi(n);
  return 1;
}

std::string readText(const char* path) {
  std::ifstream in(path ? path : "", std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  return text.str();
}

// Copies standard input to a file of the job's temporary folder.
bool spoolStandardInput(std::string& path) {
  const char* tmp = std::getenv("TMPDIR");
  std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/nvpdfraster-XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  std::snprintf(gSpoolCopy, sizeof gSpoolCopy, "%s", name.c_str());
  path = name;
  std::vector<char> buf(1 << 16);
  for (;;) {
    ssize_t n = ::read(0, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (n == 0) return ::close(fd) == 0;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(fd, buf.data() + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ::close(fd);
        return false;
      }
      done += w;
    }
  }
  ::close(fd);
  return false;
}

// Starts `argv` with standard input `in` and standard output `out` (-1:
// as they are) and the environment `env`; the child ends with this filter
// and, with `ownGroup`, leads a process group of its own.
// 0 as the id when no process could be made.
plat::process::Process start(const std::vector<std::string>& argv, int in, int out, const std::vector<std::string>& env,
                             bool ownGroup = false) {
  plat::process::StartOptions options;
  options.newProcessGroup = ownGroup;
  options.environment = env;
  options.endsWithStarter = true;
  options.standardInput = in;
  options.standardOutput = out;
  plat::process::Process child;
  const plat::process::Result started = plat::process::Process::start(argv, options, child);
  if (started != plat::process::Result::Ok)
    std::fprintf(stderr, "ERROR: cannot run %s: %s\n", argv[0].c_str(),
                 std::strerror(started == plat::process::Result::NotFound ? ENOENT : errno));
  return child;
}

bool exitedWell(const plat::process::Process& child) {
  return child.id() != 0 && child.wait().signalled() && child.exitCode() == 0;
}

// Waits until the rasterisers end.  The rasteriser ignores a broken pipe
// and would render the rest of the document for nobody: when the driver's
// filter fails first (an error, a kill), the rasterisers are stopped.  True
// when that happened.  A driver that ended well has read the raster to its
// end, and the rasterisers are left to end of themselves.
bool stopRasterisersIfDriverEnds(const plat::process::Process& driver,
                                 const std::vector<plat::process::Process>& rasterisers) {
  constexpr uint32_t kLookMs = 20;
  for (;;) {
    const bool rendering = std::any_of(rasterisers.begin(), rasterisers.end(),
                                       [](const plat::process::Process& r) { return r.running(); });
    if (!rendering) return false;
    if (!driver.running() && !exitedWell(driver)) break;
    for (const auto& r : rasterisers)
      if (r.running()) r.wait(kLookMs);
  }
  for (const auto& r : rasterisers)
    if (r.running()) stopRasteriser(pid_t(r.id()));
  return true;
}

// "1,5,9": the pages of rasteriser `index` of `count`.
std::string pageList(int index, int count, int pages) {
  std::string list;
  for (int p = index + 1; p <= pages; p += count) list += (list.empty() ? "" : ",") + std::to_string(p);
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "NvPdfRaster",
                         .arguments = "job user title copies options [file]",
                         .about = "The CUPS filter of the suite's queues for PDF: the pages rasterised, the "
                                  "device's job stream out.",
                         .firstOnly = true});
  // Its last words reach the server before its end does.
  plat::spool::backend::awaitStatusReadAtExit();
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "ERROR: usage: %s job user title copies options [file]\n", argv[0]);
    return 1;
  }
  // A system-wide server names the suite root only in the device URI; the
  // rasteriser and NvRasterFilter, started from here, inherit it.
  if (const std::string why = plat::spool::backend::adoptQueueRoot(); !why.empty()) {
    std::fprintf(stderr, "ERROR: %s.\n", why.c_str());
    return 1;
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGTERM, cancelled);
  std::string pdf;
  if (argc == 7) {
    pdf = argv[6];
  } else {
    gSpooling = 1;
    const bool spooled = spoolStandardInput(pdf);
    gSpooling = 0;
    if (!spooled || gCancelled) {
      if (!gCancelled) std::fprintf(stderr, "ERROR: the document could not be copied to the temporary folder\n");
      if (gSpoolCopy[0]) ::unlink(gSpoolCopy);
      return 1;
    }
  }
  const char* serverBin = std::getenv("CUPS_SERVERBIN");
  const std::string rasteriser =
      std::string(serverBin && *serverBin ? serverBin : "/usr/lib/cups") + "/filter/gstoraster";
  const std::string driverFilter = plat::path::join(plat::path::programFolder(), "NvRasterFilter");

  // The pages are counted (the document read once more) only to share them.
  int count = 1, pages = 0;
  if (rasteriserSlots() > 1) {
    const std::string ppd = readText(std::getenv("PPD"));
    const bool turnsBackSides =
        ppd.find("*cupsBackSide") != std::string::npos || ppd.find("*cupsFlipDuplex") != std::string::npos;
    if (!turnsBackSides && (pages = nvpdfraster::countPages(pdf)) > 1)
      count = std::max(1, std::min({kMostRasterisers, rasteriserSlots(), pages / kLeastPagesEach}));
  }

  std::vector<std::string> environment;
  std::string gsOptions, preload;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "GS_OPTIONS=", 11) == 0) gsOptions = *e + 11;
    else if (std::strncmp(*e, "LD_PRELOAD=", 11) == 0) preload = *e + 11;
    else environment.push_back(*e);
  }
  std::vector<std::string> rasteriserEnvironment = environment;
  if (!preload.empty()) environment.push_back("LD_PRELOAD=" + preload);
  // Ghostscript's raster lines go to the pipe in large writes.  The
  // loader splits LD_PRELOAD at spaces and colons: a path with either
  // would not load.
  const std::string gathered = plat::path::join(plat::path::programFolder(), "NvGatheredWrites.so");
  if (gathered.find_first_of(" :") == std::string::npos && ::access(gathered.c_str(), R_OK) == 0)
    preload = gathered + (preload.empty() ? "" : ":") + preload;
  if (!preload.empty()) rasteriserEnvironment.push_back("LD_PRELOAD=" + preload);
  std::vector<std::string> filterArgs(argv + 1, argv + 6);
  // A job that names no resolution is rasterised at the one the printer
  // keeps as its default, where the queue's PPD offers it.
  if (const char* queue = std::getenv("PRINTER"); queue && *queue) {
    const std::string printer = plat::spool::backend::printerOfQueue(queue);
    const std::string asked = printer.empty()
                                  ? std::string()
                                  : plat::spool::defaultResolutionOption(printer, readText(std::getenv("PPD")),
                                                                         plat::spool::parseCupsOptions(filterArgs[4]));
    if (!asked.empty()) {
      filterArgs[4] += (filterArgs[4].empty() ? "" : " ") + asked;
      std::fprintf(stderr, "DEBUG: rasterised with %s, the printer's default\n", asked.c_str());
    }
  }

  // NvRasterFilter reads the joined raster on its standard input.
  int toDriver[2];
  if (::pipe2(toDriver, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "ERROR: no pipe: %s\n", std::strerror(errno));
    return 1;
  }
  std::vector<std::string> driverArgv{driverFilter};
  driverArgv.insert(driverArgv.end(), filterArgs.begin(), filterArgs.end());
  nvpdfraster::DriverMessages driverMessages;
  driverMessages.redirect();
  const plat::process::Process driver = start(driverArgv, toDriver[0], -1, environment);
  driverMessages.started();
  ::close(toDriver[0]);
  if (driver.id() == 0) {
    std::fprintf(stderr, "ERROR: cannot start %s: %s\n", driverFilter.c_str(), std::strerror(errno));
    if (gSpoolCopy[0]) ::unlink(gSpoolCopy);
    return 1;
  }
  keepChild(pid_t(driver.id()));

  std::vector<plat::process::Process> rasterisers;
  std::vector<int> streams;
  const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  for (int i = 0; i < count && !gCancelled; ++i) {
    std::vector<std::string> env = rasteriserEnvironment;
    if (count > 1)
      env.push_back("GS_OPTIONS=" + gsOptions + (gsOptions.empty() ? "" : " ") +
                    "-sPageList=" + pageList(i, count, pages));
    else if (!gsOptions.empty()) env.push_back("GS_OPTIONS=" + gsOptions);
    std::vector<std::string> rasterArgv{rasteriser};
    rasterArgv.insert(rasterArgv.end(), filterArgs.begin(), filterArgs.end());
    rasterArgv.push_back(pdf);
    int out = toDriver[1];
    if (count > 1) {
      int pipe[2];
      if (::pipe2(pipe, O_CLOEXEC) != 0) break;
      // A page of one-bit raster: the rasteriser goes on with its next
      // page while the join takes this one.
      ::fcntl(pipe[1], F_SETPIPE_SZ, 1 << 20);
      streams.push_back(pipe[0]);
      out = pipe[1];
    }
    plat::process::Process child = start(rasterArgv, nothing, out, env, true);
    if (count > 1) ::close(out);
    if (child.id() == 0) break;
    keepChild(pid_t(child.id()));
    rasterisers.push_back(std::move(child));
  }
  ::close(nothing);
  if (count > 1)
    std::fprintf(stderr, "DEBUG: %d pages rasterised by %d processes at once\n", pages, int(rasterisers.size()));

  std::string failure;
  if (int(rasterisers.size()) != count) {
    failure = "the rasterisers could not be started";
  } else if (count > 1) {
    const nvpdfraster::JoinOutcome joined = nvpdfraster::joinRasterPages(streams, pages, toDriver[1]);
    failure = joined.why;
  }
  ::close(toDriver[1]);
  for (int fd : streams) ::close(fd);
  const bool driverFirst = stopRasterisersIfDriverEnds(driver, rasterisers);
  bool rasterised = true;
  for (const auto& child : rasterisers) rasterised = exitedWell(child) && rasterised;
  const bool driven = exitedWell(driver);
  // The children have ended: every line the driver's filter wrote is passed
  // on before any of this filter's own final lines, so that none of its
  // later lines takes the place of the job's failure as the printer's state.
  const std::string driverError = driverMessages.lastError();
  if (gSpoolCopy[0]) ::unlink(gSpoolCopy);
  if (gCancelled) return 1;
  // Whatever the join or the rasterisers then met followed from that.  A
  // driver's filter that failed said why in its own ERROR line, said again
  // after the rasterisers' page lines, for the printer's state too: also
  // when it failed as the rasteriser wrote the last page, which then fails
  // writing to it.  One that said nothing (a crash) gets this filter's
  // words.  One that got no raster at all, from a rasteriser or a join
  // that failed, failed for that: its line is passed on, and the cause is
  // the job's last word.
  const bool starved = !driven && driver.exitCode() == uint32_t(plat::spool::kRasterFilterExitNoRaster) &&
                       (!failure.empty() || (!driverFirst && !rasterised));
  const bool failed = driverFirst || !driven || !rasterised || !failure.empty();
  if (failed && !driverError.empty()) std::fprintf(stderr, "%s\n", driverError.c_str());
  if ((driverFirst || !driven) && !driverError.empty() && !starved) return 1;
  if (driverFirst && !starved) failure = "the driver's filter failed before the pages were rasterised";
  if (!rasterised && failure.empty()) failure = "the rasteriser failed";
  if (!failure.empty()) {
    std::fprintf(stderr, "ERROR: %s\n", failure.c_str());
    return 1;
  }
  return driven ? 0 : 1;
}
