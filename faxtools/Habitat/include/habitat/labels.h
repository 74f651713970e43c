#pragma once
// The panel's texts: label n is key "name<n>" of section [CoverletLabelName]
// in "CoverletLabel.ini" of the program folder (the cover-sheet editor's
// label file, whose keys from name300 on are the editor's own), read into a
// 256-character buffer; a missing file or key gives an empty text.
#include <plat/ui/texts.h>

#include <string>

namespace habitat {

class Labels : public plat::ui::Texts {
 public:
  Labels() = default;
  explicit Labels(std::string file) : Texts(std::move(file), "CoverletLabelName", {.maxBytes = 255}) {}
  std::string get(int n) const { return Texts::get("name" + std::to_string(n)); }
  // The text trimmed of blanks at both ends.
  std::string trimmed(int n) const;
};

}  // namespace habitat
