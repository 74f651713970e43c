#pragma once
// The bookmark writer's numbering (the exports are zelcmn/bk_api.h).
#include <cstdint>
#include <string>
#include <vector>

namespace zel::bkwriter {

// The location text of a bookmark added at `level` after the bookmark
// whose path is `last` (empty: none yet, and the path is "001").
std::string locationText(const std::vector<int32_t>& last, int32_t level, int32_t pageNo, const std::string& title);

}  // namespace zel::bkwriter
