#pragma once
// The panel's texts: label n is key "name<n>" of section [CoverletLabelName]
// in "CoverletLabel.ini" of the program folder (the cover-sheet editor's
// label file, whose keys from name300 on are the editor's own), read into a
// 256-character buffer; a missing file or key gives an empty text.
#include <string>

namespace habitat {

class Labels {
 public:
  Labels() = default;
  explicit Labels(std::string file) : file_(std::move(file)) {}
  std::string get(int n) const;
  // The text trimmed of blanks at both ends.
  std::string trimmed(int n) const;
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

}  // namespace habitat
