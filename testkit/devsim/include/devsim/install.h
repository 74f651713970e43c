#pragma once
// The settings an installer writes for the device stack, for tests and for
// the set-up script: the registry keys that PtlCtrl.cfg names, with
// "Directory Path" a folder of the suite root that holds links to every file
// of the program folder (so each suite root has its own PtlLog.log), the
// job matrix as PtlCtrl.cfg seeds it, the data folders inside the suite
// root, received faxes entered in the receive journal, and the fax program
// ("SOFTWARE NAME", whose folder holds the journal library) in the program
// folder.
#include <cstdint>
#include <map>
#include <string>

namespace devsim {

struct InstallOptions {
  std::string portName = "COM1";
  std::string lptDllName;  // "Lpt DLL Name"
  std::string usbDllName;  // "USB DLL Name"
  // Further values of the `subkey` key ("Command Timer", ...).
  std::map<std::string, uint32_t> numbers;
  std::map<std::string, std::string> texts;
  // The program folder to link to ("" = the running program's).
  std::string programFolder;
  // False when `folder` is placed already (the suite's installer copies
  // and links it itself).
  bool linkProgramFolder = true;
  // The folder to make, relative to the suite root.
  std::string folder = "c/Norvalent/Program";
  // The data folders, relative to the suite root: received faxes, the send
  // queue with its journal, received scans.
  std::string inFolder = "c/Norvalent/In";
  std::string outFolder = "c/Norvalent/Out";
  std::string scanFolder = "c/Norvalent/Scan";
};

struct Installed {
  std::string folder;  // the "Directory Path"
  std::string inFolder, outFolder, scanFolder;  // the data folders, without a final separator
  std::string subkey;  // the registry key paths of PtlCtrl.cfg [initialization]
  std::string mfpSubkey;
  bool ok = false;
  std::string error;
};

Installed installDeviceStack(const InstallOptions& options);

// Changes a number of the `subkey` key afterwards.
bool setDeviceSetting(const Installed& installed, const std::string& name, uint32_t value);

}  // namespace devsim
