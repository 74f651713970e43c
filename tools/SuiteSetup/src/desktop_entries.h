#pragma once
// The suite's entries in the desktop's applications menu and their icons.
#include "steps.h"

#include <plat/ipc.h>

#include <string>

namespace suitesetup {

// The user's applications folder and hicolor icon theme
// ($XDG_DATA_HOME, else ~/.local/share).
std::string applicationsFolder();
std::string iconTheme();

// Writes the entries and icons of the installed programs (a step).
bool installDesktopEntries(const Options&, Installation&);
// Takes away the entries written for `root` and, when no other suite
// root's entry is left, their icons; the number of entries removed.
size_t removeDesktopEntries(const std::string& root);
// SuiteSetup --remove [--with-documents]: the exit status.  `installing`,
// the installers' mutex this run holds, is released and closed before the
// root's named objects go, so that its release does not make them anew.
int removeInstallation(const std::string& root, bool withDocuments, plat::ipc::Mutex& installing);

}  // namespace suitesetup
