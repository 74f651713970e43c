// DevSim: the simulated device behind a port name.
//   DevSim --port NAME [--events] [--fax] [--profile FILE] [--faults FILE]
//          [--record FILE] [--ready FILE] [--scanner FILE] [--pages FILE]
//          [--hold TIFF]... [--unlisted] | --help
// Makes a pseudo-terminal, registers it under NAME (with --events a second
// one under "NAME EVENTS", the USB event channel), writes "ready" into the
// ready file, and serves the link until it is told to end (SIGTERM, SIGINT)
// or a fault plan removes the cable.  The device answers the fax, print and
// direct-channel commands with an empty memory (the remote it sends to
// answers "0987654321") and the "@MFP" commands of the setting tools as its
// model (devsim/mfp_model.h) with the status its fault plan gives over
// time (--fax is accepted as before); with --pages the pages it took into memory
// are rewritten into that file as they arrive.  With --hold it holds the fax
// TIFF as a received fax that waits to be fetched (from "Norvalent Sample"),
// listed among its files unless --unlisted.  It scans as the set-up file
// of --scanner says (devsim/scanner.h), without one drawing each page from
// its scan's settings, and, without --profile, reports the capabilities of
// a colour scanner.  The record of its work goes into the
// record file as it goes, each entry before the bytes it stands for.
#include <devsim/device.h>
#include <devsim/fax_device.h>
#include <devsim/fax_services.h>
#include <devsim/mfp_model.h>
#include <devsim/scanner.h>

#include "devsim_help.h"

#include <plat/file.h>
#include <plat/port.h>
#include <plat/program_options.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The device's numbers for the faxes it holds: the job that announces them
// and their first file reference number (above those of documents sent).
constexpr uint16_t kReceiveJob = 0x51;
constexpr uint16_t kFirstHeldFile = 0x100;

volatile std::sig_atomic_t endRequested = 0;
void onEndSignal(int) { endRequested = 1; }

int usage(const char* why) {
  std::fprintf(stderr,
               "DevSim: %s\nusage: DevSim --port NAME [--events] [--profile FILE] [--faults FILE] "
               "[--record FILE] [--ready FILE] [--scanner FILE] [--pages FILE] [--hold TIFF]... [--unlisted]\n"
               "DevSim --help tells more.\n",
               why);
  return 2;
}

bool readText(const std::string& path, std::string& text) {
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(path, bytes) != plat::file::Status::Ok) return false;
  text.assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string port, parallelPort, profileFile, faultsFile, recordFile, readyFile, scannerFile, pagesFile;
  std::vector<std::string> held;
  bool events = false, unlisted = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (a == "--help") {
      std::fputs(devsim::DevSimHelp().c_str(), stdout);
      return 0;
    }
    if (a == "--version") {
      std::printf("DevSim (Norvalent) %s\n", std::string(plat::options::suiteVersion()).c_str());
      return 0;
    }
    if (a == "--events") events = true;
    else if (a == "--fax") continue;
    else if (a == "--port") {
      if (!next(port)) return usage("--port needs a name");
    } else if (a == "--parallel") {
      if (!next(parallelPort)) return usage("--parallel needs a name");
    } else if (a == "--profile") {
      if (!next(profileFile)) return usage("--profile needs a file");
    } else if (a == "--faults") {
      if (!next(faultsFile)) return usage("--faults needs a file");
    } else if (a == "--record") {
      if (!next(recordFile)) return usage("--record needs a file");
    } else if (a == "--scanner") {
      if (!next(scannerFile)) return usage("--scanner needs a file");
    } else if (a == "--pages") {
      if (!next(pagesFile)) return usage("--pages needs a file");
    } else if (a == "--hold") {
      if (!next(held.emplace_back())) return usage("--hold needs a TIFF");
    } else if (a == "--unlisted") {
      unlisted = true;
    } else if (a == "--ready") {
      if (!next(readyFile)) return usage("--ready needs a file");
    } else return usage(("unknown argument " + a).c_str());
  }
  if (port.empty()) return usage("no port name");
  std::string error;
  devsim::DeviceProfile profile;
  if (!profileFile.empty() && !devsim::DeviceProfile::load(profileFile, profile, error)) return usage(error.c_str());
  // Without a set-up file the scanner draws each page from its scan.
  devsim::ScanSetup scanner;
  scanner.drawn = true;
  if (!scannerFile.empty() && !devsim::ScanSetup::load(scannerFile, scanner, error)) return usage(error.c_str());
  if (profileFile.empty()) {
    // A set-up file stands for a scanner alone; the drawn one joins the
    // device's own items.
    const std::vector<uint8_t> items = devsim::scannerCapabilityItems();
    if (!scannerFile.empty()) profile.extendedItems.clear();
    profile.extendedItems.insert(profile.extendedItems.end(), items.begin(), items.end());
  }
  devsim::FaultPlan plan;
  devsim::MfpFaultPlan mfpPlan;
  if (!faultsFile.empty()) {
    std::string text;
    if (!readText(faultsFile, text)) return usage(("cannot read " + faultsFile).c_str());
    if (!devsim::MfpFaultPlan::take(text, mfpPlan, error) || !devsim::FaultPlan::parse(text, plan, error))
      return usage((faultsFile + ": " + error).c_str());
  }
  std::vector<devsim::WaitingDocument> faxes;
  for (const std::string& file : held) {
    std::vector<uint8_t> bytes;
    if (plat::file::readWhole(file, bytes) != plat::file::Status::Ok) return usage(("cannot read " + file).c_str());
    if (!devsim::WaitingFaxFromTiff(bytes, faxes.emplace_back(), error)) return usage((file + ": " + error).c_str());
    faxes.back().remote = "Norvalent Sample";
  }

  plat::port::PseudoTerminal data, eventChannel, parallel;
  if (!data.create() || !data.registerAs(port)) return usage("cannot make the pseudo-terminal");
  if (!parallelPort.empty() && (!parallel.create() || !parallel.registerAs(parallelPort)))
    return usage("cannot make the parallel port");
  if (events && (!eventChannel.create() || !eventChannel.registerAs(port + " EVENTS")))
    return usage("cannot make the event channel");

  // The device goes away with the process that started it.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  std::signal(SIGTERM, onEndSignal);
  std::signal(SIGINT, onEndSignal);
  devsim::Device device(profile, plan);
  auto fax = std::make_unique<devsim::FaxDevice>(device);
  fax->with([&](devsim::FaxState& s) {
    s.transmission.remote = "0987654321";
    s.listWaiting = !unlisted;
    if (!faxes.empty()) s.receiveJob = kReceiveJob;
    uint16_t frn = kFirstHeldFile;
    for (devsim::WaitingDocument& doc : faxes) s.waiting[frn++] = std::move(doc);
  });
  const std::shared_ptr<devsim::MfpDevice> mfp = devsim::ServeMfpDevice(*fax, profile);
  devsim::ShowModel(*mfp);
  devsim::ApplyMfpValues(*mfp, mfpPlan);
  const auto started = std::chrono::steady_clock::now();
  const auto applyFaults = [&] {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    devsim::ApplyMfpFaults(*mfp, mfpPlan, static_cast<uint32_t>(elapsed.count()));
  };
  applyFaults();
  if (!recordFile.empty()) device.setRecordFile(recordFile);
  devsim::installScanner(device, scanner);
  std::atomic<bool> unplugged{false};
  device.onUnplug([&] {
    unplugged = true;
    eventChannel.close();
    data.close();
  });
  device.start(data.masterFd(), events ? eventChannel.masterFd() : -1);
  if (!parallelPort.empty()) device.startParallel(parallel.masterFd());
  if (!readyFile.empty()) std::ofstream(readyFile) << "ready\n";
  devsim::PageRecord pages;
  while (!endRequested && !unplugged) {
    ::usleep(20000);  // the simulator's own tick for faults and the page record
    applyFaults();
    if (!pagesFile.empty() && fax->with([&](devsim::FaxState& s) { return pages.note(s); }))
      std::ofstream(pagesFile, std::ios::trunc) << pages.text();
  }
  device.stop();
  return 0;
}
