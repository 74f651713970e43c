// The members of the mail service that open the address-book dialogs.
#include <vornmapi/VornMapi.h>

#include <string>

int chooseResolvedName(const std::string& typedName, const CVornAddrArray& matches);

// The choice dialog is not available yet: a name with several matches
// resolves to none, as if the user cancelled.
int chooseResolvedName(const std::string&, const CVornAddrArray&) { return -1; }

int CVornMapi::GetIFAXAddrForManager(std::string& alias, std::string& email) {
  alias.clear();
  email.clear();
  return 0;
}

int CVornMapi::OpenRegularAddrBook(CVornAddrArray*) { return 2; }

void CVornMapi::ShowVornAddrProperty(CVornAddr*) {}
