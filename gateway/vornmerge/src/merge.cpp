/*
 * Merges journal files through two ODBC connections, and keeps the dialog's choices in a profile
 * file. A merge finds both drivers by name, opens the input folder read-only, creates the Journal
 * table in the output, and copies the rows of one sorted query across one by one. Once the
 * connections are in use, a failure goes through one exit that discards the output, so the caller
 * gets either a closed workbook or a message. Rows the text driver reports as cut short do not
 * fail the merge; they are added to the success message.
 */
#include <vornmerge/merge.h>

#include <plat/odbc.h>
#include <plat/profile.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace vornmerge {

namespace {

constexpr const char* kSection = "VornMerge";

// Works byte by byte and keeps the length, so a position found in the lowered copy also holds in
// the original. The cast is needed because std::tolower is undefined for negative char values.
std::string mergeLower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string readValue(const char* key, const char* def, const std::string& path) {
  // Room for 255 characters and the terminator, the same figure the dialog sets as the limit of
  // its two edit fields.
  char buf[256];
  plat::profile::getString(kSection, key, def, buf, sizeof buf, path);
  return buf;
}

// A folder or file value counts unless it starts with "0" or is the
// "not defined" default.
bool definedValue(const std::string& v) { return !(v.rfind('0', 0) == 0 || mergeLower(v) == "not_defined"); }

std::string journalHint(size_t files) {
  return files == 1 ? "This error is possibly tied to an incorrect or corrupt Journal file.  Please check and be "
                      "sure the journal file is valid."
                    : "This error is possibly tied to an incorrect or corrupt Journal file(s).  Please check the "
                      "list to be sure all the journal files listed are valid.";
}

// Pads but does not cut: 5 gives "05", 123 gives "123".
std::string twoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

// The folder is looked up at each call, so a change of the current folder between load and save
// would address another file. If the lookup fails, the bare file name is left.
std::string settingsPath() {
  std::error_code ec;
  return (std::filesystem::current_path(ec) / "VornMerge.ini").string();
}

void LoadMergeSettings(MergeSettings& s, const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  if (plat::profile::getInt(kSection, "RememberSetting", 0, path) == 0) return;
  std::string folder = readValue("InputFolder", "NOT_DEFINED", path);
  if (definedValue(folder)) s.inputFolder = folder;
  // A file without DBType takes the default "Text" and so ends with no type selected. A word that
  // is not known here leaves the position as it was.
  std::string type = readValue("DBType", "Text", path);
  if (type.rfind('0', 0) != 0) {
    std::string t = mergeLower(type);
    if (t == "excel")
      s.typePos = 0;
    else if (t == "text" || t == "access")
      s.typePos = -1;  // positions 1 and 2, which the list does not have
  }
  std::string out = readValue("OutputDBFile", "NOT_DEFINED", path);
  if (definedValue(out)) s.outputFile = out;
  s.remember = true;
}

void SaveMergeSettings(const MergeSettings& s, const std::string& path) {
  // Returning early leaves an existing file as it is, with its remember mark, so the next load
  // still restores the older values.
  if (!s.remember) return;
  plat::profile::writeString(kSection, "InputFolder", s.inputFolder.c_str(), path);
  plat::profile::writeString(kSection, "DBType", typeWord(s.typePos).c_str(), path);
  plat::profile::writeString(kSection, "OutputDBFile", s.outputFile.c_str(), path);
  // Written last: loading ignores a file without this mark, so a first save that stops earlier is
  // not read back.
  plat::profile::writeString(kSection, "RememberSetting", "1", path);
}

std::string typeWord(int typePos) { return typePos == 0 ? "Excel" : ""; }

bool FindOdbcDriver(const std::string& word, std::string& name) {
  char buf[2000];
  if (!plat::odbc::installedDrivers(buf, sizeof buf)) return false;
  // The buffer holds the names one after another, each with its terminator, and an empty name ends
  // the list. For "Ab", "Cde" the pointer moves 3, then 4, and stops at the empty one.
  for (const char* p = buf; *p; p += std::char_traits<char>::length(p) + 1) {
    if (std::string_view(p).find(word) != std::string_view::npos) {
      name = p;
      return true;
    }
  }
  return false;
}

std::string withXlsExtension(const std::string& name) {
  // Looks at the first match, not the last: in "a.xls.xls" it is at 1, and 1 + 4 is not 9, so the
  // name gets a third ".xls".
  size_t at = mergeLower(name).find(".xls");
  if (at != std::string::npos && at + 4 == name.size()) return name;
  return name + ".xls";
}

std::optional<std::string> journalTable(const std::string& fileName) {
  // Without the unsigned cast, bytes of 0x80 and above would be negative where char is signed, and
  // names with non-ASCII letters would be refused.
  if (std::any_of(fileName.begin(), fileName.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
    return std::nullopt;
  std::string table = fileName;
  size_t dot = table.rfind('.');
  if (dot != std::string::npos) table[dot] = '#';
  // A backquote inside the name is doubled, so that it cannot end the identifier.
  std::string quoted = "`";
  for (char c : table) {
    quoted += c;
    if (c == '`') quoted += '`';
  }
  return quoted + "`";
}

std::string journalQuery(const std::vector<std::string>& tables) {
  std::string sql;
  // UNION matches columns by position, so the journals need the same number of columns. The ORDER
  // BY added after the loop sorts the whole union, not the last table. `tables` must not be empty;
  // the dialog refuses an empty list.
  for (size_t i = 0; i < tables.size(); ++i) sql += (i ? " UNION SELECT * FROM " : "SELECT * FROM ") + tables[i];
  return sql + " ORDER BY IDENTIFICATION";
}

MergeOutcome mergeJournals(const std::string& inputFolder, const std::vector<std::string>& files,
                           const std::string& outputFile, int typePos) {
  std::string textDriver;
  // Both drivers are looked up before anything is opened, so these two returns have nothing to
  // discard.
  if (!FindOdbcDriver("Text", textDriver)) return {false, "Error: No Text ODBC driver found"};
  std::string word = typeWord(typePos);
  std::string outDriver;
  if (!FindOdbcDriver(word, outDriver)) return {false, "Error: No " + word + " ODBC driver found"};
  // Filled for Excel alone; with no type selected the open below fails and its error text is
  // reported.
  std::string outConnect;
  if (word == "Excel")
    outConnect = "DRIVER={" + outDriver + "};DSN='';FIRSTROWHASNAMES=1;READONLY=FALSE;CREATE_DB=\"" + outputFile +
                 "\";DBQ=" + outputFile;

  plat::odbc::Connection in, out;
  // A merge that fails leaves no workbook behind.
  auto failed = [&](const std::string& text) {
    out.discard();
    return MergeOutcome{false, "Database error: " + text + "\n" + journalHint(files.size())};
  };

  if (!in.open("DRIVER={" + textDriver + "};DSN='';DBQ=" + inputFolder, plat::odbc::Connection::ReadOnly))
    return failed(in.errorText());
  if (!out.open(outConnect, plat::odbc::Connection::NoPrompt)) return failed(out.errorText());
  if (!out.execute("CREATE TABLE Journal (NO NUMBER, COMM TEXT, PAGES NUMBER, FILE NUMBER, DURATION TEXT, "
                   "XR TEXT, IDENTIFICATION TEXT, XRDATE TEXT, XRTIME TEXT, DIAGNOSTIC TEXT)"))
    return failed(out.errorText());

  std::vector<std::string> tables;
  for (const auto& f : files) {
    auto t = journalTable(f);
    if (!t) return failed("The journal file name '" + f + "' holds a control character");
    tables.push_back(*t);
  }
  plat::odbc::Recordset rs;
  if (!in.query(journalQuery(tables), rs)) return failed(in.errorText());
  // The loop reads columns 0 to 9 by position. Fewer are refused here; further ones are ignored.
  if (rs.fieldCount() < 10) return failed("[Norvalent][ODBC Text Driver] Invalid descriptor index");

  const std::string insert =
      "INSERT INTO Journal (NO, COMM, PAGES, FILE, DURATION, XR, IDENTIFICATION, XRDATE, XRTIME, DIAGNOSTIC) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  for (; !rs.eof(); rs.moveNext()) {
    // New for each row, so a number missing in this row stays unset and does not repeat the
    // previous row's value.
    plat::db::Params p(10);
    // NO, PAGES and FILE, the columns created as NUMBER; "001" arrives as 1.
    for (size_t col : {size_t(0), size_t(2), size_t(3)}) {
      std::optional<double> n;
      if (!rs.number(col, n)) return failed(rs.errorText());
      if (n) p[col] = *n;
    }
    std::optional<plat::odbc::Time> duration, time;
    if (!rs.time(4, duration) || !rs.time(8, time)) return failed(rs.errorText());
    p[1] = rs.text(1);
    // Rebuilt from the parts so that the width is even: "0:00:40" becomes "00:00:40". A missing
    // time gives an empty text.
    p[4] = duration ? twoDigits(duration->hour) + ":" + twoDigits(duration->minute) + ":" + twoDigits(duration->second)
                    : std::string();
    p[5] = rs.text(5);
    p[6] = rs.text(6);
    p[7] = rs.text(7);
    p[8] = time ? twoDigits(time->hour) + ":" + twoDigits(time->minute) : std::string();
    p[9] = rs.text(9);
    if (!out.execute(insert, p)) return failed(out.errorText());
  }
  // Told in the order of the list (the driver reads the files in its own).
  std::vector<plat::odbc::CutRow> cut = in.cutRows();
  // Compares without case, and gives files.size() for a name not in the list, which sorts it last.
  auto place = [&files](const plat::odbc::CutRow& c) {
    for (size_t i = 0; i < files.size(); ++i)
      if (mergeLower(files[i]) == mergeLower(c.file)) return i;
    return files.size();
  };
  std::stable_sort(cut.begin(), cut.end(), [&](const auto& a, const auto& b) { return place(a) < place(b); });
  in.close();
  // Closing can still fail, so the success message is built only after it.
  if (!out.close()) return failed(out.errorText());
  MergeOutcome done{true, "Successfully created \"" + outputFile + "\""};
  // A journal whose writer stopped inside its last row: the complete rows
  // are merged, and the user learns which row is not, or may not be, whole.
  for (const auto& c : cut)
    done.message += c.leftOut ? "\nThe last row of the journal file \"" + c.file +
                                    "\" is incomplete (the file ends inside it); that row was not merged."
                              : "\nThe journal file \"" + c.file +
                                    "\" ends without a line end: its last row may be incomplete; it was merged as "
                                    "it stands.";
  done.incomplete = !cut.empty();
  return done;
}

}  // namespace vornmerge
