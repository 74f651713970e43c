#pragma once
// The computers of the network neighbourhood, and a chooser of one of them
// by name (the folder browser rooted there, showing computers only).  The
// neighbourhood is this computer and the host names the system's hosts
// file lists; the chooser is a list dialog, so scripts answer it
// (Script::listItem).
#include <plat/export.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace plat::ui {

// This computer first, then the other names of `hostsFile`, each once.
PLAT_EXPORT std::vector<std::string> neighbourhoodComputers(const std::string& hostsFile = "/etc/hosts");

// The chosen computer's name, or nothing when cancelled.  `current` is
// selected when the list holds it.
PLAT_EXPORT std::optional<std::string> browseForComputer(QWidget* parent, std::string_view title,
                                                         std::string_view current);

}  // namespace plat::ui
