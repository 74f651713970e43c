#pragma once
// The text of a name that the file system gave (an imported or attached
// file's): the bytes themselves when they are UTF-8, else read as the
// Western 8-bit encoding in which old disks and other systems wrote them,
// so that "caf\xe9" shows as "café" rather than as a replacement
// character.  Only what is shown and stored as a document's or attached
// file's name is converted; the path that reaches the file keeps its bytes.
#include <plat/text.h>

#include <string>
#include <string_view>

namespace paperdesk {

inline std::string fileNameText(std::string_view bytes) {
  return plat::text::asUtf8(bytes, plat::text::Encoding::Windows1252);
}

}  // namespace paperdesk
