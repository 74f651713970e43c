// DevSim: the simulated device behind a port name.
//   DevSim --port NAME [--events] [--fax] [--profile FILE] [--faults FILE]
//          [--record FILE] [--ready FILE] [--scanner FILE] [--pages FILE]
//          [--hold TIFF]... [--unlisted]
// Makes a pseudo-terminal, registers it under NAME (with --events a second
// one under "NAME EVENTS", the USB event channel), writes "ready" into the
// ready file, and serves the link until it is told to end (SIGTERM, SIGINT)
// or a fault plan removes the cable.  With --fax the device answers the fax,
// print and direct-channel commands with an empty memory (the remote it
// sends to answers "0987654321"); with --pages the pages it took into memory
// are rewritten into that file as they arrive.  With --hold it holds the fax
// TIFF as a received fax that waits to be fetched (from "Norvalent Sample"),
// listed among its files unless --unlisted.  With --scanner it scans as
// the set-up file says (devsim/scanner.h) and, without --profile, reports the
// capabilities of a colour scanner.  The record of its work goes into the
// record file as it goes, each entry before the bytes it stands for.
#include <devsim/device.h>
#include <devsim/fax_device.h>
#include <devsim/fax_services.h>
#include <devsim/scanner.h>

#include <plat/file.h>
#include <plat/port.h>

#include <atomic>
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
               "DevSim: %s\nusage: DevSim --port NAME [--events] [--fax] [--profile FILE] [--faults FILE] "
               "[--record FILE] [--ready FILE] [--scanner FILE] [--pages FILE] [--hold TIFF]... [--unlisted]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string port, profileFile, faultsFile, recordFile, readyFile, scannerFile, pagesFile;
  std::vector<std::string> held;
  bool events = false, faxSide = false, unlisted = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (a == "--events") events = true;
    else if (a == "--fax") faxSide = true;
    else if (a == "--port") {
      if (!next(port)) return usage("--port needs a name");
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
      faxSide = true;
    } else if (a == "--hold") {
      if (!next(held.emplace_back())) return usage("--hold needs a TIFF");
      faxSide = true;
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
  devsim::ScanSetup scanner;
  if (!scannerFile.empty()) {
    if (!devsim::ScanSetup::load(scannerFile, scanner, error)) return usage(error.c_str());
    if (profileFile.empty()) profile.extendedItems = devsim::scannerCapabilityItems();
  }
  devsim::FaultPlan plan;
  if (!faultsFile.empty() && !devsim::FaultPlan::load(faultsFile, plan, error)) return usage(error.c_str());
  std::vector<devsim::WaitingDocument> faxes;
  for (const std::string& file : held) {
    std::vector<uint8_t> bytes;
    if (plat::file::readWhole(file, bytes) != plat::file::Status::Ok) return usage(("cannot read " + file).c_str());
    if (!devsim::WaitingFaxFromTiff(bytes, faxes.emplace_back(), error)) return usage((file + ": " + error).c_str());
    faxes.back().remote = "Norvalent Sample";
  }

  plat::port::PseudoTerminal data, eventChannel;
  if (!data.create() || !data.registerAs(port)) return usage("cannot make the pseudo-terminal");
  if (events && (!eventChannel.create() || !eventChannel.registerAs(port + " EVENTS")))
    return usage("cannot make the event channel");

  // The device goes away with the process that started it.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  std::signal(SIGTERM, onEndSignal);
  std::signal(SIGINT, onEndSignal);
  devsim::Device device(profile, plan);
  std::unique_ptr<devsim::FaxDevice> fax;
  if (faxSide) {
    fax = std::make_unique<devsim::FaxDevice>(device);
    fax->with([&](devsim::FaxState& s) {
      s.transmission.remote = "0987654321";
      s.listWaiting = !unlisted;
      if (!faxes.empty()) s.receiveJob = kReceiveJob;
      uint16_t frn = kFirstHeldFile;
      for (devsim::WaitingDocument& doc : faxes) s.waiting[frn++] = std::move(doc);
    });
  }
  if (!recordFile.empty()) device.setRecordFile(recordFile);
  if (!scannerFile.empty()) devsim::installScanner(device, scanner);
  std::atomic<bool> unplugged{false};
  device.onUnplug([&] {
    unplugged = true;
    eventChannel.close();
    data.close();
  });
  device.start(data.masterFd(), events ? eventChannel.masterFd() : -1);
  if (!readyFile.empty()) std::ofstream(readyFile) << "ready\n";
  devsim::PageRecord pages;
  while (!endRequested && !unplugged) {
    ::usleep(20000);
    if (fax && !pagesFile.empty() && fax->with([&](devsim::FaxState& s) { return pages.note(s); }))
      std::ofstream(pagesFile, std::ios::trunc) << pages.text();
  }
  device.stop();
  return 0;
}
