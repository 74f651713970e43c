#pragma once
// CMapi: the mail object of the gateway.  It loads the Simple MAPI library
// "MAPI32.DLL" at run time, logs on once when constructed, collects one
// message (subject, body, recipients by class, file attachments), hands it
// to MAPISendMail, and turns the last Simple MAPI result into a text for
// the user.  It shows no message box itself; its callers do.
#include <plat/export.h>
#include <plat/library.h>
#include <plat/mapi.h>
#include <plat/message.h>

#include <deque>
#include <string>
#include <vector>

class PLAT_EXPORT CMapi {
 public:
  CMapi(char* profile = nullptr, char* password = nullptr);
  ~CMapi();
  CMapi(const CMapi&) = delete;
  CMapi& operator=(const CMapi&) = delete;

  // 1 when Simple MAPI is installed and a session is held.
  int IsMapiSessionValid();
  void AddSubject(const char* subject);
  void AddMessageBody(const char* body);
  // The third text of a fax request, kept with the message but never sent.
  void AddExtraText(const char* text);
  // One recipient of the class (1 TO, 2 CC, 3 BCC).
  int AddAnAddress(int recipClass, const char* name, const char* address);
  // Each ";"-separated piece of the list, as its own name and address.
  int AddAddresses(int recipClass, const char* list);
  // A file; a null display name leaves the name to the mail library.
  int AttachFile(const char* path, const char* displayName);
  // Sends the message (with the mail client's own form when `showDialog`)
  // and clears it; 1 when it was sent.
  int SendEmail(plat::message::HWND owner, int showDialog);
  // Appends the text of the last result; 0 when there is nothing to report
  // (or the library is not loaded: then the text is set to say so).
  int GetErrorString(std::string& text);
  int ResolveName(std::string& name, std::string& address, int showDetails);
  int GetAddrFromMapiAddrBook(std::string& name, std::string& address);
  // The caller frees the array with the library's MAPIFreeBuffer (FreeBuffer).
  int GetAddrFromMapiAddrBook(unsigned long* count, plat::mapi::MapiRecipDesc** recipients);
  void FreeBuffer(void* buffer);

  // Whether Simple MAPI is installed (the gateway programs ask it too).
  int IsMAPIInstalled();
  unsigned long LastResult() const { return lastResult_; }

 protected:
  int InitMAPI();
  void Cleanup();

 private:
  plat::Library library_;
  plat::mapi::LHANDLE session_ = 0;
  plat::mapi::LPMAPILOGON logon_ = nullptr;
  plat::mapi::LPMAPILOGOFF logoff_ = nullptr;
  plat::mapi::LPMAPISENDMAIL sendMail_ = nullptr;
  plat::mapi::LPMAPISENDDOCUMENTS sendDocuments_ = nullptr;
  plat::mapi::LPMAPIFINDNEXT findNext_ = nullptr;
  plat::mapi::LPMAPIREADMAIL readMail_ = nullptr;
  plat::mapi::LPMAPISAVEMAIL saveMail_ = nullptr;
  plat::mapi::LPMAPIDELETEMAIL deleteMail_ = nullptr;
  plat::mapi::LPMAPIFREEBUFFER freeBuffer_ = nullptr;
  plat::mapi::LPMAPIADDRESS address_ = nullptr;
  plat::mapi::LPMAPIDETAILS details_ = nullptr;
  plat::mapi::LPMAPIRESOLVENAME resolveName_ = nullptr;
  // The platform's own addition: what the mail server refused (optional).
  unsigned long (*lastRefusal_)(char* buffer, unsigned long size) = nullptr;
  // And whether the last send failed with the message out but unanswered.
  unsigned long (*lastUnconfirmed_)() = nullptr;
  std::string refusal_;  // of the last send
  bool unconfirmed_ = false;
  std::vector<plat::mapi::MapiRecipDesc> recipients_;
  std::vector<plat::mapi::MapiFileDesc> files_;
  plat::mapi::MapiMessage message_{};
  unsigned long lastResult_ = 0;
  // The result of the logon at construction: a session that failed to log
  // on refuses every message.
  unsigned long logonResult_ = 0;
  std::string subject_, body_, extra_;
  // The records point into these; a deque keeps its elements in place.
  std::deque<std::string> names_, addresses_, paths_, fileNames_;
};
