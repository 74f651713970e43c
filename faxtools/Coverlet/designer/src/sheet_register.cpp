// The cover-sheet register of the fax database.
#include <coverlet/designer/sheet_register.h>
#include <dispatcher/fax_database.h>

#include <plat/db.h>

#include <cstdio>

namespace coverlet::designer {

namespace db = plat::db;

SheetRecord lookupSheetRecord(const std::string& databasePath, const std::string& sheetName) {
  SheetRecord r;
  db::Database d;
  db::Recordset rs;
  if (db::Database::open(databasePath, d) != db::Result::Ok ||
      db::Recordset::openQuery(d, "SELECT foldaid, syurui FROM datCoverlet WHERE nvfold(psfname) = nvfold(?)", {sheetName}, rs) !=
          db::Result::Ok ||
      rs.eof())
    return r;
  r.folderId = int16_t(rs.integer("foldaid"));
  r.kind = rs.isNull("syurui") ? std::string() : rs.text("syurui");
  return r;
}

bool registerSheet(const std::string& databasePath, const std::string& sheetName, const SheetRecord& record) {
  db::Database d;
  db::Recordset rs;
  bool ok = db::Database::open(databasePath, d) == db::Result::Ok &&
            db::Recordset::openTable(d, "datCoverlet", "nvfold(psfname) = nvfold(?)", "", {sheetName}, rs) == db::Result::Ok;
  if (ok && rs.eof()) {
    const std::optional<int32_t> number = dispatcher::nextNumber(d, dispatcher::Numbering::CoverSheet, 0);
    ok = number && rs.addNew() == db::Result::Ok && rs.set("coverletno", *number) == db::Result::Ok;
  } else if (ok) {
    ok = rs.edit() == db::Result::Ok;
  }
  ok = ok && rs.set("psfname", sheetName) == db::Result::Ok && rs.set("foldaid", record.folderId) == db::Result::Ok &&
       rs.set("syurui", record.kind) == db::Result::Ok && rs.update() == db::Result::Ok;
  if (!ok) std::fprintf(stderr, "Coverlet: the sheet \"%s\" cannot be registered in %s\n", sheetName.c_str(), databasePath.c_str());
  return ok;
}

}  // namespace coverlet::designer
