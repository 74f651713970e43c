#pragma once
// What the suite's installer writes for the device stack: the registry keys
// that PtlCtrl.cfg names, with "Directory Path" the folder of the installed
// programs, the job matrix as PtlCtrl.cfg seeds it, the data folders inside
// the suite root, received faxes entered in the receive journal, and the
// fax program ("SOFTWARE NAME", whose folder holds the journal library) in
// that folder.
#include <cstdint>
#include <map>
#include <string>

namespace mfp {

struct StackSetup {
  std::string portName = "COM1";
  std::string lptDllName;  // "Lpt DLL Name"
  std::string usbDllName;  // "USB DLL Name"
  // Further values of the `subkey` key ("Command Timer", ...).
  std::map<std::string, uint32_t> numbers;
  std::map<std::string, std::string> texts;
  // The folder of the installed programs, relative to the suite root; its
  // PtlCtrl.cfg names the registry keys.
  std::string folder = "c/Norvalent/Program";
  // The data folders, relative to the suite root: received faxes, the send
  // queue with its journal, received scans.
  std::string inFolder = "c/Norvalent/In";
  std::string outFolder = "c/Norvalent/Out";
  std::string scanFolder = "c/Norvalent/Scan";
};

struct InstalledStack {
  std::string folder;                           // the "Directory Path"
  std::string inFolder, outFolder, scanFolder;  // the data folders, without a final separator
  std::string subkey;                           // the registry key paths of PtlCtrl.cfg [initialization]
  std::string mfpSubkey;
  bool ok = false;
  std::string error;
  bool onFileSystem = false;  // `error` is a folder or the registry that cannot be made or written
};

// Writes the settings and makes the data folders; the program folder must
// hold PtlCtrl.cfg.  `error` says in words what failed.
InstalledStack installDeviceStack(const StackSetup& setup);

// Changes a number of the `subkey` key afterwards.
bool setDeviceSetting(const InstalledStack& installed, const std::string& name, uint32_t value);

}  // namespace mfp
