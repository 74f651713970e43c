// RenderSheetBitmap and RenderFieldBitmap: the sheet file and the fax
// database read, the page drawn on a 1-bit surface and written as a
// bitmap file in the work folder.
#include <coverlet/preview_render.h>

#include <coverlet/preview_helpers.h>

#include "psf_keys.h"

#include <plat/bytes.h>
#include <plat/db.h>
#include <plat/file.h>
#include <plat/path.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace coverlet {

namespace {

namespace gfx = plat::gfx;
namespace db = plat::db;

constexpr int kRowsAtOnce = 10;


// The sheet file of a plain name in the common folder; none for any other
// name or a file that cannot be read.
std::optional<PsfLookup> readSheet(const PreviewSetting& setting, const std::string& psfname) {
  if (!plat::path::isPlainFileName(psfname)) return std::nullopt;
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(plat::path::join(setting.commonFolder, psfname), bytes) != plat::file::Status::Ok)
    return std::nullopt;
  return PsfLookup(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool removeOld(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return !ec && !std::filesystem::exists(path, ec);
}

// The phone-book columns and the flag columns of the field numbers 0 to 11.
constexpr const char* kColumns[12] = {"name",      "companyname", "address",   "syozoku",    "yakusyoku", "naisentel",
                                      "gaisentel", "naisenfax",   "gaisenfax", "mailaddress", "countryno", "keisyou"};
constexpr const char* kFlagColumns[12] = {"nameflg", "comflg",  "addflg",  "syozokuflg", "yakuflg",    "ntelflg",
                                          "gtelflg", "nfaxflg", "gfaxflg", "mailaddflg", "countryflg", "keisyouflg"};

// The field texts of a phone-book entry for a sheet: a column whose flag
// in the sheet's datHyouji row of `side` is "1"; all empty without the
// entry.  False for a fault: no datCoverlet row for the name, or an entry
// without the sheet's flag row.  A Null column is the empty text (what an
// import leaves in some columns).
bool fieldTexts(db::Database& d, const std::string& psfname, const char* side, int16_t tourokuid, size_t fields,
                std::array<std::string, 12>& out) {
  out = {};
  db::Value number;
  if (d.scalar("SELECT coverletno FROM datCoverlet WHERE nvfold(psfname) = nvfold(?) ORDER BY psfname = ? DESC, rowid",
               {psfname, psfname}, number) != db::Result::Ok || number.isNull())
    return false;
  db::Recordset entry;
  if (db::Recordset::openQuery(d, "SELECT * FROM datPhonebook WHERE tourokuid = ?", {int32_t(tourokuid)}, entry) !=
      db::Result::Ok)
    return false;
  if (entry.eof()) return true;
  db::Recordset flags;
  if (db::Recordset::openQuery(d, "SELECT * FROM datHyouji WHERE coverletno = ? AND hassinck = ?",
                               {number, std::string(side)}, flags) != db::Result::Ok ||
      flags.eof())
    return false;
  for (size_t i = 0; i < fields; ++i) {
    if (!flags.hasField(kFlagColumns[i]) || flags.isNull(kFlagColumns[i]) || flags.text(kFlagColumns[i]) != "1")
      continue;
    if (entry.hasField(kColumns[i]) && !entry.isNull(kColumns[i])) out[i] = entry.text(kColumns[i]);
  }
  return true;
}

// A 1-bit bitmap file (any depth the kit reads, reduced to black and white)
// as a page surface.
gfx::Surface loadPage(const std::string& path) {
  plat::imagekit::Bitmap bmp;
  if (plat::imagekit::load(path, 1, 1, bmp) != plat::imagekit::Status::Ok || bmp.bits() != 1) return {};
  gfx::Surface page = gfx::Surface::create(int(bmp.width()), int(bmp.height()), gfx::PixelFormat::Mono1);
  if (!page) return page;
  const uint8_t* pal = bmp.palette();
  const bool zeroIsWhite = pal[0] + pal[1] + pal[2] > pal[4] + pal[5] + pal[6];
  const size_t bytes = gfx::rowBytes(page.width(), gfx::PixelFormat::Mono1);
  for (int y = 0; y < page.height(); ++y) {
    const uint8_t* in = bmp.row(bmp.height() - 1 - uint32_t(y));
    uint8_t* out = page.row(y);
    for (size_t b = 0; b < bytes; ++b) out[b] = zeroIsWhite ? in[b] : uint8_t(~in[b]);
    if (const int extra = page.width() % 8) out[bytes - 1] &= uint8_t(0xFF << (8 - extra));
  }
  return page;
}

}  // namespace

bool writeMonoBitmap(const std::string& path, const gfx::Surface& page) {
  if (!page || page.format() != gfx::PixelFormat::Mono1) return false;
  const uint32_t rowSize = uint32_t(gfx::rowBytes(page.width(), gfx::PixelFormat::Mono1, 4));
  const uint32_t used = uint32_t(gfx::rowBytes(page.width(), gfx::PixelFormat::Mono1));
  uint8_t head[62] = {'B', 'M'};
  plat::bytes::putLe32(head + 2, 62 + uint32_t(page.height()) * rowSize);
  plat::bytes::putLe32(head + 10, 62);
  plat::bytes::putLe32(head + 14, 40);
  plat::bytes::putLe32(head + 18, uint32_t(page.width()));
  plat::bytes::putLe32(head + 22, uint32_t(page.height()));
  plat::bytes::putLe16(head + 26, 1);
  plat::bytes::putLe16(head + 28, 1);
  std::memset(head + 58, 255, 3);  // colour 1 white; colour 0 black
  const std::string part = path + ".part";
  std::FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head;
  // Ten rows at a time, bottom row first; 1 is white in the file, black on
  // the page, and the padding stays zero.
  std::vector<uint8_t> rows(size_t(rowSize) * kRowsAtOnce);
  const int lastBits = page.width() % 8;
  for (int done = 0; ok && done < page.height(); done += kRowsAtOnce) {
    const int n = std::min(kRowsAtOnce, page.height() - done);
    std::fill(rows.begin(), rows.end(), uint8_t(0));
    for (int r = 0; r < n; ++r) {
      const uint8_t* in = page.row(page.height() - 1 - done - r);
      uint8_t* out = rows.data() + size_t(r) * rowSize;
      for (uint32_t b = 0; b < used; ++b) out[b] = uint8_t(~in[b]);
      if (lastBits) out[used - 1] &= uint8_t(0xFF << (8 - lastBits));
    }
    ok = std::fwrite(rows.data(), rowSize, size_t(n), f) == size_t(n);
  }
  ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(part, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(part, ec);
    return false;
  }
  return true;
}

std::string renderSheetBitmap(const PreviewSetting& setting, const std::string& psfname) {
  const std::string out = plat::path::join(setting.workFolder, kSheetBitmap);
  db::Database d;
  if (db::Database::open(setting.databasePath, d) != db::Result::Ok || !removeOld(out)) return kRenderFailed;
  const std::optional<PsfLookup> sheet = readSheet(setting, psfname);
  if (!sheet) return kRenderFailed;
  const std::optional<gfx::Size> size = sheetPageSize(*sheet);
  if (!size) return kRenderFailed;
  SheetContent content;
  content.dpi = setting.dpi;
  content.programFolder = setting.programFolder;
  // The sender's texts only when the sheet has a sender frame.
  bool anySender = false;
  for (int j = 0; j < 11; ++j) anySender = anySender || sheet->find(keys::kSender, keys::indexed(keys::kTop, size_t(j)));
  if (anySender) {
    std::array<std::string, 12> texts;
    if (!fieldTexts(d, psfname, "0", 0, 11, texts)) return kRenderFailed;
    std::copy_n(texts.begin(), 11, content.sender.begin());
  }
  content.dateText = [&](int16_t dateNo) { return formatCoverDate(d, setting.today, dateNo); };
  const std::optional<std::string> comment =
      readQuotedTextFile(plat::path::join(setting.programFolder, "cmtfile.txt"));
  if (!comment) return kRenderFailed;  // a file too short to hold a quoted text
  content.comment = *comment;
  gfx::Surface page = gfx::Surface::create(size->width, size->height, gfx::PixelFormat::Mono1);
  if (!page) return kRenderFailed;
  gfx::DeviceContext dc(page);
  if (!drawSheet(dc, *sheet, content) || !writeMonoBitmap(out, page)) return kRenderFailed;
  return out;
}

std::string renderFieldBitmap(const PreviewSetting& setting, const std::string& psfname, int16_t tourokuid) {
  const std::string in = plat::path::join(setting.workFolder, kSheetBitmap);
  const std::string out = plat::path::join(setting.workFolder, kFieldBitmap);
  db::Database d;
  if (db::Database::open(setting.databasePath, d) != db::Result::Ok || !removeOld(out)) return kRenderFailed;
  gfx::Surface page = loadPage(in);
  if (!page) return kRenderFailed;
  const std::optional<PsfLookup> sheet = readSheet(setting, psfname);
  if (!sheet) return kRenderFailed;
  std::array<std::string, 12> texts;
  if (tourokuid != 0 && !fieldTexts(d, psfname, "1", tourokuid, 12, texts)) return kRenderFailed;
  gfx::DeviceContext dc(page);
  if (!drawRecipientFields(dc, *sheet, texts, setting.dpi) || !writeMonoBitmap(out, page)) return kRenderFailed;
  return out;
}

}  // namespace coverlet
