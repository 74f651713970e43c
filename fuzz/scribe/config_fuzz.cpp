// Scribe.cfg from outside: the library's own reader never reads outside the
// file and always ends.  The input is a section name, a key name (each
// preceded by its length byte) and the file's bytes.
#include <scribe/config.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

std::string_view takeName(const uint8_t*& data, size_t& size) {
  if (size == 0) return {};
  size_t n = data[0] % 24;
  ++data;
  --size;
  if (n > size) n = size;
  std::string_view name(reinterpret_cast<const char*>(data), n);
  data += n;
  size -= n;
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string section(takeName(data, size));
  std::string key(takeName(data, size));
  // The file's bytes in a block of exactly their size, so that a read past
  // the end is caught.
  std::unique_ptr<char[]> file(new char[size ? size : 1]);
  for (size_t i = 0; i < size; ++i) file[i] = static_cast<char>(data[i]);
  std::string_view text(file.get(), size);
  std::string out;
  scribe::cfgLookup(text, section, key, "default", out);
  scribe::cfgNumber(out);
  // Every section header and key-like line of the file, looked up in turn.
  size_t pos = 0;
  std::string current;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 2;
    if (!line.empty() && line[0] == '[') {
      size_t close = line.find(']');
      current = std::string(line.substr(1, close == std::string_view::npos ? 0 : close - 1));
      continue;
    }
    size_t eq = line.find_first_of("= ");
    if (eq == std::string_view::npos || eq == 0) continue;
    scribe::cfgLookup(text, current, line.substr(0, eq), "", out);
    scribe::cfgNumber(out);
  }
  return 0;
}
