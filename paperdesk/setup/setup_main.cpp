// PaperdeskSetup: writes the document manager's installer settings into
// the suite root: its folder <root>/c/Norvalent/Paperdesk ("Directory
// Path" of its program key) holding the program with links to the
// libraries of the program folder, and a Paperdesk.cfg whose [Sample
// Document] section names the sample fax for the first start's Desktop.
//   PaperdeskSetup [--sample <file relative to the folder>]
#include <plat/path.h>
#include <plat/registry.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace reg = plat::registry;

constexpr const char* kProgramKey = "SOFTWARE\\RQTN\\Norvalent-QLS\\Document Manager";

// The document folders a start of the document manager makes beside its
// program when it has no settings of its own.
bool isDataFolder(const std::string& name) { return name == "Desktop" || name == "Dustbox" || name == "Temp"; }

int fail(const std::string& what) {
  std::fprintf(stderr, "PaperdeskSetup: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sample = "../Samples/SampleFax.tif";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--sample" && i + 1 < argc) {
      sample = argv[++i];
    } else {
      std::fprintf(stderr, "usage: PaperdeskSetup [--sample FILE]\n");
      return 2;
    }
  }
  const std::string program = plat::path::programFolder();
  const std::string folder = plat::path::join(plat::path::suiteRoot(), "c/Norvalent/Paperdesk");
  if (!plat::path::ensureFolder(folder)) return fail("cannot make " + folder);
  std::error_code ec;
  // The program itself is a copy, so that it takes this folder for its own
  // and reads the Paperdesk.cfg written here; the rest are links.
  for (const auto& e : fs::directory_iterator(program, ec)) {
    const std::string name = e.path().filename().string();
    // The folders a start makes for its documents belong to this folder
    // alone: a program folder that holds some (a start without settings
    // made them there) must not lend them, documents and all.
    const fs::path to = fs::path(folder) / name;
    if (isDataFolder(name)) {
      if (fs::is_symlink(to, ec)) fs::remove(to, ec);  // lent by an earlier set-up
      continue;
    }
    fs::remove(to, ec);
    if (name == "Paperdesk.cfg") continue;
    if (name == "Paperdesk") fs::copy_file(e.path(), to, ec);
    else fs::create_symlink(e.path(), to, ec);
    if (ec) return fail("cannot place " + to.string());
  }
  std::ifstream in(plat::path::join(program, "Paperdesk.cfg"), std::ios::binary);
  if (!in) return fail("no Paperdesk.cfg in " + program);
  std::stringstream cfg;
  cfg << in.rdbuf() << "\r\n[Sample Document]\r\nCreateSample=1\r\nNumberOfDocumentsOfDesktop=1\r\n"
      << "DocumentOfDesktop_1=" << sample << "\r\n";
  std::ofstream out(plat::path::join(folder, "Paperdesk.cfg"), std::ios::binary | std::ios::trunc);
  out << cfg.str();
  if (!out) return fail("cannot write " + folder + "/Paperdesk.cfg");
  reg::Key key;
  if (reg::Key::create(reg::Hive::LocalMachine, kProgramKey, key) != reg::Result::Ok)
    return fail(std::string("cannot make the key ") + kProgramKey);
  key.setString("Directory Path", folder + "/");
  std::printf("Document manager: %s\n", folder.c_str());
  return 0;
}
