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
  // The capture printer's finished jobs that no running instance took (a
  // print server started the finish program without a display): each done
  // job's status file in the capture output folder is taken as its "-c"
  // request would be, oldest first.  The number of jobs taken in.
  int TakeLeftConversions();
  const CommandLine& startRequest() const { return commandLine_; }
  static std::string JoinArguments(const std::vector<std::string>& args, std::string* refused);

 private:
  int finishConversion(const std::string& statusFile);
  CPaperdeskApp& app_;
  CommandLine commandLine_;
};

}  // namespace paperdesk
