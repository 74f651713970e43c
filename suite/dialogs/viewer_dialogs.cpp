// The image viewer's dialogs through its dialog entries, as the viewer's
// frame calls them, with the texts of the shipped cfg file of its editing
// mode and an owner window of their own.
#include <plat/gfx/fonts.h>
#include <plat/ui/form_window.h>
#include <plat/ui/window_handle.h>
#include <testkit/program_folder.h>
#include <zelcmn/page_windows.h>
#include <zelcmn/settings.h>
#include <zelmain/ant_property.h>
#include <zelmain/correction_dialogs.h>
#include <zelmain/page_dialogs.h>

#include <QApplication>
#include <QTabBar>
#include <QWidget>

#include <memory>

#include "ant_property_dlg.h"
#include "bookmark_dlg.h"
#include "catalog.h"
#include "cfg_texts.h"
#include "dialog_texts.h"
#include "modal_walk.h"
#include "trash_box_dlg.h"

namespace {

using suite::Listed;
using suite::Opens;

// The dialogs' texts and their owner, for the life of the test program.
struct Viewer {
  Viewer() {
    const std::string cfg = testkit::buildProgramFolder() + "/LumoEdit.cfg";
    ZelCfgGetCfgInfo(&info.Cfg, cfg.c_str(), 1);
    texts = std::make_unique<zelmain::CZelCfgTexts>(&info, cfg, info.Cfg.Registry.Name);
    zelmain::SetDialogCfgTexts(texts.get());
    owner = plat::ui::attachWindowHandle(&window, "SuiteDialogOwner");
  }
  ZelIniInfo info{};
  std::unique_ptr<zelmain::CZelCfgTexts> texts;
  QWidget window;
  plat::message::HWND owner = 0;
};
plat::message::HWND viewerOwner() {
  static Viewer* viewer = new Viewer;  // lives on for the dialogs' texts
  return viewer->owner;
}

const ZelSliderSpec kSlider{0, -100, 100, 20};

const Listed kViewerContrast{"ZelMain/Contrast", Opens{[] {
  ZelContrastResult r{};
  const ZelContrastInfo in{viewerOwner(), kSlider, kSlider, kSlider, kSlider, kSlider, 1};
  ZelDLOpenAdjustContrast(&r, &in);
}}};
const Listed kViewerColour{"ZelMain/Colour", Opens{[] {
  ZelColorResult r{};
  const ZelColorInfo in{viewerOwner(), kSlider, kSlider, kSlider, 1};
  ZelDLOpenAdjustColor(&r, &in);
}}};
const Listed kViewerEdge{"ZelMain/Edge", Opens{[] {
  ZelEdgeResult r{};
  const ZelEdgeInfo in{viewerOwner(), {150, 0, 200, 20}, 0, 1};
  ZelDLOpenAdjustEdge(&r, &in);
}}};
const Listed kViewerNoise{"ZelMain/Noise", Opens{[] {
  ZelNoiseResult r{};
  const ZelNoiseInfo in{viewerOwner(), {10, 0, 20, 1}, 1};
  ZelDLOpenRemoveNoise(&r, &in);
}}};
const Listed kViewerMono{"ZelMain/Monochrome", Opens{[] {
  ZelMonoInfo r{0, 0, 1, 30, 0, 100, 20, 1, viewerOwner()};
  ZelDLOpenMonochrome(&r);
}}};
const Listed kViewerPageMove{"ZelMain/Go to page", Opens{[] {
  const ZelSelectPageInfo in{viewerOwner(), nullptr, 5};
  ZelSelectPageResult r{-1, 0};
  ZelDLOpenPageMove(&r, &in);
}}};
const Listed kViewerPageEdit{"ZelMain/Add pages", Opens{[] {
  ZelPageEditInfo r{viewerOwner(), zelpageedit::Add, nullptr, nullptr, 0, 0, 0, 1, 1, 1, 9};
  ZelDLOpenPageEdit(&r);
}}};
const Listed kViewerAutoPager{"ZelMain/Turn pages", Opens{[] {
  const ZelAutoPagerInfo in{viewerOwner(), 1, 5, 1, 20, 0};
  ZelAutoPagerResult r{};
  ZelDLOpenPageAuto(&r, &in);
}}};
const Listed kViewerSettings{"ZelMain/Settings", Opens{[] {
  viewerOwner();
  ZelEnvInfo r{1, 0, 1, 0, 1, 0, 5, 6, 7};
  ZelDLOpenEnvProperty(&r);
}}};
const Listed kViewerVersion{"ZelMain/Version", Opens{[] {
  viewerOwner();
  ZelDLOpenVersion();
}}};

const Listed kViewerSlant{"ZelMain/Slant", Opens{[] {
  // The page is read only when the user asks for the slant to be found.
  static char page;
  const ZelSlantInfo in{reinterpret_cast<ZelImgHandle*>(&page), 1, viewerOwner(), 15, -200, 200, 50, 1};
  ZelSlantResult r{};
  ZelDLOpenAdjustAngle(&r, &in);
}}};
const Listed kViewerColourManagement{"ZelMain/Colour management", Opens{[] {
  ZelCmmDlgInfo in{viewerOwner(), 0, {}};
  ZelCmmDlgResult r{};
  ZelDLOpenColorTransfer(&r, &in);
}}};
const Listed kViewerTrash{"ZelMain/Trash box", Opens{[] {
  viewerOwner();
  ZelTrashInfo r{0, nullptr, 0, 75, 0};
  zelmain::CZelTrashBoxDlg d;
  d.ExchangeTrashInfo(r, 1);
  d.DoModal();
}}};
const Listed kViewerBookmark{"ZelMain/Bookmark", Opens{[] {
  viewerOwner();
  ZelBookmarkTitleInfo r{0, 1, "Chapter 1"};
  zelmain::CZelBookmarkDlg d;
  d.ExchangeBookmarkInfo(r, 1);
  d.DoModal();
}}};
const Listed kViewerOcrBookmark{"ZelMain/Register bookmark", Opens{[] {
  viewerOwner();
  char title[64] = "";
  ZelOcrBookmarkInfo r{0, nullptr, nullptr, nullptr, 0, 0, sizeof title, title};
  ZelDLOpenBookmarkRegister(&r);
}}};

// The annotation properties of an existing active item, which has all four
// parts (text, draw, stamp, link), on each tab; and of a date item, whose
// text tab shows the date's controls.
void walkAnnotation(int32_t kind, int tabs, const suite::Check& check) {
  viewerOwner();
  ZelAntPropertyInfo r{};
  r.kind = r.drawKind = r.textKind = r.stampKind = r.linkKind = kind;
  r.linkTab = 1;
  r.lineWeight = 3;
  // A text in the font a new item takes, 10 points.
  r.font = r.defaultFont = plat::gfx::fonts::pointFont("DejaVu Sans", 100);
  r.hasDraw = r.hasText = r.hasStamp = r.hasLink = 1;
  zelmain::CZelAntPropertyDlg d;
  d.ExchangeAntInfo(r, 1);
  suite::walkModal([&] { d.DoModal(); }, check, [&](QDialog& dialog, const suite::Check& checkState) {
    auto* bar = dialog.findChild<QTabBar*>();
    if (!bar) return checkState("", dialog);
    for (int tab = 0; tab < tabs && tab < bar->count(); ++tab) {
      bar->setCurrentIndex(tab);
      checkState(bar->tabText(tab).toStdString(), dialog);
    }
  });
}
// The library's page list dialog, as a viewer opens it for a list of
// documents, still empty.
const Listed kPageList{"ZelCmnLib/Page list", suite::Walks{[](const suite::Check& check) {
  // An owner of this test's suite root, where the dialog's window lives.
  QWidget host;
  const plat::message::HWND owner = plat::ui::attachWindowHandle(&host, "SuiteListOwner");
  const RECT at{100, 80, 640, 480};
  ZelDdePageListDlg* dialog = nullptr;
  if (ZelGuiCreateDdePageListDlg(&dialog, owner, "Finder", &at, 0) != 0 || !dialog) {
    plat::ui::detachWindowHandle(&host);
    return ADD_FAILURE() << "no page list dialog";
  }
  QApplication::processEvents();
  // The library's window, a form of the platform's.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && dynamic_cast<plat::ui::FormWindow*>(w)) check("", *w);
  ZelGuiCloseDdePageListDlg(dialog);
  plat::ui::detachWindowHandle(&host);
}}};

const Listed kViewerAnnotation{"ZelMain/Annotation",
                               suite::Walks{[](const suite::Check& check) { walkAnnotation(13, 4, check); }}};
const Listed kViewerDateAnnotation{"ZelMain/Date annotation",
                                   suite::Walks{[](const suite::Check& check) { walkAnnotation(10, 1, check); }}};

}  // namespace
