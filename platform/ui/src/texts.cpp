/*
 * Looks up texts by key in one section of a configuration file. The get with a key alone applies
 * the rules and records what was asked for and what was missing; the one with a fallback does
 * neither and returns the value as read.
 */
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/text.h>
#include <plat/ui/texts.h>

namespace plat::ui {

namespace {

std::string_view trimLeading(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  return v;
}

}  // namespace

Texts::Texts(std::string file, std::string section, TextRules rules)
    : section_(std::move(section)), rules_(std::move(rules)) {
  // A bare name is a file of the program folder, where the shipped
  // configuration files lie beside the binaries.
  bool bare = file.find('/') == std::string::npos && file.find('\\') == std::string::npos;
  // An empty name stays empty and means no file: each lookup then gives the missing text or the
  // fallback.
  file_ = bare && !file.empty() ? path::join(path::programFolder(), file) : std::move(file);
}

std::string Texts::get(std::string_view key) const {
  asked_.emplace(key);
  const std::optional<std::string> value = file_.empty() ? std::nullopt : profile::value(section_, key, file_);
  if (!value) {
    missing_.emplace(key);
    return rules_.missing;
  }
  using Trim = TextRules::Trim;
  std::string_view v = *value;
  // Leading blanks go before the cut so that they use up none of the limit, trailing ones after it
  // because the cut can expose one. With a limit of 3, "  ab cd" becomes "ab cd", then "ab ", and
  // Trim::Both leaves "ab".
  if (rules_.trim != Trim::None) v = trimLeading(v);
  if (rules_.maxBytes != 0) v = text::cutAtBoundary(v, rules_.maxBytes);
  return std::string(rules_.trim == Trim::Both ? text::trim(v) : v);
}

std::string Texts::get(std::string_view key, std::string_view fallback) const {
  if (file_.empty()) return std::string(fallback);
  return profile::value(section_, key, file_).value_or(std::string(fallback));
}

}  // namespace plat::ui
