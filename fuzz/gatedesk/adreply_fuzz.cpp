// A mailed auto-dial reply from outside: the import either refuses it or
// gives a list that encodes, reads back alike and builds its update script.
#include <gatedesk/RemoteScript.h>
#include <gatedesk/ReplyImport.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view reply(reinterpret_cast<const char*>(data), size);
  gatedesk::GatewayAutoDialList list;
  if (!gatedesk::ImportAutoDialReplyText(list, reply, "reply.txt", false).ok) return 0;
  gatedesk::RemoteOperationScript script;
  list.remotePassword = "pw";
  gatedesk::BuildUpdateListScript(list, script);
  std::vector<uint8_t> bytes = list.Encode();
  gatedesk::GatewayAutoDialList again;
  if (!again.Decode(bytes, list.path) || again.entries != list.entries) std::abort();
  return 0;
}
