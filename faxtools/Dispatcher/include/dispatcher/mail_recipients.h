#pragma once
// Recipients from the mail system's address book into the address-book
// list (a twin-row list: fax number, display name and company).  The mail
// layer's session object decides the path: when it reports the Simple
// MAPI application name the picks come through Simple MAPI (the address
// part after the first "@", checked and filtered as a dial string); else
// through the session object's address entries (primary, business or home
// fax number as stored).
#include <faxtools/twin_rows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dispatcher {

// Address-entry properties read on the session object path.
inline constexpr uint32_t kPrDisplayName = 0x3001001E, kPrCompanyName = 0x3A16001E,
                          kPrPrimaryFax = 0x3A23001E, kPrBusinessFax = 0x3A24001E, kPrHomeFax = 0x3A25001E;

// The session object's error when it cannot be created.
inline constexpr int kCannotCreateObject = 429;

class AddressEntry {
 public:
  virtual ~AddressEntry() = default;
  // Nothing when the property cannot be read.
  virtual std::optional<std::string> field(uint32_t tag) const = 0;
};

// The mail layer's "MAPI.Session" object.
class MailSession {
 public:
  virtual ~MailSession() = default;
  virtual std::string applicationName() const = 0;
  virtual bool logon() = 0;
  // The address book shown with the title: the entries picked; nothing
  // when it fails or is cancelled.
  virtual std::optional<std::vector<std::unique_ptr<AddressEntry>>> addressBook(const std::string& title) = 0;
  virtual void logoff() = 0;
};

// What the import tells the user.
class MailPrompts {
 public:
  virtual ~MailPrompts() = default;
  virtual void noMailSystem() = 0;                                               // Message53
  virtual void numberInvalid() = 0;                                              // Message12
  virtual void duplicate(const std::string& name, const std::string& number) = 0;  // Message3 to Message5
};

// TextAfterAt: the text after the first "@"; empty without one.
std::string textAfterAt(std::string_view text);
// GetAddressEntryField: the property's text, empty when it cannot be read.
std::string addressEntryField(const AddressEntry& entry, uint32_t tag);

// The mail layer: its session object (nothing, with the error, when it
// cannot be created) and the Simple MAPI library it loads by name.
struct MailLayer {
  std::function<std::unique_ptr<MailSession>(int& error)> createSession;
  std::string simpleMapiLibrary = "MAPI32.DLL";
};

enum class MailImport {
  Added,       // the picks are in the list
  NoSystem,    // no session object (Message53) or no Simple MAPI library
  Cancelled,   // logon failed or the address book was cancelled: nothing added
  Refused,     // a pick that cannot be dialled or is in the list ended it
  Failed,      // the address book failed
};

// ImportMapiRecipients into `target` (rows added, never removed).
MailImport importMapiRecipients(TwinRows& target, const MailLayer& layer, const std::string& addressBookTitle,
                                MailPrompts& prompts);
// ImportSessionRecipients: the session object path.
MailImport importSessionRecipients(TwinRows& target, MailSession& session, const std::string& title,
                                   MailPrompts& prompts);

// The layer of this platform: its session object reports the Simple MAPI
// name, so the picks come through MAPI32.
MailLayer platformMailLayer();

}  // namespace dispatcher
