#pragma once
// The send: recipients turned into names and mail addresses, the worker
// that renders every attachment into a TIFF and mails the fax, and the
// clean-up of the rendered files.  What the worker and the progress dialog
// share is one set of single-word values.
#include <telvora/Recipients.h>

#include <plat/file.h>
#include <plat/message.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CVornMapi;

namespace telvora {

inline constexpr const char* kNoAddress = "No Address specified";
inline constexpr const char* kFailedToResolve = "Failed to resolve the address : %s";
inline constexpr const char* kContactingMapi = "Contacting MAPI...";
inline constexpr const char* kStopAfterCurrent =
    "Processing will be stopped after current attachment has finished rendering";

struct SendShared {
  std::atomic<uint16_t> count{0};
  std::atomic<uint16_t> current{0};
  std::atomic<bool> contacting{false};
  std::atomic<bool> stop{false};
  std::atomic<int> frame{0};
};

struct SendJob {
  std::array<std::vector<std::string>, 3> names;
  std::array<std::vector<std::string>, 3> addresses;
  std::string subject;
  std::string comment;
  std::vector<std::string> attachments;
};

// Fills the job's names and addresses from the three checked recipient
// lists; unresolved entries go to `unresolved` (their display texts) and
// are skipped.  True when something is to be sent (a resolved entry, also
// a list whose members all failed).
// `beforeField` runs before each field's list is read (the field's check).
// The whole is one recipient build of the service; the aliases of list
// members that got no address go to `membersLeftOut` once, at the end.
bool CollectRecipients(std::array<RecipientList, 3>& lists, CVornMapi* service, SendJob& job,
                       const std::function<void(const std::string&)>& unresolved,
                       const std::function<void(size_t)>& beforeField = {},
                       const std::function<void(const std::vector<std::string>&)>& membersLeftOut = {});

// The question after a failed rendering.
std::string RenderFailedQuestion(const std::string& attachment);

// Turns one attachment into a TIFF (the hand-off).
using ConvertFunction = std::function<int32_t(const std::string& attachment, std::string& tiffPath)>;
// Asks whether to go on without the attachment.
using AskFunction = std::function<bool(const std::string& attachment)>;

struct RenderResult {
  bool ok = true;
  std::vector<std::string> rendered;     // what is mailed, in order
  std::vector<std::string> passedThrough;  // the user's own TIFF files among them
  // Each rendered file held open until the result goes, so that the next
  // start's sweep (PutBackInterruptedHandoff) leaves a running send's files.
  std::vector<plat::file::File> held;
};
// Renders the attachments one after the other while no stop is asked.
RenderResult RenderAttachments(const SendJob& job, SendShared& shared, const ConvertFunction& convert,
                               const AskFunction& ask);

// Deletes the rendered files that lie in TIFF-DIR of the hand-off file;
// the user's own TIFF files are never deleted.
void DeleteRenderedFiles(const RenderResult& result);

// The worker's body: render, mail through the service, clean up.  True when
// the mail went; false when rendering was refused or the mail could not be
// sent (the service has told why).
bool SendWorker(const SendJob& job, SendShared& shared, CVornMapi& service, plat::message::HWND owner,
                const ConvertFunction& convert, const AskFunction& ask);

}  // namespace telvora
