// CPaperdeskApp::LoadSettings: the settings (app_settings.cpp), then the
// binding of the three image libraries.  Only a missing library name, file
// or entry, or a common sub-routine library that does not start, ends
// start-up, after the user was told what is missing.
#include <paperdesk/app.h>
#include <paperdesk/app_settings.h>
#include <paperdesk/app_window_settings.h>
#include <plat/ui/message_box.h>

#include <iostream>
#include <string>

namespace paperdesk {

// The result is false in every case, so that a caller can report and give up in one return
// statement.
bool CPaperdeskApp::failStart(const std::string& what) {
  std::string text;
  GetConfigString("Document Manager", "StartupErrorMessage",
                  "The document manager cannot start. This is missing or cannot be used:", text, setup_->configFilePath());
  text += "\n" + what;
  std::cerr << "Paperdesk: " << text << '\n';
  plat::ui::messageBox(nullptr, text, settings().caption.empty() ? "Digital Paperdesk" : settings().caption,
                       plat::ui::mb::Ok | plat::ui::mb::IconError);
  return false;
}

// Binds in a fixed order and stops at the first failure, so the user gets one message. Libraries
// bound before it stay bound until UnloadLibraries().
bool CPaperdeskApp::loadLibraries() {
  const std::string& cfg = setup_->configFilePath();
  std::string name, config, missing;
  auto libraryFolder = [&](const char* value) { return setup_->libraryFolder(value); };
  auto required = [&](const char* section, const char* key, std::string& out) {
    // The default is empty and a result of 0 counts as missing. A missing Config key is told as
    // "[File I/O library] Config in" and the settings file's path.
    if (GetConfigString(section, key, "", out, cfg) != 0) return true;
    return failStart("[" + std::string(section) + "] " + key + " in " + cfg);
  };

  const std::string retouchFolder = libraryFolder("Image correction library Path");
  if (!required("Image correction library", "Name", name)) return false;
  // Joined as they are: any separator must already end what libraryFolder() returned. The path is
  // built before the next section reads its own name into the same variable.
  retouch.path = retouchFolder + name;
  if (!retouch.bind(missing)) return failStart(missing);

  const std::string scribeFolder = libraryFolder("File I/O library path");
  if (!required("File I/O library", "Name", name) || !required("File I/O library", "Config", config)) return false;
  scribe.path = scribeFolder + name;
  scribe.configPath = scribeFolder + config;
  if (!scribe.bind(missing)) return failStart(missing);

  const std::string adjunctFolder = libraryFolder("Common sub-routines library path");
  if (!required("Common sub-routine library", "Name", name) || !required("Common sub-routine library", "Config", config))
    return false;
  adjunct.path = adjunctFolder + name;
  adjunct.configPath = adjunctFolder + config;
  if (!adjunct.bind(missing)) return failStart(missing);

  // Stays false until the library's start succeeds, so that UnloadLibraries() never calls the exit
  // entry of a library that did not start.
  adjunct.initialised = false;
  using InitFn = int32_t (*)(const char*);
  const uint32_t start = TickCount();
  // A result of 0 is a failed start. The file library is only bound here; the main frame starts it
  // later, as that needs its window handle.
  if (adjunct.entry<InitFn>(AdjunctEntry::CommSubRoutinesInit)(adjunct.configPath.c_str()) == 0)
    return failStart("CommSubRoutinesInit(" + adjunct.configPath + ")");
  if (settings().debugMode == 1) WriteLog("Common Sub-routine Library Initialize\t: ", "", start, TickCount(), true);
  adjunct.initialised = true;
  return true;
}

int CPaperdeskApp::LoadSettings() {
  // Both records are emptied first, so nothing from before the call stays in a field that the
  // reading leaves alone.
  window_->values() = {};
  selection_->info() = {};

  CreateSplash();
  SetSplashMessage(3);

  setup_->Read(window_->values());
  return loadLibraries() ? 1 : 0;
}

// The frame's endFileLibrary() calls the file library's exit entry and does nothing once the
// module is gone, so the frame has to end before this runs.
void CPaperdeskApp::UnloadLibraries() {
  retouch.unload();
  scribe.unload();
  if (adjunct.initialised) {
    using ExitFn = int32_t (*)();
    // Called through the module, hence before its unload.
    adjunct.entry<ExitFn>(AdjunctEntry::CommSubRoutinesExit)();
  }
  adjunct.unload();
}

}  // namespace paperdesk
