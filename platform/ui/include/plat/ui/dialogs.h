#pragma once
// File open and save dialogs, a folder picker and a font dialog.  Under a
// script (<plat/ui/script.h>) the answer comes from the script and no
// dialog is shown.  Paths and texts are UTF-8.
#include <plat/export.h>
#include <plat/gfx/objects.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace plat::ui {

struct FileDialog {
  std::string caption;
  std::string folder;    // where the dialog starts
  std::string fileName;  // the name it proposes
  // Filter pairs in the Win32 form "Images (*.tif;*.bmp)|*.tif;*.bmp|All files|*.*||",
  // or in Qt's form "Images (*.tif *.bmp);;All files (*)".
  std::string filter;
  std::string defaultExtension;  // added to a name typed without one ("tif")
  // The filter shown first, counted from 1 as Win32 counts them (0: the first).
  int filterIndex = 0;
  bool multiSelect = false;     // open: several files may be chosen
  bool overwritePrompt = true;  // save: false when the caller asks itself
  // Open: also offers, in a row of its own, the files whose names are not
  // UTF-8 (the list leaves them out), handed back with their names' bytes.
  // Only for a caller that keeps the chosen path as bytes to the end: a
  // text field would turn them into replacement characters.
  bool rawNames = false;
};

// What a file dialog gave: the chosen paths (several only for an open
// dialog with multiSelect) and the filter chosen, counted from 1.
struct FileChoice {
  std::vector<std::string> paths;
  int filterIndex = 1;
};

// Where a file or folder dialog starts: `asked`, unless it is empty, no
// folder, or the program's own folder; then the folder of the file last
// chosen in a file dialog of the program, else the user's documents (or
// home) folder.
PLAT_EXPORT std::string fileDialogStartFolder(const std::string& asked);
// Notes the folder of a file the user chose, where the next dialog starts.
PLAT_EXPORT void noteFileDialogFolder(const std::string& chosenFile);

// The chosen files with the filter, or nothing when the user cancelled.
PLAT_EXPORT std::optional<FileChoice> openFileNames(QWidget* parent, const FileDialog& d);
PLAT_EXPORT std::optional<FileChoice> saveFileChoice(QWidget* parent, const FileDialog& d);

// The chosen file, or nothing when the user cancelled.  Open asks for an
// existing file; save asks before it names an existing one.
PLAT_EXPORT std::optional<std::string> openFileName(QWidget* parent, const FileDialog& d);
PLAT_EXPORT std::optional<std::string> saveFileName(QWidget* parent, const FileDialog& d);
PLAT_EXPORT std::optional<std::string> folderName(QWidget* parent, std::string_view caption, std::string_view start);

// A font as a font dialog offers it.
struct PLAT_EXPORT FontChoice {
  std::string face = "MS Gothic";
  int pointTenths = 100;  // size in tenths of a point
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;

  // The page font: its character height is the point size at `dpi` pixels an inch.
  gfx::Font font(int dpi) const;
  friend bool operator==(const FontChoice&, const FontChoice&) = default;
};
// What a font dialog offers (CHOOSEFONT's CF_LIMITSIZE and CF_FIXEDPITCHONLY):
// sizes from minPoints to maxPoints (0: no bound), fixed-pitch faces only.
// The answer's size always lies within the bounds.
struct FontDialogLimits {
  int minPoints = 0;
  int maxPoints = 0;
  bool fixedPitchOnly = false;
};
PLAT_EXPORT std::optional<FontChoice> chooseFont(QWidget* parent, const FontChoice& initial,
                                                 const FontDialogLimits& limits = {});

// A Win32 filter in Qt's form.
PLAT_EXPORT std::string qtFilter(std::string_view filter);

}  // namespace plat::ui
