#pragma once
// What the property pages share: the per-sheet context block, the page
// base with controls by number, the PPD and settings helpers, the debug
// log and the generated pictures.
#include <plat/library.h>
#include <plat/ui/property_sheet.h>
#include <qtxrzmui/qtxrzmui.h>

#include <QAbstractButton>
#include <QIcon>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qtxui {

// The per-call block shared by the pages of one sheet.
struct PropPageContext {
  plat::spool::Handle hPrinter = nullptr;
  const void* module = nullptr;
  int32_t country = 1;
  void* app = nullptr;
  UIDATA* uiData = nullptr;
  rqtn::RQTN_DevMode work{};
  const void* inDevmode = nullptr;
  void* outDevmode = nullptr;
  char printerName[32] = {};
  char16_t printerNameW[32] = {};
  uint32_t deviceProperties = 0;
  int32_t paperDuplex = 0;
  char iniPaper[260] = {}, iniHandling[260] = {}, iniQuality[260] = {}, iniOptions[260] = {};
  // Paper/Layout
  bool paperInitDone = false, zoomChanged = false, paperWarningArmed = false;
  int32_t selectedPaper = 0;
  char selectedPaperName[256] = {};
  uint32_t firstPageHandle = 0;
  // Handling
  bool handlingInitDone = false, binding = false;
  // Quality
  bool qualityInitDone = false;
  // Device Options
  uint32_t colorDevice = 0;
  uint32_t optionsPageHandle = 0;
  uint16_t maxBins = 0, minBins = 0;
};

// The printer's PPD opened for one operation.
struct PpdFree {
  void operator()(BPDIMAGE* i) const { PpdDelete(i); }
};
using PpdImage = std::unique_ptr<BPDIMAGE, PpdFree>;
PpdImage openPpd(const PropPageContext& ctx);

// The printer default "RQTN_DevMode" (the driver's defaults when none is stored).
rqtn::RQTN_DevMode printerDefault(const PropPageContext& ctx);
// The stored PrinterData, or the driver's default.
rqtn::PrinterData storedPrinterData(const PropPageContext& ctx);
// A text of the page INI's language section (key "<country>" of "LANGID").
std::string pageIniText(const PropPageContext& ctx, const char* ini, const char* key, size_t max);

// The debug log.
void logOpen(const char* printerName);
void logClose();
void logText(const char* message, const char* where, int line);
void logDump(const char* title, const void* bytes, size_t size, const char* where, int line);
void logUiData(const char* title, const UIDATA* ui, const char* where, int line);
#define QTX_LOG(msg) ::qtxui::logText(msg, __func__, __LINE__)
#define QTX_LOG_UIDATA(title, ui) ::qtxui::logUiData(title, ui, __func__, __LINE__)

// The picture of an icon or bitmap resource number (32 x 32): from the icon
// themes by the name of what it shows; a blank sheet of paper for the
// paper list's numbers and any other.
QIcon picture(int resourceId);

// The help context table: control id and help context pairs.
const std::vector<std::pair<int, int>>& helpTable();

// The pages' templates.
using plat::ui::Ctl;
namespace ws = plat::ui::ws;
// A caption on one line.
inline constexpr uint32_t kCaption = plat::ui::ss::NoWrap;

// A group of choices, 122 units wide with its top left at (x, y), `rows`
// rows high: its caption, its picture control at the left and its radio
// buttons (number and caption) one under another beside it.
struct ChoiceGroup {
  int id;
  const char* caption;
  int x, y;
  int picture;
  std::vector<std::pair<int, const char*>> choices;
  int rows = 2;
};
void addChoiceGroup(std::vector<plat::ui::DialogItem>& items, const ChoiceGroup& group);

// The base of the four pages, each made from its template in dialog
// units of the page's font.
class QtxPage : public plat::ui::PropertyPage {
 public:
  QtxPage(PropPageContext* ctx, int resourceId, const plat::ui::DialogTemplate& page);
  PropPageContext* context() const { return ctx_; }
  int resourceId() const { return resourceId_; }

 protected:
  // Shows picture `pictureId` in the picture control `id`.
  void setIcon(int id, int pictureId);
  // The up-down arrows `arrows` count the number in the edit `edit` (the
  // item before them): they step from what the edit holds and write their
  // number into it, which marks the page modified.
  void attachArrows(int arrows, int edit);
  // The arrows' range; their position follows the edit's number.
  void setArrowRange(int arrows, int lo, int hi);
  bool checked(int id) const;
  void setChecked(int id, bool on);
  void setText(int id, const QString& t);
  // Replaces each control's caption by its UI text.
  void relabel(std::initializer_list<int> ids);
  void disableAll();
  template <class F>
  void onClick(int id, F f) {
    connect(GetDlgItem<QAbstractButton>(id), &QAbstractButton::clicked, this, f);
  }
  // Loads the halftone library once for the page; a failure shows its box.
  bool loadHalftone(plat::Library& lib);
  // The common OK path: copies the settings out (document pages) and
  // reports OK to the host with the given page handle.
  void commonOk(bool documentPage, uint32_t handle);
  void onHelp(int controlId) override;

  PropPageContext* ctx_;

 private:
  int resourceId_;
};

QtxPage* makePaperPage(PropPageContext* ctx, int resourceId);
QtxPage* makeHandlingPage(PropPageContext* ctx, int resourceId);
QtxPage* makeQualityPage(PropPageContext* ctx, int resourceId);
QtxPage* makeOptionsPage(PropPageContext* ctx, int resourceId);

}  // namespace qtxui
