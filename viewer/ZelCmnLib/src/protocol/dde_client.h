#pragma once
// The DDE client's limits: the time-out of a transaction, the wait for a
// started viewer to take input, the connection attempts after it and the
// pause between them.  Tests shorten them.
#include <cstdint>

namespace zel::ddeclient {

struct Limits {
  uint32_t transactionMs = 10000;
  uint32_t inputIdleMs = 30000;
  int connectAttempts = 10;
  uint32_t retryPauseMs = 500;
};

Limits& limits();

}  // namespace zel::ddeclient
