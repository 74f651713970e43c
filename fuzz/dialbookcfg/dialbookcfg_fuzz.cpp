// One input read as MFPADDCM.CFG, as DIALBOOK.CFG and as an address file:
// the readers must take any bytes, the lookups must answer every column
// the definition gives, no value may hold what would break an address
// line, and saving must keep no block of the saved table.
#include <dialbook/address_data.h>
#include <dialbook/book_cfg.h>
#include <dialbook/cfg_check.h>
#include <dialbook/common_cfg.h>
#include <dialbook/text_lines.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Unlike assert, this still checks in a build with NDEBUG.
void need(bool ok) {
  if (!ok) std::abort();
}

// Runs after the address tables are read, so the cell lookups work on both the definition and the
// data taken from the same input.
void lookColumns(const dialbook::CAddrBookCfg& book, const dialbook::CAddressData& data) {
  using dialbook::Side;
  // Walks the page kinds as consecutive integers, so it covers whatever lies between these two
  // constants.
  for (int kind = dialbook::PAGE_ABBRNO; kind <= dialbook::PAGE_GROUP; ++kind)
    for (const Side side : {Side::Left, Side::Right}) {
      const int count = side == Side::Left ? book.GetLeftColumnCount(kind) : book.GetRightColumnCount(kind);
      std::vector<std::string> sorts;
      book.GetSortTypes(kind, sorts, side);
      // Each column has exactly one sort type, which lets callers use one index for both.
      need(static_cast<int>(sorts.size()) == count);
      // The last call in this loop asks for columns past the end on purpose: with a count of 3 it
      // tries 3, 4 and 5, which GetColumnWidth must survive.
      for (int i = 0; i < count; ++i) {
        std::string text, table, item;
        (void)dialbook::CAddrCfgCheck::CheckItemLine(side == Side::Left ? book.TableOf(kind).leftLines[i]
                                                                        : book.TableOf(kind).rightLines[i]);
        (void)book.GetColumnTitle(kind, i, text, side);
        (void)book.GetColumnWidth(kind, i, side);
        (void)book.GetColumnItem(kind, i, table, item, side);
        (void)book.GetCellValueOfClass(data, kind, 0, i, text, 0, side);
        // This lookup takes no side, so it is asked only with left column numbers.
        if (side == Side::Left) (void)book.CodeToGroupString(kind, i, "1", text);
        if (kind == dialbook::PAGE_ONETOUCH && side == Side::Left) (void)book.IsNoEditCell(data, 0, i);
        (void)book.GetColumnWidth(kind, count + i, side);
      }
    }
  std::vector<std::string> values;
  (void)book.GetRelatedValues(data, "1", values);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  bool ended = true;
  // The same lines feed all three readers below, so one input can be valid for one of them and
  // noise for the others.
  dialbook::SplitTextLines(bytes, lines, ended);
  for (const std::string& line : lines) need(line.find('\n') == std::string::npos);

  dialbook::CAddrCommonCfg common;
  common.ReadLines(lines);
  // Starts and ends are parallel rows; a range without its partner would leave an index valid in
  // only one.
  need(common.KeyRangeStarts().size() == common.KeyRangeEnds().size());
  dialbook::CAddrBookCfg book;
  book.ReadLines(lines);
  need(book.CheckTypes.size() == book.CheckMessages.size());
  for (const dialbook::SumSet& s : book.Sums) need(s.sumItems.size() == s.members.size());

  // The address file: every table its lines name.
  dialbook::CAddressData address(book, common);
  // Any line may serve as a table name, so each one is tried, in decoded form. A name already read
  // is skipped, and no new table is begun once eight exist, which bounds the work on long inputs.
  for (const std::string& raw : lines) {
    const std::string name = dialbook::DecodeLine(raw);
    if (name.empty() || address.FindTable(name) >= 0 || address.Tables().size() >= 8) continue;
    const int read = address.ReadBlock(lines, name);
    need(read == address.GetEntryCount(name));
    // The sums are brought up to date before the lines are made, so the checks below also cover
    // values that UpdateSums may have set.
    address.UpdateSums(name);
    std::vector<dialbook::AddressLine> out;
    // One line per entry: 5 entries read must give 5 lines, none dropped or split.
    need(address.MakeLines(name, out) == 1 && static_cast<int>(out.size()) == read);
    // A line break inside an entry would turn it into two lines at the next reading.
    for (const dialbook::AddressLine& l : out) need(l.find_first_of("\r\n") == std::string::npos);
    for (const dialbook::AddressEntry& e : address.Tables()[address.FindTable(name)].entries)
      for (const std::string& v : e.values) need(dialbook::IsAddressValue(v));
    std::vector<std::string> kept;
    dialbook::SplitTextLines(dialbook::CAddressData::OtherBlocks(lines, name), kept, ended);
    // A name heads a block only on the first line or after an empty one. For the name "A", the
    // kept lines "B", "A" pass, while "B", "", "A" abort.
    bool blockStart = true;
    for (const std::string& l : kept) {
      need(!(blockStart && dialbook::DecodeLine(l) == name));
      blockStart = l.empty();
    }
  }
  lookColumns(book, address);
  return 0;
}
