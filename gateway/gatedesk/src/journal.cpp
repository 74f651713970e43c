// Journal rows and their CSV export.
#include <gatedesk/Journal.h>

#include <gatecommon/archive.h>
#include <gatecommon/TextUtil.h>

#include <cstring>

namespace gatedesk {

namespace {

// The characters between the columns.
constexpr size_t kJournalSeparators[kJournalFields - 1] = {3, 9, 17, 22, 31, 35, 56, 63, 69};

// A field as the CSV file holds it.  In double quotes, with each quote
// inside doubled, when `quote` asks for them or when the text holds a
// comma, a quote or a line break, which would otherwise end the field, end
// the row or be taken for the quotes around it.
std::string csvField(std::string_view text, bool quote) {
  if (!quote && text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

}  // namespace

std::vector<std::string> SplitJournalRow(std::string_view row) {
  std::vector<std::string> fields;
  if (row.empty()) return fields;
  size_t start = 0;
  for (size_t sep : kJournalSeparators) {
    if (start >= row.size()) {
      fields.emplace_back();
      continue;
    }
    const size_t end = std::min(sep, row.size());
    fields.emplace_back(Trim(row.substr(start, end - start)));
    start = sep + 1;
  }
  fields.emplace_back(start < row.size() ? Trim(row.substr(start)) : std::string_view());
  return fields;
}

std::string JournalCsvLine(std::string_view row) {
  std::vector<std::string> f = SplitJournalRow(row);
  if (f.empty()) return {};
  f[2] = f[2].substr(0, f[2].find('/'));
  f[6] = UpperAscii(f[6]);
  std::string line;
  for (size_t k = 0; k < size_t(kJournalFields); ++k) {
    if (k) line += ',';
    line += csvField(f[k], k == 6);
  }
  return line;
}

std::string JournalCsvText(const std::vector<std::string>& rows) {
  std::string text = std::string(kJournalCsvHeader) + "\r\n";
  for (const std::string& row : rows) text += JournalCsvLine(row) + "\r\n";
  return text;
}

std::string JournalCsvPath(std::string_view typed) {
  std::string path(typed);
  if (path.find('.') == std::string::npos) path += ".csv";
  return path;
}

bool ExportJournalCsv(const std::vector<std::string>& rows, const std::string& typedPath) {
  if (typedPath.empty()) return false;
  const std::string text = JournalCsvText(rows);
  return gatecommon::writeArchiveFile(JournalCsvPath(typedPath),
                                      std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<std::string> JournalRowsFromText(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  size_t heading = text.find("DIAGNOSTIC");
  size_t skip = heading == std::string_view::npos ? 11 : heading + std::strlen("DIAGNOSTIC") + 2;
  // The heading line's end is CR LF as the machine mails it; a text saved
  // with a bare LF loses no character of the first row to it.
  if (heading != std::string_view::npos && skip - 2 < text.size() && text[skip - 2] == '\n') skip -= 1;
  text = skip < text.size() ? text.substr(skip) : std::string_view();
  // The lines with their carriage returns, empty ones skipped.
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> rows;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) rows.emplace_back(line);
    if (i + 1 >= lines.size() || lines[i + 1].size() <= 10) break;
  }
  return rows;
}

}  // namespace gatedesk
