#pragma once
// Message digests as text.
#include <plat/export.h>

#include <string>
#include <string_view>

namespace plat {

// The MD5 digest of the bytes as 32 lower-case hexadecimal digits.  MD5 is
// no protection for a secret: it is here for the files that other tools
// share in that form.
PLAT_EXPORT std::string md5Text(std::string_view bytes);

}  // namespace plat
