#pragma once
// The mail client's windows: the logon dialog, the send form, the address
// dialog, the details of one recipient and the address prompt of a name
// that does not resolve.  Each runs modally on the Qt application's thread
// (also when called from another thread); without an application there is
// no user interface and each answers false.  Field widgets carry object
// names (below) so that tests can fill them in.
#include <plat/mapi.h>
#include <plat/mapi_profile.h>

#include <string>
#include <vector>

#include <plat/mapi/smtp_send.h>

namespace plat::mapi {

// True when the process has no Qt application to show windows in.
bool noUserInterface();

// Parses "Name <address>; address; ..." (pieces without an address are
// taken as addresses).  Empty pieces are skipped.
std::vector<Party> parseRecipients(const std::string& text);
std::string formatRecipients(const std::vector<Party>& parties);

// The logon dialog (object "MapiLogonDialog"; fields "server", "sender",
// "senderName", "user", "password", "security").  False: cancelled.
bool runLogonDialog(ULONG_PTR owner, Profile& profile, std::string& password);

// The send form ("MapiSendForm"; "to", "cc", "bcc", "subject", "body";
// the list "attachments" with the button "remove").  False: cancelled.
bool runSendForm(ULONG_PTR owner, Outgoing& message);

// The address dialog ("MapiAddressDialog"; "field0" to "field2" for the
// classes TO, CC, BCC).  `lists` holds the three classes in and out.
bool runAddressDialog(ULONG_PTR owner, const std::string& caption, int fields, const std::vector<std::string>& labels,
                      std::vector<Party> (&lists)[3]);

// One recipient ("MapiDetailsDialog"; "name", "address"), read-only unless
// `modify`.
bool runDetailsDialog(ULONG_PTR owner, Party& party, bool modify);

// The address of a typed name ("MapiResolveDialog"; "address").
bool runResolveDialog(ULONG_PTR owner, const std::string& name, std::string& address);

}  // namespace plat::mapi
