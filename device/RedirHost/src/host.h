#pragma once
// The redirector service host "Port Controller": installs and removes
// itself as a service, and otherwise runs as the service that keeps the
// redirector library loaded.
#include <string>
#include <vector>

namespace redirhost {

inline constexpr const char* kServiceName = "Port Controller";

enum ExitCode : int {
  kExitOk = 0,
  kExitNoOwnPath = 1,
  kExitNoPlatform = 2,
  kExitSettings = 3,
  kExitUnknownPlatform = 4,
};

enum class Action { Install, Remove, Run };
// The command line after the program name: "-install" or "/install",
// "-remove" or "/remove" (any case); anything else runs the service.
Action ActionOf(const std::vector<std::string>& arguments);

// The whole program; `out` takes what it prints.
int RunHost(const std::vector<std::string>& arguments, std::string& out);

}  // namespace redirhost
