#pragma once
// When each command of the main frame is enabled: the values the rules
// read (the selection, the open folder and its kind, the folder and tile
// counts, the dust box and the print job) gathered once, and one pure
// rule per command over them, so that a menu, a tool-bar button and an
// accelerator agree and tests can go through the rules as a table.
#include <paperdesk/types.h>

#include <cstdint>
#include <string>

namespace paperdesk {

class CMainFrame;

// The size of the folder lists and of the document area's tile table.
inline constexpr uint32_t kListCapacity = 100000;

struct CommandState {
  uint8_t S = 0;       // the selection: 0 nothing, 1 a folder, 2 documents
  FolderNo F = 0;      // the open folder
  uint8_t K = 0;       // its kind: 0 Desktop, 1 Shared
  bool RO = false;     // read-only
  bool OK = false;     // usable
  bool U = false;      // a user folder (neither root)
  uint32_t L = 0;      // its depth (roots 0)
  uint32_t N = 0;      // selected documents
  uint32_t A = 0;      // of them, attached files only
  DocumentNo D = 0;    // the current document
  uint32_t P = 0;      // pages of the selected documents
  uint32_t T = 0;      // tiles of the open folder
  uint32_t DF = 0, SF = 0;  // Desktop and Shared folders
  bool DB = false;     // the dust box holds documents
  bool PR = false;     // a print job runs
  uint32_t majorVer = 0, expand = 0;
  int viewMode = 0;    // 0 thumbnails, 1 list
  bool viewerGiven = false;
  bool undoPending = false;
  bool findOpen = false;
  bool helpFile = false;
  bool dropFiles = false;  // the clipboard offers a file list
  uint32_t plugins = 0;    // plug-in applications
  // Of the current document D (read only while N = 1).
  uint32_t pagesOfD = 0, currentPage = 0, pageCount = 0;
  uint32_t types = 0, currentType = 0;
  uint32_t attachedFiles = 0;
  bool attachedKnown = false;

  bool W() const { return OK && !RO; }
  bool X1() const { return expand & 1; }
  bool X2() const { return expand & 2; }
  bool V2() const { return majorVer >= 2; }
};

// The values as the application and the frame's panes hold them now, for
// the rule of `command` (0: of every command).  Whether the clipboard
// offers files is a question to the display server; it is asked only for
// Paste, whose rule alone takes the answer.
CommandState ReadCommandState(CMainFrame& frame, int command = 0);

// Whether command `id` is enabled in state `s`; commands of no rule are.
bool IsCommandEnabled(int id, const CommandState& s);

}  // namespace paperdesk
