// A job's option text read as CUPS reads it, for the one option a caller
// asks for.
#include <plat/spool_backend.h>
#include <plat/text.h>

#include <string>
#include <utility>
#include <vector>

namespace plat::spool::backend {
namespace {

bool optionSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// One value from `at`: up to the next space outside quotes and braces;
// quotes go, a backslash keeps the character after it.
std::string readValue(std::string_view text, size_t& at) {
  std::string value;
  while (at < text.size() && !optionSpace(text[at])) {
    const char c = text[at];
    if (c == ',') {
      value += c;
      ++at;
    } else if (c == '\'' || c == '"') {
      for (++at; at < text.size() && text[at] != c; ++at) {
        if (text[at] == '\\' && at + 1 < text.size()) ++at;
        value += text[at];
      }
      if (at < text.size()) ++at;
    } else if (c == '{') {
      for (int depth = 0; at < text.size(); ++at) {
        if (text[at] == '{') {
          ++depth;
        } else if (text[at] == '}') {
          if (--depth == 0) {
            value += text[at++];
            break;
          }
        } else if (text[at] == '\\' && at + 1 < text.size()) {
          ++at;
        }
        value += text[at];
      }
    } else {
      while (at < text.size() && !optionSpace(text[at])) {
        if (text[at] == '\\' && at + 1 < text.size()) ++at;
        value += text[at++];
      }
    }
  }
  return value;
}

}  // namespace

std::optional<std::string> jobOption(std::string_view text, std::string_view wanted) {
  size_t at = 0;
  while (at < text.size() && optionSpace(text[at])) ++at;
  // "{a=1 b=2}": the braces around the whole text go.
  if (at + 1 < text.size() && text[at] == '{' && text.back() == '}') {
    text = text.substr(at + 1, text.size() - at - 2);
    at = 0;
    while (at < text.size() && optionSpace(text[at])) ++at;
  }
  std::optional<std::string> found;
  while (at < text.size()) {
    const size_t nameAt = at;
    while (at < text.size() && !optionSpace(text[at]) && text[at] != '=') ++at;
    if (at == nameAt) break;
    std::string_view name = text.substr(nameAt, at - nameAt);
    while (at < text.size() && optionSpace(text[at])) ++at;
    if (at >= text.size() || text[at] != '=') {
      const bool negated = name.size() >= 2 && plat::text::iequals(name.substr(0, 2), "no");
      const std::string_view named = negated ? name.substr(2) : name;
      if (!named.empty() && plat::text::iequals(named, wanted)) found = negated ? "false" : "true";
      continue;
    }
    ++at;
    std::string value = readValue(text, at);
    if (plat::text::iequals(name, wanted)) found = std::move(value);
    while (at < text.size() && optionSpace(text[at])) ++at;
  }
  return found;
}

}  // namespace plat::spool::backend
