#pragma once
// A program's texts: the keys of one section of its configuration file,
// with the defaults compiled into the program used for keys it lacks.
#include <plat/export.h>

#include <string>
#include <string_view>

namespace plat::ui {

class PLAT_EXPORT Texts {
 public:
  Texts() = default;
  // `file` as the profile functions take it (a bare name is looked for in
  // the program folder here: "Paperdesk.cfg").
  Texts(std::string file, std::string section);

  // The text of `key`, or `fallback` when the file has none.
  std::string get(std::string_view key, std::string_view fallback) const;
  const std::string& file() const { return file_; }
  const std::string& section() const { return section_; }

 private:
  std::string file_;
  std::string section_;
};

}  // namespace plat::ui
