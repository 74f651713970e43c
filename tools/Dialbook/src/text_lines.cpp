#include <dialbook/text_lines.h>

#include <plat/file.h>
#include <plat/text.h>

namespace dialbook {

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
  namespace pf = plat::file;
  lines.clear();
  lastLineEnded = true;
  pf::File f;
  const pf::Status opened = f.openRead(path);
  if (missing) *missing = opened == pf::Status::NotFound;
  // A folder opens as a file the C library reads nothing from: a failed read.
  if (opened != pf::Status::Ok && opened != pf::Status::IsDirectory) return toollib::CfgRead::OpenFailed;
  std::string bytes;
  bool failed = opened != pf::Status::Ok;
  char buf[65536];
  for (size_t got = 0; !failed;) {
    failed = f.readSome(buf, sizeof buf, got) != pf::Status::Ok;
    bytes.append(buf, got);
    if (got < sizeof buf) break;
  }
  if (failed) {
    const size_t lastLf = bytes.rfind('\n');
    bytes.resize(lastLf == std::string::npos ? 0 : lastLf + 1);
  }
  SplitTextLines(bytes, lines, lastLineEnded);
  return failed ? toollib::CfgRead::ReadFailed : toollib::CfgRead::Ok;
}

std::string DecodeLine(std::string_view raw) {
  if (raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
  return plat::text::asUtf8(raw, plat::text::Encoding::ShiftJis);
}

}  // namespace dialbook
