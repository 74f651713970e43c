#include <plat/cmdline.h>

namespace plat::cmdline {
namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
}  // namespace

std::vector<std::string> split(std::string_view s, bool withProgram) {
  std::vector<std::string> args;
  size_t i = 0, n = s.size();
  while (i < n && isBlank(s[i])) ++i;

  if (withProgram && i < n) {
    std::string prog;
    if (s[i] == '"') {
      ++i;
      while (i < n && s[i] != '"') prog += s[i++];
      if (i < n) ++i;
    } else {
      while (i < n && !isBlank(s[i])) prog += s[i++];
    }
    args.push_back(std::move(prog));
  }

  while (true) {
    while (i < n && isBlank(s[i])) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || !isBlank(s[i]))) {
      if (s[i] == '\\') {
        size_t slashes = 0;
        while (i < n && s[i] == '\\') ++slashes, ++i;
        if (i < n && s[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
      } else if (s[i] == '"') {
        if (quoted && i + 1 < n && s[i + 1] == '"') {
          arg += '"';  // "" inside quotes is a literal quote
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += s[i++];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::string quote(std::string_view a) {
  if (!a.empty() && a.find_first_of(" \t\n\r\"") == std::string_view::npos) return std::string(a);
  std::string r = "\"";
  size_t slashes = 0;
  for (char c : a) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    if (c == '"') r.append(slashes * 2 + 1, '\\');
    else r.append(slashes, '\\');
    slashes = 0;
    r += c;
  }
  r.append(slashes * 2, '\\');
  r += '"';
  return r;
}

std::string join(const std::vector<std::string>& args) {
  std::string r;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) r += ' ';
    r += quote(args[i]);
  }
  return r;
}

}  // namespace plat::cmdline
