// MAPISendDocuments: the files handed to the desktop's mail composer, one
// attachment each, started with an argument vector (no shell sees a path).
#include "compose.h"

#include <plat/mapi.h>
#include <plat/mapi_profile.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/registry.h>

#include <sys/stat.h>
#include <unistd.h>

namespace plat::mapi {

std::string composerProgram() {
  registry::Key key;
  std::string program;
  if (registry::Key::open(registry::Hive::CurrentUser, kMailKey, key) == registry::Result::Ok &&
      key.queryString(kComposerValue, program) == registry::Result::Ok && !program.empty()) {
    return program;
  }
  return kDefaultComposer;
}

std::vector<std::string> splitDocumentPaths(const char* delimiter, const char* paths) {
  std::vector<std::string> out;
  if (!paths) return out;
  const char cut = delimiter && *delimiter ? *delimiter : ';';
  std::string one;
  for (const char* p = paths;; ++p) {
    if (*p == cut || *p == 0) {
      if (!one.empty()) out.push_back(path::isWindowsPath(one) ? path::fromWindows(one) : one);
      one.clear();
      if (*p == 0) break;
    } else {
      one += *p;
    }
  }
  return out;
}

ULONG composeDocuments(const char* delimiter, const char* paths) {
  std::vector<std::string> files = splitDocumentPaths(delimiter, paths);
  std::vector<std::string> args{composerProgram()};
  for (const std::string& f : files) {
    struct stat st {};
    if (::stat(f.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return MAPI_E_ATTACHMENT_NOT_FOUND;
    if (::access(f.c_str(), R_OK) != 0) return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    args.push_back("--attach");
    args.push_back(f);
  }
  process::Process composer;
  if (process::Process::start(args, process::StartOptions{}, composer) != process::Result::Ok) return MAPI_E_FAILURE;
  composer.wait();
  // The composer's exit codes: 0 the mail is open, 2 a file is missing,
  // 5 a file cannot be read; anything else is a failure of the composer.
  switch (composer.exitCode()) {
    case 0: return SUCCESS_SUCCESS;
    case 2: return MAPI_E_ATTACHMENT_NOT_FOUND;
    case 5: return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    default: return MAPI_E_FAILURE;
  }
}

}  // namespace plat::mapi
