// The plug-in's entries: MFCPropPage makes the pages and hands them to the
// host, PropPageCallback releases them, ConvertDevmodeOut copies settings
// out.  Also the page base and the helpers the pages share.
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/ui/help.h>
#include <plat/ui/message_box.h>
#include <qtxver/version_note.h>

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "qtxrzmui_internal.h"

QTX_VERSION_NOTE("1.1.0.0");

namespace qtxui {

namespace {

constexpr const char* kMuiCaption = "QTXRZMUI.DLL";

// The plug-in's help file: the library's own path with the extension HLP.
std::string muiHelpFile() {
  std::string self = plat::path::join(plat::path::moduleFolder(reinterpret_cast<const void*>(&MFCPropPage)),
                                      "QTXRZMUI.HLP");
  return self;
}

}  // namespace

PpdImage openPpd(const PropPageContext& ctx) {
  auto* info = static_cast<NvDriverInfo3*>(MyGetPrinterDriver(ctx.hPrinter, 2));
  if (info == nullptr) return PpdImage();
  PpdImage image(PpdCreate(info->pDataFile, ctx.module, GetOutGlyPreferOption(ctx.hPrinter)));
  std::free(info);
  return image;
}

rqtn::PrinterData storedPrinterData(const PropPageContext& ctx) {
  if (auto pd = rqtn::readPrinterData(ctx.hPrinter)) return *pd;
  PpdImage image = openPpd(ctx);
  if (image) return rqtn::defaultPrinterData(rqtn::factsOf(*image), std::nullopt, std::nullopt, 1252);
  return ctx.uiData ? ctx.uiData->printerData : rqtn::PrinterData{};
}

rqtn::RQTN_DevMode printerDefault(const PropPageContext& ctx) {
  std::vector<uint8_t> v = rqtn::readRecordValue(ctx.hPrinter, "RQTN_DevMode", sizeof(rqtn::RQTN_DevMode));
  rqtn::RQTN_DevMode dm{};
  std::memcpy(&dm, v.data(), sizeof dm);
  if (dm.priv.signature == rqtn::kPrivSignature && dm.dm.dmSize == sizeof(rqtn::DevModeW)) {
    if (ctx.uiData && ctx.uiData->bpd) rqtn::carryOverEarlierPpd(dm.priv, rqtn::factsOf(*ctx.uiData->bpd));
    return dm;
  }
  PpdImage image = openPpd(ctx);
  const uint32_t flags = storedPrinterData(ctx).flags;
  if (image) return rqtn::defaultDevMode(rqtn::factsOf(*image), flags, 1252);
  return ctx.work;
}

std::string pageIniText(const PropPageContext& ctx, const char* ini, const char* key, size_t max) {
  char section[256] = {};
  plat::profile::getString("LANGID", std::to_string(ctx.country).c_str(), "DialogStringENGLISH", section,
                           sizeof section, ini);
  std::vector<char> out(max + 1, '\0');
  plat::profile::getString(section, key, "Unknown", out.data(), static_cast<uint32_t>(out.size()), ini);
  return out.data();
}

const std::vector<std::pair<int, int>>& helpTable() {
  static const std::vector<std::pair<int, int>> table = [] {
    std::vector<int> ids = {1128, 1130, 1132, 1133, 1136, 1126, 1141, 1142, 1134, 1135, 1137, 1138,
                            1139, 1143, 1144, 1125, 1124, 1129, 1127, 1131, 1140};
    for (int i = 1324; i <= 1344; ++i) ids.push_back(i);
    for (int i : {1435, 1140, 1228, 1229, 1230, 1231, 1241, 1242, 1243, 1244, 1224, 1225, 1227, 1226, 1232, 1233,
                  1235, 1234, 1236, 1237, 1238, 1239, 1240, 1435, 1140, 1245})
      ids.push_back(i);
    for (int i = 1424; i <= 1433; ++i) ids.push_back(i);
    for (int i : {1140, 1434, 1438, 1436, 1437, 1435}) ids.push_back(i);
    std::vector<std::pair<int, int>> t;
    for (int id : ids) t.emplace_back(id, id);
    return t;
  }();
  return table;
}

void addChoiceGroup(std::vector<plat::ui::DialogItem>& items, const ChoiceGroup& g) {
  const int height = 20 + 16 * g.rows;
  items.push_back({Ctl::GroupBox, g.id, g.caption, {g.x, g.y, 122, height}});
  items.push_back({Ctl::Picture, g.picture, "", {g.x + 7, g.y + 4 + (height - 24) / 2, 24, 24}});
  int y = g.y + 15;
  for (const auto& [id, caption] : g.choices) {
    // The first button starts the group that the arrow keys move in.
    const uint32_t style = id == g.choices.front().first ? ws::Group | ws::TabStop : 0;
    items.push_back({Ctl::RadioButton, id, caption, {g.x + 37, y, 80, 10}, style});
    y += 16;
  }
}

QtxPage::QtxPage(PropPageContext* ctx, int resourceId, const plat::ui::DialogTemplate& page)
    : plat::ui::PropertyPage(page), ctx_(ctx), resourceId_(resourceId) {
  setObjectName(QString::number(resourceId));
  // The Japanese layouts use the Japanese dialog font.
  if (resourceId >= 1024 && resourceId <= 1027) {
    QFont f = font();
    f.setFamilies({"MS PGothic", "Noto Sans CJK JP", "IPAPGothic"});
    setFont(f);
  }
}

void QtxPage::setIcon(int id, int pictureId) {
  if (auto* l = GetDlgItem<QLabel>(id)) {
    const QIcon icon = picture(pictureId);
    l->setAlignment(Qt::AlignCenter);
    l->setPixmap(icon.pixmap(32, 32));
    l->setProperty("pictureId", pictureId);
    l->setProperty("pictureName", icon.name());
  }
}

namespace {

// The arrows at the number of their edit, when it holds one in their range.
void arrowsToNumber(QScrollBar* arrows, const QString& text) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok) return;
  QSignalBlocker block(arrows);
  arrows->setValue(v);
}

}  // namespace

void QtxPage::attachArrows(int arrows, int edit) {
  auto* a = GetDlgItem<QScrollBar>(arrows);
  auto* e = GetDlgItem<QLineEdit>(edit);
  if (!a || !e) return;
  a->setProperty("buddyId", edit);
  // The template's arrows write their number into the edit; a step by the
  // user is a change of the page (the page's own moves are quiet).
  connect(a, &QScrollBar::valueChanged, this, [this] { setModified(); });
  connect(e, &QLineEdit::textChanged, a, [a](const QString& t) { arrowsToNumber(a, t); });
}

void QtxPage::setArrowRange(int arrows, int lo, int hi) {
  auto* a = GetDlgItem<QScrollBar>(arrows);
  if (!a) return;
  {
    QSignalBlocker block(a);
    a->setRange(lo, hi);
  }
  if (auto* e = GetDlgItem<QLineEdit>(a->property("buddyId").toInt())) arrowsToNumber(a, e->text());
}

bool QtxPage::checked(int id) const {
  auto* b = GetDlgItem<QAbstractButton>(id);
  return b && b->isChecked();
}

void QtxPage::setChecked(int id, bool on) {
  if (auto* b = GetDlgItem<QAbstractButton>(id)) b->setChecked(on);
}

void QtxPage::setText(int id, const QString& t) { SetDlgItemText(id, t.toStdString()); }

void QtxPage::relabel(std::initializer_list<int> ids) {
  const BPDIMAGE* bpd = ctx_->uiData ? ctx_->uiData->bpd : nullptr;
  const char* uiIni = nullptr;
  if (bpd && bpd->layout().uiIniFile >= 0) uiIni = bpd->string(static_cast<uint32_t>(bpd->layout().uiIniFile));
  const std::string iniName = std::string("\\") + (uiIni && *uiIni ? uiIni : "Qtxrznt.ini");
  for (int id : ids) {
    char buf[80] = {};
    CopyString(buf, iniName.c_str(), sizeof buf);
    GetUiString(static_cast<uint32_t>(id), buf, reinterpret_cast<const NvUiDataHead*>(ctx_->uiData));
    buf[79] = '\0';
    setText(id, QString::fromUtf8(buf));
  }
}

void QtxPage::disableAll() {
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (plat::ui::controlId(w) > 0) w->setEnabled(false);
  }
}

void QtxPage::commonOk(bool documentPage, uint32_t handle) {
  UIDATA* ui = ctx_->uiData;
  if (documentPage) {
    ConvertDevmodeOut(&ui->devmode, ctx_->inDevmode, ctx_->outDevmode);
    QTX_LOG("PASS ConvertDevmodeOut");
  }
  if (ui->pfnComPropSheet) ui->pfnComPropSheet(ui->hComPropSheet, kCpsfnSetResult, handle, 1);
}

bool QtxPage::loadHalftone(plat::Library& lib) {
  if (lib.loaded()) return true;
  lib = plat::Library::load("htui.dll");
  if (lib.loaded()) return true;
  char msg[64];
  std::snprintf(msg, sizeof msg, "LoadLibrary Fail: %d\n", ENOENT);
  plat::ui::messageBox(this, msg, kMuiCaption, plat::ui::mb::Ok);
  return false;
}

void QtxPage::onHelp(int controlId) {
  for (const auto& [id, context] : helpTable()) {
    if (id == controlId) {
      plat::ui::winHelp(this, muiHelpFile(), plat::ui::help::WmHelp, static_cast<uint32_t>(context));
      return;
    }
  }
}

}  // namespace qtxui

namespace {

// A page handed to the host as a page handle; its release deletes it.
uint32_t muiCreatePage(qtxui::QtxPage* page) {
  return plat::ui::createPropertySheetPage(page, [](plat::ui::PageNotice n, plat::ui::PropertyPage* p) -> int {
    if (n == plat::ui::PageNotice::Create) return static_cast<int>(PropPageCallback(0, kPspcbCreate, 0));
    PropPageCallback(0, kPspcbRelease, 0);
    delete p;
    return 1;
  });
}

}  // namespace

NV_ENTRY uint32_t PropPageCallback(uint32_t, uint32_t message, uint32_t) {
  // Creation needs no hook here: the page widget already is the page.
  (void)message;
  return 1;
}

NV_ENTRY uint32_t MFCPropPage(const void* module, const char* printerName, const void* inDevmode, void* outDevmode,
                              UIDATA* uiData, uint32_t deviceProperties) {
  return plat::guardedEntry<uint32_t>(0, [&]() -> uint32_t {
    using namespace qtxui;
    if (uiData == nullptr) return 0;
    logOpen(printerName);
    QTX_LOG("START MFCPropPage");
    QTX_LOG_UIDATA("MFCPropPage呼出直後", uiData);

    auto* ctx = new PropPageContext();
    const char* name = printerName ? printerName : "";
    CopyString(ctx->printerName, name, sizeof ctx->printerName);
    const QString wide = QString::fromUtf8(ctx->printerName);
    for (int i = 0; i < std::min<int>(31, static_cast<int>(wide.size())); ++i)
      ctx->printerNameW[i] = static_cast<char16_t>(wide[i].unicode());
    ctx->country = plat::profile::getInt("intl", "iCountry", 1, "win.ini");
    ctx->module = module;
    ctx->uiData = uiData;
    ctx->hPrinter = uiData->hPrinter;
    std::memcpy(&ctx->work, &uiData->devmode, sizeof ctx->work);
    ctx->inDevmode = inDevmode;
    ctx->outDevmode = outDevmode;
    ctx->deviceProperties = deviceProperties;
    // The page INI beside the driver file.
    if (auto* info = static_cast<NvDriverInfo3*>(MyGetPrinterDriver(ctx->hPrinter, 2))) {
      const std::string ini = plat::path::join(plat::path::folderOf(info->pDriverPath), "Qtxrznt.ini");
      std::free(info);
      for (char* path : {ctx->iniPaper, ctx->iniHandling, ctx->iniQuality, ctx->iniOptions})
        CopyString(path, ini.c_str(), 260);
    }
    const bool japanese = ctx->country == 81;

    auto addPage = [&](QtxPage* page, uint32_t* keep) -> bool {
      if (uiData->pfnComPropSheet == nullptr) {
        plat::ui::messageBox(nullptr, "PFNCOMPROPSHEET Address Zero! 0", kMuiCaption, plat::ui::mb::Ok);
        delete page;
        return false;
      }
      const uint32_t h = muiCreatePage(page);
      if (h == 0) {
        plat::ui::messageBox(nullptr, "CreatePropertySheetPage Fail! 0", kMuiCaption, plat::ui::mb::Ok);
        delete page;
        return false;
      }
      const auto added = static_cast<uint32_t>(uiData->pfnComPropSheet(uiData->hComPropSheet,
                                                                       kCpsfnAddHPropSheetPage, h, 0));
      if (keep) *keep = added;
      return true;
    };

    if (deviceProperties) {
      // The page owns the block: deleting it on failure frees the block.
      if (!addPage(makeOptionsPage(ctx, japanese ? 1027 : 1029), &ctx->optionsPageHandle)) return 0;
    } else {
      // The Paper/Layout page owns the block once it exists.
      QtxPage* paper = makePaperPage(ctx, japanese ? 1024 : 1028);
      if (!addPage(paper, &ctx->firstPageHandle)) return 0;
      if (!addPage(makeHandlingPage(ctx, japanese ? 1025 : 1030), nullptr)) return 0;
      if (!addPage(makeQualityPage(ctx, japanese ? 1026 : 1031), nullptr)) return 0;
    }
    QTX_LOG("END MFCPropPage");
    return 1;
  });
}

NV_ENTRY uint32_t ConvertDevmodeOut(const void* source, const void* input, void* output) {
  return plat::guardedEntry<uint32_t>(0, [&]() -> uint32_t {
    if (source == nullptr || output == nullptr) return 0;
    auto* src = static_cast<const rqtn::DevModeW*>(source);
    auto* out = static_cast<rqtn::DevModeW*>(output);
    if (input == nullptr) {
      std::memcpy(output, source, size_t(src->dmSize) + src->dmDriverExtra);
      return 1;
    }
    auto* in = static_cast<const rqtn::DevModeW*>(input);
    // The output's header takes the smaller public and private sizes.
    const rqtn::DevModeW* smallerPublic = in->dmSize < src->dmSize ? in : src;
    const rqtn::DevModeW* smallerPrivate = in->dmDriverExtra < src->dmDriverExtra ? in : src;
    out->dmSpecVersion = smallerPublic->dmSpecVersion;
    out->dmSize = smallerPublic->dmSize;
    out->dmDriverVersion = smallerPrivate->dmDriverVersion;
    out->dmDriverExtra = smallerPrivate->dmDriverExtra;
    const uint16_t srcVersion = rqtn::specVersionOf(src->dmSize, src->dmSpecVersion);
    const uint16_t outVersion = rqtn::specVersionOf(out->dmSize, out->dmSpecVersion);
    if (srcVersion == 0 || outVersion == 0) return 0;
    const uint16_t outSize = out->dmSize, outExtra = out->dmDriverExtra, outDriver = out->dmDriverVersion;
    const size_t pub = std::min(src->dmSize, outSize);
    std::memcpy(output, source, pub);
    out->dmSize = outSize;
    out->dmDriverExtra = outExtra;
    out->dmDriverVersion = outDriver;
    out->dmSpecVersion = outVersion;
    const size_t priv = std::min(src->dmDriverExtra, outExtra);
    std::memcpy(static_cast<uint8_t*>(output) + outSize, static_cast<const uint8_t*>(source) + src->dmSize, priv);
    return pub + priv > 0 ? 1 : 0;
  });
}
