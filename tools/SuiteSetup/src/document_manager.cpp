// The document manager: its own folder <root>/c/Norvalent/Paperdesk
// ("Directory Path" of its program key, where its Desktop and Dustbox
// live) placed like the program folder, the sample fax (SampleFax) that
// its Paperdesk.cfg names for the first start's Desktop, and the image
// viewer it opens documents in.
#include "steps.h"

#include <plat/path.h>
#include <plat/process.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace suitesetup {

namespace {

constexpr const char* kProgramKey = "SOFTWARE\\RQTN\\Norvalent-QLS\\Document Manager";
constexpr const char* kSample = "../Samples/SampleFax.tif";
constexpr const char* kSampleFile = "c/Norvalent/Samples/SampleFax.tif";

// The sample fax document, written by its program when missing; false when
// there is none (a build without the program).
bool placeSample(const Options& options, const Installation& out) {
  const std::string sample = plat::path::join(out.root, kSampleFile);
  if (plat::path::exists(sample)) return true;
  // The writer is one of the build's programs, not an installed one.
  const std::string writer = plat::path::join(options.sourceFolder, "SampleFax");
  if (!plat::path::exists(writer)) return false;
  // Its lines about the pages are the main job's to print, not the
  // installer's: its standard output goes to /dev/null.
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO), null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) ::dup2(null, STDOUT_FILENO);
  plat::process::Process p;
  const bool started =
      plat::process::Process::start(std::vector<std::string>{writer, sample}, {}, p) == plat::process::Result::Ok;
  if (saved >= 0) {
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
  }
  if (null >= 0) ::close(null);
  if (!started) return false;
  p.wait();
  return p.exitCode() == 0 && plat::path::exists(sample);
}

// Names the sample for the first start's Desktop in a Paperdesk.cfg that
// lacks the section (one of an earlier run has it).
bool nameSample(const std::string& cfg, Installation& out) {
  std::ifstream in(cfg, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  if (text.str().find("[Sample Document]") != std::string::npos) return true;
  std::ofstream append(cfg, std::ios::binary | std::ios::app);
  append << "\r\n[Sample Document]\r\nCreateSample=1\r\nNumberOfDocumentsOfDesktop=1\r\n"
         << "DocumentOfDesktop_1=" << kSample << "\r\n";
  return append ? true : failOnFileSystem(out, "cannot write " + cfg);
}

}  // namespace

bool installDocumentManager(const Options& options, Installation& out) {
  const std::string folder = plat::path::join(out.root, "c/Norvalent/Paperdesk");
  std::string counts;
  // It holds the document manager alone of the programs: every other one
  // starts from the program folder.
  if (!placeFolder(options.sourceFolder, folder, out, counts, "Paperdesk")) return false;
  // The document manager reads the Paperdesk.cfg beside the program it was
  // started as: the one of its own folder and the one of the program folder
  // name the same sample (relative to "Directory Path").
  if (placeSample(options, out)) {
    for (const std::string& from : {folder, out.programFolder})
      if (!nameSample(plat::path::join(from, "Paperdesk.cfg"), out)) return false;
  }
  plat::registry::Key key;
  if (!machineKey(kProgramKey, key, out)) return false;
  key.setString("Directory Path", folder + "/");
  const std::string viewer = plat::path::join(out.programFolder, "ZelMain");
  chooseString(key, "Viewer", viewer);
  chooseString(key, "Viewer work folder", out.programFolder);
  // The same viewer in its read-only mode serves documents another user
  // has open.
  chooseString(key, "Read-Only viewer", viewer);
  chooseString(key, "Read-Only viewer execution switch", "/R");
  chooseString(key, "Read-Only viewer work folder", out.programFolder);
  out.report.push_back("Document manager: " + folder + ", documents opened in " + viewer);
  if (plat::path::exists(plat::path::join(out.root, kSampleFile)))
    out.report.push_back("Sample fax: " + plat::path::join(out.root, kSampleFile) + ", on the first Desktop");
  return true;
}

}  // namespace suitesetup
