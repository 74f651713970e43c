// The device models' key ranges.
#include <gatedesk/ModelKeyRanges.h>

namespace gatedesk {

namespace {

// Maps a device model's name to its key ranges and answers a few questions about models.
// KeyRangesFor takes the first fitting row, and the row with the null name fits any model, so it
// has to stay last or it would hide the rows after it. An empty range is written with its end
// below its start: no key is both at least 0 and at most -1.
constexpr KeyRange kNoKeys{0, -1};

const ModelKeyRanges kModelRows[] = {
    {"KV-5100", {0, 999}, {1001, 1032}, {1033, 1040}, kNoKeys, true, true, true, true, false, 1033},
    {"KV-5200", {0, 999}, {1001, 1032}, {1033, 1040}, {0, 1032}, true, true, true, false, false, 1033},
    {"RZ-1100", {1, 175}, {1001, 1020}, {2001, 2005}, {1, 1020}, true, true, true, false, false, 2001},
    {"RZ-1600", {0, 199}, kNoKeys, {1001, 1012}, {0, 200}, true, true, false, false, true, 1001},
    {"RZ-2100", {0, 199}, kNoKeys, {1001, 1012}, {0, 200}, true, true, false, false, true, 1001},
    {nullptr, {0, 199}, kNoKeys, {1001, 1012}, {0, 200}, true, true, true, false, false, 1001},
};

}  // namespace

const ModelKeyRanges& KeyRangesFor(std::string_view model) {
  // The null test comes first because a null pointer must not be compared as text.
  for (const ModelKeyRanges& row : kModelRows)
    if (row.model == nullptr || model == row.model) return row;
  return kModelRows[std::size(kModelRows) - 1];
}

// Names the exceptions, so KV-5100 and any unlisted model give true.
bool IsListHeaderModel(std::string_view model) {
  return model != "KV-5200" && model != "RZ-1100" && model != "RZ-1600" && model != "RZ-2100";
}

bool IsKeyNameModel(std::string_view model) { return model == "RZ-1600" || model == "RZ-2100"; }

bool IsDomainModel(std::string_view model) { return model == "RZ-1100" || IsKeyNameModel(model); }

}  // namespace gatedesk
