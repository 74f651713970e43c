#pragma once
// The printed form of a parameters list: a plain text report written beside
// the list's ".gwp" file and handed to the shell's "print" verb.
#include <gatedesk/ParametersList.h>

#include <string>

namespace gatedesk {

// The report's text, lines ended by CR LF.  Passwords print as "*****".
std::string ParametersReportText(const GatewayParametersList& list);
// The list's path with its file name's extension replaced by ".txt".
std::string ParametersReportPath(const std::string& listPath);

// The report file of one parameters dialog: written on each print, deleted
// with the object.
class ParametersReportFile {
 public:
  ParametersReportFile() = default;
  ~ParametersReportFile();
  ParametersReportFile(const ParametersReportFile&) = delete;
  ParametersReportFile& operator=(const ParametersReportFile&) = delete;

  // Writes the report of `list`; on failure `error` names the file and the
  // reason and the remembered path stays as it was.
  bool Write(const GatewayParametersList& list, std::string& error);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace gatedesk
