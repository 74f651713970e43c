// The whole print road of another program's document against the
// rasteriser alone: a 36-page Letter PDF printed with lp to a suite queue
// (private cupsd, CUPS's filters, NvRasterFilter, QTXNTRZM at 300 dpi into
// MMR, the backend, QTXLCUP, a file port), and the same file through
// Ghostscript's own fax device (gs -sDEVICE=tiffg4 -r300).  Each iteration
// runs both, in turns; the time is the road's, from lp to the job's end, the
// counter "ratio" Ghostscript's time over the road's (above 1 the road is
// faster), "cpu_ratio" the road's processor time (user and system, of lp,
// the daemon and every process of the job) over Ghostscript's, and the
// counters "<stage>_s" how long each process of the job ran, from the
// daemon's log; four iterations, the ratios over their sums, as the load of
// a shared machine moves between the two.  The OneCore case runs both on
// one processor (the last this process may use, or NORVALENT_BENCH_CPU).
// After the turns the device stream at the port is decoded and laid over
// Ghostscript's pages.  NORVALENT_ROAD_LOG=<file> keeps the daemon's log and
// the document there.
#include <testkit/bench.h>
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <plat/path.h>
#include <plat/spool.h>
#include <testkit/cupsd.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>
#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "road_pages.h"

namespace {

constexpr int kRoadPages = 36;

// Letter pages of running text in two sizes, with a rule and a box each.
void drawDocument(const std::string& path) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 612, 792);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  const char* words[] = {"printer", "fax", "queue", "the", "of", "page", "document", "resolution", "device",
                         "and", "stream", "raster", "a", "job", "to", "settings", "paper", "tray"};
  unsigned seed = 7;
  for (int page = 0; page < kRoadPages; ++page) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_font_size(cr, 18);
    cairo_move_to(cr, 72, 80);
    cairo_show_text(cr, ("Section " + std::to_string(page + 1)).c_str());
    cairo_rectangle(cr, 72, 90, 468, 1.5);
    cairo_fill(cr);
    cairo_set_font_size(cr, 10);
    for (int line = 0; line < 54; ++line) {
      std::string text;
      while (text.size() < 95) {
        seed = seed * 1103515245 + 12345;
        text += std::string(words[(seed >> 16) % std::size(words)]) + " ";
      }
      cairo_move_to(cr, 72, 112 + line * 12);
      cairo_show_text(cr, text.c_str());
    }
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_rectangle(cr, 400, 700 - (page % 5) * 20, 140, 40);
    cairo_fill(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
}

// Page i's grey box on a sheet at 300 dpi, in pixels, a pixel wider each
// way for the edges' rounding.
roadpages::Box greyBox(int page) {
  const auto px = [](double points) { return int(points * 300 / 72); };
  const double top = 700 - (page % 5) * 20;
  return {px(400) - 1, px(top) - 1, px(540) + 2, px(top + 40) + 2};
}

// A suite root with a private cupsd and the printer "Road": QTXNTRZM with
// the sample PPD (MMR, no fax white), QTXLCUP, a file port.
struct Road {
  testkit::TempRoot root;
  std::unique_ptr<testkit::Cupsd> cupsd;
  std::string queue, port, pdf, failure;

  Road() {
    namespace spool = plat::spool;
    const std::string bin = plat::path::programFolder();
    cupsd = std::make_unique<testkit::Cupsd>(
        std::vector<std::pair<std::string, std::string>>{{"norvalent", bin + "/NvSpoolBackend"}}, root.path(), "warn");
    if (!cupsd->running()) {
      failure = "cupsd: " + cupsd->failure();
      return;
    }
    std::string ppd = testkit::readFile(PPD_SAMPLE);
    for (auto [from, to] : {std::pair{"*AddFaxWhite: True", "*AddFaxWhite: False"},
                            {"*DefaultCompression: JBIG", "*DefaultCompression: MMR"}})
      ppd.replace(ppd.find(from), std::strlen(from), to);
    const std::string dir = root.at("driverfiles");
    plat::path::ensureFolder(dir);
    testkit::writeFile(dir + "/NVMF4000.PPD", ppd);
    spool::DriverInfo d;
    d.name = "Norvalent Road";
    d.driverPath = d.configFile = RENDERER_DRIVER;
    d.dataFile = dir + "/NVMF4000.PPD";
    d.dependentFiles = {bin + "/Pack32.so", bin + "/Pack32C.so", bin + "/QTXJBIG.so"};
    port = root.at("road.prn");
    spool::PrinterInfo info;
    info.name = "Road";
    info.portName = port;
    info.driverName = d.name;
    spool::Handle h = nullptr;
    const char* module = "QTXLCUP.DLL";
    if (spool::addPrinterDriver(3, d) || spool::addPort(spool::kLocalMonitor, port) || spool::addPrinter(info, nullptr) ||
        spool::openPrinter("Road", h) ||
        spool::setPrinterData(h, "SPLUserModePrinterDriver", 1, module, uint32_t(std::strlen(module) + 1))) {
      failure = "the printer could not be installed";
      return;
    }
    spool::closePrinter(h);
    std::vector<spool::PrinterInfo> printers;
    spool::enumPrinters(spool::kEnumLocal, 2, printers);
    for (const auto& p : printers)
      if (p.name == "Road") queue = p.queue;
    pdf = root.at("document.pdf");
    drawDocument(pdf);
  }
};

Road& road() {
  static Road r;
  return r;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time (user and system) of process `pid` and of the children
// it has waited for, in seconds; `own` its own part.
double processTreeSeconds(int pid, double* own = nullptr) {
  const std::string stat = testkit::readFile("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  // After the name: state (field 3) ... utime stime cutime cstime (14 to 17).
  std::istringstream fields(stat.substr(close + 2));
  std::vector<std::string> f;
  for (std::string w; fields >> w && f.size() < 15;) f.push_back(w);
  if (f.size() < 15) return 0;
  const double tick = double(::sysconf(_SC_CLK_TCK));
  if (own) *own = (std::stod(f[11]) + std::stod(f[12])) / tick;
  return (std::stod(f[11]) + std::stod(f[12]) + std::stod(f[13]) + std::stod(f[14])) / tick;
}

// Processor time of this process's children that have ended.
double endedChildrenSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// State of job `id` on the queue.
ipp_jstate_t jobState(const std::string& queue, int id) {
  cups_job_t* jobs = nullptr;
  const int n = cupsGetJobs(&jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  ipp_jstate_t state = IPP_JSTATE_PENDING;
  for (int i = 0; i < n; ++i)
    if (jobs[i].id == id) state = jobs[i].state;
  cupsFreeJobs(n, jobs);
  return state;
}

// Prints the document to the queue and waits for the job to end; its id,
// or 0.  The daemon is asked for the job's state only once the port's file
// is closed (and every 100 ms besides, for a job that fails), so that the
// wait takes nothing from the road when both share one processor.
int printOnRoad(Road& r, std::string& why) {
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  const std::string folder = r.port.substr(0, r.port.rfind('/')), name = r.port.substr(r.port.rfind('/') + 1);
  if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
    why = "inotify: " + std::string(std::strerror(errno));
    if (watch >= 0) ::close(watch);
    return 0;
  }
  const testkit::ToolRun lp = testkit::runTool({"lp", "-d", r.queue, "-o", "Resolution=300dpi", "-o", "media=Letter", r.pdf});
  int id = 0;
  const auto dash = lp.out.rfind('-', lp.out.find(" ("));
  if (!lp.ok() || dash == std::string::npos || (id = std::atoi(lp.out.c_str() + dash + 1)) <= 0) {
    why = "lp: " + lp.out + lp.err;
    ::close(watch);
    return 0;
  }
  bool written = false;
  for (;;) {
    pollfd p{watch, POLLIN, 0};
    if (::poll(&p, 1, written ? 2 : 100) > 0) {
      alignas(inotify_event) char events[4096];
      for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
        for (char* e = events; e < events + n; e += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(e)->len) {
          const auto* event = reinterpret_cast<inotify_event*>(e);
          if (event->len && name == event->name) written = true;
        }
    }
    const ipp_jstate_t state = jobState(r.queue, id);
    if (state == IPP_JSTATE_COMPLETED) break;
    if (state >= IPP_JSTATE_STOPPED) {
      why = "the job ended in state " + std::to_string(int(state));
      id = 0;
      break;
    }
  }
  ::close(watch);
  return id;
}

// This thread (and so the programs it starts) and the daemon (and so every
// process of a job) on processor `cpu` while the object lives.
class OnOneProcessor {
 public:
  OnOneProcessor(int cpu, int daemon) : daemon_(daemon) {
    ::sched_getaffinity(0, sizeof mine_, &mine_);
    ::sched_getaffinity(daemon_, sizeof daemons_, &daemons_);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    ok_ = ::sched_setaffinity(0, sizeof one, &one) == 0 && ::sched_setaffinity(daemon_, sizeof one, &one) == 0;
  }
  ~OnOneProcessor() {
    ::sched_setaffinity(0, sizeof mine_, &mine_);
    ::sched_setaffinity(daemon_, sizeof daemons_, &daemons_);
  }
  bool ok() const { return ok_; }

  // NORVALENT_BENCH_CPU, or the last processor this process may use.
  static int chosen() {
    if (const char* n = std::getenv("NORVALENT_BENCH_CPU"); n && *n) return std::atoi(n);
    cpu_set_t set;
    CPU_ZERO(&set);
    ::sched_getaffinity(0, sizeof set, &set);
    int last = 0;
    for (int i = 0; i < CPU_SETSIZE; ++i)
      if (CPU_ISSET(i, &set)) last = i;
    return last;
  }

 private:
  int daemon_;
  cpu_set_t mine_, daemons_;
  bool ok_ = false;
};

// "[15/Dec/2026:22:44:16.123456 +0000]": seconds of the day.
double logTime(const std::string& line) {
  const auto open = line.find('[');
  const auto colon = line.find(':', open);
  if (open == std::string::npos || colon == std::string::npos) return -1;
  int h = 0, m = 0;
  double s = 0;
  if (std::sscanf(line.c_str() + colon + 1, "%d:%d:%lf", &h, &m, &s) != 3) return -1;
  return h * 3600.0 + m * 60 + s;
}

// How long each filter and the backend of job `id` ran, by program name,
// and (under "<name>_at") when each started, from the job's first line of
// the log.
std::map<std::string, double> stageSeconds(const std::string& log, int id) {
  const std::string tag = "[Job " + std::to_string(id) + "] ";
  std::map<std::string, double> started, ran;  // by PID text, by name
  std::map<std::string, std::string> names;
  double first = -1;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find(tag);
    if (at == std::string::npos) continue;
    const std::string text = line.substr(at + tag.size());
    const double t = logTime(line);
    if (first < 0) first = t;
    // "Started filter /x/bin/filter/pdftopdf (PID 123)", "Started backend ..."
    if (text.rfind("Started ", 0) == 0 && text.find("(PID ") != std::string::npos) {
      const std::string path = text.substr(text.find(' ', 8) + 1, text.find(" (PID ") - text.find(' ', 8) - 1);
      const std::string pid = text.substr(text.find("(PID ") + 5, text.find(')') - text.find("(PID ") - 5);
      started[pid] = t;
      names[pid] = path.substr(path.rfind('/') + 1);
      if (!ran.count(names[pid] + "_at")) ran[names[pid] + "_at"] = t - first;
    }
    // "PID 123 (/x/bin/filter/pdftopdf) exited with no errors."
    if (text.rfind("PID ", 0) == 0 && text.find(" exited") != std::string::npos) {
      const std::string pid = text.substr(4, text.find(' ', 4) - 4);
      if (started.count(pid)) ran[names[pid]] += t - started[pid];
    }
    if (text.rfind("Job completed", 0) == 0) ran["completed_at"] = t - first;
    // NvPdfRaster's word once its rasterisers are started.
    if (text.find("rasterised by") != std::string::npos) ran["rasterisers_at"] = t - first;
  }
  return ran;
}

void roadAgainstGhostscript(benchmark::State& state, bool oneCore) {
  Road& r = road();
  if (!r.failure.empty() || r.queue.empty()) {
    state.SkipWithError(r.failure.empty() ? "no queue" : r.failure.c_str());
    return;
  }
  const int cpu = OnOneProcessor::chosen();
  std::unique_ptr<OnOneProcessor> pinned;
  if (oneCore) {
    pinned = std::make_unique<OnOneProcessor>(cpu, r.cupsd->pid());
    if (!pinned->ok()) {
      state.SkipWithError("the processes could not be kept to one processor");
      return;
    }
  }
  double roadTotal = 0, gsTotal = 0, roadCpu = 0, gsCpu = 0, daemonCpu = 0;
  std::map<std::string, double> stages;
  const std::string tiff = r.root.at("gs.tif");
  bool gsFirst = true;
  for (auto _ : state) {
    // Which of the two goes first alternates, so that a change of load
    // falls on both.
    const auto runGs = [&](double& seconds, double& cpuSeconds) {
      const double before = endedChildrenSeconds();
      const auto start = std::chrono::steady_clock::now();
      const testkit::ToolRun gs = testkit::runTool(
          {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=tiffg4", "-r300", "-sOutputFile=" + tiff, r.pdf});
      seconds = secondsSince(start);
      cpuSeconds = endedChildrenSeconds() - before;
      if (!gs.ok()) state.SkipWithError(("gs: " + gs.err).c_str());
      return gs.ok();
    };
    int id = 0;
    const auto runRoad = [&](double& seconds, double& cpuSeconds) {
      std::remove(r.port.c_str());
      std::string why;
      double daemonBefore = 0, daemonAfter = 0;
      const double before = endedChildrenSeconds() + processTreeSeconds(r.cupsd->pid(), &daemonBefore);
      const auto start = std::chrono::steady_clock::now();
      id = printOnRoad(r, why);
      seconds = secondsSince(start);
      cpuSeconds = endedChildrenSeconds() + processTreeSeconds(r.cupsd->pid(), &daemonAfter) - before;
      daemonCpu += daemonAfter - daemonBefore;
      if (!id) state.SkipWithError(why.c_str());
      return id != 0;
    };
    double gsSeconds = 0, roadSeconds = 0, gsCpuSeconds = 0, roadCpuSeconds = 0;
    const bool ok = gsFirst ? runGs(gsSeconds, gsCpuSeconds) && runRoad(roadSeconds, roadCpuSeconds)
                            : runRoad(roadSeconds, roadCpuSeconds) && runGs(gsSeconds, gsCpuSeconds);
    if (!ok) return;
    gsFirst = !gsFirst;
    state.SetIterationTime(roadSeconds);
    roadTotal += roadSeconds;
    gsTotal += gsSeconds;
    roadCpu += roadCpuSeconds;
    gsCpu += gsCpuSeconds;
    for (const auto& [name, seconds] : stageSeconds(r.cupsd->errorLog(), id)) stages[name] += seconds;
  }
  pinned.reset();
  // NORVALENT_ROAD_LOG=<file>: the daemon's log there, to read a job's
  // filters and options, and beside it the document (<file>.pdf), the last
  // device stream (<file>.prn) and Ghostscript's pages (<file>.tif).
  if (const char* log = std::getenv("NORVALENT_ROAD_LOG")) {
    testkit::writeFile(log, r.cupsd->errorLog());
    testkit::writeFile(std::string(log) + ".pdf", testkit::readFile(r.pdf));
    testkit::writeFile(std::string(log) + ".prn", testkit::readFile(r.port));
    testkit::writeFile(std::string(log) + ".tif", testkit::readFile(tiff));
  }
  // The last turn's device stream against Ghostscript's pages.
  std::string why;
  const roadpages::Comparison pages = roadpages::compare(roadpages::devicePages(r.port, why), tiff, greyBox);
  if (!why.empty() || !pages.why.empty()) {
    state.SkipWithError(("the device's pages: " + (why.empty() ? pages.why : why)).c_str());
    return;
  }
  // With the log: the first page as the device got it and Ghostscript's at
  // the same place (<file>.device.pbm, <file>.gs.pbm).
  if (const char* log = std::getenv("NORVALENT_ROAD_LOG")) {
    const std::vector<testkit::Page> device = roadpages::devicePages(r.port, why);
    std::vector<reference::LibtiffPage> sheets;
    if (!device.empty() && reference::readPagesWithLibtiff(tiff, sheets) && !sheets.empty()) {
      testkit::writeFile(std::string(log) + ".device.pbm", roadpages::pbm(device[0]));
      testkit::writeFile(std::string(log) + ".gs.pbm",
                         roadpages::pbm(sheets[0].page, pages.left, pages.top, device[0].width, device[0].height));
    }
  }
  const auto n = double(state.iterations());
  state.counters["ratio"] = gsTotal / roadTotal;
  state.counters["gs_s"] = gsTotal / n;
  state.counters["cpu_ratio"] = roadCpu / gsCpu;
  state.counters["road_cpu_s"] = roadCpu / n;
  state.counters["gs_cpu_s"] = gsCpu / n;
  state.counters["daemon_cpu_s"] = daemonCpu / n;
  for (const auto& [name, seconds] : stages) state.counters[name + "_s"] = seconds / n;
  state.counters["pages"] = kRoadPages;
  state.counters["same_pages"] = pages.samePages;
  state.counters["differing_pixels"] = double(pages.differing);
  state.counters["grey_screen_pixels"] = double(pages.screenDiffering);
  state.counters["grey_darkness_off"] = double(pages.darknessOff);
  state.counters["grey_screen_off"] = double(pages.screenOff);
  if (oneCore) state.counters["cpu"] = cpu;
}

void BM_PrintRoadAgainstGhostscript(benchmark::State& state) { roadAgainstGhostscript(state, false); }
void BM_PrintRoadAgainstGhostscriptOnOneCore(benchmark::State& state) { roadAgainstGhostscript(state, true); }
BENCHMARK(BM_PrintRoadAgainstGhostscript)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(testkit::benchIterations(4))->Repetitions(1);
BENCHMARK(BM_PrintRoadAgainstGhostscriptOnOneCore)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(testkit::benchIterations(4))->Repetitions(1);

}  // namespace
