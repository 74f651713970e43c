#pragma once
// The book and CSV forms in memory: bytes and text to address arrays and
// back.  The file functions add the opens, the messages and the replace.
#include <plat/text.h>
#include <vornaddrbook/VornAddr.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornaddrbook::codec {

using plat::text::asUtf8;
using plat::text::isUtf8;

// The format version in the header of `bytes` (missing bytes read as zeros).
int32_t bookVersion(std::span<const uint8_t> bytes);

// Where a book's records ended, against what its counts name.
struct BookShape {
  size_t end = 0;    // the offset after the last record read
  bool cut = false;  // the bytes ended before every entry and member the counts name was read whole
};

// Reads the entries of a version-1 or version-2 book into `out` (appended).
// Reading stops at the end of the bytes, whatever the counts say; a record
// cut short by the end is completed with zeros.  False when the version is
// neither 1 nor 2 (nothing appended).
bool decodeBook(std::span<const uint8_t> bytes, plat::text::Encoding legacy, CVornAddrArray& out,
                BookShape* shape = nullptr);

// The version-2 book of `entries`.  Entries that give no record (G3 and
// IFAX entries without a value, kinds that hold none) are not counted, and
// a list counts only the members it writes, so the counts and the records
// always agree.
// A text that its field cannot hold in UTF-8 but can in `legacy` is
// written in `legacy`, as books of that code page hold it.
std::vector<uint8_t> encodeBook(const CVornAddrArray& entries, plat::text::Encoding legacy);
// Appends the records of one entry as encodeBook writes them; returns the
// number of top-level entries they make (0 or 1).
int appendEntryRecords(const CVornAddr& entry, std::vector<uint8_t>& out, plat::text::Encoding legacy);

// The bytes each text field of a record holds: its width less the NUL,
// but a domain may fill its field.
inline constexpr size_t kNameBytes = 80, kCountryBytes = 19, kAreaBytes = 19, kPhoneBytes = 23, kUserBytes = 80,
                        kDomainBytes = 256;
// The bytes a record field of `most` bytes gets for the UTF-8 `text`: the
// text when it fits; else its `legacy` form when that fits and does not
// read as UTF-8 (a reader takes such a field in `legacy`); else the text,
// which the field cuts.
std::string fieldBytes(std::string_view text, size_t most, plat::text::Encoding legacy);
inline bool fieldFits(std::string_view text, size_t most, plat::text::Encoding legacy) {
  return fieldBytes(text, most, legacy).size() <= most;
}
// A mail address as its record holds it: the user name before the first
// "@" and the domain after it; an address without "@" is all domain.
struct MailParts {
  std::string_view user, domain;
};
MailParts splitMail(std::string_view email);
// Whether both parts of a mail address fit their fields.
bool mailFits(std::string_view email, plat::text::Encoding legacy);
// Whether every text of the entry, its members' included, fits its record
// field, so that a book keeps the entry as it is instead of cutting it.
bool fitsRecords(const CVornAddr& entry, plat::text::Encoding legacy);

// The CSV form, lines ending in CR LF.
std::string encodeCsv(const CVornAddrArray& entries);

// One failed check of an imported line: the message, with its line number.
struct CsvFailure {
  std::string message;
  int line = 0;
};
// Reads the CSV form into `out` (appended).  Returns the failed checks in
// order; an entry line's failure stops the import, a member line's ends
// only its list.
std::vector<CsvFailure> decodeCsv(std::string_view text, plat::text::Encoding legacy, CVornAddrArray& out);

}  // namespace vornaddrbook::codec
