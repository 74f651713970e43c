// A journal text from outside: its rows split into ten fields each and
// export as one CSV line per row.
#include <gatedesk/Journal.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> rows = gatedesk::JournalRowsFromText(text);
  for (const std::string& row : rows) {
    std::vector<std::string> fields = gatedesk::SplitJournalRow(row);
    if (!row.empty() && fields.size() != 10) std::abort();
  }
  gatedesk::JournalCsvText(rows);
  gatedesk::SplitJournalRow(text.substr(0, 200));
  return 0;
}
