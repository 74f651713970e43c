#pragma once
// A text of [Document Information] in Paperdesk.cfg, read when it is needed.
#include <paperdesk/app.h>

#include <string>

namespace paperdesk {

inline std::string documentInformationText(const char* key, const char* def) {
  std::string out;
  CPaperdeskApp::GetConfigString("Document Information", key, def, out, CPaperdeskApp::current().GetConfigFilePath());
  return out;
}

}  // namespace paperdesk
