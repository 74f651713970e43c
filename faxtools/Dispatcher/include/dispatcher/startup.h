#pragma once
// The start-up of the fax sender, up to the showing of its send panel: the
// program paths and settings, the document named on the command line
// (fitted and appended to the shared document TIFF under the TIFF lock),
// the hand-over to a running instance, the fetch of the device's address
// lists, the device's capability flags and the free-space check.
#include <dispatcher/job_submission.h>
#include <dispatcher/labels.h>
#include <dispatcher/messages.h>
#include <faxtools/settings.h>
#include <faxtools/sheetkit_api.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dispatcher {

// Standard, fine, semi-super-fine and super-fine resolution, then the
// paper sizes 0, 1 and 2: 1 when the device offers them.
using DeviceCapabilityFlags = std::array<int16_t, 7>;

// The named mutex that keeps instances started at once from showing the
// same error more than once.
inline constexpr const char* kErrorMessageObject = "Error Message Object";

// The command line's document: one pair of enclosing double quotes dropped.
std::string documentOfCommandLine(std::string_view commandLine);

// Device statuses after which the address lists are fetched again.
bool deviceBusy(int32_t result);

// Everything the start-up fills, for the rest of the program.
class Startup {
 public:
  Startup();

  // DispatcherMdl::Main up to the send panel: true when the panel is to be
  // shown.  `isFirstInstance` applies the instance rule (false: another
  // instance runs and was brought forward, this one ends).
  bool run(const std::string& programFolder, std::string_view commandLine,
           const std::function<bool()>& isFirstInstance);

  // The steps, for the program and its tests.
  bool loadLibraries();
  bool prepareCommandLineDocument();
  // FetchDevicePhoneBook; `pause` sleeps the interval (tests record it).
  bool fetchDevicePhoneBook(const std::function<void(int32_t ms)>& pause = {});
  void readDeviceCapabilities();
  // The rows an earlier sender left entered when it ended are failed in
  // the journal and named in a box (Message80), and the recipients of its
  // send note that it never entered after them (Message84), so that the
  // user sends them again.
  void tellLeftRows();
  // The note of the recipients a running send has not yet entered.
  SendNote sendNote() const;
  // CheckFreeSpace: the file system holding `folder` must have more than
  // Dedid.cfg FreeSpace<kind> thousands of bytes free (1000 when missing
  // or not a whole number).
  bool checkFreeSpace(const std::string& folder, int kind);
  // The same measure without a box: true when the file system holding
  // `folder` has no more than that room left.
  bool shortOfSpace(const std::string& folder, int kind);

  DispatcherSettings settings;
  Labels labels;
  Messages messages{labels};
  SheetKitApi sheetKit;
  NetworkApi network;
  JournalApi journal;  // bound when the libraries load; a send without it queues nothing
  DeviceCapabilityFlags capabilities{};
  int32_t fetchResult = 0;  // MfpGetAddressNote's last result at the start (0: none)
  std::string failure;      // why a step that shows no box failed

 private:
  void tellRefusedDocument(std::string_view textKey, std::string_view captionKey, unsigned style) const;
};

}  // namespace dispatcher
