// The cover sheet of a send: list, work copy, records and rendering.
#include <dispatcher/cover_prep.h>
#include <faxtools/fax_database.h>
#include <dispatcher/messages.h>
#include <faxtools/settings.h>
#include <faxtools/sheetkit_api.h>

#include <coverlet/fax_database.h>

#include <plat/file.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/text.h>
#include <plat/ui/message_box.h>

#include <charconv>

namespace dispatcher {

namespace mb = plat::ui::mb;

namespace {

// Prepares the cover sheet of a send around one work copy of the chosen sheet. The sheet's fonts
// are read into subjectFont and commentFont, savePsfTextFonts writes them into a fresh work copy,
// and makeCoverSheetTiff renders that copy with the sender and recipient records. The work copy
// must therefore be made before a rendering or a check of the comment's fit. crossAddition_ is
// shared with the owner by reference: it decides which recipient record is used, and it is set
// back to kCoverNone when no sheet is chosen or a rendering fails.
constexpr std::string_view kLoss = "LOSS";
const char* sectionOf(int which) { return which == 0 ? "SUBJECT" : "COMMENT"; }

// A key of a sheet as a 260-character buffer reads it, "LOSS" when missing.
std::string sheetKey(const std::string& path, const char* section, const char* key) {
  // 259 bytes leave room for the terminator of such a buffer. A key that is present but empty
  // gives an empty string, which callers can tell from a missing one.
  std::optional<std::string> v = plat::profile::value(section, key, path);
  return v ? std::string(plat::text::cutAtBoundary(*v, 259)) : std::string(kLoss);
}

// Anything but "0" counts as on, the "-1" that savePsfTextFonts writes as well as an empty value;
// a missing key counts as off.
bool flagOn(const std::string& v) { return v != "0" && v != kLoss; }

}  // namespace

// Tries the sheet out by rendering it without records or texts. The scratch file is removed
// whatever the result, and a failed rendering may not have made one.
bool sheetDrawable(const SheetKitApi& kit, const std::string& psf, const std::string& scratch) {
  int32_t noFitCheck = 0;
  const bool drawn = kit.psfToTiff(psf.c_str(), scratch.c_str(), nullptr, nullptr, nullptr, nullptr, &noFitCheck) == 0;
  if (plat::path::exists(scratch)) plat::file::remove(scratch);
  return drawn;
}

// Rounds by the first decimal digit alone: "10.5" gives "11" and "10.49" gives "10". Text without
// a point comes back unchanged, and ".5" gives an empty string because there is no whole part to
// raise.
std::string roundNumberText(std::string_view text) {
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) return std::string(text);
  const std::string_view whole = text.substr(0, dot);
  const bool up = dot + 1 < text.size() && text[dot + 1] >= '5' && text[dot + 1] <= '9';
  if (!up) return std::string(whole);
  int64_t n = 0;
  const auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), n);
  if (ec != std::errc() || end != whole.data() + whole.size()) return std::string(whole);
  return std::to_string(n + 1);
}

CoverSheetWork::CoverSheetWork(const DispatcherSettings& settings, const SheetKitApi& kit, const Messages& messages,
                               int32_t& crossAddition, CoverPanel& panel)
    : settings_(settings), kit_(kit), messages_(messages), crossAddition_(crossAddition), panel_(panel) {}

std::string CoverSheetWork::sheetPath(std::string_view sheetName) const {
  return plat::path::join(settings_.commonFolder, sheetName);
}

// Entry 0 is always the "none" choice, with the sheets of the database after it. When the database
// cannot be read, the list comes back empty with ok not set. A name that is not found leaves both
// selected and crossAddition_ as they were.
CoverSheetList CoverSheetWork::coverSheetList(std::string_view sheetName) {
  CoverSheetList list;
  plat::db::Database db;
  plat::db::Recordset rs;
  if (!openRecordset(settings_.database, "SELECT psfname FROM datCoverlet", {}, db, rs)) {
    messages_.show({"Message11", "Message27"}, "MessageCaption13", mb::IconWarning);
    return list;
  }
  const std::string none = messages_.labels().get("CrossSelect2");
  list.entries.push_back(none);
  for (; !rs.eof(); rs.moveNext()) list.entries.emplace_back(plat::text::trim(rs.text("psfname")));
  list.ok = true;
  if (!sheetName.empty() && sheetName != none) {
    // Starts at 1 to pass over the "none" entry; the first match wins.
    for (size_t i = 1; i < list.entries.size(); ++i)
      if (list.entries[i] == sheetName) {
        list.selected = static_cast<int>(i);
        break;
      }
  } else {
    list.selected = 0;
    crossAddition_ = kCoverNone;
  }
  return list;
}

// Always returns a usable record: an empty one after the warning when the database cannot be
// opened, and the one senderRecord makes from null when the book has no own entry.
CoverFieldRecord CoverSheetWork::readOwnSenderRecord() {
  plat::db::Database db;
  if (!plat::path::exists(settings_.database) ||
      plat::db::Database::open(settings_.database, db, {plat::db::Access::ReadOnly}) != plat::db::Result::Ok) {
    messages_.show({"Message54"}, "MessageCaption13", mb::IconWarning);
    return coverlet::emptyRecord();
  }
  const std::optional<coverlet::PhonebookParticulars> own = coverlet::ownEntry(db);
  return coverlet::senderRecord(own ? &*own : nullptr);
}

void CoverSheetWork::fillSampleCoverRecords() {
  using namespace coverlet;
  struct Sample {
    int field;
    const char* recipient;
    const char* sender;  // null: not written
  };
  // The sender has no honorific, so its label numbers fall one behind from there on: mail is
  // DefaultRec7 for the recipient but DefaultSnd6 for the sender.
  static constexpr Sample kSamples[] = {
      {kFieldAddress, "DefaultRec0", "DefaultSnd0"},       {kFieldCompany, "DefaultRec1", "DefaultSnd1"},
      {kFieldCountry, "DefaultRec2", "DefaultSnd2"},       {kFieldTitle, "DefaultRec3", "DefaultSnd3"},
      {kFieldOutsideFax, "DefaultRec4", "DefaultSnd4"},    {kFieldOutsideTel, "DefaultRec5", "DefaultSnd5"},
      {kFieldHonorific, "DefaultRec6", nullptr},           {kFieldMail, "DefaultRec7", "DefaultSnd6"},
      {kFieldExtensionFax, "DefaultRec8", "DefaultSnd7"},  {kFieldExtensionTel, "DefaultRec9", "DefaultSnd8"},
      {kFieldName, "DefaultRec10", "DefaultSnd9"},         {kFieldDepartment, "DefaultRec11", "DefaultSnd10"},
  };
  const Labels& labels = messages_.labels();
  for (const Sample& s : kSamples) {
    setField(recipient, s.field, labels.get(s.recipient));
    if (s.sender) setField(sender, s.field, labels.get(s.sender));
  }
}

// A null row means a sample rendering with placeholder records. False is returned only when the
// comment does not fit; any other failure returns true with rendered set to false, so a caller
// must look at rendered before using the target.
bool CoverSheetWork::makeCoverSheetTiff(const coverlet::RecipientRow* row, const std::string& target,
                                        int32_t commentCheck) {
  if (row != nullptr) {
    sender = readOwnSenderRecord();
    if (crossAddition_ == kCoverPerRecipient) recipient = coverlet::recipientRecord(row);
    if (crossAddition_ == kCoverCommon) recipient = coverlet::recipientRecord(nullptr);
  } else {
    fillSampleCoverRecords();
  }
  // Removed first, so that a failed rendering cannot leave an earlier picture to be taken for the
  // new one.
  if (plat::path::exists(target)) plat::file::remove(target);

  const Labels& labels = messages_.labels();
  const std::string subject = panel_.subjectText(), comment = panel_.commentText();
  bool subjectPresent = !subject.empty(), commentEmpty = comment.empty();
  // In a real send, default texts left untouched count as not typed and are not printed; otherwise
  // they are drawn like any other text.
  if (sending) {
    subjectPresent = subjectPresent && subject != labels.get("DefaultSubject");
    commentEmpty = commentEmpty || comment == labels.get("DefaultComment");
  }
  int32_t check = commentCheck;
  const int32_t r = kit_.psfToTiff(settings_.workCoverSheet.c_str(), target.c_str(), &recipient, &sender,
                                   commentEmpty ? nullptr : comment.c_str(), subjectPresent ? subject.c_str() : nullptr,
                                   &check);
  if (r == IMG_ERR_COMMENT) {
    messages_.show({"Message72"}, "MessageCaption9", mb::IconWarning);
    return false;
  }
  // The send goes on without a cover sheet. failureReported keeps the warning from coming up again
  // at each further failure, until a rendering succeeds and clears it.
  if (r != IMG_OK) {
    crossAddition_ = kCoverNone;
    panel_.disableTextBoxes();
    rendered = false;
    if (!failureReported) {
      messages_.show({"Message55"}, "MessageCaption6", mb::IconWarning);
      failureReported = true;
    }
    return true;
  }
  rendered = true;
  failureReported = false;
  return true;
}

// Takes the font of the subject (which 0) or the comment from the sheet itself, not from the work
// copy. Without a font name nothing is changed.
void CoverSheetWork::loadPsfTextFont(int which, std::string_view sheetName) {
  if (crossAddition_ == kCoverNone) return;
  const std::string path = sheetPath(sheetName);
  const char* section = sectionOf(which);
  const std::string name = sheetKey(path, section, "FONTNAME0");
  if (name == kLoss) return;
  TextFont& font = which == 0 ? subjectFont : commentFont;
  font.name = name;
  // A size that is missing or no number keeps the size the font had.
  const std::string size = roundNumberText(sheetKey(path, section, "FONTSIZE0"));
  int32_t points = 0;
  // The whole text must be a positive number: "10.5" has become "11" and is taken, while "LOSS",
  // "0" or "12pt" is not.
  if (auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), points);
      ec == std::errc() && end == size.data() + size.size() && points > 0)
    font.size = points;
  font.italic = flagOn(sheetKey(path, section, "FONTITALIC0"));
  font.bold = flagOn(sheetKey(path, section, "FONTBOLD0"));
  font.underline = flagOn(sheetKey(path, section, "FONTUNDER0"));
  font.strikeout = flagOn(sheetKey(path, section, "FONTST0"));
  if (settings_.fontSwitch == 1) panel_.showFont(which, font);
}

// A sheet has the frame when its TOP0 key is there and not empty. With no cover sheet in use the
// answer is no, so savePsfTextFonts then writes no fonts.
bool CoverSheetWork::psfHasTextFrame(int which, std::string_view sheetName) const {
  if (crossAddition_ == kCoverNone) return false;
  const std::string top = sheetKey(sheetPath(sheetName), sectionOf(which), "TOP0");
  return !top.empty() && top != kLoss;
}

bool CoverSheetWork::savePsfTextFonts() {
  const bool subject = psfHasTextFrame(0, settings_.coverSheetName);
  const bool comment = psfHasTextFrame(1, settings_.coverSheetName);
  const std::string chosen = sheetPath(settings_.coverSheetName);
  std::vector<uint8_t> bytes;
  if (settings_.coverSheetName.empty() || !plat::path::exists(chosen) ||
      plat::file::readWhole(chosen, bytes) != plat::file::Status::Ok) {
    messages_.show({"Message16"}, "MessageCaption5", mb::IconWarning);
    return false;
  }
  const std::string& work = settings_.workCoverSheet;
  // The content is replaced before the fonts are written, as the copy would wipe them out. The
  // chosen sheet itself is only read.
  if (plat::file::replaceContent(work, bytes) != plat::file::Status::Ok) return false;
  auto write = [&](int which, const TextFont& f) {
    const char* section = sectionOf(which);
    auto flag = [](bool on) { return on ? "-1" : "0"; };
    plat::profile::writeString(section, "FONTNAME0", f.name.c_str(), work);
    plat::profile::writeString(section, "FONTSIZE0", std::to_string(f.size).c_str(), work);
    plat::profile::writeString(section, "FONTITALIC0", flag(f.italic), work);
    plat::profile::writeString(section, "FONTBOLD0", flag(f.bold), work);
    plat::profile::writeString(section, "FONTUNDER0", flag(f.underline), work);
    plat::profile::writeString(section, "FONTST0", flag(f.strikeout), work);
  };
  // Fonts go only into sections whose frame exists, so a sheet without a comment frame gains no
  // COMMENT keys.
  if (subject) write(0, subjectFont);
  if (comment) write(1, commentFont);
  return true;
}

// Judged against the work copy and the fonts last saved in it. Only the comment error counts as
// not fitting; any other result passes here.
bool CoverSheetWork::commentFits(const std::string& comment) const {
  return kit_.cmmtChk(settings_.workCoverSheet.c_str(), comment.c_str()) != IMG_ERR_COMMENT;
}

}  // namespace dispatcher
