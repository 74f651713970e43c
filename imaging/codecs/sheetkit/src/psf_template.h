#pragma once
// A cover-sheet template (".psf"): an INI file with a page section, counts of
// items, and sections of frames.  A key of item i is its key word followed
// by i in decimal ("TOP0", "LEFT3").
#include <cstdint>
#include <optional>
#include <string>

#include <plat/gfx.h>

namespace sheetkit {

class PsfTemplate {
 public:
  // The number that stands for a missing key.
  static constexpr int32_t kMissing = -10;

  explicit PsfTemplate(std::string nativePath) : path_(std::move(nativePath)) {}

  int32_t number(const char* section, const std::string& key) const;
  // Texts of up to 259 bytes; "" when missing.
  std::string text(const char* section, const std::string& key) const;

  // The keys of item `index`.
  int32_t number(const char* section, const char* word, int index) const {
    return number(section, word + std::to_string(index));
  }
  std::string text(const char* section, const char* word, int index) const {
    return text(section, word + std::to_string(index));
  }
  // A key that must be present: nothing when it is missing.
  std::optional<int32_t> required(const char* section, const char* word, int index) const;

 private:
  std::string path_;
};

// The page of a template by the first character of [FILEINFO] Size: B4,
// Letter, Legal or (any other) A4, in pixels of the fax page.
plat::gfx::Size pageSizeOf(const PsfTemplate& t);

// The font of item `index`: face FONTNAME, cell height FONTSIZE and a half,
// FONTBOLD, FONTITALIC, FONTUNDER (-1 for yes) and FONTST (struck out when
// not 0).  A missing style key counts as "no".
plat::gfx::Font frameFont(const PsfTemplate& t, const char* section, int index);

}  // namespace sheetkit
