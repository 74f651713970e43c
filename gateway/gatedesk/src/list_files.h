#pragma once
// The file dialogs and reading of the working list files, shared by the
// document's list commands and the view's remote operations.
#include <gatecommon/AutoDialList.h>
#include <gatedesk/ParametersList.h>
#include <gatedesk/ReplyImport.h>
#include <plat/ui/dialogs.h>

#include <optional>
#include <string>

namespace gatedesk {

inline constexpr const char* kAutoDialListFilter = "Gateway Auto-Dial List Files (*.gwa)|*.gwa;|";
inline constexpr const char* kAutoDialOpenFilter =
    "Gateway Auto-Dial List Files (*.gwa)|*.gwa;|Gateway Auto-Dial List Files (*.txt)|*.txt|";
inline constexpr const char* kParametersListFilter = "Gateway Parameters List Files (*.gwp)|*.gwp|";
inline constexpr const char* kParametersOpenFilter =
    "Gateway Parameters List Files (*.gwp)|*.gwp|Gateway Parameters List Files (*.txt)|*.txt|";

// A save dialog (asking before it names an existing file) or an open
// dialog; nothing when cancelled.
inline std::optional<std::string> AskListFile(QWidget* parent, bool save, const char* caption, const char* extension,
                                              const char* filter) {
  plat::ui::FileDialog d;
  d.caption = caption;
  d.defaultExtension = extension;
  d.filter = filter;
  return save ? plat::ui::saveFileName(parent, d) : plat::ui::openFileName(parent, d);
}

inline bool EndsWithExactly(const std::string& s, const char* tail) {
  const size_t n = std::char_traits<char>::length(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A ".gwa" list file or a mailed ".txt" reply, the ending compared with
// its case; false for any other ending or a file that cannot be read.
inline bool ReadAutoDialFile(GatewayAutoDialList& list, const std::string& path) {
  if (EndsWithExactly(path, ".gwa")) return list.Read(path);
  if (EndsWithExactly(path, ".txt")) return static_cast<bool>(ImportAutoDialReply(list, path));
  return false;
}

// The same for a ".gwp" list file or a mailed parameters reply.
inline bool ReadParametersFile(GatewayParametersList& list, const std::string& path) {
  if (EndsWithExactly(path, ".gwp")) return list.Read(path);
  if (EndsWithExactly(path, ".txt")) return static_cast<bool>(ImportParametersReply(list, path));
  return false;
}

}  // namespace gatedesk
