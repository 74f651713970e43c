#pragma once
// The shell's "print" verb for a document: the print command that the
// registry's file associations hold for the file's extension
// (HKEY_LOCAL_MACHINE "SOFTWARE\Classes\<ext>" names the type, and
// "SOFTWARE\Classes\<type>\shell\print\command" the command, "%1" standing
// for the file); without one, a text file is printed on the default printer
// as plain lines.
#include <string>

namespace gatedesk {

inline constexpr const char* kClassesKey = "SOFTWARE\\Classes";

// The print command registered for the file's extension, "" when none.
std::string RegisteredPrintCommand(const std::string& file);
// Starts the registered command for `file` (without waiting), or prints it
// as text; false when neither could be done.
bool ShellPrintFile(const std::string& file);
// Prints a text file on `printer` ("" the default) in a fixed-pitch face,
// tab stops every 8 columns.
bool PrintTextFile(const std::string& file, const std::string& printer = {});

}  // namespace gatedesk
