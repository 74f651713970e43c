#pragma once
// The text of a name that came as bytes from outside: an imported or
// attached file's name as the file system gave it, or a document name
// that an older system stored in its record.  The bytes themselves when
// they are UTF-8 (a name cut inside its last character loses that
// character), else read as the Western 8-bit encoding in which old
// disks and other systems wrote them, so that "caf\xe9" shows as "café"
// rather than as a replacement character.  Only what is shown and kept as
// a name is converted; a path that reaches a file keeps its bytes.
#include <plat/text.h>

#include <string>
#include <string_view>

namespace paperdesk {

// A name is one line: a control character (a newline or tab that a file
// name may hold) becomes a blank.
inline std::string textOfName(std::string_view bytes) {
  std::string text = plat::text::nameAsUtf8(bytes, plat::text::Encoding::Windows1252);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return text;
}

}  // namespace paperdesk
