// Dial prefixes and the PIN frame.
#include <faxtools/dial_prefix.h>
#include <faxtools/settings.h>

#include <plat/profile.h>
#include <plat/text.h>

namespace dispatcher {

namespace {

constexpr std::string_view kSection = "Setteidata";

// A key of Handoff.ini read into a buffer of `bufferBytes`: at most one
// byte less, without leading blanks.
std::string handoffText(const std::string& handoffIni, std::string_view key, size_t bufferBytes) {
  std::optional<std::string> v = plat::profile::value(kSection, key, handoffIni);
  if (!v) return {};
  std::string_view t = plat::text::cutAtBoundary(*v, bufferBytes - 1);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  return std::string(t);
}

}  // namespace

std::string dialPrefix(const std::string& handoffIni, std::string_view lineKind) {
  const char* key = lineKind == "1" ? "localghassinno" : lineKind == "2" ? "longghassinno"
                                                       : lineKind == "3" ? "nhassinno"
                                                                         : nullptr;
  if (key == nullptr) return {};
  return handoffText(handoffIni, key, 260);
}

std::string addPinCode(const std::string& dedidCfg, const std::string& handoffIni, std::string_view dialString) {
  if (readDedidNumber(dedidCfg, "Initialization", "PinCode", 0) == 0) return std::string(dialString);
  const std::string frame = "P" + handoffText(handoffIni, "PinCode", 36) + "N";
  const int32_t flag = plat::profile::getInt("Setteidata", "PinCodeflg", 1, handoffIni);
  if (flag == 0) return std::string(dialString);
  if (flag == 2) return std::string(dialString) + frame;
  return frame + std::string(dialString);
}

std::string jobDialString(const std::string& dedidCfg, const std::string& handoffIni, std::string_view lineKind,
                          std::string_view faxNumber) {
  return addPinCode(dedidCfg, handoffIni, dialPrefix(handoffIni, lineKind) + std::string(faxNumber));
}

}  // namespace dispatcher
