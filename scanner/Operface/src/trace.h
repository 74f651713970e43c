#pragma once
// The panel's trace: a text and a number a line, written to
// "Operface.Log" in the current folder while "DebugMode" is on.
#include <cstdint>
#include <string>

namespace operface {

void Trace(const std::string& text, int32_t number = 0);

}  // namespace operface
