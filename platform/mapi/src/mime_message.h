#pragma once
// A Simple MAPI message as an Internet message (RFC 5322 and MIME) made
// with GMime: headers folded and encoded (RFC 2047), attachment names as
// RFC 2231 parameters, a Message-ID and a Date, CRLF line ends.
#include <plat/mapi/smtp_send.h>

namespace plat::mapi {

inline constexpr int kComposeNoMemory = -2;    // the file or the composer failed
inline constexpr int kComposeUnreadable = -3;  // an attachment could not be read
inline constexpr int kComposeDiskFull = -4;    // the temporary folder had no room for the message

// Writes the message into a new unnamed temporary file; its descriptor,
// positioned at the start, or one of the codes above.
int composedMessage(const Profile& profile, const Outgoing& m);

// The MIME type a file name suggests.
std::string mimeTypeOf(const std::string& name);

}  // namespace plat::mapi
