/*
 * Wraps the Simple MAPI functions of MAPI32.DLL behind one logon session. The constructor checks
 * the registry, loads the library, fills the function pointers and logs on; the destructor logs
 * off and unloads. A mail is gathered in the object by the Add calls and AttachFile, then
 * SendEmail hands it over in one call and empties the store for the next one. Sending, name
 * resolving and the address-book calls leave their code in lastResult_, which GetErrorString turns
 * into text, so the text has to be fetched before another such call.
 */
#include <vornmapi/Mapi.h>

#include <plat/mapi_profile.h>
#include <plat/registry.h>

#include <cstdlib>
#include <cstring>

namespace {

namespace pm = plat::mapi;

// Indexed by the MAPI return code, so the order must stay as it is: 3 gives the logon failure and
// 26 the unsupported operation. The nullptr at 7 makes GetErrorString fall back to its
// unknown-error text.
const char* const kMapiErrorTexts[] = {
    nullptr,
    " MAPI Error : User Abort ",
    " MAPI Error : Mapi Failure ",
    " MAPI Error : Logon/Login Failure ",
    " MAPI Error : Disk Full ",
    " MAPI Error : Insufficient Memory ",
    " MAPI Error : Access Denied ",
    nullptr,
    " MAPI Error : Too Many Sessions ",
    " MAPI Error : Too Many Attached Files ",
    " MAPI Error : Too Many Recipients ",
    " MAPI Error : Attachment Not Found ",
    " MAPI Error : Attachment Open Failure ",
    " MAPI Error : Attachemnt Write Failure ",
    " MAPI Error : Unknown Recipient ",
    " MAPI Error : Bad Recipient Type ",
    " MAPI Error : No Messages ",
    " MAPI Error : Invalid Message ",
    " MAPI Error : Text Too Large ",
    " MAPI Error : Invalid Session ",
    " MAPI Error : Type Not Supported ",
    " MAPI Error : Ambiguous Recipient ",
    " MAPI Error : Message In Use ",
    " MAPI Error : Network Failure ",
    " MAPI Error : Invalid Edit Fields ",
    " MAPI Error : Invalid Recipients ",
    " MAPI Error : Operation Not Supported ",
};

constexpr const char* kUnconfirmedText =
    " MAPI Error : The mail server did not confirm the message, which may have been sent all the same. "
    "Make sure it did not arrive before you send it again. ";

constexpr const char* kNotLoadedText =
    "Error : Failed to load Mapi32.dll.\nPlease refer to readme.txt for installing Mapi32.dll.";

}  // namespace

// The logon code is kept a second time in logonResult_ because later calls overwrite lastResult_,
// while SendEmail must still know whether the logon itself failed.
CMapi::CMapi(char* profile, char* password) {
  Cleanup();
  if (InitMAPI()) {
    lastResult_ = logon_(0, profile, password, pm::MAPI_LOGON_UI, 0, &session_);
    if (lastResult_ != 0) session_ = 0;
    logonResult_ = lastResult_;
  }
}

CMapi::~CMapi() {
  // The logoff has to come before the unload, since logoff_ points into the library.
  if (session_ && logoff_) logoff_(session_, 0, 0, 0);
  session_ = 0;
  library_.unload();
}

// A key that cannot be opened, a value that cannot be read and any value other than exactly "1"
// all count as not installed.
int CMapi::IsMAPIInstalled() {
  // The platform is always a version above 3.51: the registry decides.
  plat::registry::Key key;
  if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, pm::kMessagingKey, key) !=
      plat::registry::Result::Ok) {
    return 0;
  }
  std::string value;
  if (key.queryString(pm::kInstalledValue, value) != plat::registry::Result::Ok) return 0;
  // Read into an 8-byte buffer.
  if (value.size() > 7) value.resize(7);
  return value == "1" ? 1 : 0;
}

int CMapi::InitMAPI() {
  if (!IsMAPIInstalled()) return 0;
  library_ = plat::Library::load("MAPI32.DLL");
  if (!library_.loaded()) return 0;
  // Pairs each exported name with the member that receives its address; a further required
  // function needs only a line here.
  struct Entry {
    const char* name;
    void** slot;
  } entries[] = {
      {"MAPILogon", reinterpret_cast<void**>(&logon_)},
      {"MAPILogoff", reinterpret_cast<void**>(&logoff_)},
      {"MAPISendMail", reinterpret_cast<void**>(&sendMail_)},
      {"MAPISendDocuments", reinterpret_cast<void**>(&sendDocuments_)},
      {"MAPIFindNext", reinterpret_cast<void**>(&findNext_)},
      {"MAPIReadMail", reinterpret_cast<void**>(&readMail_)},
      {"MAPISaveMail", reinterpret_cast<void**>(&saveMail_)},
      {"MAPIDeleteMail", reinterpret_cast<void**>(&deleteMail_)},
      {"MAPIFreeBuffer", reinterpret_cast<void**>(&freeBuffer_)},
      {"MAPIAddress", reinterpret_cast<void**>(&address_)},
      {"MAPIDetails", reinterpret_cast<void**>(&details_)},
      {"MAPIResolveName", reinterpret_cast<void**>(&resolveName_)},
  };
  for (const Entry& e : entries) {
    *e.slot = library_.symbol(e.name);
    // These entries are all required: the first one missing ends with 0, and the constructor then
    // skips the logon.
    if (!*e.slot) return 0;
  }
  // These two exports are optional. Their pointers stay null when the library lacks them, so
  // SendEmail tests each before calling it.
  lastRefusal_ = reinterpret_cast<decltype(lastRefusal_)>(library_.symbol("NvMapiLastRefusal"));
  lastUnconfirmed_ = reinterpret_cast<decltype(lastUnconfirmed_)>(library_.symbol("NvMapiLastUnconfirmed"));
  return 1;
}

// message_, recipients_ and files_ hold raw pointers into the strings cleared here, so they must
// be emptied together with them.
void CMapi::Cleanup() {
  message_ = pm::MapiMessage{};
  recipients_.clear();
  files_.clear();
  subject_.clear();
  body_.clear();
  extra_.clear();
  names_.clear();
  addresses_.clear();
  paths_.clear();
  fileNames_.clear();
}

int CMapi::IsMapiSessionValid() { return IsMAPIInstalled() && session_ != 0 ? 1 : 0; }

void CMapi::AddSubject(const char* subject) { subject_ = subject ? subject : ""; }
void CMapi::AddMessageBody(const char* body) { body_ = body ? body : ""; }
void CMapi::AddExtraText(const char* text) { extra_ = text ? text : ""; }

// The descriptor points at the characters stored in names_ and addresses_, not at the arguments.
// Those strings must therefore stay where they are until the mail is sent, even while more are
// added.
int CMapi::AddAnAddress(int recipClass, const char* name, const char* address) {
  std::string& n = names_.emplace_back(name ? name : "");
  std::string& a = addresses_.emplace_back(address ? address : "");
  recipients_.push_back(pm::MapiRecipDesc{0, static_cast<pm::ULONG>(recipClass), n.data(), a.data(), 0, nullptr});
  return 1;
}

// Splits at semicolons and uses each piece as both name and address. Empty pieces are skipped and
// blanks are kept: "a;;b" adds "a" from 0 to 1, finds nothing at 2, and adds "b" from 3 to the
// end.
int CMapi::AddAddresses(int recipClass, const char* list) {
  const std::string copy = list ? list : "";
  size_t start = 0;
  while (start <= copy.size()) {
    size_t end = copy.find(';', start);
    if (end == std::string::npos) end = copy.size();
    if (end > start)
      AddAnAddress(recipClass, copy.substr(start, end - start).c_str(), copy.substr(start, end - start).c_str());
    start = end + 1;
  }
  return 1;
}

int CMapi::AttachFile(const char* path, const char* displayName) {
  pm::MapiFileDesc file{0, 0, 0, nullptr, nullptr, nullptr};
  if (path) {
    file.lpszPathName = paths_.emplace_back(path).data();
    // In MAPI the position -1 says that the attachment has no place of its own within the note
    // text.
    file.nPosition = static_cast<pm::ULONG>(-1);
  }
  if (displayName) file.lpszFileName = fileNames_.emplace_back(displayName).data();
  files_.push_back(file);
  return 1;
}

int CMapi::SendEmail(plat::message::HWND owner, int showDialog) {
  // Only a failed logon closes the object for mail: a failed or cancelled
  // send must not keep every later message from going out.
  if (logonResult_ != 0 || !sendMail_) return 0;
  message_ = pm::MapiMessage{};
  message_.lpszSubject = subject_.data();
  message_.lpszNoteText = body_.data();
  message_.nRecipCount = static_cast<pm::ULONG>(recipients_.size());
  message_.lpRecips = recipients_.empty() ? nullptr : recipients_.data();
  message_.nFileCount = static_cast<pm::ULONG>(files_.size());
  message_.lpFiles = files_.empty() ? nullptr : files_.data();
  // With the dialog the mail goes out under session 0 and may bring up the logon window; only the
  // silent send uses the session opened by the constructor.
  if (showDialog) {
    lastResult_ = sendMail_(0, owner, &message_, pm::MAPI_LOGON_UI | pm::MAPI_DIALOG, 0);
  } else {
    lastResult_ = sendMail_(session_, owner, &message_, 0, 0);
  }
  // Cleared before the test, so that the reason of an earlier refused send cannot turn up with
  // this one.
  refusal_.clear();
  if (lastResult_ != 0 && lastRefusal_) {
    char text[512] = {};
    if (lastRefusal_(text, sizeof text) != 0) refusal_ = text;
  }
  unconfirmed_ = lastResult_ != 0 && lastUnconfirmed_ && lastUnconfirmed_() != 0;
  // Runs after success and failure alike, so a retry has to add its recipients, texts and files
  // again.
  Cleanup();
  return lastResult_ == 0 ? 1 : 0;
}

// Two cases replace the caller's text and return 0: library not loaded, and no error. The others
// append to it and return 1, so callers pass an empty string. The refusal and the unconfirmed send
// are tested before the table because they say more than the bare code.
int CMapi::GetErrorString(std::string& text) {
  if (!library_.loaded()) {
    text = kNotLoadedText;
    return 0;
  }
  if (lastResult_ == 0) {
    text.clear();
    return 0;
  }
  // A refused send says what was refused and why (the server's answer, or
  // the recipient without an address), whatever code that maps to.
  if (!refusal_.empty()) {
    text += " MAPI Error : " + refusal_ + " ";
    return 1;
  }
  // The message went out whole and the server never answered: it may
  // have been delivered, and sending it again may deliver it twice.
  if (unconfirmed_) {
    text += kUnconfirmedText;
    return 1;
  }
  const char* t = lastResult_ < std::size(kMapiErrorTexts) ? kMapiErrorTexts[lastResult_] : nullptr;
  text += t ? t : " MAPI Error : Unknown Error ";
  return 1;
}

// On success name is overwritten with the resolved display name; on failure name and address are
// left as they were.
int CMapi::ResolveName(std::string& name, std::string& address, int showDetails) {
  if (!resolveName_) return 0;
  pm::MapiRecipDesc* recip = nullptr;
  lastResult_ = resolveName_(session_, 0, name.data(), 0, 0, &recip);
  if (lastResult_ != 0 || !recip) return 0;
  address.clear();
  name = recip->lpszName ? recip->lpszName : "";
  address = recip->lpszAddress ? recip->lpszAddress : "";
  // The details window reads recip, so the buffer may be freed only afterwards; name and address
  // already hold copies.
  if (showDetails) details_(session_, 0, recip, pm::MAPI_AB_NOMODIFY, 0);
  freeBuffer_(recip);
  return 1;
}

// Offers one recipient list and takes only the first entry picked. Success with nothing picked
// still returns 1 and leaves both strings alone.
int CMapi::GetAddrFromMapiAddrBook(std::string& name, std::string& address) {
  if (!address_) return 0;
  ::unsetenv("ABKNEWUSER");
  pm::ULONG count = 0;
  pm::MapiRecipDesc* recips = nullptr;
  lastResult_ = address_(session_, 0, nullptr, 1, nullptr, 0, nullptr, 0, 0, &count, &recips);
  if (lastResult_ == 0 && recips && count > 0) {
    name = recips[0].lpszName ? recips[0].lpszName : "";
    address = recips[0].lpszAddress ? recips[0].lpszAddress : "";
  }
  if (recips) freeBuffer_(recips);
  return lastResult_ == 0 ? 1 : 0;
}

// Offers three recipient lists and passes the library's buffer on to the caller, who gives it back
// through FreeBuffer. ABKNEWUSER is removed before the call, so finding it afterwards means it was
// set meanwhile, and the result is then 0 even if the call succeeded.
int CMapi::GetAddrFromMapiAddrBook(unsigned long* count, pm::MapiRecipDesc** recipients) {
  if (!address_) return 0;
  ::unsetenv("ABKNEWUSER");
  pm::ULONG n = 0;
  lastResult_ = address_(session_, 0, nullptr, 3, nullptr, 0, nullptr, 0, 0, &n, recipients);
  if (count) *count = n;
  return lastResult_ == 0 && recipients && !std::getenv("ABKNEWUSER") ? 1 : 0;
}

void CMapi::FreeBuffer(void* buffer) {
  if (freeBuffer_ && buffer) freeBuffer_(buffer);
}
