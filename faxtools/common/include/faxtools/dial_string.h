#pragma once
// Fax numbers: which characters they may hold, their dial characters for
// comparisons, and the guard of a number box while the user types.
#include <string>
#include <string_view>

namespace dispatcher {

// IsDialString: true for a text that is empty or blank after trimming, or
// whose every character is a digit, "-", "*", "#", "T", a space, "s", "/"
// or ",".
bool isDialString(std::string_view text);

// A number that can be dialled: not blank, only the characters above, and
// at least one digit (a number of hyphens or pauses alone dials nothing).
bool isDiallableNumber(std::string_view text);

// FilterDialString: the dial characters of the text ("0" to "9", "-", "#",
// "*", "s", "T", "/", ","), in their order; every other character dropped.
std::string filterDialString(std::string_view text);

// CheckDialTextInput of one number box.  The box's owner saves its text
// when the box gets the focus and after every accepted change; check()
// walks the box's text: digits, ",", "/", "T", space, "#", "*", "-" and the
// backspace character are accepted, an "s" once and not first.  A rejected
// text is replaced by the saved one (false).
class DialInputGuard {
 public:
  void save(std::string_view text) { saved_ = text; }
  const std::string& saved() const { return saved_; }
  bool check(std::string& boxText) const;

 private:
  std::string saved_;
};

}  // namespace dispatcher
