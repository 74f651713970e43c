#pragma once
// The start request: the command line of the first start, or the text a
// later start handed over, parsed into a switch or a list of files, and
// carried out once the main frame is there.
#include <paperdesk/records.h>

#include <string>
#include <string_view>
#include <vector>

namespace paperdesk {

class CPaperdeskApp;

class AppStartRequest {
 public:
  explicit AppStartRequest(CPaperdeskApp& app);

  int ResetStartRequest();
  int ParseStartRequest(std::string_view text);
  int ExecuteStartRequest(bool selectDesktopFirst, bool twainAllowed);
  const CommandLine& startRequest() const { return commandLine_; }
  static std::string JoinArguments(const std::vector<std::string>& args, std::string* refused);

 private:
  CPaperdeskApp& app_;
  CommandLine commandLine_;
};

}  // namespace paperdesk
