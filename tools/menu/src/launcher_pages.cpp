#include <menu/launcher_pages.h>

namespace menu {
namespace {

Action endWith(int result) { return {Action::Kind::EndPage, result, Viewer::WordPad, "", kSuiteSoftware}; }
Action open(Viewer v, const char* doc) { return {Action::Kind::OpenDocument, 0, v, doc, kSuiteSoftware}; }
Action install(Installer i) { return {Action::Kind::RunInstaller, 0, Viewer::WordPad, "", i}; }
Action kind(Action::Kind k) { return {k, 0, Viewer::WordPad, "", kSuiteSoftware}; }

// A strip whose hot rows run from its top + 1 over `rows` rows.
Strip strip(int top, int normal, int hover, const char* label, int lastRow, Action a) {
  return {top, normal, hover, label, top + 1, lastRow, std::move(a)};
}

std::vector<PageSpec> makePages() {
  const Action exit = endWith(kResultExit);
  const Action restart = kind(Action::Kind::Restart);
  std::vector<PageSpec> pages;
  pages.push_back({PageKind::UsMenu, 102, "Menu",
                   {strip(40, 326, 335, "Norvalent-QLS", 79, endWith(kResultSuite)),
                    strip(90, 329, 331, "Printer Driver", 129, endWith(kResultPrinterDriver)),
                    strip(140, 313, 232, "Fax Gateway", 179, endWith(kResultFaxGateway)),
                    strip(190, 307, 334, "Firmware Update Utility", 229, endWith(kResultFirmware)),
                    strip(240, 303, 306, "Adobe Acrobat Reader 5.0", 279, install(kAcrobatSetup))},
                   restart, exit});
  pages.push_back({PageKind::GeneralMenu, 256, "Menu",
                   {strip(65, 325, 327, "Norvalent-QLS", 103, endWith(kResultSuite)),
                    strip(140, 328, 330, "Printer Driver", 178, endWith(kResultPrinterDriver)),
                    strip(215, 302, 305, "Adobe Acrobat Reader 5.0", 253, install(kAcrobatSetup))},
                   restart, exit});
  const Strip readme = strip(65, 239, 223, "Read Me First", 103, open(Viewer::WordPad, cd::kSuiteReadme));
  const Strip manual = strip(140, 319, 321, "View Operating Instructions", 178, kind(Action::Kind::SuiteManual));
  pages.push_back({PageKind::Suite, 241, "Norvalent-QLS",
                   {readme, manual,
                    strip(215, 236, 237, "Install Norvalent-QLS Software", 253, install(kSuiteSoftware))},
                   endWith(kBackSuite), exit});
  pages.push_back({PageKind::PrinterDriver9x, 246, "Printer Driver",
                   {strip(65, 239, 223, "Read Me First", 103, kind(Action::Kind::ReadMeChoice)),
                    strip(115, 320, 324, "View Operating Instructions", 153, kind(Action::Kind::SuiteManual)),
                    strip(165, 247, 250, "Install Printer Driver", 203, install(kPrinterDriverSetup)),
                    strip(215, 248, 249, "Install LPR Monitor (Required for network printing)", 253,
                          install(kLprMonitor))},
                   endWith(kBackPrinterDriver), exit});
  pages.push_back({PageKind::PrinterDriverNt, 341, "Printer Driver",
                   {readme, manual, strip(215, 343, 342, "Install Printer Driver", 253, install(kPrinterDriverSetup))},
                   endWith(kBackPrinterDriver), exit});
  pages.push_back({PageKind::FaxGateway, 346, "Fax Gateway",
                   {strip(65, 239, 223, "Read Me First", 103, open(Viewer::WordPad, cd::kFaxReadme)),
                    strip(140, 319, 321, "View Operating Instructions", 178,
                          open(Viewer::AcrobatReader, cd::kFaxManual)),
                    strip(215, 344, 345, "Install Fax Gateway Software", 253, install(kFaxGatewaySoftware))},
                   endWith(kBackFaxGateway), exit});
  pages.push_back({PageKind::Firmware, 243, "Firmware",
                   {strip(65, 239, 223, "Read Me First", 103, open(Viewer::WordPad, cd::kFirmwareReadme)),
                    strip(140, 319, 321, "View Operating Instructions", 178,
                          open(Viewer::AcrobatReader, cd::kFirmwareManual)),
                    strip(215, 226, 227, "Install Firmware Update Utility", 253, install(kFirmwareUtility))},
                   endWith(kBackFirmware), exit});
  return pages;
}

}  // namespace

const PageSpec& pageSpec(PageKind kind) {
  static const std::vector<PageSpec> pages = makePages();
  for (const PageSpec& p : pages) {
    if (p.kind == kind) return p;
  }
  return pages.front();
}

Hit hitTest(const PageSpec& page, int x, int y) {
  if (y >= 345 && y <= 370) {
    if (x >= 375 && x <= 448) return {Hit::Kind::Back, -1};
    if (x >= 491 && x <= 565) return {Hit::Kind::Exit, -1};
  }
  if (x < 66 || x > 518) return {};
  for (size_t i = 0; i < page.strips.size(); ++i) {
    if (y >= page.strips[i].hotTop && y <= page.strips[i].hotBottom) return {Hit::Kind::Strip, static_cast<int>(i)};
  }
  return {};
}

InstallerStart installerStart(Installer installer, int countryCode) {
  switch (installer) {
    case kSuiteSoftware: return {cd::kSuiteSetup, ""};
    case kPrinterDriverSetup:
      return {countryCode == 1 || countryCode == 2 ? cd::kDriverSetupU : cd::kDriverSetupB, ""};
    case kLprMonitor:
      // ".\setup.exe" of the monitor's folder, started in that folder.
      return {std::string(cd::kLprFolder) + (cd::kLprSetup + 1), cd::kLprFolder};
    case kFaxGatewaySoftware: return {cd::kFaxSetup, ""};
    case kFirmwareUtility: return {cd::kFirmwareSetup, ""};
    case kAcrobatSetup: return {cd::kAcrobatSetup, ""};
    case kInstallerCount: break;
  }
  return {};
}

}  // namespace menu
