#pragma once
// The launcher's pages: which strips each shows, where, with which
// bitmaps, what a click on each does, and the inclusive hot areas the
// pointer is tested against.
#include <optional>
#include <string>
#include <vector>

namespace menu {

// Page results.
inline constexpr int kResultExit = 2;
inline constexpr int kResultSuite = 1000;
inline constexpr int kResultPrinterDriver = 1001;
inline constexpr int kResultFaxGateway = 1002;
inline constexpr int kResultFirmware = 1003;
inline constexpr int kResultRestart = 1024;
inline constexpr int kBackSuite = 1046;
inline constexpr int kBackFaxGateway = 1047;
inline constexpr int kBackFirmware = 1049;
inline constexpr int kBackPrinterDriver = 1051;

enum class PageKind { UsMenu, GeneralMenu, Suite, PrinterDriver9x, PrinterDriverNt, FaxGateway, Firmware };

// The installers and their busy flags.
enum Installer { kSuiteSoftware = 0, kPrinterDriverSetup, kLprMonitor, kFaxGatewaySoftware, kFirmwareUtility,
                 kAcrobatSetup, kInstallerCount };

enum class Viewer { WordPad, AcrobatReader };

struct Action {
  enum class Kind {
    EndPage,        // end the page with `result`
    OpenDocument,   // `viewer` with `document`
    RunInstaller,   // `installer`
    SuiteManual,    // look up the reader, then the model choice
    ReadMeChoice,   // look up WordPad, then the read-me choice
    Restart,        // start the launcher again and end with kResultRestart
  };
  Kind kind = Kind::EndPage;
  int result = 0;
  Viewer viewer = Viewer::WordPad;
  std::string document;
  Installer installer = kSuiteSoftware;
};

struct Strip {
  int top;  // drawn at (65, top)
  int normalBitmap;
  int hoverBitmap;
  std::string label;
  int hotTop, hotBottom;  // inclusive rows; columns 66 to 518
  Action action;
};

struct PageSpec {
  PageKind kind;
  int templateId;
  std::string caption;
  std::vector<Strip> strips;
  Action back;
  Action exit;
};

const PageSpec& pageSpec(PageKind kind);

// Drawing and hot areas, in client pixels.
inline constexpr int kStripX = 65;
inline constexpr int kStripWidth = 454;  // the drawn part of a 460 x 40 bitmap
inline constexpr int kStripHeight = 37;
inline constexpr int kPageWidth = 585;
inline constexpr int kPageHeight = 380;
inline constexpr int kBackgroundBitmap = 252;
inline constexpr int kBackBitmap = 259;
inline constexpr int kExitBitmap = 260;

struct Hit {
  enum class Kind { None, Strip, Back, Exit };
  Kind kind = Kind::None;
  int strip = -1;
};
Hit hitTest(const PageSpec& page, int x, int y);

// The document paths on the CD, relative to the launcher's folder.
namespace cd {
// Plain text, which every desktop opens (a Write document few do).
inline constexpr const char* kSuiteReadme = ".\\English\\VornQLS\\enreadme.txt";
inline constexpr const char* kLprReadme = ".\\English\\LPR (Win9x only)\\Readme.1st";
inline constexpr const char* kManualRz = ".\\English\\VornQLS\\Setup\\RZ-xxx Norvalent-QLS OI.pdf";
inline constexpr const char* kManualTw = ".\\English\\VornQLS\\Setup\\TW-xxx Norvalent-QLS OI.pdf";
inline constexpr const char* kSuiteSetup = ".\\English\\VornQLS\\Setup\\setup.exe";
inline constexpr const char* kDriverSetupU = ".\\English\\VornQLS\\Printer\\SetupU\\Setup.exe";
inline constexpr const char* kDriverSetupB = ".\\English\\VornQLS\\Printer\\SetupB\\Setup.exe";
inline constexpr const char* kLprFolder = ".\\English\\LPR (Win9x only)";
inline constexpr const char* kLprSetup = ".\\setup.exe";
inline constexpr const char* kFaxReadme = ".\\English\\Fax\\AU\\readme.txt";
inline constexpr const char* kFaxManual = ".\\English\\Fax\\AU\\User's Guide\\Gateway_user.pdf";
inline constexpr const char* kFaxSetup = ".\\English\\Fax\\AU\\Fax Gateway\\Setup.exe";
inline constexpr const char* kFirmwareReadme = ".\\English\\Firmware\\readme.txt";
inline constexpr const char* kFirmwareManual = ".\\English\\Firmware\\FIRMUP OI.pdf";
inline constexpr const char* kFirmwareSetup = ".\\English\\Firmware\\Setup\\setup.exe";
inline constexpr const char* kAcrobatSetup = ".\\English\\Acrobat\\ar500enu.exe";
inline constexpr const char* kLauncher = ".\\menu.exe";
}  // namespace cd

// The installer's command line and working folder ("" keeps ours).
struct InstallerStart {
  std::string commandLine;
  std::string folder;
};
InstallerStart installerStart(Installer installer, int countryCode);

}  // namespace menu
