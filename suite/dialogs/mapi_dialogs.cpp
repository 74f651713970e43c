// The mail library's windows, as its entries open them: the logon dialog,
// the send form, the address dialog, a recipient's details and the prompt
// for the address of a name.  (A file of its own: the library's headers
// share names with other programs'.)
#include <gtest/gtest.h>

#include "catalog.h"
#include <plat/mapi/dialogs.h>

namespace {

using suite::Listed;
namespace pm = plat::mapi;

const Listed kLogon{"MAPI32/Logon", suite::Opens{[] {
  pm::Profile profile;
  profile.name = "Default";
  std::string password;
  pm::runLogonDialog(0, profile, password);
}}};

const Listed kSendForm{"MAPI32/Send form", suite::Opens{[] {
  pm::Outgoing mail;
  mail.to = {{"Sales", "sales@example.org"}};
  mail.subject = "Fax pages";
  mail.body = "The pages of today's fax are attached.";
  mail.attachments = {{"/home/user/Documents/fax.tif", ""}};
  pm::runSendForm(0, mail);
}}};

const Listed kAddress{"MAPI32/Address book", suite::Opens{[] {
  std::vector<pm::Party> lists[3] = {{{"Sales", "sales@example.org"}}, {}, {}};
  pm::runAddressDialog(0, "", 3, {}, lists);
}}};

const Listed kDetails{"MAPI32/Recipient", suite::Opens{[] {
  pm::Party party{"Sales", "sales@example.org"};
  pm::runDetailsDialog(0, party, false);
}}};

const Listed kResolve{"MAPI32/Check name", suite::Opens{[] {
  std::string address;
  pm::runResolveDialog(0, "Sales", address);
}}};

}  // namespace
