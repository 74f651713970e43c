// The fax tools' first cover sheet: the sheet the send options choose
// until the user picks another ("Quick.psf"), in the common folder and
// registered in the fax database under a first cover-sheet group, which
// the cover-sheet editor files new sheets under.
#include "steps.h"

#include <coverlet/cover_sheet.h>
#include <coverlet/field_record.h>

#include <plat/db.h>
#include <plat/path.h>

namespace suitesetup {

namespace {

constexpr const char* kSheet = "Quick.psf";
constexpr const char* kGroup = "General";
constexpr const char* kKind = "Standard";
constexpr int kGroupId = 1;
constexpr int kCountryCode = 1;

coverlet::TextFrame frame(float top, float left, float width, float height, float size, bool bold = false) {
  coverlet::TextFrame f;
  f.top = top;
  f.left = left;
  f.width = width;
  f.height = height;
  f.font.name = "DejaVu Sans";
  f.font.size = size;
  f.font.bold = bold;
  return f;
}

// A one-page sheet: the title, the recipient's and the sender's name and
// company, the subject and the comment.
coverlet::CoverSheet quickSheet() {
  coverlet::CoverSheet sheet;
  coverlet::FreeTextFrame title;
  title.frame = frame(80, 100, 1300, 120, 28, true);
  title.lines = {"FAX"};
  sheet.freeTexts.push_back(title);
  sheet.recipient[coverlet::kFieldName] = frame(320, 100, 1300, 70, 14, true);
  sheet.recipient[coverlet::kFieldCompany] = frame(400, 100, 1300, 60, 12);
  sheet.sender[coverlet::kFieldName] = frame(540, 100, 1300, 60, 12);
  sheet.sender[coverlet::kFieldCompany] = frame(610, 100, 1300, 60, 12);
  sheet.subject = frame(760, 100, 1300, 70, 13, true);
  sheet.comment = frame(860, 100, 1300, 600, 11);
  coverlet::SheetLine rule;
  rule.sx = 100;
  rule.ex = 1400;
  rule.sy = rule.ey = 240;
  rule.width = 3;
  sheet.lines.push_back(rule);
  return sheet;
}

}  // namespace

bool installCoverSheet(Installation& out) {
  const std::string common = plat::path::join(out.programFolder, "common");
  const std::string sheet = plat::path::join(common, kSheet);
  if (!plat::path::ensureFolder(common)) {
    return failOnFileSystem(out, "cannot make " + common);
  }
  if (!plat::path::exists(sheet) && coverlet::writeCoverSheet(sheet, quickSheet()) != coverlet::WriteStatus::Ok) {
    return failOnFileSystem(out, "cannot write " + sheet);
  }
  plat::db::Database db;
  if (plat::db::Database::open(plat::path::join(out.programFolder, "DeDid.mdb"), db) != plat::db::Result::Ok) {
    out.error = "the fax database does not open";
    return false;
  }
  constexpr plat::db::Result ok = plat::db::Result::Ok;
  auto count = [&](std::string_view sql, const plat::db::Params& params) {
    plat::db::Value n;
    return db.scalar(sql, params, n) == ok ? n.asInteger() : -1;
  };
  // Groups and sheets the user made since an earlier run stay as they are.
  const bool done =
      (count("SELECT COUNT(*) FROM datFolda WHERE foldaid BETWEEN 1 AND 99 AND countrycode = ?", {kCountryCode}) > 0 ||
       db.execute("INSERT INTO datFolda (foldaid, foldaname, countrycode) VALUES (?, ?, ?)",
                  {kGroupId, kGroup, kCountryCode}) == ok) &&
      (count("SELECT COUNT(*) FROM datCoverlet WHERE lower(psfname) = lower(?)", {kSheet}) > 0 ||
       db.execute("INSERT INTO datCoverlet (coverletno, psfname, foldaid, syurui) "
                  "VALUES ((SELECT COALESCE(MAX(coverletno), -1) + 1 FROM datCoverlet), ?, ?, ?)",
                  {kSheet, kGroupId, kKind}) == ok);
  db.close();
  if (!done) {
    out.error = "the cover sheet cannot be registered in the fax database";
    return false;
  }
  out.report.push_back(std::string("Cover sheets: ") + kSheet + " in the group \"" + kGroup + "\"");
  return true;
}

}  // namespace suitesetup
