#pragma once
// One message out through SMTP with libcurl.
#include <plat/mapi.h>
#include <plat/mapi_profile.h>

#include <string>
#include <vector>

namespace plat::mapi {

struct Party {
  std::string name;
  std::string address;  // without "SMTP:"
};

struct Attachment {
  std::string path;
  std::string fileName;  // empty: the path's own name
};

struct Outgoing {
  std::vector<Party> to, cc, bcc;
  std::string subject;
  std::string body;
  std::vector<Attachment> attachments;
};

// The address of a recipient as typed or stored: "SMTP:" (any case) taken
// off, blanks trimmed.  Empty when nothing is left.
std::string envelopeAddress(const std::string& address);

// A display name or subject fit for a header: line breaks become blanks.
std::string headerSafe(const std::string& text);

// Checks that every attachment can be read: 11 for a file that does not
// exist, 12 for one that cannot be opened; 0 when all can.
ULONG checkAttachments(const Outgoing& m);

// Sends the message; the result is a Simple MAPI code.
ULONG sendSmtp(const Profile& profile, const std::string& password, const Outgoing& m);
// Why this thread's last send was refused, as a sentence: the mail
// server's answer with what it refused ("The mail server refused the
// recipient <a@b>: 550 5.1.1 ..."), or the recipient that was not sent to
// the server at all; empty when nothing was refused.
std::string lastRefusal();
// Records why the send being made is refused before the server is asked.
void noteRefusal(std::string text);
// Whether this thread's last send failed after the whole message went out,
// with no answer from the server: it may have been delivered.
bool lastUnconfirmed();
// Forgets both: a send begins.
void forgetRefusal();

}  // namespace plat::mapi
