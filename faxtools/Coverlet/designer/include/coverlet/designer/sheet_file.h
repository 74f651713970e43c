#pragma once
// The sheet file in the designer: ReadPsfFile turns a ".psf" file into the
// frames of the designer's arrays, WritePsfFile writes the arrays back.
// What reaches the user (boxes, questions) and what needs the database or
// the picture loader comes through the services.
#include <coverlet/designer/sheet_model.h>

#include <functional>
#include <string>

namespace coverlet::designer {

struct SheetServices {
  // A beep and a box with the warning icon and OK.
  std::function<void(const std::string& text, const std::string& title)> warn;
  // A beep and a Yes/No question with the warning icon; true for Yes.
  std::function<bool(const std::string& text, const std::string& title)> askYesNo;
  // The sample text of a date format (FormatDate with today's date).
  std::function<std::string(int dateNo)> formatDate;
  // The fixed parts of a date format, for the file's readers.
  std::function<DateParts(int dateNo)> dateParts;
  // The picture of a file; none when it is missing or no picture.
  std::function<Picture(const std::string& nativePath)> loadPicture;
  // A free-text frame's text as its box shows it, with CR CR LF where the
  // box wraps a line; unset: the text as it is.
  std::function<std::string(const Item& frame)> boxText;
  // The program folder (native), against which relative picture names
  // are resolved.
  std::string programFolder;
};

// How a load ended.
enum class LoadEnd {
  Complete,        // the designer holds the file's sheet
  NotASheet,       // no usable "SIZE": the designer is empty, sheetName emptied
  PictureRefused,  // a picture was missing and the user answered No
};

// The native path of an image frame's picture from its "BMFILE" value, and
// the path a picture chosen in a file dialog is kept under: a value with a
// drive is a Windows path, a native full path and a network path (two
// backslashes) stand as they are, any other is taken in the program folder.
std::string imagePath(const std::string& bmfile, const std::string& programFolder);

// A picture file loaded through the imaging kit, within limits that a
// cover sheet's pictures never reach; none when it cannot be loaded.
Picture loadPictureFile(const std::string& nativePath);

// Whether the fax page (SheetKit's cover page) draws the picture file, as
// its own picture reader takes it: a BMP without compression, or with the
// usual bit fields.  Any other picture shows in the designer and is left
// out of every fax sent with the sheet.
bool faxPageDraws(const std::string& nativePath);

LoadEnd readPsfFile(SheetModel& model, const std::string& path, const SheetServices& services);
LoadEnd loadSheetText(SheetModel& model, std::string_view text, const SheetServices& services);

// Writes the designer's sheet; on any failure the warning box names the
// path, and the old file stays as it was.  True when the file was written.
bool writePsfFile(const SheetModel& model, const std::string& path, const SheetServices& services);

}  // namespace coverlet::designer
