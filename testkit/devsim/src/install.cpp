// The installer's settings of the device stack.
#include <devsim/install.h>

#include <mfp/settings.h>

#include <plat/path.h>
#include <plat/profile.h>
#include <plat/registry.h>

#include <dirent.h>
#include <tuple>
#include <unistd.h>

namespace devsim {

namespace {

// What a program run by hand from the build's program folder leaves there
// (its logs, a database's side files) belongs to that run, not to the
// installation: linked, a test would read and write another run's file.
bool leftByARun(const std::string& name) {
  for (const char* end : {".log", ".LOG", ".old", "-wal", "-shm", "-journal"})
    if (name.ends_with(end)) return true;
  return false;
}

bool linkFolderContents(const std::string& from, const std::string& to, std::string& error) {
  DIR* d = ::opendir(from.c_str());
  if (!d) {
    error = "cannot read " + from;
    return false;
  }
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || leftByARun(name)) continue;
    const std::string target = plat::path::join(from, name);
    const std::string link = plat::path::join(to, name);
    ::unlink(link.c_str());
    if (::symlink(target.c_str(), link.c_str()) != 0) {
      error = "cannot link " + link;
      ::closedir(d);
      return false;
    }
  }
  ::closedir(d);
  return true;
}

}  // namespace

Installed installDeviceStack(const InstallOptions& options) {
  Installed out;
  const std::string program = options.programFolder.empty() ? plat::path::programFolder() : options.programFolder;
  out.folder = plat::path::join(plat::path::suiteRoot(), options.folder);
  if (!plat::path::ensureFolder(out.folder)) {
    out.error = "cannot make " + out.folder;
    return out;
  }
  if (options.linkProgramFolder && !linkFolderContents(program, out.folder, out.error)) return out;
  const std::string cfg = plat::path::join(out.folder, mfp::kPtlCtrlFileName);
  const mfp::InitializationKeys keys = mfp::ReadInitializationKeys(cfg);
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
    return out;
  }
  sub.setString("Directory Path", out.folder);
  sub.setString("Port Name", options.portName);
  sub.setString("Lpt DLL Name", options.lptDllName);
  sub.setString("USB DLL Name", options.usbDllName);
  // The job matrix as the shipped file seeds it, so that the installed rows
  // are those the port server reads.
  for (const char* row : mfp::kJobMatrixSettings) sub.setString(row, plat::profile::getText(keys.subkey, row, "", cfg));
  for (const auto& [name, value] : options.numbers) sub.setDword(name, value);
  for (const auto& [name, value] : options.texts) sub.setString(name, value);
  mfpKey.setString("Directory Path", out.folder + "/");
  // Received faxes are entered in the receive journal, which the fax
  // program's folder (the program folder here) holds.
  mfpKey.setDword("DataBase Reg", 2);
  faxKey.setString("SOFTWARE NAME", plat::path::join(out.folder, "Dispatcher"));
  for (auto [name, relative, into] : {std::tuple{"In Data Path", &options.inFolder, &out.inFolder},
                                      std::tuple{"Out Data Path", &options.outFolder, &out.outFolder},
                                      std::tuple{"Scanner Data Path", &options.scanFolder, &out.scanFolder}}) {
    *into = plat::path::join(plat::path::suiteRoot(), *relative);
    if (!plat::path::ensureFolder(*into)) {
      out.error = "cannot make " + *into;
      return out;
    }
    mfpKey.setString(name, *into + "/");
  }
  out.ok = true;
  return out;
}

bool setDeviceSetting(const Installed& installed, const std::string& name, uint32_t value) {
  return mfp::WriteRegDword(mfp::HKEY_LOCAL_MACHINE, installed.subkey, name, value);
}

}  // namespace devsim
