#pragma once
// The file entries once did their work under the identity of the user of the
// desktop shell, for callers that ran under another account.  A program here
// runs as the user who started it, who is that desktop user: the scope takes
// on no other identity, and so it is always taken.  Entries still check it
// and answer IMG_ERR_IDENTITY when it is not.
namespace sheetkit {

class ShellUserIdentity {
 public:
  ShellUserIdentity() = default;
  ShellUserIdentity(const ShellUserIdentity&) = delete;
  ShellUserIdentity& operator=(const ShellUserIdentity&) = delete;

  bool taken() const { return true; }
};

}  // namespace sheetkit
