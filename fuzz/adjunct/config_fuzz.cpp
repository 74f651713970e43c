// Configuration files from outside: every key the library reads at start,
// and names taken from the text itself, looked up in it.
#include <cstdint>
#include <string>
#include <string_view>

#include "config_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  static const char* const keys[][2] = {
      {"Common sub-routine library", "DebugMode"}, {"Registry", "Registry Root"},  {"Registry", "Name"},
      {"Image correction library", "Name"},        {"File I/O library", "Config"}, {"", ""},
  };
  std::string value;
  for (const auto& k : keys) adjunct::findCfgValue(file, k[0], k[1], value);
  // The first line's text, split at its first '/', as a section and key.
  std::string_view first = file.substr(0, file.find('\n'));
  size_t slash = first.find('/');
  if (slash != std::string_view::npos) {
    adjunct::findCfgValue(file, first.substr(0, slash), first.substr(slash + 1), value);
  }
  return 0;
}
