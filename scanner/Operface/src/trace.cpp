#include "trace.h"

#include "panel.h"

#include <plat/file.h>

namespace operface {

void Trace(const std::string& text, int32_t number) {
  if (panel().config.DebugMode == 0) return;
  plat::file::appendTo("Operface.Log", std::to_string(number) + " " + text + "\r\n");
}

}  // namespace operface
