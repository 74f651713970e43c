#pragma once
// The document manager's program folder for the dialogs' checks: the
// shipped Paperdesk.cfg and links to the build's libraries and the image
// libraries' configuration files.
#include <testkit/program_folder.h>
#include <testkit/suite_root.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace suite {

inline void fillPaperdeskFolder(const testkit::TempFolder& folder) {
  for (const auto& e : std::filesystem::directory_iterator(testkit::buildProgramFolder())) {
    const std::string name = e.path().filename().string();
    if (name.ends_with(".so") || name == "Scribe.cfg" || name == "Adjunct.cfg")
      (void)::symlink(e.path().c_str(), folder.at(name).c_str());
  }
  std::filesystem::copy_file(testkit::buildProgramFolder() + "/Paperdesk.cfg", folder.at("Paperdesk.cfg"));
}

}  // namespace suite
