#pragma once
// The extended capability items of a device answer: an unsigned length
// byte L, the item number, L - 1 data bytes; the next item follows L + 1
// bytes further.  The walk reads only inside the parameters: an item that
// runs past them gets the data bytes that are there.
#include <cstddef>
#include <cstdint>

namespace mfp {

template <class F>
void ForEachCapabilityItem(const uint8_t* params, size_t length, F&& visit) {
  size_t pos = 0;
  while (pos < length) {
    const size_t L = params[pos];
    if (L == 0) {  // an item without its number byte
      pos += 1;
      continue;
    }
    if (pos + 1 >= length) break;
    const size_t room = length - pos - 2;
    const size_t dataLength = L - 1 < room ? L - 1 : room;
    visit(params[pos + 1], params + pos + 2, dataLength, params + pos, L);
    pos += L + 1;
  }
}

}  // namespace mfp
