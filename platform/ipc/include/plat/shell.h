#pragma once
// The desktop's shell: a folder opened in the desktop's file manager, as
// Win32's ShellExecute with the verb "explore".  The opener (xdg-open) is
// started from an argument list, never through a shell, and not waited for.
#include <plat/export.h>
#include <plat/ipc.h>

#include <string_view>

namespace plat::shell {

// Ok when the opener started; NotFound when there is none, InvalidArgument
// for an empty folder name.
PLAT_EXPORT ipc::Result openFolder(std::string_view folder);

}  // namespace plat::shell
