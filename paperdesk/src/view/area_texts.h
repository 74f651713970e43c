#pragma once
// The texts of the document area's view half, read from [Document
// Information] of Paperdesk.cfg when the area is built: the image type
// names, the list form's column titles, units and pictures, the preview's
// labels, and the rename refusal; and the cell texts built from them.
#include <paperdesk/pane_operations.h>

#include <array>
#include <cstdint>
#include <string>

namespace paperdesk {

struct AreaTexts {
  AreaTexts();  // reads every text
  std::string typeNames[7];  // image types 0 to 6
  std::string typeMixture;
  std::string columns[5];  // name, number of pages, size, type, date
  std::string sizeKByte, sizeByte, dateFormat, timeFormat;
  std::string previewLabels[6];  // title, location, pages, type, size, modified
  std::string previewKByte, previewByte, previewPages, previewDateFormat, previewTimeFormat;
  std::string renameError;
};

// 1234567 as "1,234,567" (always ",", whatever the locale).
std::string groupedNumber(uint64_t n);
// Below 1025 bytes the byte count, else kilobytes (rounded up when the
// remainder is above 512), grouped, then `blank` and the unit.
std::string sizeText(uint32_t bytes, const std::string& byteUnit, const std::string& kbUnit, bool blank);
// The type text of a set of image types: the one type's name, the mixture
// text for several; for none `attachedType` (a document of attached files
// only: its first file's type name, or the mixture text when it has none)
// or nothing.
std::string typeText(const AreaTexts& t, uint32_t imageTypes, bool attachOnly, const std::string& attachedType);
class CFdrDocCtrl;
// The list form's five cell texts of a tile: name, pages (none for a
// document of attached files only), size, type and date.
std::array<std::string, 5> listCellTexts(const AreaTexts& t, CFdrDocCtrl& tile);
// A document date by a date picture and a time picture, a blank between.
std::string dateText(const DocumentDate& d, const std::string& datePicture, const std::string& timePicture);

// The characters a document name may not hold, and the text that shows them.
inline constexpr const char* kRefusedNameCharacters = "\\/:,;*?\"<>|";
inline constexpr const char* kRefusedNameText = "\\ / : , ; * ? \" < > |";
bool nameHasRefusedCharacter(const std::string& name);

}  // namespace paperdesk
