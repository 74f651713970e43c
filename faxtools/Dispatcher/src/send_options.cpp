// SDset.lst.
#include <dispatcher/labels.h>
#include <dispatcher/send_options.h>

#include <plat/profile.h>


namespace dispatcher {

namespace {

// Loading and writing share this section name, so what writeSendOption stores is found again by
// loadSendOptions.
constexpr const char* kSection = "Option";

// The key as a whole number within [low, high]; `def` otherwise.
int16_t readKey(const std::string& file, const char* key, int16_t def, int16_t low, int16_t high) {
  const std::optional<std::string> text = plat::profile::value(kSection, key, file);
  if (!text) return def;
  const std::optional<int32_t> n = plat::profile::parseInt(*text);
  // The system's reader takes leading digits; a value beyond 16 bits or
  // outside the range reads as the default.
  if (!n || *n < low || *n > high) return def;
  // The cast keeps the value, as the check above holds it between two 16-bit bounds.
  return static_cast<int16_t>(*n);
}

}  // namespace

// Both texts derive from size and kaizoudo, so a change to either number needs another call.
void setOptionTexts(SendOptions& o, const Labels& labels) {
  o.paperSizeText = labels.get("Size" + std::to_string(o.size));
  // 2 and 3 share the label "Kaizoudo3"; o.kaizoudo itself stays 2 and is written back as 2.
  o.resolutionText = labels.get("Kaizoudo" + std::to_string(o.kaizoudo == 2 ? 3 : o.kaizoudo));
}

SendOptions loadSendOptions(const std::string& file, const Labels& labels) {
  SendOptions o;
  o.size = readKey(file, "Size", 0, 0, 2);
  o.kaizoudo = readKey(file, "Kaizoudo", 0, 0, 3);
  o.crossAddition = readKey(file, "CrossAddition", 0, 0, 2);
  o.crossAdditionSec = readKey(file, "CrossAdditionSec", 0, 0, 1);
  // From here the default is 1: a missing key, or "5", reads as 1 and not 0.
  o.quality = readKey(file, "Quality", 1, 0, 1);
  o.coverMsg = readKey(file, "CoverMsg", 1, 0, 1);
  o.getDevPhone = readKey(file, "GetDevPhone", 1, 0, 1);
  if (std::optional<std::string> sheet = plat::profile::value(kSection, "CrossFile", file)) {
    std::string_view v = *sheet;
    // The cut comes before the trimming, so outer blanks count: three leading blanks leave at most
    // 256 characters of the name.
    if (v.size() > 259) v = v.substr(0, 259);
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    o.crossFile = std::string(plat::profile::unquote(v));
  }
  // Comes last, as it needs the size and kaizoudo read above.
  setOptionTexts(o, labels);
  return o;
}

// A string_view need not end in a null, so both are copied before c_str().
bool writeSendOption(const std::string& file, std::string_view key, std::string_view value) {
  return plat::profile::writeString(kSection, std::string(key).c_str(), std::string(value).c_str(), file);
}

// The cover sheet comes from chosenCoverSheet; o.crossFile is not written.
void writeSendOptions(const std::string& file, const SendOptions& o, std::string_view chosenCoverSheet) {
  auto number = [&](const char* key, int16_t v) { writeSendOption(file, key, std::to_string(v)); };
  number("CrossAddition", static_cast<int16_t>(o.crossAddition));
  number("CrossAdditionSec", o.crossAdditionSec);
  writeSendOption(file, "CrossFile", chosenCoverSheet);
  number("Size", o.size);
  number("Kaizoudo", o.kaizoudo);
  number("Quality", o.quality);
  number("CoverMsg", o.coverMsg);
  number("GetDevPhone", o.getDevPhone);
}

}  // namespace dispatcher
