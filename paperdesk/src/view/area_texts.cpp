// The document area's view texts and the cells of the list form.
#include "area_texts.h"

#include <paperdesk/app.h>
#include <plat/date_format.h>

#include <bit>

namespace paperdesk {

// Each table row ties a configuration key and its default to the member that receives the text, so
// a new text needs only a member and a row. The order of typeNames matters: typeText uses the
// position of an image type's bit as the index.
AreaTexts::AreaTexts() {
  const struct {
    const char* key;
    const char* def;
    std::string* into;
  } table[] = {
      {"TypeBlackWhiteName", "Monochrome", &typeNames[0]},
      {"Type16GrayscaleName", "Grayscale", &typeNames[1]},
      {"Type256GrayscaleName", "Grayscale", &typeNames[2]},
      {"Type8RGBColorImageName", "Index color", &typeNames[3]},
      {"Type16RGBColorImageName", "Index color", &typeNames[4]},
      {"Type256RGBColorImageName", "Index color", &typeNames[5]},
      {"Type16millionRGBColorImageName", "Full color", &typeNames[6]},
      {"TypeMixtureImageName", "Mixtured", &typeMixture},
      {"ListViewNameColumnName", "Name", &columns[0]},
      {"ListViewNumberOfPageColumnName", "Number of pages", &columns[1]},
      {"ListViewSizeColumnName", "Size", &columns[2]},
      {"ListViewTypeColumnName", "Type", &columns[3]},
      {"ListViewDateColumnName", "Date", &columns[4]},
      {"ListViewSizeKByteName", "KB", &sizeKByte},
      {"ListViewSizeByteName", "B", &sizeByte},
      {"ListViewDateFormat", "MMM d','yyyy", &dateFormat},
      {"ListViewTimeFormat", "h':'mm':'ss tt", &timeFormat},
      {"ListViewTmbTitleTxtName", "Title :", &previewLabels[0]},
      {"ListViewTmbPlaceTxtName", "Location :", &previewLabels[1]},
      {"ListViewTmbPgsTxtName", "Number of pages :", &previewLabels[2]},
      {"ListViewTmbTypeTxtName", "Type :", &previewLabels[3]},
      {"ListViewTmbDataSizeName", "Size :", &previewLabels[4]},
      {"ListViewTmbDateTxtName", "Modified :", &previewLabels[5]},
      {"ListViewTmbSizeKByteName", "KB", &previewKByte},
      {"ListViewTmbSizeByteName", "bytes", &previewByte},
      {"ListViewTmbPageName", "page(s)", &previewPages},
      {"ListViewTmbDateFormat", "MM'/'dd'/'yyyy", &previewDateFormat},
      {"ListViewTmbTimeFormat", "hh':'mm tt", &previewTimeFormat},
      {"RenameErrorMessage", "The following character cannot be used for a document name.", &renameError},
  };
  const std::string& path = CPaperdeskApp::current().GetConfigFilePath();
  for (const auto& t : table) CPaperdeskApp::GetConfigString("Document Information", t.key, t.def, *t.into, path);
}

std::string groupedNumber(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets one
    // with six left and one with three left, giving 1,234,567. The test on i keeps 123 from
    // starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string sizeText(uint32_t bytes, const std::string& byteUnit, const std::string& kbUnit, bool blank) {
  const std::string gap = blank ? " " : "";
  // Exactly 1024 bytes is still shown in bytes, as 1,024.
  if (bytes < 1025) return groupedNumber(bytes) + gap + byteUnit;
  // Rounds to the nearest KB with an exact half going down: 1536 bytes give 1, 1537 give 2.
  // Working from the remainder avoids adding to bytes, which could overflow near the 32-bit limit.
  const uint64_t kb = bytes / 1024 + (bytes % 1024 > 512 ? 1 : 0);
  return groupedNumber(kb) + gap + kbUnit;
}

std::string typeText(const AreaTexts& t, uint32_t imageTypes, bool attachOnly, const std::string& attachedType) {
  // Seven bits are kept, one for each entry of typeNames, so the index below stays within 0 to 6.
  imageTypes &= 0x7F;
  // A single bit names its type: 0x04 gives typeNames[2], while 0x05 has two bits and falls
  // through to the mixture text.
  if (std::popcount(imageTypes) == 1) return t.typeNames[std::countr_zero(imageTypes)];
  if (imageTypes != 0) return t.typeMixture;
  // No image type at all: the text stays empty unless the document consists of attachments only,
  // which show the attached type or, lacking one, the mixture text.
  if (!attachOnly) return {};
  return attachedType.empty() ? t.typeMixture : attachedType;
}

std::string dateText(const DocumentDate& d, const std::string& datePicture, const std::string& timePicture) {
  plat::datetime::LocalTime t;
  t.year = d.year, t.month = d.month, t.day = d.day, t.hour = d.hour, t.minute = d.minute, t.second = d.second;
  // Date and time are formatted by separate pictures and joined by one space.
  return plat::datetime::formatDate(datePicture, t) + " " + plat::datetime::formatTime(timePicture, t);
}

// One refused character anywhere is enough; an empty name contains none and gives false.
bool nameHasRefusedCharacter(const std::string& name) {
  return name.find_first_of(kRefusedNameCharacters) != std::string::npos;
}

}  // namespace paperdesk
