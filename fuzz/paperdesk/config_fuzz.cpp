// A Paperdesk.cfg from outside: the settings the start reads, the texts of
// the small windows, and names taken from the text itself, looked up in it;
// then the search for a character over the values found.
#include <paperdesk/app.h>
#include <testkit/suite_root.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::unique_ptr<testkit::TempFolder> dir = std::make_unique<testkit::TempFolder>();
  static const std::string path = dir->at("Paperdesk.cfg");
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  if (!testkit::writeFile(path, file)) return 0;
  static const char* const keys[][2] = {
      {"Registry", "Manufacturer"},   {"Document Manager", "MajorVer"},   {"Document Manager", "DebugMode"},
      {"File I/O library", "Config"}, {"Version Dialog", "Version"},      {"Splash Dialog", "InitialMessage5"},
      {"", ""},                       {"Document Information", "RenameErrorMessage"},
  };
  std::string value;
  for (const auto& k : keys) {
    paperdesk::CPaperdeskApp::GetConfigString(k[0], k[1], "default", value, path);
    paperdesk::CPaperdeskApp::ReverseFindChar(value, '\\');
  }
  // The first line's text, split at its first '/', as a section and key.
  const std::string_view first = file.substr(0, file.find('\n'));
  const size_t slash = first.find('/');
  if (slash != std::string_view::npos)
    paperdesk::CPaperdeskApp::GetConfigString(first.substr(0, slash), first.substr(slash + 1), "", value, path);
  paperdesk::CPaperdeskApp::ReverseFindChar(file, '/');
  return 0;
}
