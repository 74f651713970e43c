// A mailed parameters reply from outside: the import either refuses it or
// gives a list that encodes, reads back alike and builds its script.
#include <gatedesk/ParametersReport.h>
#include <gatedesk/RemoteScript.h>
#include <gatedesk/ReplyImport.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view reply(reinterpret_cast<const char*>(data), size);
  gatedesk::GatewayParametersList list;
  if (!gatedesk::ImportParametersReplyText(list, reply, "reply.txt", false).ok) return 0;
  gatedesk::RemoteOperationScript script;
  gatedesk::BuildUpdateParametersScript(list, "pw", script);
  gatedesk::ParametersReportText(list);
  std::vector<uint8_t> bytes = list.Encode();
  gatedesk::GatewayParametersList again;
  if (!again.Decode(bytes, list.path) || again.senders != list.senders ||
      again.selectableDomains != list.selectableDomains)
    std::abort();
  return 0;
}
