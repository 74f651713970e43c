#include <plat/shell.h>

#include <plat/process.h>

#include <string>
#include <vector>

namespace plat::shell {

ipc::Result openFolder(std::string_view folder) {
  if (folder.empty()) return ipc::Result::InvalidArgument;
  process::Process opener;
  const std::vector<std::string> args = {"xdg-open", std::string(folder)};
  return process::Process::start(args, {}, opener);
}

}  // namespace plat::shell
