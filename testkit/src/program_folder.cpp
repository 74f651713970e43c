/*
 * Locates the program folder through an environment variable, falling back to the current folder,
 * and helpers beside the running executable.
 */
#include <testkit/program_folder.h>

#include <cstdlib>
#include <filesystem>

namespace testkit {

std::string buildProgramFolder() {
  const char* dir = std::getenv("NORVALENT_PROGRAM_DIR");
  return dir ? dir : ".";
}

std::string helperPath(const char* name) {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

}  // namespace testkit
