// The device stack: the registry keys that PtlCtrl.cfg names, with the
// port and its serial line settings, the job matrix and the data folders,
// the send and receive polls, and the folder of the port controller for the
// tools that stop it.
#include "steps.h"

#include <mfp/settings.h>
#include <mfp/stack_setup.h>
#include <plat/path.h>

namespace suitesetup {

namespace {

// Seconds between the port controller's polls of the send queue and of
// the device's memory.  Zero (the built-in value) never sends a queued fax
// nor fetches one unless the status monitor reports it.
constexpr uint32_t kSendPollSeconds = 5;
constexpr uint32_t kReceivePollSeconds = 30;
// The port controller tells the user of a received fax (the notice box,
// whose OK opens the receive journal) and hands a received scan on.  Off
// (the built-in value), a fax arrives unannounced and a scan from the
// device link reaches no program at all.
constexpr uint32_t kReceiveNotice = 1;
// A fax that did not go for a passing reason (the device busy or off, the
// remote line busy or not answering) is tried three times in all, two
// minutes apart: long enough for a call or a print job at the device to
// end, short enough for the user to hear of the failure within minutes.
// The device's own redials come within each try.  Without these values a
// failed try is not repeated (a busy device's codes queue it again).
constexpr uint32_t kSendTries = 3;
constexpr uint32_t kSendRetrySeconds = 120;

// The port driver libraries of the program folder: IEEE 1284 over the
// system's parallel port devices and USB over libusb.
constexpr const char* kParallelDriver = "PtlLpt.so";
constexpr const char* kUsbDriver = "PtlUsb.so";

constexpr const char* kRedirector = "RqtnCrd.so";

constexpr const char* kProductKey = "SOFTWARE\\RQTN\\Norvalent-QLS";
constexpr const char* kDefaultPort = "COM1";

// The port to install: the one given, else the one this root holds under
// the port's key `subkey` (the user's choice since, in the port setup,
// say), else COM1.
std::string portToInstall(const Options& options, const std::string& subkey) {
  if (!options.portName.empty()) return options.portName;
  plat::registry::Key sub;
  std::string port;
  if (!subkey.empty() &&
      plat::registry::Key::open(plat::registry::Hive::LocalMachine, subkey, sub) == plat::registry::Result::Ok &&
      sub.queryString("Port Name", port) == plat::registry::Result::Ok && !port.empty())
    return port;
  return kDefaultPort;
}

}  // namespace

bool installDeviceStack(const Options& options, Installation& out) {
  const std::string cfg = plat::path::join(out.programFolder, mfp::kPtlCtrlFileName);
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(cfg);
  out.portName = portToInstall(options, keys.subkey);
  mfp::StackSetup o;
  o.portName = out.portName;
  // The suite's own port drivers, for a device on a parallel or USB port.
  o.lptDllName = kParallelDriver;
  o.usbDllName = kUsbDriver;
  const mfp::InstalledStack installed = mfp::installDeviceStack(o);
  if (!installed.ok) {
    if (installed.onFileSystem) return failOnFileSystem(out, installed.error);
    return failOnSettingsFile(out, mfp::kPtlCtrlFileName, "names no registry keys");
  }
  out.inFolder = installed.inFolder;
  out.outFolder = installed.outFolder;
  out.scanFolder = installed.scanFolder;
  out.subkey = installed.subkey;
  out.mfpSubkey = installed.mfpSubkey;
  out.faxSubkey = keys.faxSubkey;
  plat::registry::Key mfpKey, product;
  if (!machineKey(out.mfpSubkey, mfpKey, out) || !machineKey(kProductKey, product, out)) return false;
  // The serial line settings in effect, which the device stack takes from
  // PtlCtrl.cfg while the registry lacks them, stand in the registry too:
  // the port setup reads them there, and without them it would show its
  // first entries, which its OK would write over the settings in effect.
  // The stack's own reading copies each seed into the registry.
  for (const char* name : {"Baud Rate", "Byte Size", "Parity", "Stop Bits", "Flow Control"})
    mfp::SettingDword(out.subkey, name, 0, cfg);
  chooseDword(mfpKey, "Output Timer", kSendPollSeconds);
  chooseDword(mfpKey, "Receive Timer", kReceivePollSeconds);
  chooseDword(mfpKey, "Receive Notice", kReceiveNotice);
  chooseDword(mfpKey, "Send Tries", kSendTries);
  chooseDword(mfpKey, "Send Retry Interval", kSendRetrySeconds);
  // The redirector the "Port Controller" service (RedirHost -install) keeps
  // loaded, from the program folder.
  chooseString(mfpKey, "Ring3 DLL Name for Service", kRedirector);
  // In its Windows form: the firmware wizard joins "\\Porter.exe" to it.
  product.setString("COMREDIRECTOR", "C:\\Norvalent\\Program");
  out.report.push_back("Device stack: port " + out.portName + ", send poll every " + std::to_string(kSendPollSeconds) +
                       " s, receive poll every " + std::to_string(kReceivePollSeconds) + " s, " +
                       std::to_string(kSendTries) + " tries of a fax " + std::to_string(kSendRetrySeconds) +
                       " s apart, received faxes and scans announced; In " + out.inFolder + ", Out " + out.outFolder +
                       ", Scan " + out.scanFolder);
  return true;
}

}  // namespace suitesetup
