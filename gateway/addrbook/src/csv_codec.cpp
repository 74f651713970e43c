// The CSV form of a book: seven comma-separated fields per line (Name, Email
// Address, Country Code, Area Code, Phone Number, Address Type, Member
// Count), lines ending in CR LF, "#" starting a comment line.
#include <plat/text.h>

#include <array>
#include <climits>
#include <cstdio>
#include <string>

#include "book_codec.h"

namespace vornaddrbook::codec {

namespace {

constexpr const char kCsvHeaderLine[] =
    "#Name,Email Address,Country Code,Area Code,Phone Number,Address Type,Member Count";

// A text as one CSV field: a line end inside it would end the line, so it
// becomes a blank; in a name, so does each comma.
void appendCsvField(std::string& out, std::string_view s, bool isName) {
  for (char c : s) {
    if (c == '\r' || c == '\n' || (isName && c == ',')) c = ' ';
    out += c;
  }
}

void appendCsvG3(std::string& out, const G3ADDR& g3) {
  appendCsvField(out, g3.alias, true);
  out += ",,";
  appendCsvField(out, g3.countryCode, false);
  out += ',';
  appendCsvField(out, g3.areaCode, false);
  out += ',';
  appendCsvField(out, g3.localPhone, false);
  out += ",G3\r\n";
}

void appendCsvIFax(std::string& out, const IFAXADDR& ifax) {
  appendCsvField(out, ifax.alias, true);
  out += ',';
  appendCsvField(out, ifax.email, false);
  out += ",,,,IFAX\r\n";
}

bool isCsvSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trimCsvLine(std::string_view s) {
  while (!s.empty() && isCsvSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isCsvSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The lines of the text: split at each LF, a CR before it dropped, empty
// lines left out.
std::vector<std::string_view> csvLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    size_t end = lf == std::string_view::npos ? text.size() : lf;
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

enum CsvField { kCsvName, kCsvEmail, kCsvCountry, kCsvArea, kCsvPhone, kCsvType, kCsvCount, kCsvFieldCount };

// A line's seven fields; text from a seventh comma on is ignored.
std::array<std::string_view, kCsvFieldCount> csvFields(std::string_view line) {
  std::array<std::string_view, kCsvFieldCount> f{};
  size_t start = 0;
  for (size_t i = 0; i < f.size() && start <= line.size(); ++i) {
    size_t comma = line.find(',', start);
    size_t end = comma == std::string_view::npos ? line.size() : comma;
    f[i] = line.substr(start, end - start);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return f;
}

// The number at the start of a text, as C's atoi reads it, held within int.
int csvNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && isCsvSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    if (v > INT_MAX) v = INT_MAX;
  }
  return static_cast<int>(negative ? -v : v);
}

std::string csvMessage(const char* field, int line) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s field is missing at line %d in the file", field, line);
  return buf;
}

std::string csvTooLong(const char* field, int line, const std::string& holds) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "%s field is too long at line %d in the file (an address book holds %s)", field, line,
                holds.c_str());
  return buf;
}

enum class CsvKind { Comment, G3, IFax, List, Other, Failed };

// One checked line: its kind and, for a G3, IFAX or list line, its value.
struct CsvLine {
  CsvKind kind = CsvKind::Other;
  G3ADDR g3;
  IFAXADDR ifax;
  std::string listName;
  int members = 0;
};

// Trims, splits and checks one line in the order of the fields; a failed
// check adds its message.  `asMember` leaves the Member Count of a list
// line unchecked: a list line among members is dropped as it stands.
CsvLine checkCsvLine(std::string_view raw, int number, bool asMember, plat::text::Encoding legacy,
                     std::vector<CsvFailure>& failures) {
  CsvLine r;
  std::string_view line = trimCsvLine(raw);
  if (!line.empty() && line.front() == '#') {
    r.kind = CsvKind::Comment;
    return r;
  }
  auto f = csvFields(line);
  auto fail = [&](const char* field) {
    failures.push_back({csvMessage(field, number), number});
    r.kind = CsvKind::Failed;
    return r;
  };
  auto text = [&](CsvField i) { return asUtf8(f[i], legacy); };
  // A text the book cannot hold whole would be cut when the book is
  // written: an address then names another station, so the line fails.
  auto failTooLong = [&](const char* field, const std::string& holds) {
    failures.push_back({csvTooLong(field, number, holds), number});
    r.kind = CsvKind::Failed;
  };
  auto tooLong = [&](const char* field, const std::string& value, size_t most) {
    if (fieldFits(value, most, legacy)) return false;
    failTooLong(field, std::to_string(most) + " bytes of it");
    return true;
  };
  if (f[kCsvName].empty()) return fail("Name");
  if (f[kCsvType].empty()) return fail("Address type");
  if (plat::text::iequals(f[kCsvType], "G3")) {
    if (f[kCsvCountry].empty()) return fail("Country Code");
    if (f[kCsvArea].empty()) return fail("Area Code");
    if (f[kCsvPhone].empty()) return fail("Phone Number");
    r.kind = CsvKind::G3;
    r.g3.countryCode = text(kCsvCountry);
    r.g3.areaCode = text(kCsvArea);
    r.g3.localPhone = text(kCsvPhone);
    r.g3.alias = text(kCsvName);
    if (tooLong("Name", r.g3.alias, kNameBytes) || tooLong("Country Code", r.g3.countryCode, kCountryBytes) ||
        tooLong("Area Code", r.g3.areaCode, kAreaBytes) || tooLong("Phone Number", r.g3.localPhone, kPhoneBytes))
      return r;
  } else if (plat::text::iequals(f[kCsvType], "IFAX")) {
    if (f[kCsvEmail].empty()) return fail("Email Address");
    r.kind = CsvKind::IFax;
    r.ifax.email = text(kCsvEmail);
    r.ifax.alias = text(kCsvName);
    if (tooLong("Name", r.ifax.alias, kNameBytes)) return r;
    if (!mailFits(r.ifax.email, legacy)) {
      failTooLong("Email Address", std::to_string(kUserBytes) + " bytes before its \"@\" and " +
                                       std::to_string(kDomainBytes) + " after it");
      return r;
    }
  } else if (plat::text::iequals(f[kCsvType], "PDL") && !asMember) {
    if (f[kCsvCount].empty()) return fail("Member Count");
    r.kind = CsvKind::List;
    r.listName = text(kCsvName);
    r.members = csvNumber(f[kCsvCount]);
    if (tooLong("Name", r.listName, kNameBytes)) return r;
  }
  return r;
}

}  // namespace

std::string encodeCsv(const CVornAddrArray& entries) {
  std::string out;
  out.reserve(64 + entries.size() * 48);
  out += kCsvHeaderLine;
  out += "\r\n";
  for (const CVornAddr& e : entries) {
    if (const G3ADDR* g3 = e.G3Value()) {
      appendCsvG3(out, *g3);
    } else if (const IFAXADDR* ifax = e.IFaxValue()) {
      appendCsvIFax(out, *ifax);
    } else if (e.GetAddrType() == ADDRTYPE_PDL) {
      // The count is of the member lines written: a member that is a list
      // has no line of its own.
      const PDLADDR* list = e.PDLValue();
      int written = 0;
      std::string members;
      for (int i = 0; list && i < list->GetMemberCount(); ++i) {
        if (const G3ADDR* g3m = list->GetG3Member(i)) {
          appendCsvG3(members, *g3m);
        } else if (const IFAXADDR* ifaxm = list->GetIFaxMember(i)) {
          appendCsvIFax(members, *ifaxm);
        } else {
          continue;
        }
        ++written;
      }
      appendCsvField(out, e.GetVornAddrAlias(), true);
      out += ",,,,,PDL,";
      out += std::to_string(written);
      out += "\r\n";
      out += members;
    }
  }
  return out;
}

std::vector<CsvFailure> decodeCsv(std::string_view text, plat::text::Encoding legacy, CVornAddrArray& out) {
  std::vector<CsvFailure> failures;
  std::vector<std::string_view> lines = csvLines(text);
  const auto lineNumber = [](size_t index) { return static_cast<int>(std::min<size_t>(index + 1, INT_MAX)); };
  for (size_t i = 0; i < lines.size(); ++i) {
    CsvLine entry = checkCsvLine(lines[i], lineNumber(i), false, legacy, failures);
    switch (entry.kind) {
      case CsvKind::Failed: return failures;  // a failed entry stops the import
      case CsvKind::Comment:
      case CsvKind::Other: break;
      case CsvKind::G3: out.emplace_back().SetG3Addr(entry.g3); break;
      case CsvKind::IFax: out.emplace_back().SetIFaxAddr(entry.ifax); break;
      case CsvKind::List: {
        // The next lines are the members, comment lines included; a failed
        // member ends the list, and reading goes on after it.
        PDLADDR list(entry.listName.c_str());
        for (int k = 0; k < entry.members && i + 1 < lines.size(); ++k) {
          ++i;
          CsvLine member = checkCsvLine(lines[i], lineNumber(i), true, legacy, failures);
          if (member.kind == CsvKind::Failed) break;
          if (member.kind == CsvKind::G3) list.AddMember(&member.g3);
          if (member.kind == CsvKind::IFax) list.AddMember(&member.ifax);
        }
        out.emplace_back().SetPDLAddr(list);
        break;
      }
    }
  }
  return failures;
}

}  // namespace vornaddrbook::codec
