// The cover-sheet groups of the fax database.
#include <coverlet/designer/sheet_groups.h>
#include <faxtools/ansi_text.h>
#include <faxtools/fax_database.h>

#include <plat/db.h>
#include <plat/path.h>
#include <plat/text.h>

namespace coverlet::designer {

namespace db = plat::db;

namespace {

constexpr size_t kGroupNameBytes = 32;

bool openGroups(const std::string& path, db::Database& d) {
  return plat::path::exists(path) && db::Database::open(path, d) == db::Result::Ok;
}

SheetGroup groupOf(const std::vector<db::Value>& row) {
  return {int16_t(row[0].asInteger()), row[1].isNull() ? std::string() : row[1].asText()};
}

}  // namespace

std::optional<GroupTree> readGroupTree(const std::string& databasePath, int16_t countryCode) {
  db::Database d;
  if (!openGroups(databasePath, d)) return std::nullopt;
  GroupTree t;
  if (d.forEach("SELECT foldaid, foldaname FROM datFolda WHERE countrycode = ? AND foldaid BETWEEN 0 AND 99 "
                "ORDER BY rowid",
                {int32_t(countryCode)}, [&](const std::vector<db::Value>& row) {
                  SheetGroup g = groupOf(row);
                  if (g.id != 0) t.groups.push_back(std::move(g));
                  else if (!t.root) t.root = std::move(g.name);
                  return true;
                }) != db::Result::Ok)
    return std::nullopt;
  return t;
}

std::optional<std::vector<SheetGroup>> readGroups(const std::string& databasePath, int16_t countryCode) {
  db::Database d;
  if (!openGroups(databasePath, d)) return std::nullopt;
  std::vector<SheetGroup> out;
  if (d.forEach("SELECT foldaid, foldaname FROM datFolda WHERE foldaid > 0 AND foldaid < 100 AND countrycode = ? "
                "ORDER BY foldaid",
                {int32_t(countryCode)}, [&](const std::vector<db::Value>& row) {
                  out.push_back(groupOf(row));
                  return true;
                }) != db::Result::Ok)
    return std::nullopt;
  return out;
}

GroupSave saveGroup(const std::string& databasePath, int16_t countryCode, int editId, const std::string& typed,
                    unsigned codePage) {
  db::Database d;
  if (!openGroups(databasePath, d)) return GroupSave::Failed;
  // The name tested is the one stored: two names alike in their first 32
  // bytes are one name.
  const std::string name = dispatcher::leftAnsiBytes(typed, kGroupNameBytes, codePage);
  db::Transaction t(d);
  if (!t.ok()) return GroupSave::Failed;
  db::Value same;
  if (d.scalar("SELECT COUNT(*) FROM datFolda WHERE countrycode = ? AND foldaid < 100 "
               "AND nvfold(trim(foldaname)) = nvfold(?)",
               {int32_t(countryCode), std::string(plat::text::trim(name))}, same) != db::Result::Ok)
    return GroupSave::Failed;
  if (same.asInteger() > 0) return GroupSave::Taken;
  int64_t changed = 0;
  if (editId != -1) {
    if (d.execute("UPDATE datFolda SET foldaname = ? WHERE foldaid = ? AND countrycode = ?",
                  {name, int32_t(editId), int32_t(countryCode)}, &changed) != db::Result::Ok)
      return GroupSave::Failed;
    if (changed == 0) return GroupSave::Gone;
  } else {
    const std::optional<int32_t> id = dispatcher::nextNumber(d, dispatcher::Numbering::SheetFolder, countryCode);
    if (!id) {
      db::Value used;
      const bool read = d.scalar("SELECT COUNT(*) FROM datFolda WHERE foldaid BETWEEN 1 AND 99 AND countrycode = ?",
                                 {int32_t(countryCode)}, used) == db::Result::Ok;
      return read && used.asInteger() >= 99 ? GroupSave::Full : GroupSave::Failed;
    }
    if (d.execute("INSERT INTO datFolda (foldaid, foldaname, countrycode) VALUES (?, ?, ?)",
                  {*id, name, int32_t(countryCode)}) != db::Result::Ok)
      return GroupSave::Failed;
  }
  return t.commit() == db::Result::Ok ? GroupSave::Saved : GroupSave::Failed;
}

GroupDelete deleteGroup(const std::string& databasePath, int16_t countryCode, int id) {
  db::Database d;
  if (!openGroups(databasePath, d)) return GroupDelete::Failed;
  db::Transaction t(d);
  if (!t.ok()) return GroupDelete::Failed;
  db::Value sheets;
  if (d.scalar("SELECT COUNT(*) FROM datCoverlet WHERE foldaid = ?", {int32_t(id)}, sheets) != db::Result::Ok)
    return GroupDelete::Failed;
  if (sheets.asInteger() > 0) return GroupDelete::HoldsSheets;
  if (d.execute("DELETE FROM datFolda WHERE foldaid = ? AND countrycode = ?", {int32_t(id), int32_t(countryCode)}) !=
          db::Result::Ok ||
      t.commit() != db::Result::Ok)
    return GroupDelete::Failed;
  return GroupDelete::Deleted;
}

}  // namespace coverlet::designer
