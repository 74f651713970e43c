/*
 * Ends the process with SIGKILL at the crashPoint call whose number the environment gives, counted
 * from the latest crashCountFromHere; before that nothing is counted.
 */
#include "plat/crash_point.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace plat {

namespace {

long chosenStep() {
  const char* at = std::getenv("NORVALENT_CRASH_AT");
  return at ? std::atol(at) : 0;
}

std::atomic<long> chosen{0}, taken{0};

}  // namespace

void crashPoint() {
  if (chosen > 0 && taken.fetch_add(1) + 1 == chosen) ::kill(::getpid(), SIGKILL);
}

void crashCountFromHere() {
  taken = 0;
  chosen = chosenStep();
}

}  // namespace plat
