#pragma once
// The viewer's application object: the cursor table of 39 cursors made
// once and handed out by number to the page view, the bookmark tree, the
// thumbnail control and the frame, and the viewer command line as last
// parsed (at start, and again for every open request of the command
// server, whose request text has command-line syntax).
#include <plat/export.h>
#include <zelcmn/win32.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QCursor;
struct ZelIniInfo;
struct ZelImgHandle;

namespace zelmain {
class CZelCfgTexts;
class CMainFrame;
}  // namespace zelmain
namespace plat::ui {
class ToolkitWarmUp;
}  // namespace plat::ui

// Entry n of the table (0 the arrow, 1 the hourglass, 4 to 9 the cross and
// the sizing arrows, the others the viewer's own pictures); null for the
// empty entries 19 and 33 and for a number outside 0 to 38.
NV_ENTRY const QCursor* ZelMainGetCursorHandle(int n);

// Run modes: 0 edit, 1 view, 2 check, 3 scan, 4 default, 5 read-only;
// 0 and 4 are the editing modes.
enum ZelRunMode : int {
  kRunEdit = 0,
  kRunView = 1,
  kRunCheck = 2,
  kRunScan = 3,
  kRunDefault = 4,
  kRunReadOnly = 5
};

// How the document is opened: 0 a plain file; the others through the
// document access library.
enum ZelDocumentKind : int {
  kDocPlain = 0,
  kDocSpecF = 1,     // a "#F" specification
  kDocSpecL = 2,     // a "#L" specification
  kDocMvpf = 3,      // a path with the extension "mvpf"
  kDocVpf = 4        // a path with the extension "vpf"
};

struct ZelViewerCommandLine {
  std::string raw;  // the whole text last parsed
  int runMode = kRunDefault;
  std::string title;    // "/T"
  std::string keyword;  // "/I"
  std::string argA;     // "/A"
  std::string ddeService;  // "/D"; a later parse keeps it
  int serviceGiven = 0;
  std::string document;
  int documentGiven = 0;
  int documentKind = kDocPlain;
};

// The command text of a temporary document: the tokens of the command line
// for "/A", "/T", "/I" (also glued), "#F", "#L" and the document path; the
// run-mode switches and "/D" count as paths here.
ZelViewerCommandLine ParseTemporaryCommandLine(std::string_view text);

// The viewer program: its arguments are its command line (each argument
// one token, as the system's own start-up splits them); the exit code.
NV_ENTRY int ZelMainProgramMain(int argc, char** argv);

// The library flags: 1 while a library was bound and is to be let go at exit.
struct ZelLibraryFlags {
  int fleAcs = 0;
  int tnLib = 0;
  int cmmLib = 0;
};

// The application object: the command line, the run mode, the settings
// record of the run mode's cfg file and registry key, the optional
// libraries bound, the cfg texts with the menus and accelerators, and the
// main frame.  One lives at a time (`Current`).
class CZelMainApp {
 public:
  static constexpr int kCursorCount = 39;
  static const QCursor* GetCursorHandle(int n) { return ZelMainGetCursorHandle(n); }

  CZelMainApp();
  ~CZelMainApp();
  CZelMainApp(const CZelMainApp&) = delete;
  CZelMainApp& operator=(const CZelMainApp&) = delete;
  static CZelMainApp* Current();

  // The start: the command line parsed, the settings and cfg texts loaded,
  // the libraries bound, the menus built, the main frame shown and the
  // document of the command line opened.  False when the program is to end
  // (its message was shown).
  bool InitInstance(const std::vector<std::string>& args);
  // The end: the outside libraries let go, the settings written back.
  void ExitInstance();

  ZelIniInfo& Settings() { return *info_; }
  zelmain::CZelCfgTexts& Texts() { return *texts_; }
  zelmain::CMainFrame* MainFrame() const { return frame_.get(); }
  const std::string& AppName() const { return appName_; }
  const std::string& CfgPath() const { return cfgPath_; }
  const ZelLibraryFlags& LibraryFlags() const { return libs_; }
  // The program folder, ending in a separator.
  std::string GetProgramFolder() const;
  // The program folder joined with the [Dll] names of the image file library and its cfg file.
  void GetScribePaths(std::string& library, std::string& cfg) const;
  std::string GetHelpPath() const;
  // Rectangles given and taken as left, top, right, bottom, kept as left, top, width, height.
  RECT GetFrameRect() const;
  void SetFrameRect(const RECT& r);
  RECT GetLeftWndRect(bool docked) const;
  void SetLeftWndRect(const RECT& r, bool docked);
  RECT GetPanWndRect(bool docked) const;
  void SetPanWndRect(const RECT& r, bool docked);
  RECT GetPageListDlgRect() const;
  void SetPageListDlgRect(const RECT& r);
  int GetEditMode() const;
  void SetEditMode(int mode);
  // The stamp handle of the annotation commands, kept for the process.
  ZelImgHandle* GetStampHandle() const { return stamp_; }
  void SetStampHandle(ZelImgHandle* stamp) { stamp_ = stamp; }

  // Parses a command-line text into the record.  Every parse starts from
  // run mode 4, kind 0 and empty title, keyword, argument A and document;
  // the DDE service and the document-given flag stay from earlier parses.
  void ParseViewerCommandLine(std::string_view text);
  // The same from the arguments of the program's start: each argument one
  // token as it stands; the raw text is the arguments joined, quoted where
  // they hold blanks.
  void ParseViewerArguments(const std::vector<std::string>& args);
  const ZelViewerCommandLine& CommandLine() const { return cmd_; }

  // The cfg file of a run mode ("ZelSet.cfg" for 4, 5 and any other).
  static const char* CfgFileName(int runMode);

  int GetRunMode() const { return cmd_.runMode; }
  const std::string& GetDocumentPath() const { return cmd_.document; }
  const std::string& GetTitleArg() const { return cmd_.title; }
  const std::string& GetArgA() const { return cmd_.argA; }
  const std::string& GetKeywordArg() const { return cmd_.keyword; }
  const std::string& GetCommandText() const { return cmd_.raw; }
  int IsDocumentGiven() const { return cmd_.documentGiven; }
  int GetDocumentKind() const { return cmd_.documentKind; }
  // The "/D" value, or the application name when none was given.
  std::string GetDdeServiceName(const std::string& appName) const {
    return cmd_.serviceGiven != 0 ? cmd_.ddeService : appName;
  }
  // Files dropped on the frame replace the raw text.
  void SetCommandText(std::string_view text) { cmd_.raw = text; }

 private:
  void ParseToken(std::string token);
  void StartParse(std::string_view raw);
  bool StartFrame();

  ZelViewerCommandLine cmd_;
  int pending_ = 0;
  std::unique_ptr<ZelIniInfo> info_;
  std::unique_ptr<zelmain::CZelCfgTexts> texts_;
  std::unique_ptr<plat::ui::ToolkitWarmUp> toolkitWarmUp_;
  std::unique_ptr<zelmain::CMainFrame> frame_;
  std::string appName_ = "ZelMain";
  std::string cfgPath_;
  std::string folder_;
  ZelLibraryFlags libs_;
  ZelImgHandle* stamp_ = nullptr;
  bool settingsLoaded_ = false;
};

// Long library calls report here: forwarded to the main frame's progress display.
void ProgressCallback(int32_t done, int32_t total);
