/*
 * Picks the start state of DiffusionRandom: the environment text counts only if strtoull reads all
 * of it without overflow, and just its low 32 bits are kept.
 */
#include "diffusion.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace morph {

namespace {

uint32_t diffusionSeed() {
  if (const char* text = std::getenv("NORVALENT_MORPH_SEED"); text && *text) {
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (errno == 0 && *end == '\0' && *text != '-') return static_cast<uint32_t>(v);
  }
  return static_cast<uint32_t>(std::time(nullptr));
}

}  // namespace

DiffusionRandom::DiffusionRandom() : state_(diffusionSeed()) {}

}  // namespace morph
