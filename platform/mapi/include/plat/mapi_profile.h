#pragma once
// The settings of the platform's mail library (MAPI32.so): the mail
// profiles, and the value that tells the suite's mail users that Simple
// MAPI is installed.
//
// HKEY_CURRENT_USER "Software\Norvalent\Mail" holds "DefaultProfile" (the
// profile used when a logon names none; "Default" when absent) and one key
// per profile under "Profiles":
//   "Server"        the SMTP server as a URL: smtp://host[:port] or smtps://host[:port]
//   "Sender"        the sender's address (envelope and From header)
//   "SenderName"    the sender's display name (may be empty)
//   "User"          the SMTP login; empty: no AUTH
//   "PasswordFile"  a file holding the password, readable by the user only
//   "Security"      "starttls" (the default: required), "none" (plain SMTP);
//                   an smtps URL is TLS from the start either way
//   "CAFile"        certificates to check the server against (empty: the system's)
//   "Timeout"       seconds without progress before the send fails (60)
// HKEY_CURRENT_USER "Software\Norvalent\Mail" "Composer" names the mail
// composer that MAPISendDocuments hands files to (default xdg-email).
// The password itself is never stored: the logon dialog asks for it and
// the session keeps it, or it comes from the password file.
#include <plat/export.h>

#include <string>

namespace plat::mapi {

inline constexpr const char* kMailKey = "Software\\Norvalent\\Mail";
inline constexpr const char* kProfilesKey = "Software\\Norvalent\\Mail\\Profiles";
inline constexpr const char* kDefaultProfileName = "Default";
// HKEY_LOCAL_MACHINE key and value of "Simple MAPI is installed" ("1").
inline constexpr const char* kMessagingKey = "SOFTWARE\\Microsoft\\Windows Messaging Subsystem";
inline constexpr const char* kInstalledValue = "MAPI";

// The application name this mail layer's session object reports.  Its
// callers that can take either the session object or Simple MAPI take
// Simple MAPI when they read this name (there is no session object of its
// own on this platform).
inline constexpr const char* kSessionApplicationName = "Active Messaging";

struct Profile {
  std::string name;
  std::string server;
  std::string sender;
  std::string senderName;
  std::string user;
  std::string passwordFile;
  std::string security = "starttls";
  std::string caFile;
  int timeoutSeconds = 60;

  // A server and a sender are set.
  bool complete() const { return !server.empty() && !sender.empty(); }
};

// The profile of that name (null or empty: the default profile); a missing
// profile comes back with its name and nothing else set.
Profile readProfile(const char* name);
// Writes every setting of the profile (never a password).
bool writeProfile(const Profile& profile);
// Writes "1" to the installed value.
bool markInstalled();

enum class PasswordFile { Ok, Missing, Unsafe };
// The first line of the file.  A file that another user owns, or that
// its group or others may read or write, is refused (Unsafe).
PasswordFile readPasswordFile(const std::string& path, std::string& password);

}  // namespace plat::mapi
