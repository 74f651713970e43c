// Prefs, Dialbook and Sentinel from their start to a window that shows the
// device's values, on a suite root the installer set up, against the
// shipped DevSim in its own process behind the data service, with the link
// paced as the installed settings pace it: the device acknowledges each
// frame, and the port server pauses 200 ms after each acknowledgement
// before it asks for the answer (BEL).  Those pauses, 200 ms for every BEL
// the device saw while the tool started, are the floor that no tool goes
// below; counters give the BELs, the floor, the tool's own time (the rest)
// and the ratio of the start to the floor (the aim: at most 1.5).  The
// tools run in this process, from their application object on (the
// process start of a tool is not counted).
#include <testkit/bench.h>
#include <testkit/qt_app.h>
#include <testkit/shipped_device.h>
#include <testkit/suite_root.h>
#include <testkit/wait.h>

#include <dialbook/dialbook_app.h>
#include <dialbook/dialbook_dlg.h>
#include <prefs/prefs_app.h>
#include <prefs/prefs_dlg.h>
#include <sentinel/monitor_rules.h>
#include <sentinel/sentinel_app.h>
#include <sentinel/tab_pages.h>

#include <plat/ui/message_box.h>
#include <plat/ui/script.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <string>

namespace {

namespace sc = plat::ui::script;
namespace id = plat::ui::id;
using Steady = std::chrono::steady_clock;

constexpr double kPauseBeforeBelSeconds = 0.2;

// A suite root the installer set up and its device, one for each start:
// a tool holds its single-instance name for the life of its process, and
// that name is the suite root's.
struct Device {
  testkit::TempRoot root;
  testkit::ShippedDevice device;
  std::string error;
  Device() {
    // The smoke run only checks that the cases run: the link answers at once.
    if (!device.install(root.path()) || !device.start("", !std::getenv("NORVALENT_BENCH_SMOKE")))
      error = device.error();
  }
  size_t bels() const { return device.sim.count("bel"); }
};

using Shown = std::function<void()>;

// Times `start(device, shown, failure)`, which returns the moment the
// tool's window showed the device's values (calling `shown` then), against
// the BELs the device saw meanwhile.
template <typename Start>
void startToValues(benchmark::State& state, Start start) {
  testkit::qtApp();
  double seconds = 0, bels = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Device>();
    if (!d->error.empty()) return state.SkipWithError(d->error.c_str());
    state.ResumeTiming();
    const size_t before = d->bels();
    const Steady::time_point from = Steady::now();
    size_t belsAtValues = 0;
    std::string failure;
    const Steady::time_point shown = start(*d, [&] { belsAtValues = d->bels(); }, failure);
    if (!failure.empty()) return state.SkipWithError(failure.c_str());
    const double took = std::chrono::duration<double>(shown - from).count();
    state.SetIterationTime(took);
    seconds += took;
    bels += double(belsAtValues - before);
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  const double n = double(state.iterations()), floorSeconds = bels * kPauseBeforeBelSeconds;
  state.counters["bels"] = bels / n;
  state.counters["floor_s"] = floorSeconds / n;
  state.counters["own_s"] = (seconds - floorSeconds) / n;
  state.counters["ratio"] = floorSeconds > 0 ? seconds / floorSeconds : 0;
}

using Shown = std::function<void()>;

// An editor's dialog, scripted: the moment it shows (after its first read
// of the device), then Exit with its question answered.
template <typename App, typename Dlg>
Steady::time_point editorStart(const Device& d, const std::string& title, const Shown& shown, std::string& failure) {
  sc::Script script;
  std::string unexpected;
  sc::setFailureHandler([&](const std::string& what) { unexpected += what + "; "; });
  Steady::time_point at{};
  App app({testkit::kShippedDevice});
  script.dialog(std::string(testkit::kShippedDevice) + title, [&](sc::DialogDriver& d) {
    at = Steady::now();
    shown();
    script.messageBox(id::Ok, "exit");
    d.click(Dlg::kExitId);
  });
  if (app.InitInstance() != 0 || at == Steady::time_point{}) failure = "the editor did not show its window: " + unexpected +
                testkit::readFile(d.device.programFolder() + "MfpTrace.log");
  sc::setFailureHandler({});
  return at;
}

void BM_PrefsStartToValues(benchmark::State& state) {
  startToValues(state, [](const Device& d, const Shown& shown, std::string& failure) {
    return editorStart<prefs::CPrefsApp, prefs::CPrefsDlg>(d, " - Device Settings", shown, failure);
  });
}

void BM_DialbookStartToValues(benchmark::State& state) {
  startToValues(state, [](const Device& d, const Shown& shown, std::string& failure) {
    return editorStart<dialbook::CDialbookApp, dialbook::CDialbookDlg>(d, " - Device Address Book", shown, failure);
  });
}

// The monitor's window opened at once from its tray menu; its values: the
// device's status on the status page and on the icon.
void BM_SentinelStartToValues(benchmark::State& state) {
  startToValues(state, [](const Device& d, const Shown& shown, std::string& failure) {
    auto app = std::make_unique<sentinel::CSentinelApp>(d.device.programFolder(),
                                                         std::vector<std::string>{testkit::kShippedDevice});
    if (!app->InitInstance()) {
      failure = "the monitor did not start";
      return Steady::now();
    }
    sentinel::CSentinelDlg& dlg = *app->MainWindow();
    dlg.Tray().trigger(sentinel::CSentinelDlg::kCmdOpen);
    const bool ready = testkit::waitUntil(
        [&] {
          QCoreApplication::processEvents();
          return dlg.TrayIconId() == sentinel::kIconNormal &&
                 dlg.StatusPage()->GetDlgItemText(sentinel::CStatusTabPage::kStatusEdit) == "Ready";
        },
        std::chrono::seconds(60), std::chrono::milliseconds(5));
    const Steady::time_point at = Steady::now();
    shown();
    if (!ready) failure = "the monitor did not show the device's status";
    app.reset();
    return at;
  });
}

BENCHMARK(BM_PrefsStartToValues)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(testkit::benchIterations(3));
BENCHMARK(BM_DialbookStartToValues)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(testkit::benchIterations(3));
BENCHMARK(BM_SentinelStartToValues)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(testkit::benchIterations(3));

}  // namespace
