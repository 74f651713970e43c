// A ".gwp" file from outside: a list that reads must write back and read
// again alike, and its update script and report must build.
#include <gatedesk/ParametersList.h>
#include <gatedesk/ParametersReport.h>
#include <gatedesk/RemoteScript.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gatedesk::GatewayParametersList list;
  if (!list.Decode(std::span(data, size), "in.gwp")) return 0;
  gatedesk::RemoteOperationScript script;
  gatedesk::BuildUpdateParametersScript(list, "pw", script);
  gatedesk::ParametersReportText(list);
  gatedesk::GatewayParametersList copy = list;
  std::vector<uint8_t> bytes = copy.Encode();
  gatedesk::GatewayParametersList again;
  if (!again.Decode(bytes, "in.gwp")) std::abort();
  if (again.senders != list.senders || again.relayDomains != list.relayDomains ||
      again.deletedSenderNumbers != list.deletedSenderNumbers || again.popUserName != list.popUserName)
    std::abort();
  if (list.signature == gatedesk::kParamsSigV22 && again.selectableDomains != list.selectableDomains) std::abort();
  return 0;
}
