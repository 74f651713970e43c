// The phone book's folder tree, entry lists and entry view, each read in
// one open of the fax database.
#include <faxtools/phone_book.h>

#include <plat/path.h>

namespace dispatcher {

namespace db = plat::db;

namespace {

// One read-only query: Missing when the file is not there or not a
// database of ours, Failed for any other error (its text in `why`).
BookRead openQuery(const std::string& database, std::string_view select, const db::Params& params, db::Database& d,
                   db::Recordset& rs, std::string* why) {
  if (!plat::path::exists(database)) return BookRead::Missing;
  db::OpenOptions options;
  options.access = db::Access::ReadOnly;
  db::Result r = db::Database::open(database, d, options);
  if (r == db::Result::Ok) r = db::Recordset::openQuery(d, select, params, rs);
  if (r == db::Result::Ok) return BookRead::Ok;
  if (why) *why = std::string(db::describe(r)) + (d.isOpen() ? ": " + d.lastError().text : std::string());
  d.close();
  return r == db::Result::FileMissing || r == db::Result::ForeignFormat || r == db::Result::Corrupt
             ? BookRead::Missing
             : BookRead::Failed;
}

std::string textOf(const db::Recordset& rs, std::string_view column) {
  return rs.isNull(column) ? std::string() : rs.text(column);
}

void appendRow(const db::Recordset& rs, TwinRows& rows) {
  std::vector<std::string> hidden = entryColumns(rs);
  std::vector<std::string> shown{hidden[kColName], hidden[kColFax], hidden[kColCompany]};
  rows.append(std::move(shown), std::move(hidden));
}

BookRead appendFrom(const std::string& database, std::string_view select, const db::Params& params, TwinRows& rows,
                    std::string* why) {
  db::Database d;
  db::Recordset rs;
  if (const BookRead r = openQuery(database, select, params, d, rs, why); r != BookRead::Ok) return r;
  for (rs.moveFirst(); !rs.eof(); rs.moveNext())
    if (!rs.isNull("name")) appendRow(rs, rows);
  return BookRead::Ok;
}

}  // namespace

std::vector<std::string> entryColumns(const db::Recordset& rs) {
  std::vector<std::string> out;
  out.reserve(kHiddenPhonebookColumns);
  for (const char* c : {"name", "gaisenfax", "companyname", "tourokuid", "syozoku", "keisyou", "yakusyoku", "address",
                        "gaisentel", "naisentel", "faxcheck"})
    out.push_back(textOf(rs, c));
  return out;
}

BookRead readFolderNodes(const std::string& database, int32_t countryCode, std::vector<FolderNode>& nodes,
                         std::string* why) {
  db::Database d;
  db::Recordset rs;
  if (const BookRead r = openQuery(database, "SELECT * FROM datFolda WHERE countrycode = ? ORDER BY foldaid",
                                   {countryCode}, d, rs, why);
      r != BookRead::Ok)
    return r;
  struct Folder {
    int32_t id;
    std::string name;
  };
  std::vector<Folder> folders;
  for (rs.moveFirst(); !rs.eof(); rs.moveNext())
    if (!rs.isNull("foldaid")) folders.push_back({static_cast<int32_t>(rs.integer("foldaid")), textOf(rs, "foldaname")});
  nodes.clear();
  int bookRoot = -1, groupRoot = -1;
  for (const Folder& f : folders) {
    if (f.id != kBookRoot && f.id != kGroupRoot) continue;
    (f.id == kBookRoot ? bookRoot : groupRoot) = static_cast<int>(nodes.size());
    nodes.push_back({f.id, f.name, -1, "closed"});
  }
  for (const Folder& f : folders) {
    if (isIndexFolder(f.id) && bookRoot >= 0) nodes.push_back({f.id, f.name, bookRoot, "closed"});
    else if (isGroup(f.id) && groupRoot >= 0) nodes.push_back({f.id, f.name, groupRoot, "group"});
  }
  return BookRead::Ok;
}

std::string_view entrySortColumn(std::string_view nameSortColumn) {
  return nameSortColumn == "kananame" ? "kananame" : "name";
}

BookRead appendEntries(const std::string& database, std::string_view select, const db::Params& params,
                       TwinRows& rows, std::string* why) {
  TwinRows read(rows.shownColumns(), rows.hiddenColumns());
  const BookRead r = appendFrom(database, select, params, read, why);
  if (r != BookRead::Ok) return r;
  for (size_t i = 0; i < read.size(); ++i) rows.append(read[i].shown, read[i].hidden);
  return r;
}

BookRead listFolder(const std::string& database, int32_t folderId, std::string_view nameSortColumn, TwinRows& rows,
                    bool& handled, std::string* why) {
  const std::string order(entrySortColumn(nameSortColumn));
  TwinRows read(rows.shownColumns(), rows.hiddenColumns());
  BookRead r = BookRead::Ok;
  handled = true;
  if (folderId == 100 || folderId == kBookRoot) {
    r = appendFrom(database, "SELECT * FROM datPhonebook WHERE tourokuid > 0 ORDER BY " + order + ", tourokuid", {},
                   read, why);
  } else if (isIndexFolder(folderId)) {
    r = appendFrom(database, "SELECT * FROM datPhonebook WHERE foldaid = ? ORDER BY " + order + ", tourokuid",
                   {folderId}, read, why);
  } else if (isGroup(folderId)) {
    // The members in datGroup order, each entry looked up as it comes.
    r = appendFrom(database,
                   "SELECT p.* FROM datGroup g JOIN datPhonebook p ON p.tourokuid = g.tourokuid "
                   "WHERE g.foldaid = ? ORDER BY g.rowid",
                   {folderId}, read, why);
  } else if (folderId != kGroupRoot) {
    handled = false;
    return BookRead::Ok;
  }
  if (r == BookRead::Ok) rows = std::move(read);
  return r;
}

BookRead groupMemberCount(const std::string& database, int32_t groupId, int64_t& count) {
  db::Database d;
  db::Recordset rs;
  if (const BookRead r = openQuery(database, "SELECT COUNT(*) AS members FROM datGroup WHERE foldaid = ?", {groupId},
                                   d, rs, nullptr);
      r != BookRead::Ok)
    return r;
  count = rs.eof() ? 0 : rs.integer("members");
  return BookRead::Ok;
}

BookRead entryViewText(const std::string& database, int64_t entryId, const std::string& heading, std::string& text) {
  db::Database d;
  db::Recordset rs;
  text.clear();
  if (const BookRead r = openQuery(database, "SELECT * FROM datPhonebook WHERE tourokuid = ?", {entryId}, d, rs,
                                   nullptr);
      r != BookRead::Ok)
    return r;
  if (rs.eof()) return BookRead::Ok;
  auto line = [&](std::string_view column, bool always) {
    const std::string v = textOf(rs, column);
    if (always || !v.empty()) text += v + "\r";
  };
  if (!rs.isNull("name")) line("name", true);
  line("gaisenfax", true);
  text += heading + "\r";
  for (const char* c : {"companyname", "address", "gaisentel"}) line(c, false);
  const std::string mail = rs.hasField("mailaddress") ? textOf(rs, "mailaddress") : std::string();
  if (!mail.empty()) text += mail;
  else text.pop_back();  // no line break after the last line
  return BookRead::Ok;
}

}  // namespace dispatcher
