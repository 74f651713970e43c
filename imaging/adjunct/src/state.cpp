#include "state.h"

namespace adjunct {

CommSubState& commSubState() {
  static CommSubState state;
  return state;
}

}  // namespace adjunct
