#pragma once
// CVornMapi: the gateway mail service.  It resolves typed names against the
// personal and global address books, turns each kind of address into the
// e-mail address a gateway machine accepts (asking the gateway database for
// the gateway that serves a telephone-fax number, with the default gateway
// as fallback), opens the address-book dialogs for its callers, and sends
// fax mail and the gateway manager's remote-operation mail through CMapi.
// User-facing failures are shown in message boxes.
#include <plat/export.h>
#include <plat/message.h>
#include <vornaddrbook/VornAddr.h>
#include <vornmapi/Mapi.h>

#include <string>
#include <vector>

class FaxDestinationAddress;

using CStringArray = std::vector<std::string>;

class PLAT_EXPORT CVornMapi {
 public:
  CVornMapi(char* profile = nullptr, char* password = nullptr);
  ~CVornMapi();
  CVornMapi(const CVornMapi&) = delete;
  CVornMapi& operator=(const CVornMapi&) = delete;

  CMapi& Mapi() { return mapi_; }

  // The mail object's error text in a message box.
  void DisplayMapiErrorMessage();

  // BeginResolve once, ResolveAlias for each typed name, EndResolve once.
  // The names between them are one recipient build (below).
  int BeginResolve();
  int ResolveAlias(std::string& typedName, CVornAddr& result);
  void EndResolve();

  // The recipients of one send, or of one pick in the address book, are one
  // build, from BeginRecipientBuild to EndRecipientBuild (the pairs nest).
  // Within it the question that holds for every recipient alike, no gateway
  // database selected or the server not reached, is asked once: a No stands
  // for the rest of the build, a Yes goes on with the default gateway for
  // each recipient; and the warning that the default gateway information is
  // not available is shown once.  The caller tells which recipients did not
  // get an address.  Outside a build every lookup asks for itself.
  void BeginRecipientBuild();
  void EndRecipientBuild();
  // The one message that names the recipients left out of a build.
  static std::string UnresolvedRecipientsText(const std::vector<std::string>& names);

  // Fills in the sending address of one address; nonzero when it can be sent to.
  int BuildDestAddr(CVornAddr& addr);
  // The gateway e-mail address of a telephone-fax number, with the
  // default-gateway fallback.
  int BuildDestOrdinaryAddr(const char* alias, const char* countryCode, const char* areaCode, const char* number,
                            std::string& result);
  // The fallback alone: the final code, 0 when an address was obtained.
  int CheckErrorAndTryDefaultGWOption(int error, const char* alias, FaxDestinationAddress* destination,
                                      std::string& result);
  int BuildDestIFaxAddr(const char* user, const char* domain, std::string& result);
  // "prefix#*NNN@domain", the entry number with at least three digits.
  std::string BuildDestADEmailAddr(int entry, const char* prefix, const char* domain);

  int GetIFAXAddrForManager(std::string& alias, std::string& email);
  int SendManagerEmail(std::string& aliasOrAddress, std::string& address, std::string& subject, std::string& body);
  void ShowVornAddrProperty(CVornAddr* addr);
  // `lists` points at three arrays (TO, CC, BCC); 1 after OK, 2 after Cancel.
  int OpenRegularAddrBook(CVornAddrArray* lists);
  int AddAddrToVornAddrBook(CVornAddr* addr);
  // Sends one fax mail: `names` and `addresses` point at three arrays each
  // (TO, CC, BCC).  1 when the mail was sent, 0 when not (the error shown).
  int SendFax(plat::message::HWND owner, const CStringArray* names, const CStringArray* addresses, std::string& subject,
              std::string& body, std::string& extraText, CStringArray& attachments, int showDialog, int addressAsName);

 private:
  bool inBuild() const { return buildDepth_ > 0; }
  void tellUnresolved(const std::vector<std::string>& names);

  CMapi mapi_;
  CVornAddrArray resolveList_;
  int buildDepth_ = 0;
  // The answers kept in a build, by the question's error code (0: not
  // asked yet), and whether the missing default gateway was told.
  int keptNoDatabase_ = 0, keptNoServer_ = 0;
  bool warnedNoDefault_ = false;
};
