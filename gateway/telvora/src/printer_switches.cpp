// The registration switches' work: the gateway printer and its driver are
// added to and removed from the spooler.  The driver's files stand in the
// printer driver folder; without them the spooler refuses the driver and
// no printer is made.  A printer that cannot be made, or cannot be
// removed, is told of in words: setup runs the switch and shows nothing
// else, so a silent failure would leave the user without a gateway printer
// and no reason.  So is a printer there whose queue the server would not
// set up for this root, and one whose queue an earlier version made, which
// is left to whichever root prints to it.
#include <telvora/App.h>
#include <telvora/Printing.h>

#include <plat/path.h>
#include <plat/spool.h>
#include <plat/spool_backend.h>
#include <plat/spool_drivers.h>
#include <plat/spool_fax.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace telvora {

namespace {

constexpr const char* kDriverFiles[] = {"QTXRZMNT.DLL", "wfx027us.PFD", "QTXDNTUI.DLL"};

std::string notMade() { return "The printer \"" + std::string(kGatewayPrinter) + "\" was not made: "; }

// The driver's files the folder lacks, named for the user.
std::string missingFiles(const std::string& folder) {
  std::string names;
  int count = 0;
  std::error_code ec;
  for (const char* file : kDriverFiles) {
    if (std::filesystem::is_regular_file(plat::path::join(folder, file), ec)) continue;
    names += (names.empty() ? "" : ", ") + std::string(file);
    ++count;
  }
  return count == 0 ? names : names + (count == 1 ? " is" : " are");
}

// What the user is told when the driver or the printer was refused.
std::string driverRefused(uint32_t err, const std::string& folder) {
  if (err == plat::spool::error::FileNotFound) {
    const std::string missing = missingFiles(folder);
    return notMade() + "its driver \"" + kGatewayDriver + "\" needs its files in " + folder +
           (missing.empty() ? std::string(", and one could not be read.") : ", and " + missing + " not there.") +
           " Place the driver's files there, then run Telvora /REGSERVER again.";
  }
  return notMade() + "the print system did not add its driver \"" + kGatewayDriver + "\" (error " +
         std::to_string(err) + ").";
}

std::string printerRefused(uint32_t err, const std::string& folder) {
  switch (err) {
    case plat::spool::error::FileNotFound:
      return notMade() + "the driver's data file " + plat::path::join(folder, "wfx027us.PFD") +
             " is empty or cannot be read. Place the driver's own file there, then run Telvora /REGSERVER again.";
    case plat::spool::error::ServerUnavailable: {
      const std::string library = plat::spool::printLibraryMissing();
      if (!library.empty())
        return notMade() + "the print system's library " + library +
               " is not installed. Install it, then run Telvora /REGSERVER again.";
      if (!plat::spool::printSystemRuns())
        return notMade() + "the print system (CUPS) does not answer. Start it, then run Telvora /REGSERVER again.";
      // The server answered: what it said, and what the user can do.
      std::string words = plat::spool::serverRefusal(
          kGatewayPrinter, err, {"run Telvora /REGSERVER again", "run Telvora /REGSERVER again", "", ""});
      words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
      return words + ".";
    }
    default: return notMade() + "the print system refused it (error " + std::to_string(err) + ").";
  }
}

// A request that would set the printer's queue up and that the server did
// not take: `what` it did not do, `so` what that leaves, and the server's
// words and how the request failed, taken at once (the next request sets
// them anew).  `refused` is what to do when the server refused it for a
// cause other than rights.
struct QueueRefusal {
  std::string what, so, said, refused;
  plat::spool::RequestFailure failure = plat::spool::RequestFailure::Refused;
};

QueueRefusal queueRefusal(std::string what, uint32_t err, std::string so, std::string refused) {
  return {std::move(what), std::move(so), "error " + std::to_string(err) + ", " + plat::spool::lastServerWords(),
          std::move(refused), plat::spool::lastRequestFailure()};
}

// What the user is told when the printer is there but the server did not
// set its queue up for this root: each request it did not take, then what
// to do about each way they failed.
std::string queueNotSet(const std::vector<QueueRefusal>& refusals) {
  using plat::spool::RequestFailure;
  std::string words = "The printer \"" + std::string(kGatewayPrinter) + "\" is there, but the CUPS server (" +
                      plat::spool::printServerName() + ")";
  std::vector<std::string> advice;
  for (size_t i = 0; i < refusals.size(); ++i) {
    const QueueRefusal& r = refusals[i];
    const bool first = i == 0;
    std::string told = (first ? " did not " : "; nor did it ") + r.what + " (" + r.said + ")";
    std::string todo = r.refused;
    switch (r.failure) {
      case RequestFailure::Rights:
        if (first) told = " lets only its administrators change printers (" + r.said + "): it did not " + r.what;
        todo =
            "Run Telvora /REGSERVER again as root or as a member of the group lpadmin, or with a CUPS server of "
            "your own (CUPS_SERVER).";
        break;
      case RequestFailure::ServerFault:
        told = (first ? " failed on the request to " : "; it failed on the request to ") + r.what + " (" + r.said + ")";
        todo = "Its error_log says more; run Telvora /REGSERVER again once the server's fault is mended.";
        break;
      case RequestFailure::NoAnswer:
        todo = "Run Telvora /REGSERVER again once the server answers; its error_log may say more.";
        break;
      case RequestFailure::Refused: break;
    }
    words += told + ", so " + r.so;
    if (std::find(advice.begin(), advice.end(), todo) == advice.end()) advice.push_back(todo);
  }
  words += ".";
  for (const std::string& todo : advice) words += " " + todo;
  return words;
}

// The printer made or found, its queue is given this root's gateway
// device and the job-error policy.  A queue that names no root (an
// earlier version made it) is left as it is: every root of that version
// that registered the printer named the same queue, so another root may
// still print to it, and only the user knows whether one does.
std::string setUpQueue() {
  plat::spool::Handle handle = nullptr;
  if (const uint32_t err = plat::spool::openPrinter(kGatewayPrinter, handle); err != plat::spool::error::Ok)
    return "The printer \"" + std::string(kGatewayPrinter) +
           "\" is there, but the print system does not open it (error " + std::to_string(err) +
           "). Run Telvora /REGSERVER again.";
  plat::spool::PrinterInfo info;
  plat::spool::getPrinter(handle, 2, info);
  const auto done = [&](std::string words) {
    plat::spool::closePrinter(handle);
    return words;
  };
  const std::string& queue = info.queue;
  switch (plat::spool::queueOwner(queue)) {
    case plat::spool::QueueOwner::Rootless:
      return done("The printer \"" + std::string(kGatewayPrinter) + "\" is left as it is: its print queue " + queue +
                  " was made by an earlier version and names no suite root, so another suite root may print to it, "
                  "and a print server of the whole system faxes its jobs into no suite root. If no other suite root "
                  "prints to it, remove the queue (lpadmin -x " +
                  queue + "), then run Telvora /REGSERVER again, which makes it anew for this suite root.");
    case plat::spool::QueueOwner::Unknown:
      return done(queueNotSet(
          {queueRefusal("say which device its queue " + queue + " has", plat::spool::error::ServerUnavailable,
                        "it was not set up to fax into this suite root",
                        "Its error_log may say why; run Telvora /REGSERVER again.")}));
    default: break;
  }
  // Its jobs go to the gateway's backend, which writes the fax TIFF into
  // this suite root: a system-wide print server passes the backend no
  // environment, so the device names the root (a printer registered
  // earlier gets it too).  A queue that still prints into another living
  // root (a record copied with that root, which was not made again here)
  // is that root's and is left to it.
  if (const uint32_t claim = plat::spool::claimQueue(kGatewayPrinter); claim == plat::spool::error::InvalidPrinterName)
    return done("The printer \"" + std::string(kGatewayPrinter) + "\" is left as it is: its print queue " + queue +
                " went away or came to print into another suite root while it was set up. Run Telvora /REGSERVER "
                "again.");
  const std::string device = plat::spool::backend::withSuiteRoot(kGatewayDevice, plat::path::suiteRoot());
  std::vector<QueueRefusal> refusals;
  std::string current;
  if (plat::spool::queueDevice(queue, current) != plat::spool::error::Ok || current != device) {
    // A server that answers and still refuses the device most likely has
    // no backend for its scheme: nothing links one into its backend folder
    // but the user.
    if (const uint32_t err = plat::spool::setQueueDevice(kGatewayPrinter, device))
      refusals.push_back(queueRefusal(
          "give its queue " + queue + " the gateway's device " + device, err,
          "what is printed to it does not become this suite root's fax pages",
          "The server " +
              plat::spool::backendNeeded(plat::spool::kGatewayBackendScheme,
                                         plat::path::join(plat::path::programFolder(), "TelvoraFaxBackend")) +
              "; make that link, then run Telvora /REGSERVER again."));
  }
  // A hand-off whose pages cannot be written fails its job.  Under the
  // print system's usual policy that would stop the queue, and every later
  // attachment would wait in it unrendered: a failed job is ended instead,
  // the hand-off tells its own failure, and the next one gets through.  A
  // printer made earlier, perhaps stopped by such a job, is set so and
  // started again, also when its device was refused.
  if (const uint32_t err = plat::spool::setAbortJobOnError(handle))
    refusals.push_back(queueRefusal("set its queue " + queue + " to end a failed job and start again when stopped", err,
                                    "one hand-off that fails may stop the queue and hold back every later attachment",
                                    "Its error_log may say why; run Telvora /REGSERVER again once that is mended."));
  return done(refusals.empty() ? std::string() : queueNotSet(refusals));
}

}  // namespace

std::string InstallGatewayPrinter() {
  // A server that lets only its administrators add printers refuses at
  // once, told in words below, rather than asking for a password on the
  // terminal setup started the switch from.
  plat::spool::answerNoPasswordQuestions();
  const std::string folder = plat::spool::printerDriverDirectory();
  plat::spool::DriverInfo driver;
  driver.version = 1024;
  driver.name = kGatewayDriver;
  driver.environment = plat::spool::kEnvironment;
  driver.driverPath = plat::path::join(folder, "QTXRZMNT.DLL");
  driver.dataFile = plat::path::join(folder, "wfx027us.PFD");
  driver.configFile = plat::path::join(folder, "QTXDNTUI.DLL");
  if (const uint32_t err = plat::spool::addPrinterDriver(2, driver); err != plat::spool::error::Ok)
    return driverRefused(err, folder);
  // The printer's port, which every Windows machine has, is made here
  // when the spooler does not know it yet.
  plat::spool::addPort(plat::spool::kLocalMonitor, kGatewayPort);

  plat::spool::PrinterInfo printer;
  printer.name = kGatewayPrinter;
  printer.portName = kGatewayPort;
  printer.driverName = kGatewayDriver;
  printer.datatype = "RAW";
  printer.attributes = 2;
  printer.priority = 0;
  printer.deviceNotSelectedTimeout = 0;
  printer.transmissionRetryTimeout = 0;
  plat::spool::Handle handle = nullptr;
  const uint32_t added = plat::spool::addPrinter(printer, &handle);
  if (handle) plat::spool::closePrinter(handle);
  // A printer made by an earlier run stays as it is, and is set up below.
  if (added != plat::spool::error::Ok && added != plat::spool::error::PrinterAlreadyExists)
    return printerRefused(added, folder);
  return setUpQueue();
}

std::string RemoveGatewayPrinter() {
  plat::spool::answerNoPasswordQuestions();
  plat::spool::Handle handle = nullptr;
  if (plat::spool::openPrinter(kGatewayPrinter, handle) == plat::spool::error::Ok) {
    const uint32_t err = plat::spool::deletePrinter(handle);
    plat::spool::closePrinter(handle);
    // The printer and its driver stay: the server would delete the
    // waiting jobs with the queue.
    if (err == plat::spool::error::PrinterHasJobsQueued)
      return "The printer \"" + std::string(kGatewayPrinter) +
             "\" stays: jobs still wait in it. Let them print or cancel them, then remove it again.";
    if (err == plat::spool::error::SharingViolation)
      return "The printer \"" + std::string(kGatewayPrinter) +
             "\" stays: its print queue was made by an earlier version and names no suite root, so another suite "
             "root may print to it. SuiteSetup --remove removes it unless another installed suite root prints to it.";
    if (err != plat::spool::error::Ok)
      return "The printer \"" + std::string(kGatewayPrinter) + "\" stays: the print system did not remove it (error " +
             std::to_string(err) + ").";
  }
  plat::spool::deletePrinterDriver(plat::spool::kEnvironment, kGatewayDriver);
  return {};
}

}  // namespace telvora
