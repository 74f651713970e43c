#pragma once
// Shared set-up of the fax sender's tests: a program folder of its own with
// Dedid.cfg, the shipped texts and database; the registry values of the
// fax tools; and the shipped texts, whose missing keys fail the run.
#include <dispatcher/labels.h>
#include <faxtools/settings.h>

#include <coverlet/cover_sheet.h>
#include <testkit/program_folder.h>
#include <testkit/tools.h>

#include <QTimer>

#include <functional>
#include <map>
#include <string>

class QMenu;

namespace dispatcher::testing {

// The labels of the shipped Language.ini.  Every key asked for that the
// file lacks fails the test program at its end.
Labels& shippedLabels();
using testkit::buildProgramFolder;
using testkit::helperPath;

// The phone-book editor's stand-in: keeps the fax database open in its
// own process and runs one statement per call there.
class BookEditor {
 public:
  bool start(const std::string& database);
  // "ok", or "error" and why.
  std::string run(const std::string& statement);
  // Closes the database and waits for the process to end; a fixture calls
  // it before its suite root goes, which the process still writes in.
  void stop();
  ~BookEditor();

 private:
  testkit::ToolProcess process_;
};

// Keys of Dedid.cfg by "Section/key" (an empty value leaves the key out).
using Keys = std::map<std::string, std::string>;
Keys defaultDedid();
// Registry values: texts, or numbers written as "#<n>".
using Values = std::map<std::string, std::string>;
Values defaultFaxValues(const std::string& root);
Values defaultMfpValues(const std::string& root);

inline constexpr const char* kFaxKey = "SOFTWARE\\Norvalent\\FaxTools";
inline constexpr const char* kMfpKey = "SOFTWARE\\Norvalent\\MFP Control";

// Writes Dedid.cfg into `folder` and the values under both keys (which are
// deleted first), and makes the folders the values name.
void install(const std::string& folder, const Keys& dedid, const Values& fax, const Values& mfp);
// A program folder: links to everything of the build's program folder
// except the files a test gives itself (Dedid.cfg, DeDid.mdb, SDset.lst),
// and a copy of the shipped database.
void makeProgramFolder(const std::string& folder);

// The program folder of a send panel's test: installed with the default
// values, a "Client" PC (no port controller is started).
void installPanelFolder(const std::string& folder, const std::string& root);

// A text frame of a test sheet: 100 left, 1200 wide, DejaVu Sans bold 10.5.
coverlet::TextFrame textFrame(float top, float height = 60);

// A bilevel TIFF of `pages` pages width x height at the resolutions, with
// a black square of `mark` pixels in each page's top left corner.
void writeBilevelTiff(const std::string& path, uint32_t width, uint32_t height, uint32_t xDpi, uint32_t yDpi,
                      uint32_t pages = 1, uint32_t mark = 16);

// The next pop-up menu: `answer` sees its actions and may trigger one; the
// menu is closed after it.
class PopupAnswer {
 public:
  explicit PopupAnswer(std::function<void(QMenu&)> answer);
  bool seen = false;

 private:
  std::function<void(QMenu&)> answer_;
  QTimer timer_;
};
// Chooses the pop-up menu's item of that command (by its Return key).
std::function<void(QMenu&)> chooseCommand(int command);

}  // namespace dispatcher::testing
