// The installer's settings of the device stack.
#include <mfp/settings.h>
#include <mfp/stack_setup.h>

#include <plat/path.h>
#include <plat/profile.h>
#include <plat/registry.h>

#include <tuple>

namespace mfp {

InstalledStack installDeviceStack(const StackSetup& setup) {
  InstalledStack out;
  // Every folder of the stack is of the suite root: without one nothing is
  // made (never in the folder the installer was started in).
  if (plat::path::suiteRoot().empty()) {
    out.error = "there is no suite root (no home folder): set HOME, or name a suite root in NORVALENT_ROOT";
    out.onFileSystem = true;
    return out;
  }
  out.folder = plat::path::suiteFolder(setup.folder);
  if (!plat::path::ensureFolder(out.folder)) {
    out.error = "cannot make " + out.folder;
    out.onFileSystem = true;
    return out;
  }
  const std::string cfg = plat::path::join(out.folder, kPtlCtrlFileName);
  const InitializationKeys keys = ReadInitializationKeys(cfg);
  if (keys.subkey.empty() || keys.mfpSubkey.empty() || keys.faxSubkey.empty()) {
    out.error = "PtlCtrl.cfg names no registry keys";
    return out;
  }
  out.subkey = keys.subkey;
  out.mfpSubkey = keys.mfpSubkey;
  using plat::registry::Key;
  Key sub, mfpKey, faxKey;
  if (Key::create(plat::registry::Hive::LocalMachine, keys.subkey, sub) != plat::registry::Result::Ok ||
      Key::create(plat::registry::Hive::LocalMachine, keys.mfpSubkey, mfpKey) != plat::registry::Result::Ok ||
      Key::create(plat::registry::Hive::LocalMachine, keys.faxSubkey, faxKey) != plat::registry::Result::Ok) {
    out.error = "cannot write the registry";
    out.onFileSystem = true;
    return out;
  }
  sub.setString("Directory Path", out.folder);
  sub.setString("Port Name", setup.portName);
  sub.setString("Lpt DLL Name", setup.lptDllName);
  sub.setString("USB DLL Name", setup.usbDllName);
  // The job matrix as the shipped file seeds it, so that the installed rows
  // are those the port server reads.
  for (const char* row : kJobMatrixSettings) sub.setString(row, plat::profile::getText(keys.subkey, row, "", cfg));
  for (const auto& [name, value] : setup.numbers) sub.setDword(name, value);
  for (const auto& [name, value] : setup.texts) sub.setString(name, value);
  mfpKey.setString("Directory Path", out.folder + "/");
  // Received faxes are entered in the receive journal, which the fax
  // program's folder (the program folder here) holds.
  mfpKey.setDword("DataBase Reg", 2);
  faxKey.setString("SOFTWARE NAME", plat::path::join(out.folder, "Dispatcher"));
  for (auto [name, relative, into] : {std::tuple{"In Data Path", &setup.inFolder, &out.inFolder},
                                      std::tuple{"Out Data Path", &setup.outFolder, &out.outFolder},
                                      std::tuple{"Scanner Data Path", &setup.scanFolder, &out.scanFolder}}) {
    *into = plat::path::suiteFolder(*relative);
    if (!plat::path::ensureFolder(*into)) {
      out.error = "cannot make " + *into;
      out.onFileSystem = true;
      return out;
    }
    mfpKey.setString(name, *into + "/");
  }
  out.ok = true;
  return out;
}

bool setDeviceSetting(const InstalledStack& installed, const std::string& name, uint32_t value) {
  return WriteRegDword(HKEY_LOCAL_MACHINE, installed.subkey, name, value);
}

}  // namespace mfp
