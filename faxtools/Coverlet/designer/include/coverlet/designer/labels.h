#pragma once
// The editor's texts: label n is key "name" followed by 300 + n in section
// [CoverletLabelName] of "CoverletLabel.ini" in the program folder, at most
// 255 bytes, trimmed, and empty when the file or the key is missing.  Every
// call reads the file anew, as the sheet's section and key names do too.
// Labels added after label files were first copied into suite roots have
// a built-in text for a root whose copy lacks them.
#include <plat/ui/texts.h>

#include <string>
#include <string_view>

namespace coverlet::designer {

inline constexpr std::string_view kLabelFile = "CoverletLabel.ini";
inline constexpr std::string_view kLabelSection = "CoverletLabelName";

// "name" followed by the decimal of 300 + n: name301 for 1, name104 for -196.
std::string labelKey(int n);

// The built-in text of label n when it has one (the picture warnings 189
// and 190), else empty.
std::string_view builtInLabel(int n);

class Labels : public plat::ui::Texts {
 public:
  Labels() = default;
  explicit Labels(std::string file)
      : Texts(std::move(file), std::string(kLabelSection), {.maxBytes = 255, .trim = plat::ui::TextRules::Trim::Both}) {
  }
  std::string get(int n) const;
};

}  // namespace coverlet::designer
