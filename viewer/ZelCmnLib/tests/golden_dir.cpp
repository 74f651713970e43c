// The folder of the drawing tests' golden pictures, the one file compiled
// with it (so that only it differs between clones).
#include <string>

namespace zeltest {

std::string goldenFolder() { return ZELCMN_GOLDEN_DIR; }

}  // namespace zeltest
