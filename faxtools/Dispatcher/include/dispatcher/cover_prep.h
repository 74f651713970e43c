#pragma once
// Cover-sheet preparation: the list of registered sheets, the work copy
// "CStmp.psf" of the chosen sheet with the subject and comment fonts, the
// sender and recipient records, and the rendering of the page through
// SheetKit's ImgPsfToTiff.
#include <coverlet/field_record.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dispatcher {

struct DispatcherSettings;
struct SheetKitApi;
class Messages;

// CrossAddition: a cover sheet per recipient, one common to all, none.
enum CoverMode : int32_t { kCoverPerRecipient = 0, kCoverCommon = 1, kCoverNone = 2 };

// The font of the subject or the comment.  Sizes are whole points, as
// SheetKit reads FONTSIZE0.
struct TextFont {
  std::string name;
  int32_t size = 10;
  bool italic = false, bold = false, underline = false, strikeout = false;
  bool operator==(const TextFont&) const = default;
};

// What the send panel gives the cover sheet and takes back.
class CoverPanel {
 public:
  virtual ~CoverPanel() = default;
  virtual std::string subjectText() const = 0;  // Text2
  virtual std::string commentText() const = 0;  // Text3
  // With FontSwitch 1: the face and the four styles for a box (0 subject, 1 comment).
  virtual void showFont(int which, const TextFont& font) = 0;
  // A failed rendering: both boxes disabled and greyed.
  virtual void disableTextBoxes() = 0;
};

// The entries of the cover-sheet list (Combo1).
struct CoverSheetList {
  bool ok = false;
  std::vector<std::string> entries;  // the CrossSelect2 text first, then every registered sheet
  int selected = -1;                 // -1: none
};

// Whether SheetKit draws the sheet file `psf` (with no particulars) into
// the scratch TIFF `scratch`, which is removed again: a damaged or foreign
// file is refused where it is registered, not at the first send.
bool sheetDrawable(const SheetKitApi& kit, const std::string& psf, const std::string& scratch);

// RoundNumberText: the whole part of a decimal text, plus 1 when the first
// digit after the point is above 4; a text without a point unchanged.
std::string roundNumberText(std::string_view text);

class CoverSheetWork {
 public:
  CoverSheetWork(const DispatcherSettings& settings, const SheetKitApi& kit, const Messages& messages,
                 int32_t& crossAddition, CoverPanel& panel);

  // FillCoverSheetCombo: the list with `sheetName` selected; Message11 and
  // Message27 when the register cannot be read.
  CoverSheetList coverSheetList(std::string_view sheetName);
  // ReadOwnSenderRecord: the own entry (tourokuid 0); Message54 when the
  // database cannot be opened.
  CoverFieldRecord readOwnSenderRecord();
  // FillSampleCoverRecords: both records with the DefaultRec and DefaultSnd texts.
  void fillSampleCoverRecords();
  // MakeCoverSheetTiff: renders "CStmp.psf" into `target` for `row` (null:
  // the sample rendering of the preview).  Per recipient the recipient
  // record is made from the row alone (the extension fax, the mail address
  // and the country number stay empty, so no earlier sample text reaches a
  // real page); a common sheet has blank recipient fields.  False when the
  // comment does not fit (commentCheck 1); other failures switch the send to
  // no cover sheet and give true.
  bool makeCoverSheetTiff(const coverlet::RecipientRow* row, const std::string& target, int32_t commentCheck);
  // LoadPsfTextFont and PsfHasTextFrame for a sheet of the common folder
  // (which 0 subject, 1 comment).
  void loadPsfTextFont(int which, std::string_view sheetName);
  bool psfHasTextFrame(int which, std::string_view sheetName) const;
  // SavePsfTextFonts: the chosen sheet copied over "CStmp.psf" with the
  // fonts of its frames; Message16 (false) when the sheet is missing.
  bool savePsfTextFonts();
  // ImgCmmtChk of the comment against the COMMENT frame of "CStmp.psf":
  // false only when it does not fit (other results let the text stand).
  bool commentFits(const std::string& comment) const;

  TextFont subjectFont, commentFont;
  CoverFieldRecord sender = coverlet::emptyRecord();
  CoverFieldRecord recipient = coverlet::emptyRecord();
  bool rendered = false;         // the last rendering succeeded
  bool failureReported = false;  // Message55 shown since the last success
  bool sending = false;          // the send command runs

 private:
  std::string sheetPath(std::string_view sheetName) const;
  const DispatcherSettings& settings_;
  const SheetKitApi& kit_;
  const Messages& messages_;
  int32_t& crossAddition_;
  CoverPanel& panel_;
};

}  // namespace dispatcher
