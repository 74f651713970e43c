// The stand-in of the outside scanning programs: scans through TWAIN with
// Adjunct's acquisition and leaves the pages as one document in the scan
// folder it is given (README.md).
#include <adjunct/twap.h>
#include <plat/library.h>
#include <plat/message.h>
#include <plat/program_options.h>
#include <plat/twain.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script_env.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "scan_document.h"

namespace {

namespace msg = plat::message;

constexpr uint32_t kBase = msg::WM_USER + 700;
constexpr uint32_t kOpened = kBase + 1, kEnabled = kBase + 5, kDisabling = kBase + 6, kImage = kBase + 8,
                   kScanEnd = kBase + 9, kTransferError = kBase + 10;
// A source that never ends its scan does not keep the caller waiting for ever.
constexpr uint32_t kLongestScanMs = 10 * 60 * 1000;

enum Exit { kScanned = 0, kBadArguments = 2, kNoAcquisition = 3, kNotWritten = 4, kNotScanned = 5 };

// How far the scan has come: the acquisition's one text for any other
// failure is chosen by it, so that the user is told what did not happen.
enum class Stage { Opening, Opened, Scanning, Closing };

void putText(TwapWarningTexts& texts, int text, const std::string& what) {
  std::snprintf(texts.szText[text], sizeof texts.szText[text], "%s", what.c_str());
}

// The text of any other failure at this stage. A source that is not set up
// at all, or does not answer, refuses to open (one another program holds is
// told as busy, by text 0); one whose scanner stops answering (its host
// ended, the cable went) fails a transfer.
void putFailureText(TwapWarningTexts& texts, Stage stage, size_t pages) {
  const char* kept = pages == 0 ? " Nothing was scanned." : " The pages scanned before it are kept.";
  switch (stage) {
    case Stage::Opening:
      return putText(texts, 7,
                     "The scanner cannot be used now: it is not set up, or it does not answer. Check that it is "
                     "connected and switched on, then scan again.");
    case Stage::Opened:
      return putText(texts, 7, "The scanner did not start the scan: it does not answer. Nothing was scanned.");
    case Stage::Scanning:
      return putText(texts, 7,
                     std::string("The scan stopped before it was finished: the scanner stopped answering.") + kept);
    case Stage::Closing: return putText(texts, 7, std::string("The scanner did not end the scan properly.") + kept);
  }
}

// The acquisition's warnings, by its table: a source already open (here,
// or held by another program), a setting the source did not take (texts 2
// to 7), any other failure (text 8, kept to the stage by putFailureText).
void fillWarningTexts(TwapWarningTexts& texts) {
  putText(texts, 0,
          "The scanner is busy: a scan is already in progress, here or in another program. Finish it and scan "
          "again.");
  for (int text = 1; text <= 6; ++text)
    putText(texts, text, "The scanner did not accept the scan settings. The scan was not made.");
  putFailureText(texts, Stage::Opening, 0);
}

// What did not happen, told on standard error and in a warning box, since
// the caller only finds nothing in the scan folder.
void tell(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  plat::ui::messageBox(nullptr, text, "Scan", plat::ui::mb::SetForeground | plat::ui::mb::IconWarning);
}

// Pages that were scanned but could not be kept (a full disk, a folder
// that cannot be written).
void tellNotWritten(const std::string& folder) {
  tell("The scanned pages could not be saved in " + folder +
       " (the disk may be full or the folder not writable). Nothing of this scan was kept.");
}

// The acquisition cannot be had (its library missing or incomplete, or no
// window for its notices): the caller would find only nothing scanned.
void tellNoAcquisition() {
  tell("The scan cannot be made: the scanning part of the suite is missing or incomplete. Set up the suite again "
       "and scan again.");
}

// Why the document's place in the scan folder keeps the scan from starting;
// empty when the scan can go on.
std::string placeRefusal(scanstandin::ScanDocument::Place place, const std::string& folder,
                         const std::string& document) {
  using Place = scanstandin::ScanDocument::Place;
  switch (place) {
    case Place::InUse:
      return "Another scan is writing into " + folder + ". Wait until it has ended and scan again.";
    case Place::Taken:
      return "The scan folder " + folder + " already holds " + document +
             ", which a scan does not write over. Move it out of the folder and scan again.";
    case Place::NotRemovable:
      return "The unfinished document " + document + ", left by a scan that ended before it was saved, could not " +
             "be removed. Remove it and scan again.";
    case Place::Free:
    case Place::Cleared:
      break;
  }
  return {};
}

// SIGTERM and SIGINT (the session ending, an interrupt) end the scan at the
// loop's next turn, as a cancel does: the source is closed in order and the
// pages already taken are kept as the document. The handler found in place
// (the application's, which ends a box that is up) is called as well. A
// second signal ends the program at once, as when a step of the
// acquisition does not return.
volatile std::sig_atomic_t g_endAsked = 0;
void (*g_earlierHandler)(int) = nullptr;
void onEndSignal(int signal) {
  if (g_endAsked) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  g_endAsked = 1;
  if (g_earlierHandler) g_earlierHandler(signal);
}
void endOnSignals() {
  struct sigaction sa {}, earlier {};
  sa.sa_handler = onEndSignal;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  g_earlierHandler = nullptr;
  for (int s : {SIGTERM, SIGINT}) {
    ::sigaction(s, &sa, &earlier);
    if (!(earlier.sa_flags & SA_SIGINFO) && earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN &&
        earlier.sa_handler != onEndSignal)
      g_earlierHandler = earlier.sa_handler;
  }
}

bool isFolder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "ScanEnrol",
                         .arguments = "0 DRIVE FOLDER/ IDENTIFIER KEYWORD",
                         .about = "Scans through TWAIN into a document of the scan folder.",
                         .firstOnly = true,
                         .qt = true});
  // 0, drive number, scan folder ending in "/", identifier, keyword.
  if (argc != 6 || std::strcmp(argv[1], "0") != 0) {
    std::fprintf(stderr, "usage: %s 0 <drive> <scan folder>/ <identifier> <keyword>\n", argc > 0 ? argv[0] : "");
    return kBadArguments;
  }
  endOnSignals();
  // The Qt application the acquisition's boxes need, and the suite root.
  plat::ui::Application program(argc, argv, plat::ui::ProgramInfo{.name = "ScanEnrol"});
  if (program.start() != plat::ui::Application::Start::First) return kNoAcquisition;
  // A box that is up when the end is asked (this program's or the
  // acquisition's) is ended as its close would.
  program.closeOnSignals();
  endOnSignals();
  const auto answers = plat::ui::script::answersFromEnvironment();
  std::string folder = argv[3];
  if (folder.empty() || folder.back() != '/' || !isFolder(folder)) {
    std::fprintf(stderr, "no scan folder: %s\n", argv[3]);
    return kBadArguments;
  }
  plat::Library adjunct = plat::Library::load("Adjunct.dll");
  auto init = adjunct.function<decltype(&TWAPProcInitEx)>("TWAPProcInitEx");
  auto scan = adjunct.function<decltype(&TWAPScanImage)>("TWAPScanImage");
  auto offer = adjunct.function<decltype(&TWAPProcMessage)>("TWAPProcMessage");
  auto end = adjunct.function<decltype(&TWAPProcEnd)>("TWAPProcEnd");
  if (!init || !scan || !offer || !end) {
    std::fprintf(stderr, "no TWAIN acquisition: %s\n", adjunct.error().c_str());
    tellNoAcquisition();
    return kNoAcquisition;
  }

  scanstandin::ScanDocument document(folder);
  const auto place = document.prepare();
  if (const std::string refusal = placeRefusal(place, folder, document.documentFolder()); !refusal.empty()) {
    tell(refusal);
    return kNotScanned;
  }
  if (place == scanstandin::ScanDocument::Place::Cleared)
    std::fprintf(stderr, "removed %s, left unfinished by a scan that ended before it was saved\n",
                 document.documentFolder().c_str());
  TwapWarningTexts texts{};
  fillWarningTexts(texts);
  Stage stage = Stage::Opening;
  // A scan whose source never came up, or whose transfer failed, was not
  // made: the acquisition has told the user why.
  bool over = false, failed = false, enabled = false, transferFailed = false;
  // Bound to the acquisition, which reads its page limit before each page.
  TWAP_SCANPARAM settings{};
  msg::Window window;
  if (msg::Window::create("ScanStandIn", "ScanStandIn",
                          [&](msg::HWND, uint32_t m, uint64_t w, int64_t l) -> int64_t {
                            // Each notice comes before any warning of its
                            // step: the failure text follows it, and the
                            // pages kept so far.
                            const auto restate = [&] { putFailureText(texts, stage, document.pages()); };
                            if (m == kImage) {
                              auto dib = reinterpret_cast<TW_HANDLE>(w);
                              const auto* bytes = static_cast<const uint8_t*>(twGlobalLock(dib));
                              if (!failed && !document.addPage(std::span<const uint8_t>(bytes, twGlobalSize(dib))))
                                failed = true;
                              twGlobalUnlock(dib);
                              twGlobalFree(dib);  // the image is its receiver's
                              // Without its panel a source need not ask to be
                              // closed: the last pending transfer ends the scan.
                              if ((l & 0xFFFF) == 0) over = true;
                              // An end asked during a batch ends it after this
                              // page: a limit of no further pages makes the
                              // acquisition drop the pending ones.
                              if (g_endAsked) {
                                settings.wPageCountNego = 1;
                                settings.nPageCount = 0;
                              }
                              restate();
                            } else if (m == kOpened) {
                              stage = Stage::Opened;
                              restate();
                            } else if (m == kEnabled) {
                              enabled = true;
                              stage = Stage::Scanning;
                              restate();
                            } else if (m == kDisabling) {
                              stage = Stage::Closing;
                              restate();
                            } else if (m == kScanEnd || m == kTransferError) {
                              if (m == kTransferError && w != 0) transferFailed = true;
                              over = true;
                            }
                            return 0;
                          },
                          window) != msg::Result::Ok) {
    tellNoAcquisition();
    return kNoAcquisition;
  }
  const msg::HWND owner = window.handle();

  TWAP_APPINFO app{};
  std::snprintf(app.szManufacturer, sizeof app.szManufacturer, "%s", "Norvalent");
  std::snprintf(app.szProductFamily, sizeof app.szProductFamily, "%s", "Viewer");
  std::snprintf(app.szProductName, sizeof app.szProductName, "%s", "Scan");
  app.wMajorNum = 1;
  app.wLanguage = TWLG_ENGLISH;
  app.wCountry = TWCY_JAPAN;
  for (uint32_t i = 0; i < 11; ++i) {
    const uint32_t m = kBase + i;
    std::memcpy(reinterpret_cast<char*>(&app) + offsetof(TWAP_APPINFO, uMsgOpenDSStart) + 4 * i, &m, 4);
  }
  init(&settings, &app, &texts);
  if (!g_endAsked) scan(owner, 0, &settings);

  // Every message goes to the acquisition first. A wait ends within a
  // second, so an asked end is seen then at the latest.
  for (uint32_t waited = 0; !over && !g_endAsked && waited < kLongestScanMs;) {
    msg::Msg m;
    if (!msg::peekMessage(m, msg::Peek::Remove)) {
      if (!msg::waitMessage(1000)) waited += 1000;
      continue;
    }
    if (offer(&m, owner) == 0) msg::dispatchMessage(m);
  }
  end(owner);
  window.destroy();
  if (failed || !document.finish()) {
    document.discard();
    tellNotWritten(folder);
    return kNotWritten;
  }
  if (document.pages() == 0 && !g_endAsked && (!enabled || transferFailed)) return kNotScanned;
  return kScanned;
}
