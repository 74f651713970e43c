// The viewer command line: tokens split at blanks outside double quotes
// (the quotes dropped), then switches, glued values, pending values and
// document paths.  Tokens have no length limit, so no value is ever cut.
#include <plat/path.h>
#include <plat/text.h>
#include <zelmain/app.h>

#include <cctype>

namespace command_line {

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The extension after the last dot of the last path component.
std::string_view extensionOf(std::string_view path) {
  const size_t slash = path.find_last_of("\\/");
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

enum class Pending { None, ArgA, Title, Keyword, Service };

}  // namespace command_line

using command_line::Pending;

const char* CZelMainApp::CfgFileName(int runMode) {
  switch (runMode) {
    case kRunEdit: return "LumoEdit.cfg";
    case kRunView: return "LumoView.cfg";
    case kRunCheck: return "LumoCheck.cfg";
    case kRunScan: return "LumoScan.cfg";
    default: return "ZelSet.cfg";
  }
}

void CZelMainApp::StartParse(std::string_view raw) {
  cmd_.runMode = kRunDefault;
  cmd_.raw = raw;
  cmd_.documentKind = kDocPlain;
  cmd_.title.clear();
  cmd_.keyword.clear();
  cmd_.argA.clear();
  cmd_.document.clear();
  pending_ = int(Pending::None);
}

namespace command_line {

// Whether an absolute path names a file or folder, or a name in an
// existing folder other than the root (a glued "/Tname" stays a switch).
bool namesNativePath(const std::string& token) {
  const std::string folder = plat::path::folderOf(token);
  return plat::path::exists(token) || (folder != "/" && plat::path::exists(folder));
}

// One token into the record; `pending` is the value switch waiting for its
// value.  Without `withModes` the run-mode switches and "/D" are not
// recognised and count as paths.
void parseToken(ZelViewerCommandLine& cmd, int& pending, std::string token, bool withModes) {
  auto store = [&cmd](Pending which, std::string value) {
    switch (which) {
      case Pending::ArgA: cmd.argA = std::move(value); break;
      case Pending::Title: cmd.title = std::move(value); break;
      case Pending::Keyword: cmd.keyword = std::move(value); break;
      case Pending::Service:
        cmd.ddeService = std::move(value);
        cmd.serviceGiven = 1;
        break;
      case Pending::None: break;
    }
  };
  auto valueSwitch = [withModes](char letter) {
    switch (upper(letter)) {
      case 'A': return Pending::ArgA;
      case 'T': return Pending::Title;
      case 'I': return Pending::Keyword;
      case 'D': return withModes ? Pending::Service : Pending::None;
      default: return Pending::None;
    }
  };
  if (token.size() == 2 && token[0] == '/' && valueSwitch(token[1]) != Pending::None) {
    pending = int(valueSwitch(token[1]));
    return;
  }
  static constexpr struct {
    const char* name;
    int mode;
  } kModes[] = {{"/S", kRunScan}, {"/Os", kRunScan}, {"/Oe", kRunEdit},
                {"/Ov", kRunView}, {"/Oc", kRunCheck}, {"/R", kRunReadOnly}};
  for (const auto& m : kModes)
    if (withModes && plat::text::iequals(token, m.name)) {
      cmd.runMode = m.mode;
      pending = int(Pending::None);
      return;
    }
  // A native absolute path begins with the switch character: one that
  // names an existing file or folder, or a name in an existing folder (a
  // document that is missing), is a value or a document, never a glued
  // value.
  const bool path = token.size() >= 2 && token[0] == '/' && namesNativePath(token);
  if (!path && token.size() >= 2 && token[0] == '/' && valueSwitch(token[1]) != Pending::None) {
    store(valueSwitch(token[1]), token.substr(2));
    return;
  }
  if (token.size() >= 2 && token[0] == '#' && (upper(token[1]) == 'F' || upper(token[1]) == 'L')) {
    cmd.documentKind = upper(token[1]) == 'F' ? kDocSpecF : kDocSpecL;
    cmd.document = std::move(token);
    cmd.documentGiven = 1;
    return;
  }
  if (pending != int(Pending::None)) {
    store(Pending(pending), std::move(token));
    pending = int(Pending::None);
    return;
  }
  const std::string_view ext = extensionOf(token);
  cmd.documentKind = plat::text::iequals(ext, "mvpf") ? kDocMvpf : plat::text::iequals(ext, "vpf") ? kDocVpf : kDocPlain;
  if (!token.empty()) {
    cmd.document = std::move(token);
    cmd.documentGiven = 1;
  }
}

// Tokens split at blanks outside double quotes, the quotes dropped.
std::vector<std::string> splitTokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string token;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      tokens.push_back(std::move(token));
      token.clear();
    } else {
      token += c;
    }
  }
  tokens.push_back(std::move(token));
  return tokens;
}

}  // namespace command_line

void CZelMainApp::ParseToken(std::string token) { command_line::parseToken(cmd_, pending_, std::move(token), true); }

void CZelMainApp::ParseViewerCommandLine(std::string_view text) {
  StartParse(text);
  for (std::string& token : command_line::splitTokens(text)) ParseToken(std::move(token));
}

ZelViewerCommandLine ParseTemporaryCommandLine(std::string_view text) {
  ZelViewerCommandLine cmd;
  cmd.raw = text;
  int pending = int(Pending::None);
  for (std::string& token : command_line::splitTokens(text))
    command_line::parseToken(cmd, pending, std::move(token), false);
  return cmd;
}

void CZelMainApp::ParseViewerArguments(const std::vector<std::string>& args) {
  std::string raw;
  for (const std::string& a : args) {
    if (!raw.empty()) raw += ' ';
    raw += a.empty() || a.find(' ') != std::string::npos ? '"' + a + '"' : a;
  }
  StartParse(raw);
  for (const std::string& a : args) ParseToken(a);
}
