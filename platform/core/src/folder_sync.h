#pragma once
// What the file module and the durable sets share: a path's folder and the
// joined folder syncs.
#include <string>

#include "plat/file.h"

namespace plat::file::detail {

// The folder a path names its file in ("." for a bare name).
std::string folderOf(const std::string& path);
// True when a JoinedFolderSyncs of this thread takes the folder's sync (the
// folder is then its set's to sync).
bool joinFolderSync(const std::string& folder);

}  // namespace plat::file::detail
