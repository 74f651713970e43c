#pragma once
// Waits for the print routine's job to end (at most a minute).
#include <adjunct/print.h>

#include <chrono>
#include <thread>

namespace adjtest {

inline bool waitForPrintJobEnd() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (PrintRtnGetStatusOfPageImagePrint() == 1) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace adjtest
