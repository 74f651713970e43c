// A ".gwa" file from outside: a list that reads must write back in form 2.2
// and read again alike, and its update script must build.
#include <gatecommon/AutoDialList.h>
#include <gatedesk/RemoteScript.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gatedesk::GatewayAutoDialList list;
  if (!list.Decode(std::span(data, size), "in.gwa")) return 0;
  const bool old = list.signature == gatedesk::kAutoDialSigV11;
  gatedesk::RemoteOperationScript script;
  gatedesk::BuildUpdateListScript(list, script);
  for (gatedesk::ListForm form : {gatedesk::ListForm::V22, gatedesk::ListForm::V11}) {
    gatedesk::GatewayAutoDialList copy = list;
    std::vector<uint8_t> bytes = copy.Encode(form);
    gatedesk::GatewayAutoDialList again;
    if (!again.Decode(bytes, "in.gwa") || again.entries.size() != list.entries.size()) std::abort();
    if (form == gatedesk::ListForm::V22 && (again.entries != list.entries || again.deletedNumbers != list.deletedNumbers))
      std::abort();
  }
  (void)old;
  return 0;
}
