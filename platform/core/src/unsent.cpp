#include "plat/unsent.h"

#include "plat/file.h"
#include "plat/path.h"

#include <ctime>

namespace plat::unsent {

std::string folder() { return plat::path::suiteFolder("unsent"); }

std::string stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &t);
  return text;
}

std::string takeNewFile(const std::string& folder, const std::string& stem, const std::string& extension) {
  if (folder.empty() || !plat::path::ensureFolder(folder)) return "";
  std::string path;
  plat::file::File file;
  const auto nameOf = [&](int n) { return stem + (n > 0 ? "-" + std::to_string(n + 1) : "") + "." + extension; };
  if (plat::file::createFirstFree(folder, nameOf, path, file, 0600) != plat::file::Status::Ok) return "";
  return file.close() == plat::file::Status::Ok ? path : "";
}

}  // namespace plat::unsent
