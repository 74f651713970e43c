/*
 * Collects computer names from this machine and a hosts file and lets the user pick one, turning
 * the chosen index back into its name.
 */
#include <plat/ui/computer_browser.h>

#include <plat/process.h>
#include <plat/ui/list_dialog.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace plat::ui {

std::vector<std::string> neighbourhoodComputers(const std::string& hostsFile) {
  std::vector<std::string> names;
  auto add = [&names](const std::string& n) {
    if (!n.empty() && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  };
  add(process::computerName());
  std::ifstream in(hostsFile);
  std::string line;
  while (std::getline(in, line)) {
    // Without a '#', find gives npos and the whole line stays. The line "addr alpha beta # lab"
    // adds alpha and beta; a blank or comment-only line has no address and is skipped.
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string address, name;
    if (!(fields >> address)) continue;
    while (fields >> name) add(name);
  }
  return names;
}

std::optional<std::string> browseForComputer(QWidget* parent, std::string_view title, std::string_view current) {
  ListDialog d;
  d.caption = std::string(title);
  d.prompt = "Network Neighborhood";
  d.items = neighbourhoodComputers();
  auto it = std::find(d.items.begin(), d.items.end(), current);
  // A current name that is not in the list leaves the dialog's default selection.
  if (it != d.items.end()) d.selected = static_cast<size_t>(it - d.items.begin());
  std::optional<size_t> chosen = chooseFromList(parent, d);
  if (!chosen) return std::nullopt;
  return d.items[*chosen];
}

}  // namespace plat::ui
