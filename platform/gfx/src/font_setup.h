#pragma once
// The fontconfig set-up shared by every thread.
#include "font_libraries.h"

namespace plat::gfx::detail {

// The current configuration, referenced for the caller (who releases it
// with FcConfigDestroy), and the generation it belongs to.
FcConfig* currentFontConfig(unsigned& generation);
unsigned fontGeneration();
// Returns once fontconfig's default set-up, when prepareInBackground reads
// it, is read.
void waitForDefaultSetUp();

}  // namespace plat::gfx::detail
