#pragma once
// What a gateway program keeps at a forced end (a logout) that its user
// changed or typed but could not save or send: a new file of the suite
// root's "unsent" folder (never one already there, readable by the user
// alone), and the words that tell the user where it went or why it could
// go nowhere.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gatecommon {

struct UnsentKeep {
  std::string path;  // the file kept, "" when nothing could be kept
  // For the user, after the subject: "were kept in <path>", or "could not
  // be kept in <folder>: <why>".
  std::string told;
};

// Writes `bytes` whole into "Unsent-<program>-<name>-<date>-<time>.<extension>"
// (a second one of the same second gets "-2" and on).  `name` is what the
// user knows the work by; its folders and ending are left out.  A file that
// could not be written whole is removed again.
UnsentKeep keepUnsent(std::string_view program, std::string_view name, std::string_view extension,
                      std::span<const uint8_t> bytes);

}  // namespace gatecommon
