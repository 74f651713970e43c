#pragma once
// The phone-book editor's texts: label n is the key "name" followed by the
// decimal of 1000 + n in section [PhoneLabelName] of "CoverletLabel.ini"
// in the program folder (the cover-sheet editor keeps its own section of
// the same file).  A key the file lacks, or a missing file, reads "LOSS";
// the keys asked for that the file lacks are remembered, so that a test
// can tell which texts the shipped file is missing.
#include <plat/ui/texts.h>

#include <string>
#include <string_view>

namespace phonebook {

inline constexpr std::string_view kLabelFile = "CoverletLabel.ini";
inline constexpr std::string_view kLabelSection = "PhoneLabelName";
inline constexpr std::string_view kMissingLabel = "LOSS";

// "name1000" for label 0, "name1129" for label 129.
std::string labelKey(int n);

class Labels : public plat::ui::Texts {
 public:
  Labels() = default;
  explicit Labels(std::string file)
      : Texts(std::move(file), std::string(kLabelSection), {.missing = std::string(kMissingLabel), .maxBytes = 259}) {}

  // GetLabel: the key's text (at most 259 bytes, never cut inside a
  // character), or "LOSS".
  std::string get(int n) const { return Texts::get(labelKey(n)); }
  // Label a, label 100 (the separator) and the value: the titles' form.
  std::string titled(int n, std::string_view value) const;
  // The text of a database that could not be opened or refused a change:
  // labels 110 and 111, then label `outcome` (what was not done) if given.
  std::string databaseText(int outcome = 0) const;
};

}  // namespace phonebook
