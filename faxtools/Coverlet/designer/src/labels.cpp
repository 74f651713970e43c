// The editor's texts from its label file.
#include <coverlet/designer/labels.h>

namespace coverlet::designer {

std::string labelKey(int n) { return "name" + std::to_string(300 + n); }

}  // namespace coverlet::designer
