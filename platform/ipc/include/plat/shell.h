#pragma once
// The desktop's shell, as Win32's ShellExecute served programs: a folder
// opened in the desktop's file manager (the verb "explore"), and a file
// opened with the desktop's default program for its type (the verb "open").
// Nothing is ever started through a shell.
#include <plat/export.h>
#include <plat/ipc.h>
#include <plat/process.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::shell {

// Ok when the opener (xdg-open) started; NotFound when there is none,
// InvalidArgument for an empty folder name.  The opener is not waited for.
PLAT_EXPORT ipc::Result openFolder(std::string_view folder);

enum class OpenStatus {
  Started,        // the program runs; `process` is its handle
  HandedOver,     // the desktop took the file, but no process stays to wait for (a D-Bus activated program)
  FileMissing,    // no file or folder at the path
  NoApplication,  // no default program for the file's type
  StartFailed,    // the program's entry is unusable or the program could not be started
};

struct OpenedFile {
  OpenStatus status = OpenStatus::NoApplication;
  process::Process process;
  std::string mimeType;     // the type the shared MIME database gave the file
  std::string application;  // the desktop entry of the program ("org.example.Viewer.desktop")
};

// ShellExecuteEx with the verb "open" and the flag that keeps the process:
// the file's type from the shared MIME database (name and content), its
// default program from the desktop's associations (mimeapps.list and the
// desktop entries of $XDG_DATA_HOME and $XDG_DATA_DIRS), and that program's
// Exec line filled with the file (desktopExecArguments) and started from
// the argument list, its program searched in PATH only; a program whose
// entry asks for a terminal runs in the desktop's terminal emulator
// (x-terminal-emulator, else xterm; StartFailed without one).  An entry the
// suite's setup wrote for a root (its "X-Norvalent-Root") starts this
// installation's program of the same folder and name, on this process's
// suite root (StartFailed when there is none): with roots side by side,
// another root's program would work on that root's files.  `folder` is the
// program's current folder ("": the entry's Path, else ours).  The file
// itself is never run: it only ever is an argument of its program.
PLAT_EXPORT OpenedFile openFile(std::string_view file, std::string_view folder = {});
// FindExecutable: the desktop entry of the default program for the file's
// type ("org.example.Viewer.desktop"), as openFile would choose it; empty
// when there is no file or no such program.
PLAT_EXPORT std::string defaultApplication(std::string_view file);

// The executable test, by the file itself rather than by a type database:
// true for ELF files, "#!" scripts, files with an execute permission,
// desktop entries (".desktop" or a "[Desktop Entry]" head) and Windows
// programs (an "MZ" head, or the names .exe, .com, .bat, .cmd, .scr and
// .msi).  False for folders and when there is no such file.
PLAT_EXPORT bool isExecutable(std::string_view file);

// True when the file is executable (isExecutable) or the shared MIME
// database (name and content) types it as a program or as something that
// runs as one: executables, libraries and object files, scripts, desktop
// entries, Windows programs, installers and application bundles; also true
// when no type can be told (no such file).  Such a file that came from
// outside is not to be handed to openFile.
PLAT_EXPORT bool runsAsProgram(std::string_view file);

// The type of a file in the shared MIME database, by name and content
// ("application/pdf"); empty when no type can be told (no such file).
PLAT_EXPORT std::string mimeType(std::string_view file);
// True when the shared MIME database holds `type` to be `base` or a kind
// of it ("text/x-csrc" is a "text/plain").
PLAT_EXPORT bool mimeTypeIs(std::string_view type, std::string_view base);

// The desktop's name for the type of a file (the shared MIME database's
// description, by name and content: "PDF document"); empty when no type
// can be told.
PLAT_EXPORT std::string typeName(std::string_view file);

// The arguments of a desktop entry's Exec line for one file: the line split
// by the entry's quoting rules (double quotes, inside them a backslash
// before '"', '`', '$' and '\'), %f and %F replaced by the file's path, %u
// and %U by its file:// URL, %i by "--icon" and the icon (nothing without
// one), %c by the name, %k by the entry's file, %% by '%'; the deprecated
// codes vanish.  A line without a file code gets the path as its last
// argument.  Nothing for a line that is empty or badly quoted.
PLAT_EXPORT std::optional<std::vector<std::string>> desktopExecArguments(std::string_view exec, std::string_view path,
                                                                          std::string_view name = {},
                                                                          std::string_view icon = {},
                                                                          std::string_view entryFile = {});

}  // namespace plat::shell
