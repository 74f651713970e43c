#pragma once
// The viewer's application object: the cursor table of 39 cursors made
// once and handed out by number to the page view, the bookmark tree, the
// thumbnail control and the frame, and the viewer command line as last
// parsed (at start, and again for every open request of the command
// server, whose request text has command-line syntax).
#include <plat/export.h>

#include <string>
#include <string_view>

class QCursor;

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

class CZelMainApp {
 public:
  static constexpr int kCursorCount = 39;
  static const QCursor* GetCursorHandle(int n) { return ZelMainGetCursorHandle(n); }

  // Parses a command-line text into the record.  Every parse starts from
  // run mode 4, kind 0 and empty title, keyword, argument A and document;
  // the DDE service and the document-given flag stay from earlier parses.
  void ParseViewerCommandLine(std::string_view text);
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
  ZelViewerCommandLine cmd_;
};
