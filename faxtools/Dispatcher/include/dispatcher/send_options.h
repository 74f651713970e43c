#pragma once
// The send options and their file "SDset.lst" (section [Option] in the
// program folder): read once when the send panel loads, written when it
// closes ("Size" also whenever the option panel applies).  A missing file
// or key reads as the key's default, and so does a value outside the
// key's range or beyond 16 bits, so that a damaged file never gives an
// option the rest of the program cannot handle.
#include <cstdint>
#include <string>
#include <string_view>

namespace dispatcher {

class Labels;

struct SendOptions {
  int16_t size = 0;              // paper size 0 to 2
  int16_t kaizoudo = 0;          // resolution 0 to 3
  int32_t crossAddition = 0;     // CoverMode 0 to 2 (the cover-sheet work sets it too)
  int16_t crossAdditionSec = 0;  // the cover mode to return to, 0 or 1
  int16_t quality = 1;           // 0 or 1
  int16_t coverMsg = 1;          // 1: ask before a send of a cover sheet only
  int16_t getDevPhone = 1;       // 1: take the device's address list in at start-up
  std::string crossFile = "Quick.psf";  // the remembered cover sheet
  // The texts shown in the panel: labels Size<n> and Kaizoudo<n> (3 for 2 and 3).
  std::string paperSizeText, resolutionText;
};

// LoadSendOptions: every key of `file`, and the two texts.
SendOptions loadSendOptions(const std::string& file, const Labels& labels);
// The two texts of the options as they stand.
void setOptionTexts(SendOptions& options, const Labels& labels);
// WriteSendOption: key=value into [Option], the file and section made when missing.
bool writeSendOption(const std::string& file, std::string_view key, std::string_view value);
// The keys written at exit, in their order; `chosenCoverSheet` as CrossFile.
void writeSendOptions(const std::string& file, const SendOptions& options, std::string_view chosenCoverSheet);

}  // namespace dispatcher
