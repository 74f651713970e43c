#pragma once
// Starting the fax tools' other programs: the sibling programs from the
// tool buttons and menus, and the port controller when the send panel
// loads.  Programs start from argument lists, never through a shell, and
// nothing waits for them.
#include <cstdint>
#include <string>
#include <vector>

namespace dispatcher {

struct DispatcherSettings;
class Messages;

// StartProgram: starts the program (the first argument) with its own
// current folder ("" keeps ours); when it cannot be started, also when
// its file is missing, Message52 under "Error" with the stop icon.  False
// when it did not start.
bool startProgram(const std::vector<std::string>& arguments, const Messages& messages,
                  const std::string& currentFolder = {});

// What the port-controller start did.
enum class PortControllerStart { NotOwner, Missing, NotAsked, Started, Failed };

// The port controller at load and at each send: only with "Connected
// Form" exactly "Local" or "Server"; Message56 under MessageCaption20 when
// "Porter.exe" is not in the "Directory Path" folder; else, when
// `startValue` ("PORTCTRL STARTED START" at load, "PORTCTRL SEND START" at
// a send) is 0, "Porter.exe -n" with that folder as its current folder
// (where it reads its configuration).  A port controller that runs
// already ends the new one by itself.
PortControllerStart startPortController(const DispatcherSettings& settings, const Messages& messages,
                                        uint32_t startValue);

}  // namespace dispatcher
