#pragma once
// The mails that operate a gateway machine: a subject naming the operation
// with the machine's remote password, and a body of command blocks.  Every
// body line ends with CR LF.
//
// The machine's grammar has no quoting: a line break inside a value would
// start a new command, so the builders refuse values that hold one.
#include <gatecommon/AutoDialList.h>
#include <gatedesk/ParametersList.h>

#include <string>

namespace gatedesk {

enum RemoteOperation : int {
  kGetAutoDialList = 0,
  kDeleteAutoDialList = 1,
  kUpdateAutoDialList = 2,
  kGetJournal = 3,
  kGetParametersList = 4,
  kUpdateParametersList = 5,
};

// The longest remote password the subject takes.
inline constexpr size_t kRemotePasswordMax = 31;

struct RemoteOperationScript {
  std::string alias;
  std::string address;
  std::string remotePassword;
  std::string subject;
  std::string body;
  std::string error;  // why a builder refused, for a message box
};

// The caption of the remote-operation dialog for `operation`.
const char* RemoteOperationTitle(int operation);

// Operations 0, 3 and 4: the subject only.
bool BuildGetScript(int operation, const std::string& password, RemoteOperationScript& out);
bool BuildDeleteListScript(const std::string& password, RemoteOperationScript& out);
// Recipient and password from the list's header.
bool BuildUpdateListScript(const GatewayAutoDialList& list, RemoteOperationScript& out);
bool BuildUpdateParametersScript(const GatewayParametersList& list, const std::string& password,
                                 RemoteOperationScript& out);

std::string BuildEntryLine(const AutoDialEntry& entry, const std::string& model);
std::string BuildGroupBlock(const AutoDialEntry& entry, const std::string& model);
std::string BuildPopBlock(const AutoDialEntry& entry, const std::string& model);

}  // namespace gatedesk
