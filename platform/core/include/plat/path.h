#pragma once
// Where the suite's files live: the program folder, the suite root, and the
// mapping of Windows paths into the suite root.
#include <plat/export.h>

#include <string>
#include <string_view>

namespace plat::path {

// The running binary as it was started: through a link in an installed
// program folder, the link's path (so that the installed folder, not the
// folder the link points at, holds the program's own files).
PLAT_EXPORT std::string programFile();

// The folder of programFile().  NORVALENT_PROGRAM_DIR overrides it, so
// that test programs outside the program folder find the suite's libraries.
PLAT_EXPORT std::string programFolder();

// The folder of the module (program or shared library) that contains `address`.
PLAT_EXPORT std::string moduleFolder(const void* address);

// The user's home folder: HOME, else the home the user database names for
// this user (a session or service started without HOME), else "" (no home
// folder: never a folder that every user shares).
PLAT_EXPORT std::string homeFolder();

// The user's data folder: XDG_DATA_HOME when it names an absolute folder
// (a relative one is not valid), else <home>/.local/share; "" without a
// home folder.
PLAT_EXPORT std::string userDataFolder();

// The suite root: NORVALENT_ROOT, else <user's data folder>/norvalent; ""
// without either (the user has no home folder).  Read anew on every call.
// A relative NORVALENT_ROOT is made whole, in the environment, against the
// folder the process was started in, when this library loads.
PLAT_EXPORT std::string suiteRoot();

// The folder `sub` of the suite root, "" without a suite root: "" names no
// folder (nothing is written), never one of the folder the process runs in.
PLAT_EXPORT std::string suiteFolder(std::string_view sub);

// What a program tells the user when suiteRoot() is "": that it cannot
// start, and what to set ("<program> cannot start: no home folder, ...").
PLAT_EXPORT std::string noSuiteRootRefusal(std::string_view program);

// A runtime folder for sessions that have none.  When XDG_RUNTIME_DIR is
// unset or empty, makes "<root>/run" owner-only (0700, as the XDG base
// directory specification asks of a runtime folder) and names it in
// XDG_RUNTIME_DIR for this process and the programs it starts.  Changes the
// environment: call it at program start, before threads.  True when
// XDG_RUNTIME_DIR names a folder afterwards.
PLAT_EXPORT bool provideRuntimeFolder();

// True when XDG_RUNTIME_DIR is the folder provideRuntimeFolder() set, here
// or in a parent process.
PLAT_EXPORT bool runtimeFolderProvided();

// Maps a Windows path to a native one:
//   "C:\x\y"        -> "<root>/c/x/y"
//   "\\host\share\x" -> "<root>/unc/host/share/x"
//   "x\y"           -> "x/y"
// A native path (no drive, no backslash) is returned unchanged; a path of
// the suite root ("C:\x", "\\host\x", "\x") is "" without one.  Components
// that already exist are matched without regard to case, as Win32 would.
PLAT_EXPORT std::string fromWindows(std::string_view windowsPath);

// The Windows system folder, "C:\Windows\System32" in the suite root,
// made when missing (programs keep their per-machine files there, as they
// did on Win32).
PLAT_EXPORT std::string systemFolder();

// True when the text looks like a Windows path ("C:..." or contains '\').
PLAT_EXPORT bool isWindowsPath(std::string_view path);

// True when `name` is a bare file name: not empty, not "." or "..", and
// without '/', '\\', ':' or NUL, so that joined to a folder it stays in it.
PLAT_EXPORT bool isPlainFileName(std::string_view name);

// Joins two path parts with exactly one '/'.
PLAT_EXPORT std::string join(std::string_view a, std::string_view b);

// The folder part and the file part of a native path.
PLAT_EXPORT std::string folderOf(std::string_view path);
PLAT_EXPORT std::string fileNameOf(std::string_view path);

// Creates a folder and its parents; true when it exists afterwards.
PLAT_EXPORT bool ensureFolder(const std::string& folder);
// The same, with the errno of the failure in `error` (ENOTDIR where a file
// stands in the way), 0 when the folder is there.
PLAT_EXPORT bool ensureFolder(const std::string& folder, int& error);

// True when a file or folder exists at the path.
PLAT_EXPORT bool exists(const std::string& path);

}  // namespace plat::path
