// The section rule of the suite's settings files (see plat/cfg_sections.h).
#include <plat/cfg_sections.h>

namespace plat::profile {

namespace {

std::string bracketed(std::string_view section) { return "[" + std::string(section) + "]"; }

}  // namespace

std::optional<std::string_view> cfgSectionBody(std::string_view text, std::string_view section, bool lineFeedEnds) {
  const std::string header = bracketed(section);
  const std::string_view lineEnd = lineFeedEnds ? "\n" : "\r\n";
  for (size_t at = 0; at <= text.size();) {
    const size_t end = text.find(lineEnd, at);
    if (opensCfgSection(text.substr(at), header)) {
      if (end == std::string_view::npos) return std::string_view();  // the header ends the text
      const size_t start = end + lineEnd.size();
      for (size_t next = start; next < text.size();) {
        if (text[next] == '[') return text.substr(start, next - start);  // a header line ends it
        const size_t nextEnd = text.find(lineEnd, next);
        if (nextEnd == std::string_view::npos) break;
        next = nextEnd + lineEnd.size();
      }
      return text.substr(start);
    }
    if (end == std::string_view::npos) break;
    at = end + lineEnd.size();
  }
  return std::nullopt;
}

CfgSectionIndex::CfgSectionIndex(std::string_view text, bool lineFeedEnds) : text_(text) {
  const std::string_view lineEnd = lineFeedEnds ? "\n" : "\r\n";
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find(lineEnd, at);
    if (isCfgHeader(text.substr(at))) {
      if (!headers_.empty()) headers_.back().bodyEnd = at;
      headers_.push_back({at, end == std::string_view::npos ? std::string_view::npos : end + lineEnd.size(), text.size()});
    }
    if (end == std::string_view::npos) break;
    at = end + lineEnd.size();
  }
}

std::optional<std::string_view> CfgSectionIndex::body(std::string_view section) const {
  const std::string header = bracketed(section);
  for (const Header& h : headers_) {
    if (!opensCfgSection(text_.substr(h.at), header)) continue;
    if (h.bodyStart == std::string_view::npos) return std::string_view();
    return text_.substr(h.bodyStart, h.bodyEnd - h.bodyStart);
  }
  return std::nullopt;
}

std::optional<size_t> cfgSectionLine(std::span<const std::string> lines, std::string_view section) {
  const std::string header = bracketed(section);
  for (size_t i = 0; i < lines.size(); ++i)
    if (opensCfgSection(lines[i], header)) return i;
  return std::nullopt;
}

int cfgSectionAfter(std::string_view line, std::span<const std::string_view> headers, int current,
                    UnknownHeader unknown) {
  for (size_t i = 0; i < headers.size(); ++i)
    if (opensCfgSection(line, headers[i])) return static_cast<int>(i);
  return unknown == UnknownHeader::KeepsSection ? current : -1;
}

}  // namespace plat::profile
