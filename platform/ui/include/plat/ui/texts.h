#pragma once
// A program's texts: the keys of one section of its configuration file or
// label file, with the defaults compiled into the program used for keys it
// lacks.  A program's reading rules (what a missing key reads, the longest
// text, the blanks trimmed) go with the file's format; the keys asked for
// and those the file lacks are remembered, so that a test can check a
// shipped file against what the program asks.
#include <plat/export.h>

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace plat::ui {

struct TextRules {
  std::string missing = {};  // what a key the file (or a missing file) lacks reads
  size_t maxBytes = 0;       // the longest text, cut at a character boundary; 0: any length
  enum class Trim { None, Leading, Both };
  Trim trim = Trim::None;    // blanks trimmed before the cut (Both: after it too)
};

class PLAT_EXPORT Texts {
 public:
  Texts() = default;
  // `file` as the profile functions take it (a bare name is looked for in
  // the program folder here: "Paperdesk.cfg").
  Texts(std::string file, std::string section, TextRules rules = {});

  // The text of `key` by the rules.
  std::string get(std::string_view key) const;
  // The text of `key`, or `fallback` when the file has none.
  std::string get(std::string_view key, std::string_view fallback) const;
  const std::string& file() const { return file_; }
  const std::string& section() const { return section_; }
  const std::set<std::string, std::less<>>& asked() const { return asked_; }
  const std::set<std::string, std::less<>>& missing() const { return missing_; }

 private:
  std::string file_;
  std::string section_;
  TextRules rules_;
  mutable std::set<std::string, std::less<>> asked_, missing_;
};

}  // namespace plat::ui
