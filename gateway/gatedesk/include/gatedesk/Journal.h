#pragma once
// A gateway machine's communication journal: its fixed-width rows split into
// the ten columns, and their comma-separated export.
#include <string>
#include <string_view>
#include <vector>

namespace gatedesk {

inline constexpr int kJournalFields = 10;
inline constexpr const char* kJournalCsvHeader = "NO:,COMM,PAGES,FILE,DURATION,X/R,IDENTIFICATION,DATE,TIME,DIAGNOSTIC";
inline constexpr const char* kJournalColumnNames[kJournalFields] = {
    "NO", "COMM", "PAGES", "FILE", "DURATION", "X/R", "IDENTIFICATION", "DATE", "TIME", "DIAGNOSTIC"};

// The ten fields of a row, trimmed.  A row too short for every column gives
// the columns it reaches and empty ones after them; an empty row none.
std::vector<std::string> SplitJournalRow(std::string_view row);
// The CSV line of a row (no line end): PAGES cut before its first "/",
// IDENTIFICATION upper-cased in double quotes; an empty row gives "".  A
// quote inside quotes is doubled, and a field holding a comma, a quote or a
// line break is quoted too, so that every field reads back as it was.
std::string JournalCsvLine(std::string_view row);
// The CSV file's text: the header line and one line per row, CR LF ended.
std::string JournalCsvText(const std::vector<std::string>& rows);
// The path as typed, with ".csv" added when it holds no "." at all.
std::string JournalCsvPath(std::string_view typed);
// Writes the CSV file (created or replaced); false when the path is empty or
// the file cannot be written.
bool ExportJournalCsv(const std::vector<std::string>& rows, const std::string& typedPath);

// The rows of a journal text as the machine mails it: everything after the
// heading line (the one ending in "DIAGNOSTIC"), one row per line, ending
// before a line of 10 characters or fewer.
std::vector<std::string> JournalRowsFromText(std::string_view text);

}  // namespace gatedesk
