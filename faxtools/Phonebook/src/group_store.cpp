// The groups and the group editor's work table in the fax database.
#include <phonebook/group_store.h>

#include <faxtools/fax_database.h>

#include <plat/path.h>
#include <plat/text.h>

namespace phonebook {

namespace db = plat::db;

namespace {

// One connection for reading and writing; false when the file is missing
// or cannot be opened.
bool openShared(const std::string& database, db::Database& d) {
  return plat::path::exists(database) && db::Database::open(database, d) == db::Result::Ok;
}

std::string trimmed(std::string_view s) { return std::string(plat::text::trim(s)); }

Read readPairs(const std::string& database, const std::string& select, const db::Params& params,
               dispatcher::TwinRows& rows) {
  db::Database d;
  db::OpenOptions options;
  options.access = db::Access::ReadOnly;
  if (!plat::path::exists(database) || db::Database::open(database, d, options) != db::Result::Ok)
    return Read::Missing;
  dispatcher::TwinRows read = makeGroupEntryRows();
  const db::Result r = d.forEach(select, params, [&](const std::vector<db::Value>& v) {
    read.append({trimmed(v[0].asText()), trimmed(v[1].asText())}, {v[0].asText(), trimmed(v[1].asText()), v[2].asText()});
    return true;
  });
  if (r != db::Result::Ok) return Read::Failed;
  rows = std::move(read);
  return Read::Ok;
}

}  // namespace

dispatcher::TwinRows makeGroupEntryRows() { return dispatcher::TwinRows(2, 3); }

db::Result copyMembersToWorkTable(const std::string& database) {
  db::Database d;
  if (!openShared(database, d)) return db::Result::FileMissing;
  db::Transaction t(d);
  if (!t.ok()) return t.result();
  db::Result r = d.execute("DELETE FROM datGroupTmp");
  if (r == db::Result::Ok) r = d.execute("INSERT INTO datGroupTmp (tourokuid, foldaid) SELECT tourokuid, foldaid FROM datGroup ORDER BY rowid");
  return r == db::Result::Ok ? t.commit() : r;
}

db::Result clearWorkTable(const std::string& database) {
  return databaseRunner(database)("DELETE FROM datGroupTmp", {});
}

Read readGroups(const std::string& database, int32_t countryCode, std::vector<GroupRow>& groups) {
  db::Database d;
  db::OpenOptions options;
  options.access = db::Access::ReadOnly;
  if (!plat::path::exists(database) || db::Database::open(database, d, options) != db::Result::Ok)
    return Read::Missing;
  std::vector<GroupRow> read;
  const db::Result r = d.forEach(
      "SELECT foldaid, foldaname FROM datFolda WHERE foldaid > 201 AND foldaid < 302 AND countrycode = ? ORDER BY foldaid",
      {countryCode}, [&](const std::vector<db::Value>& v) {
        if (!v[1].isNull()) read.push_back({static_cast<int32_t>(v[0].asInteger()), v[1].asText()});
        return true;
      });
  if (r != db::Result::Ok) return Read::Failed;
  groups = std::move(read);
  return Read::Ok;
}

Read readWorkMembers(const std::string& database, int32_t groupId, dispatcher::TwinRows& rows) {
  return readPairs(database,
                   "SELECT p.name, p.gaisenfax, p.tourokuid FROM datGroupTmp w JOIN datPhonebook p "
                   "ON p.tourokuid = w.tourokuid WHERE w.foldaid = ? ORDER BY w.rowid",
                   {groupId}, rows);
}

Read readGroupEntries(const std::string& database, std::string_view nameSortColumn, dispatcher::TwinRows& rows) {
  const std::string order(nameSortColumn == "kananame" ? "kananame" : "name");
  return readPairs(database,
                   "SELECT name, gaisenfax, tourokuid FROM datPhonebook WHERE tourokuid > 0 ORDER BY " + order +
                       " COLLATE NVTEXT, tourokuid",
                   {}, rows);
}

NameSave saveGroupName(const std::string& database, int32_t countryCode, int32_t renameId, const std::string& name,
                       int32_t* id) {
  const std::string n = trimmed(name);
  if (n.empty()) return NameSave::Empty;
  db::Database d;
  if (!openShared(database, d)) return NameSave::Failed;
  db::Transaction t(d);
  if (!t.ok()) return NameSave::Refused;
  db::Value taken;
  if (d.scalar("SELECT COUNT(*) FROM datFolda WHERE foldaid > 99 AND foldaid < 302 AND countrycode = ? AND "
               "foldaname = ?",
               {countryCode, n}, taken) != db::Result::Ok)
    return NameSave::Refused;
  if (taken.asInteger() > 0) return NameSave::Taken;
  int32_t group = renameId;
  db::Result r;
  if (renameId != 0) {
    r = d.execute("UPDATE datFolda SET foldaname = ? WHERE foldaid = ? AND countrycode = ?", {n, renameId, countryCode});
  } else {
    const std::optional<int32_t> next = dispatcher::nextNumber(d, dispatcher::Numbering::Group, countryCode);
    if (!next) return NameSave::Full;
    group = *next;
    r = d.execute("INSERT INTO datFolda VALUES (?, ?, ?)", {group, n, countryCode});
  }
  if (r != db::Result::Ok || t.commit() != db::Result::Ok) return NameSave::Refused;
  if (id) *id = group;
  return NameSave::Saved;
}

db::Result deleteGroup(const RunStatement& run, int32_t countryCode, int32_t groupId) {
  db::Result r = run("DELETE FROM datGroup WHERE foldaid = ?", {groupId});
  if (r == db::Result::Ok) r = run("DELETE FROM datGroupTmp WHERE foldaid = ?", {groupId});
  if (r == db::Result::Ok) r = run("DELETE FROM datFolda WHERE foldaid = ? AND countrycode = ?", {groupId, countryCode});
  return r;
}

db::Result commitMembers(const std::string& database, const std::set<int32_t>& changedGroups) {
  db::Database d;
  if (!openShared(database, d)) return db::Result::FileMissing;
  db::Transaction t(d);
  if (!t.ok()) return t.result();
  for (int32_t g : changedGroups) {
    db::Result r = d.execute("DELETE FROM datGroup WHERE foldaid = ?", {g});
    if (r == db::Result::Ok)
      r = d.execute("INSERT INTO datGroup (tourokuid, foldaid) SELECT tourokuid, foldaid FROM datGroupTmp "
                    "WHERE foldaid = ? ORDER BY rowid",
                    {g});
    if (r != db::Result::Ok) return r;  // rolled back: datGroup as it was
  }
  return t.commit();
}

}  // namespace phonebook
