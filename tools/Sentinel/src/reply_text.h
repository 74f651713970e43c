#pragma once
// The pieces of a device's "@MFP" reply text: lines split at CR LF and
// trimmed, and KEY=VALUE lines split at their first "=".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sentinel {

std::vector<std::string> ReplyLines(std::string_view reply);
// Key and value trimmed, a value in double quotes (longer than one
// character) without them; nothing for a line without "=" or with an empty
// key.
std::optional<std::pair<std::string, std::string>> SplitKeyValue(std::string_view line);
std::string Unquoted(std::string value);
// A decimal number of at most 32 bits; nothing for any other text.
std::optional<uint32_t> DecimalU32(std::string_view text);

}  // namespace sentinel
