/*
 * Splits raw file bytes into lines still in their stored encoding and, as a separate step, decodes
 * a single line to UTF-8.
 */
#include <dialbook/text_lines.h>

#include <plat/path.h>
#include <plat/text.h>

namespace dialbook {

// Empty input gives no lines and counts as ended. A CR goes only when an LF follows: "a\r\nb\r"
// gives "a" and "b\r", not ended.
void SplitTextLines(std::string_view bytes, std::vector<std::string>& lines, bool& lastLineEnded) {
  lines.clear();
  lastLineEnded = true;
  while (!bytes.empty()) {
    const size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    lastLineEnded = lf != std::string_view::npos;
    bytes.remove_prefix(lastLineEnded ? lf + 1 : bytes.size());
    if (lastLineEnded && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
  }
}

toollib::CfgRead ReadTextLines(const std::string& path, std::vector<std::string>& lines, bool& lastLineEnded,
                               bool* missing) {
  std::string bytes;
  const toollib::CfgRead r = toollib::MfpReadCfgBytes(path, bytes);
  // A file that exists but cannot be opened is not reported as missing.
  if (missing) *missing = r == toollib::CfgRead::OpenFailed && !plat::path::exists(path);
  SplitTextLines(bytes, lines, lastLineEnded);
  return r;
}

std::string DecodeLine(std::string_view raw) {
  if (raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
  return plat::text::asUtf8(raw, plat::text::Encoding::ShiftJis);
}

}  // namespace dialbook
