/*
 * Turns typed names and telephone-fax numbers into sendable addresses and hands finished mails to
 * CMapi. BeginResolve loads the address books into resolveList_, ResolveAlias searches that list,
 * and BuildDestAddr completes the entry found. A fax number is looked up through
 * FaxDestinationAddress, and a failed lookup goes on to CheckErrorAndTryDefaultGWOption, which may
 * ask the user and try the default gateway. That method shares the kept answers and the build
 * depth with the Begin and End calls, which must therefore be paired. The send methods fill mapi_,
 * send, and show its error text on failure.
 */
#include <vornmapi/VornMapi.h>

#include <plat/path.h>
#include <plat/registry.h>
#include <plat/ui/cursors.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/ui_thread.h>
#include <plat/ui/window_handle.h>
#include <storeclient/StoreClient.h>
#include <vornaddrbook/VornAddrBook.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr const char* kGatewayDbCaption = "Gateway Database";
constexpr const char* kNoDefaultGatewayText =
    "Default gateway information is not available.\nPlease enter default gateway information or select\n"
    "an appropriate gateway database.";

// A framework box: the program's name as caption, the OK button.
// The send client sends from its worker thread: every box is shown on the
// application's thread.
// (Scripted answers need no window and are taken on any thread.)
int serviceMessageBox(const std::string& text, const char* caption, unsigned style, QWidget* owner = nullptr) {
  auto show = [&] {
    // A box that comes during a wait (the gateway lookups) shows the arrow.
    std::optional<plat::ui::CursorOverride> arrow;
    QCoreApplication* app = QCoreApplication::instance();
    // The override cursor belongs to the application's thread, and a scripted answer may run this
    // on another one, so the thread is compared before the cursor is read.
    if (app && QThread::currentThread() == app->thread() && QGuiApplication::overrideCursor()) {
      arrow.emplace(QCursor(Qt::ArrowCursor));
    }
    return plat::ui::messageBox(owner, text, caption, style);
  };
  if (plat::ui::script::active() || !QCoreApplication::instance()) return show();
  // If the application's thread gives no answer the result is Cancel, which the gateway question
  // treats like a No.
  return plat::ui::onUiThread(show).value_or(plat::ui::id::Cancel);
}

void serviceBox(const std::string& text, QWidget* owner = nullptr) {
  serviceMessageBox(text, program_invocation_short_name, plat::ui::mb::Ok, owner);
}

int gatewayQuestion(const std::string& text) {
  return serviceMessageBox(text, kGatewayDbCaption, plat::ui::mb::YesNo | plat::ui::mb::IconQuestion);
}

void gatewayWarning() {
  serviceMessageBox(kNoDefaultGatewayText, kGatewayDbCaption, plat::ui::mb::Ok | plat::ui::mb::IconWarning);
}

std::string trimBlanks(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  // A text of blanks alone has no first character to keep and gives an empty string.
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A book path from the registry: at most 259 bytes, trimmed.
std::string bookPathValue(const plat::registry::Key& key, const char* value) {
  std::string path;
  // A value that is missing or cannot be read looks the same to the caller as an empty path.
  if (key.queryString(value, path) != plat::registry::Result::Ok) return {};
  if (path.size() > 259) path.resize(259);
  return trimBlanks(path);
}

// Compares byte by byte. The casts to unsigned char are needed because std::tolower is undefined
// for negative values other than EOF, which bytes above 127 could become.
bool sameAliasIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

}  // namespace

// Chooses among several matches of a typed name: the index, or -1 when the
// user cancelled (book_dialogs.cpp).
int chooseResolvedName(const std::string& typedName, CVornAddrArray& matches);

CVornMapi::CVornMapi(char* profile, char* password) : mapi_(profile, password) {}

CVornMapi::~CVornMapi() { resolveList_.clear(); }

void CVornMapi::DisplayMapiErrorMessage() {
  std::string text;
  mapi_.GetErrorString(text);
  serviceBox(text);
}

void CVornMapi::BeginRecipientBuild() { ++buildDepth_; }

// An inner End leaves the kept answers alone; they are dropped only when the outermost build
// closes. The guard stops a surplus call from driving the depth below zero, which would make the
// next build look closed.
void CVornMapi::EndRecipientBuild() {
  if (buildDepth_ > 0) --buildDepth_;
  if (inBuild()) return;
  keptNoDatabase_ = keptNoServer_ = 0;
  warnedNoDefault_ = false;
}

std::string CVornMapi::UnresolvedRecipientsText(const std::vector<std::string>& names) {
  std::string message = "Failed to resolve following addresses:\n";
  for (size_t i = 0; i < names.size(); ++i) message += (i ? ", " : "") + names[i];
  return message;
}

void CVornMapi::tellUnresolved(const std::vector<std::string>& names) { serviceBox(UnresolvedRecipientsText(names)); }

// Returns 1 once the personal book is loaded. The build is opened before the first return of 0, so
// EndResolve is due after a failure as well; otherwise the depth stays raised and old answers are
// reused.
int CVornMapi::BeginResolve() {
  namespace reg = plat::registry;
  resolveList_.clear();
  BeginRecipientBuild();  // a Check Names is one build: EndResolve ends it
  reg::Key key;
  if (reg::Key::open(reg::Hive::LocalMachine, vornaddrbook::kBookKey, key) != reg::Result::Ok) return 0;
  bool personalLoaded = false;
  const std::string personal = bookPathValue(key, vornaddrbook::kPersonalFileValue);
  if (!personal.empty()) {
    personalLoaded = CVornAddrBook::ReadVornAddrBookFile(personal.c_str(), resolveList_) != 0;
  } else {
    // The default file is tried only when the registry names no personal book. A named file that
    // cannot be read ends in 0 instead.
    const std::string fallback = trimBlanks(vornaddrbook::defaultPersonalBookFile());
    if (CVornAddrBook::IsValidVornAddrBookFile(0, fallback.c_str())) {
      // Stores the default path so that the next BeginResolve finds it in the registry.
      key.setString(vornaddrbook::kPersonalFileValue, fallback);
      personalLoaded = CVornAddrBook::ReadVornAddrBookFile(fallback.c_str(), resolveList_) != 0;
    }
  }
  if (!personalLoaded) return 0;
  const std::string global = bookPathValue(key, vornaddrbook::kGlobalFileValue);
  if (!global.empty()) {
    // The global book is optional: without it the personal entries alone are searched. It is read
    // into its own array, so a failed read adds nothing to the list.
    CVornAddrArray globalBook;
    if (CVornAddrBook::ReadVornAddrBookFile(global.c_str(), globalBook)) {
      for (const CVornAddr& a : globalBook) resolveList_.push_back(a);
    }
  }
  return 1;
}

// Returns 0 when no alias matches, when the choice is cancelled, and when no sending address can
// be built. In the last case result already holds the chosen entry. An alias found in both books
// counts as two matches and brings up the choice, personal entries first.
int CVornMapi::ResolveAlias(std::string& typedName, CVornAddr& result) {
  CVornAddrArray matches;
  for (const CVornAddr& a : resolveList_) {
    const eADDRTYPE kind = a.GetAddrType();
    if ((kind == ADDRTYPE_G3 || kind == ADDRTYPE_IFAX || kind == ADDRTYPE_PDL) &&
        sameAliasIgnoringCase(a.GetVornAddrAlias(), typedName)) {
      matches.push_back(a);
    }
  }
  if (matches.empty()) return 0;
  size_t chosen = 0;
  if (matches.size() > 1) {
    const int index = chooseResolvedName(typedName, matches);
    // Covers the -1 of a cancelled dialog and keeps an index outside the list from being used.
    if (index < 0 || static_cast<size_t>(index) >= matches.size()) return 0;
    chosen = static_cast<size_t>(index);
  }
  result.ClearAddr();
  result = matches[chosen];
  return BuildDestAddr(result) ? 1 : 0;
}

void CVornMapi::EndResolve() {
  resolveList_.clear();
  EndRecipientBuild();
}

int CVornMapi::BuildDestAddr(CVornAddr& addr) {
  switch (addr.GetAddrType()) {
    case ADDRTYPE_G3: {
      // Works on a copy, so addr receives the gateway address only after a successful lookup and
      // is unchanged otherwise.
      G3ADDR copy;
      if (!addr.GetG3Addr(copy)) return 0;
      if (!BuildDestOrdinaryAddr(copy.alias.c_str(), copy.countryCode.c_str(), copy.areaCode.c_str(),
                                 copy.localPhone.c_str(), copy.destAddress)) {
        return 0;
      }
      addr.SetG3Addr(copy);
      return 1;
    }
    case ADDRTYPE_IFAX: {
      IFAXADDR value;
      addr.GetIFaxAddr(value);
      addr.SetIFaxAddr(value.email.c_str(), value.alias.c_str());
      return 1;
    }
    // A distribution list needs no address of its own here and is passed as it is.
    case ADDRTYPE_PDL: return 1;
    default: return 0;
  }
}

// The lookup runs first; any code but kOk goes to the fallback, whose 0 is turned into the 1 that
// means success here.
int CVornMapi::BuildDestOrdinaryAddr(const char* alias, const char* countryCode, const char* areaCode,
                                     const char* number, std::string& result) {
  result.clear();
  FaxDestinationAddress destination(countryCode, areaCode, number, "", alias);
  char* address = nullptr;
  const unsigned long code = destination.BuildEmailAddress(address, FaxDestinationAddress::kLookUp);
  if (code == FaxDestinationAddress::kOk) {
    result = address ? address : "";
    if (address) FaxDestinationAddress::FreeEmailAddress(address);
    return 1;
  }
  // A failed lookup may still have returned a buffer, which is released before the fallback makes
  // its own.
  if (address) FaxDestinationAddress::FreeEmailAddress(address);
  return CheckErrorAndTryDefaultGWOption(static_cast<int>(code), alias, &destination, result) == 0 ? 1 : 0;
}

// Codes 2, 3, 4 and 8 ask the user, 1 only warns, and any other code is returned without a
// message. After a Yes the code of the default-gateway attempt replaces the original one.
int CVornMapi::CheckErrorAndTryDefaultGWOption(int error, const char* alias, FaxDestinationAddress* destination,
                                               std::string& result) {
  result.clear();
  // In a build the warning of the missing default comes once: it would be
  // the same for every recipient after it.
  const auto warnNoDefault = [&] {
    if (inBuild() && warnedNoDefault_) return;
    // Outside a build this stores false, so every lookup there gives its own warning.
    warnedNoDefault_ = inBuild();
    gatewayWarning();
  };
  std::string question;
  // Stays null for code 8, which keeps that answer from being stored.
  int* kept = nullptr;
  switch (error) {
    case 1: warnNoDefault(); return 1;
    case 2:
    case 3:
      question = "No gateway database is selected.\nDo you want to use default gateway information ?";
      kept = &keptNoDatabase_;
      break;
    case 4:
      question =
          "Telvora was unable to establish connection with the Telvora Gateway Server.\n"
          "Would you like to try the Default Telvora Gateway Information stored in the Gateway Tab?\n";
      kept = &keptNoServer_;
      break;
    case 8: {
      char line[512];
      // A long alias is cut to fit the buffer; the question itself is appended afterwards and so
      // stays whole.
      std::snprintf(line, sizeof line, "No Gateway is available for the recipient '%s' in the selected database.\n",
                    alias ? alias : "");
      question = std::string(line) + "Do you like to use the Default Gateway to continue ?";
      break;
    }
    default: return error;
  }
  // The same cause for every recipient of a build: the first answer holds
  // for the others (code 8 names its recipient and is asked for each).
  int answer = kept && inBuild() ? *kept : 0;
  if (answer == 0) answer = gatewayQuestion(question);
  if (kept && inBuild()) *kept = answer;
  // Without a destination there is nothing to retry, so even a Yes returns the original error.
  if (answer != plat::ui::id::Yes || !destination) return error;
  char* address = nullptr;
  const unsigned long code = destination->BuildEmailAddress(address, FaxDestinationAddress::kDefaultGateway);
  if (code == FaxDestinationAddress::kOk && address) {
    result = address;
  } else {
    warnNoDefault();
  }
  if (address) FaxDestinationAddress::FreeEmailAddress(address);
  return static_cast<int>(code);
}

int CVornMapi::BuildDestIFaxAddr(const char* user, const char* domain, std::string& result) {
  result.clear();
  result = std::string(user ? user : "") + "@" + (domain ? domain : "");
  return 1;
}

std::string CVornMapi::BuildDestADEmailAddr(int entry, const char* prefix, const char* domain) {
  char number[16];
  // The precision pads with zeros but never cuts: 7 becomes "007" and 1234 stays "1234". With
  // prefix "fax" and domain "gw", entry 7 gives "fax#*007@gw".
  std::snprintf(number, sizeof number, "%.3d", entry);
  return std::string(prefix ? prefix : "") + "#*" + number + "@" + (domain ? domain : "");
}

int CVornMapi::SendManagerEmail(std::string& aliasOrAddress, std::string& address, std::string& subject,
                                std::string& body) {
  // The checks come before anything is added to mapi_, so a rejected call leaves no half-built
  // mail behind for the next send.
  if (aliasOrAddress.empty()) {
    serviceBox("No Alias/Email Address for the Gateway is found");
    return 0;
  }
  if (address.empty()) {
    if (aliasOrAddress.find('@') == std::string::npos) {
      serviceBox("No Email Address for the Gateway is found");
      return 0;
    }
    // The alias may stand in for a missing address only if it contains an '@'.
    address = aliasOrAddress;
  }
  if (subject.empty()) {
    serviceBox(" No subject is found");
    return 0;
  }
  // This changes the caller's string, which comes back with the prefix; it is expected to arrive
  // without one.
  address = "SMTP:" + address;
  mapi_.AddAnAddress(plat::mapi::MAPI_TO, aliasOrAddress.c_str(), address.c_str());
  mapi_.AddSubject(subject.c_str());
  mapi_.AddMessageBody(body.c_str());
  if (mapi_.SendEmail(0, 0)) return 1;
  std::string text;
  mapi_.GetErrorString(text);
  serviceBox(text);
  return 0;
}

int CVornMapi::AddAddrToVornAddrBook(CVornAddr* addr) {
  if (!addr) return 0;
  return CVornAddrBook::AddToAddressBook(addr);
}

int CVornMapi::SendFax(plat::message::HWND owner, const CStringArray* names, const CStringArray* addresses,
                       std::string& subject, std::string& body, std::string& extraText, CStringArray& attachments,
                       int showDialog, int addressAsName) {
  mapi_.AddSubject(subject.c_str());
  mapi_.AddMessageBody(body.c_str());
  mapi_.AddExtraText(extraText.c_str());
  for (const std::string& path : attachments) mapi_.AttachFile(path.c_str(), nullptr);
  // If either list pointer is null no recipients are added, and the mail goes to SendEmail without
  // them.
  for (int k = 0; names && addresses && k < 3; ++k) {
    for (size_t i = 0; i < names[k].size(); ++i) {
      // The address lists run parallel to the name lists.
      const std::string address = i < addresses[k].size() ? addresses[k][i] : std::string();
      const std::string& shown = addressAsName ? address : names[k][i];
      // The arrays are ordered TO, CC, BCC, and the MAPI recipient classes are 1, 2 and 3 in that
      // order, hence k + 1.
      mapi_.AddAnAddress(k + 1, shown.c_str(), ("SMTP:" + address).c_str());
    }
  }
  if (mapi_.SendEmail(owner, showDialog)) return 1;
  // GetErrorString appends to what it is given, so the text starts out empty.
  std::string text;
  mapi_.GetErrorString(text);
  serviceBox(text, plat::ui::widgetOf(owner));
  return 0;
}
