#pragma once
// What the launcher does outside its pages: its single-instance name, the
// country code, the viewers registered under "App Paths", and the
// installers it runs in worker threads with their busy flags.
#include <plat/ui/application.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include <menu/launcher_pages.h>

namespace menu {

inline constexpr const char* kInstanceName = "VQLS_MENU_KIDOU_3dde062e-5a50-11d5-a16b-0001029a229e090-6159-8167";
inline constexpr const char* kMessageCaption = "Norvalent-QLS";

// The launcher: a later start ends without a word.  A launcher that
// restarts itself is still ending while the new one starts, so the name is
// tried again for three seconds before the new launcher gives up.
plat::ui::ProgramInfo LauncherProgram();

// The calling code of a territory ("US" 1, "CA" 2, "GB" 44, ...); 0 for one
// the table does not hold.
int callingCodeOf(const std::string& territory);
// The territory of the system's locale (LC_ALL, else LC_CTYPE, else LANG:
// "en_US.UTF-8" gives "US"); "" when it names none.
std::string localeTerritory();
// The launcher's country code: the locale's territory through the table;
// a locale without a territory counts as the United States.
int countryCode();

// A path of the disc (".\\English\\...") as a local path.
std::string localDocumentPath(const std::string& document);

// The command line that opens `document` in the viewer, or the message
// to show when the viewer is not registered.
struct ViewerStart {
  std::optional<std::string> commandLine;
  const char* message = nullptr;
};
ViewerStart viewerCommand(Viewer viewer, const std::string& document);
// The % rule: a registered value beginning with a variable ("%ProgramFiles%\x")
// is "ProgramFilesDir" followed by the value from its first backslash up
// to its end or first double quote.
std::string viewerProgram(const std::string& registered, const std::string& programFilesDir);
// True when the viewer was started.
bool startViewer(const ViewerStart& start);

// The installers' busy flags and their workers.
class Installers {
 public:
  Installers();
  // Starts the installer in a worker unless it runs; false when it runs.
  bool run(Installer installer, const InstallerStart& start);
  bool busy(Installer installer) const;

 private:
  std::shared_ptr<std::array<std::atomic<bool>, kInstallerCount>> busy_;
};

}  // namespace menu
