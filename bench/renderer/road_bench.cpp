// The whole print road of another program's document against the
// rasteriser alone: a 36-page Letter PDF printed with lp to a suite queue
// (private cupsd, CUPS's filters, NvRasterFilter, QTXNTRZM at 300 dpi into
// MMR, the backend, QTXLCUP, a file port), and the same file through
// Ghostscript's own fax device (gs -sDEVICE=tiffg4 -r300).  Each iteration
// runs both, in turns; the time is the road's, the counter "ratio"
// Ghostscript's time over the road's (above 1 the road is faster), and the
// counters "<stage>_s" how long each process of the job ran, from the
// daemon's log; four iterations, the ratio over their sums, as the load of
// a shared machine moves between the two.  NORVALENT_ROAD_LOG=<file> keeps
// the daemon's log and the document there.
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
        std::vector<std::pair<std::string, std::string>>{{"norvalent", bin + "/NvSpoolBackend"}}, root.path());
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

// Prints the document to the queue and waits for the job to end; its id,
// or 0.
int printOnRoad(Road& r, std::string& why) {
  const testkit::ToolRun lp = testkit::runTool({"lp", "-d", r.queue, "-o", "Resolution=300dpi", "-o", "media=Letter", r.pdf});
  int id = 0;
  const auto dash = lp.out.rfind('-', lp.out.find(" ("));
  if (!lp.ok() || dash == std::string::npos || (id = std::atoi(lp.out.c_str() + dash + 1)) <= 0) {
    why = "lp: " + lp.out + lp.err;
    return 0;
  }
  for (;;) {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs(&jobs, r.queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    for (int i = 0; i < n; ++i)
      if (jobs[i].id == id) state = jobs[i].state;
    cupsFreeJobs(n, jobs);
    if (state == IPP_JSTATE_COMPLETED) return id;
    if (state >= IPP_JSTATE_STOPPED) {
      why = "the job ended in state " + std::to_string(int(state));
      return 0;
    }
    // A few milliseconds: the road's time is taken to its job's end.
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
}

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

void BM_PrintRoadAgainstGhostscript(benchmark::State& state) {
  Road& r = road();
  if (!r.failure.empty() || r.queue.empty()) {
    state.SkipWithError(r.failure.empty() ? "no queue" : r.failure.c_str());
    return;
  }
  double roadTotal = 0, gsTotal = 0;
  std::map<std::string, double> stages;
  const std::string tiff = r.root.at("gs.tif");
  bool gsFirst = true;
  for (auto _ : state) {
    // Which of the two goes first alternates, so that a change of load
    // falls on both.
    const auto runGs = [&](double& seconds) {
      const auto start = std::chrono::steady_clock::now();
      const testkit::ToolRun gs = testkit::runTool(
          {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=tiffg4", "-r300", "-sOutputFile=" + tiff, r.pdf});
      seconds = secondsSince(start);
      if (!gs.ok()) state.SkipWithError(("gs: " + gs.err).c_str());
      return gs.ok();
    };
    int id = 0;
    const auto runRoad = [&](double& seconds) {
      std::remove(r.port.c_str());
      std::string why;
      const auto start = std::chrono::steady_clock::now();
      id = printOnRoad(r, why);
      seconds = secondsSince(start);
      if (!id) state.SkipWithError(why.c_str());
      return id != 0;
    };
    double gsSeconds = 0, roadSeconds = 0;
    const bool ok = gsFirst ? runGs(gsSeconds) && runRoad(roadSeconds) : runRoad(roadSeconds) && runGs(gsSeconds);
    if (!ok) return;
    gsFirst = !gsFirst;
    state.SetIterationTime(roadSeconds);
    roadTotal += roadSeconds;
    gsTotal += gsSeconds;
    for (const auto& [name, seconds] : stageSeconds(r.cupsd->errorLog(), id)) stages[name] += seconds;
  }
  // NORVALENT_ROAD_LOG=<file>: the daemon's log there, to read a job's
  // filters and options, and the document beside it (<file>.pdf).
  if (const char* log = std::getenv("NORVALENT_ROAD_LOG")) {
    testkit::writeFile(log, r.cupsd->errorLog());
    testkit::writeFile(std::string(log) + ".pdf", testkit::readFile(r.pdf));
  }
  const auto n = double(state.iterations());
  state.counters["ratio"] = gsTotal / roadTotal;
  state.counters["gs_s"] = gsTotal / n;
  for (const auto& [name, seconds] : stages) state.counters[name + "_s"] = seconds / n;
  state.counters["pages"] = kRoadPages;
}
BENCHMARK(BM_PrintRoadAgainstGhostscript)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(testkit::benchIterations(4))->Repetitions(1);

}  // namespace
