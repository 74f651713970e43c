#include <plat/path.h>
#include <plat/profile.h>
#include <plat/ui/texts.h>

namespace plat::ui {

Texts::Texts(std::string file, std::string section) : section_(std::move(section)) {
  // A bare name is a file of the program folder, where the shipped
  // configuration files lie beside the binaries.
  bool bare = file.find('/') == std::string::npos && file.find('\\') == std::string::npos;
  file_ = bare && !file.empty() ? path::join(path::programFolder(), file) : std::move(file);
}

std::string Texts::get(std::string_view key, std::string_view fallback) const {
  if (file_.empty()) return std::string(fallback);
  return profile::value(section_, key, file_).value_or(std::string(fallback));
}

}  // namespace plat::ui
