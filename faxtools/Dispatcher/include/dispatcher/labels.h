#pragma once
// The fax sender's texts: every text it shows is a key of section
// [DedidLabelName] of "Language.ini" in the program folder.  A key the file
// lacks reads "LOSS", and the key is remembered, so that a test can tell
// which texts the shipped file is missing.
#include <plat/ui/texts.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace dispatcher {

inline constexpr std::string_view kLabelSection = "DedidLabelName";
inline constexpr std::string_view kMissingLabel = "LOSS";
// A value arrives in a 512-byte buffer of the ANSI code page: at most 511
// bytes of it, never cut inside a character.
inline constexpr size_t kLabelBytes = 511;

class Labels : public plat::ui::Texts {
 public:
  Labels() = default;
  // `file`: the label file's path; `codePage`: the ANSI code page in which
  // the value's length is counted (932 for the Japanese installation).
  Labels(std::string file, unsigned codePage)
      : Texts(std::move(file), std::string(kLabelSection),
              {.missing = std::string(kMissingLabel), .trim = plat::ui::TextRules::Trim::Leading}),
        codePage_(codePage) {}

  // GetLabel: the key's text without leading blanks, or "LOSS".
  std::string get(std::string_view key) const;

  // The code page is known once the settings are read.
  void setCodePage(unsigned codePage) { codePage_ = codePage; }

 private:
  unsigned codePage_ = 1252;
};

}  // namespace dispatcher
