#pragma once
// The registry key where the Adjunct library keeps its print settings and
// its plug-in list: "SOFTWARE\<Manufacturer>\<Group>\<Name>" of the
// "Registry" section of its configuration file.
#include <paperdesk/app.h>

#include <string>

namespace pdtest {

inline std::string adjunctComponentKey(const std::string& configFile) {
  std::string m, g, n;
  paperdesk::CPaperdeskApp::GetConfigString("Registry", "Manufacturer", "", m, configFile);
  paperdesk::CPaperdeskApp::GetConfigString("Registry", "Group", "", g, configFile);
  paperdesk::CPaperdeskApp::GetConfigString("Registry", "Name", "", n, configFile);
  return "SOFTWARE\\" + m + "\\" + g + "\\" + n;
}

}  // namespace pdtest
