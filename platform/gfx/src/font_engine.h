#pragma once
// The text machinery of one thread: a pango font map over the shared
// fontconfig set-up, a context with the fixed rendering options, and the
// fonts resolved so far with their cell metrics.
#include "pango_library.h"
#include <plat/gfx/objects.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat::gfx::detail {

struct ResolvedFont {
  PangoFontDescription* description = nullptr;  // at the em size the cell height asks for
  FontMetrics metrics;
  std::string language;  // "ja" for Japanese faces, else "en"
  // Horizontal stretch of the glyphs for a font with a width of its own:
  // the asked width over the face's own average width.
  double xScale = 1.0;
  // Lines of underlined and struck-out text: the top row below the
  // baseline (negative: above) and the thickness, in whole pixels.
  int underlineOffset = 1;
  int underlineThickness = 1;
  int strikeOffset = -4;
  int strikeThickness = 1;
  ~ResolvedFont();
};

class FontEngine {
 public:
  // The engine of the calling thread (made at its first text, rebuilt
  // when the font set-up changed).
  static FontEngine& current();
  // Registers the calling thread's engine slot (empty): a thread-local
  // whose first use registers its end with the dynamic loader, which waits
  // while another thread loads a library.  Done before this library's
  // readers and loader start, so that the thread's first text waits only
  // for what it needs of them.
  static void prepareThisThread();
  ~FontEngine();

  PangoContext* context() { return context_; }
  const ResolvedFont& resolve(const Font& font);

 private:
  FontEngine() = default;
  void rebuild(unsigned generation);

  unsigned generation_ = 0;
  PangoFontMap* fontMap_ = nullptr;
  PangoContext* context_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<ResolvedFont>> fonts_;
};

}  // namespace plat::gfx::detail
