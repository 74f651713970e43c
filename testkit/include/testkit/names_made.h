#pragma once
// The names that appear in a folder while some work runs, read from
// inotify: a test of a file made whole before it has its name sees every
// name on the way, however briefly it stood.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

// The names made in `folder` (created, or moved in) while `work` runs, in
// order; nothing when the folder cannot be watched.
std::optional<std::vector<std::string>> namesMadeDuring(const std::string& folder, const std::function<void()>& work);

}  // namespace testkit
