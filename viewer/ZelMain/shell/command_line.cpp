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

using namespace command_line;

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

void CZelMainApp::ParseToken(std::string token) {
  auto store = [this](Pending which, std::string value) {
    switch (which) {
      case Pending::ArgA: cmd_.argA = std::move(value); break;
      case Pending::Title: cmd_.title = std::move(value); break;
      case Pending::Keyword: cmd_.keyword = std::move(value); break;
      case Pending::Service:
        cmd_.ddeService = std::move(value);
        cmd_.serviceGiven = 1;
        break;
      case Pending::None: break;
    }
  };
  auto valueSwitch = [](char letter) {
    switch (upper(letter)) {
      case 'A': return Pending::ArgA;
      case 'T': return Pending::Title;
      case 'I': return Pending::Keyword;
      case 'D': return Pending::Service;
      default: return Pending::None;
    }
  };
  if (token.size() == 2 && token[0] == '/' && valueSwitch(token[1]) != Pending::None) {
    pending_ = int(valueSwitch(token[1]));
    return;
  }
  static constexpr struct {
    const char* name;
    int mode;
  } kModes[] = {{"/S", kRunScan}, {"/Os", kRunScan}, {"/Oe", kRunEdit},
                {"/Ov", kRunView}, {"/Oc", kRunCheck}, {"/R", kRunReadOnly}};
  for (const auto& m : kModes)
    if (plat::text::iequals(token, m.name)) {
      cmd_.runMode = m.mode;
      pending_ = int(Pending::None);
      return;
    }
  // A native absolute path begins with the switch character: one that
  // names an existing file or folder is a value or a document, never a
  // glued value.
  const bool path = token.size() >= 2 && token[0] == '/' && plat::path::exists(token);
  if (!path && token.size() >= 2 && token[0] == '/' && valueSwitch(token[1]) != Pending::None) {
    store(valueSwitch(token[1]), token.substr(2));
    return;
  }
  if (token.size() >= 2 && token[0] == '#' && (upper(token[1]) == 'F' || upper(token[1]) == 'L')) {
    cmd_.documentKind = upper(token[1]) == 'F' ? kDocSpecF : kDocSpecL;
    cmd_.document = std::move(token);
    cmd_.documentGiven = 1;
    return;
  }
  if (pending_ != int(Pending::None)) {
    store(Pending(pending_), std::move(token));
    pending_ = int(Pending::None);
    return;
  }
  const std::string_view ext = extensionOf(token);
  cmd_.documentKind = plat::text::iequals(ext, "mvpf") ? kDocMvpf : plat::text::iequals(ext, "vpf") ? kDocVpf : kDocPlain;
  if (!token.empty()) {
    cmd_.document = std::move(token);
    cmd_.documentGiven = 1;
  }
}

void CZelMainApp::ParseViewerCommandLine(std::string_view text) {
  StartParse(text);
  std::string token;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      ParseToken(std::move(token));
      token.clear();
    } else {
      token += c;
    }
  }
  ParseToken(std::move(token));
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
