// Another program of the suite using the viewer's dialog entries: it loads
// ZelMain.so by name through the platform's library module, calls each of
// the fifteen entries on its records, answers each dialog by real clicks
// and keys offscreen, and prints one line per call: the entry, its result
// and what came back in the records.
//   zelmain_dialog_client
#include <plat/library.h>
#include <plat/program_options.h>
#include <plat/ui/dialog.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/script.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/annotation_records.h>
#include <zelmain/ant_property.h>
#include <zelmain/correction_dialogs.h>
#include <zelmain/page_dialogs.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string>

namespace {

using plat::ui::IDCANCEL;
using plat::ui::IDOK;
namespace script = plat::ui::script;

void line(const char* entry, int32_t code, const std::string& detail = {}) {
  std::printf("%s %d%s%s\n", entry, code, detail.empty() ? "" : " ", detail.c_str());
  std::fflush(stdout);
}

// Each line's result is taken before the records are read.
// The dialog (its caption is empty: this program hands the library no cfg
// texts) answered with a click on the button.
void answer(script::Script& s, int button) {
  s.dialog("", [button](script::DialogDriver& d) { d.click(button); });
}

// A modal dialog of another caption answered with Escape.
void escapeNextDialog() {
  QTimer::singleShot(0, [] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) return escapeNextDialog();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  });
}

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(
      argc, argv,
      {.program = "zelmain_dialog_client", .about = "Calls the viewer's dialog entries, for tests.", .qt = true});
  QApplication app(argc, argv);
  plat::Library lib = plat::Library::load("ZelMain.dll");
  if (!lib) {
    std::fprintf(stderr, "ZelMain.dll: %s\n", lib.error().c_str());
    return 2;
  }
  QWidget owner;
  const plat::message::HWND window = plat::ui::attachWindowHandle(&owner, "ZelDialogClient");
  script::Script s;
  const ZelSliderSpec spec{0, -100, 100, 20};

  {
    auto move = lib.function<decltype(&ZelDLOpenPageMove)>("ZelDLOpenPageMove");
    auto sw = lib.function<decltype(&ZelDLOpenPageSwitch)>("ZelDLOpenPageSwitch");
    line("SameFunction", move == sw ? 1 : 0);
    const ZelSelectPageInfo in{window, nullptr, 5};
    ZelSelectPageResult r{-1, 0};
    s.dialog("", [](script::DialogDriver& d) { d.type(2102, "7").click(IDOK); });
    int32_t code = move(&r, &in);
    line("ZelDLOpenPageMove", code, std::to_string(r.page));
    answer(s, IDCANCEL);
    code = sw(&r, &in);
    line("ZelDLOpenPageSwitch", code, std::to_string(r.page));
  }
  {
    ZelPageEditInfo r{window, zelpageedit::Add, nullptr, nullptr, 0, 0, 0, 1, 1, 1, 9};
    answer(s, IDCANCEL);
    const int32_t code = lib.function<decltype(&ZelDLOpenPageEdit)>("ZelDLOpenPageEdit")(&r);
    line("ZelDLOpenPageEdit", code, std::to_string(r.result));
  }
  {
    const ZelAutoPagerInfo in{window, 1, 5, 1, 20, 0};
    ZelAutoPagerResult r{};
    answer(s, IDOK);
    const int32_t code = lib.function<decltype(&ZelDLOpenPageAuto)>("ZelDLOpenPageAuto")(&r, &in);
    line("ZelDLOpenPageAuto", code, std::to_string(r.direction) + " " + std::to_string(r.speed));
  }
  {
    auto colour = lib.function<decltype(&ZelDLOpenAdjustColor)>("ZelDLOpenAdjustColor");
    ZelColorResult r{};
    const ZelColorInfo none{0, spec, spec, spec, 0};
    line("ZelDLOpenAdjustColor", colour(&r, &none), "no-owner");
    const ZelColorInfo in{window, {30, -100, 100, 20}, spec, spec, 0};
    s.dialog("", [](script::DialogDriver& d) {
      d.dialog()->GetDlgItem(2142)->setFocus();
      d.press(plat::ui::vk::Right).click(IDOK);
    });
    const int32_t code = colour(&r, &in);
    line("ZelDLOpenAdjustColor", code, std::to_string(r.hue));
  }
  {
    const ZelContrastInfo in{window, spec, spec, spec, spec, spec, 1};
    ZelContrastResult r{};
    answer(s, IDCANCEL);
    const int32_t code = lib.function<decltype(&ZelDLOpenAdjustContrast)>("ZelDLOpenAdjustContrast")(&r, &in);
    line("ZelDLOpenAdjustContrast", code, std::to_string(r.preview));
  }
  {
    const ZelEdgeInfo in{window, {40, 0, 200, 20}, 2, 0};
    ZelEdgeResult r{};
    answer(s, IDOK);
    const int32_t code = lib.function<decltype(&ZelDLOpenAdjustEdge)>("ZelDLOpenAdjustEdge")(&r, &in);
    line("ZelDLOpenAdjustEdge", code, std::to_string(r.edge) + " " + std::to_string(r.kind));
  }
  {
    const ZelNoiseInfo in{window, {16, 16, 20, 1}, 0};
    ZelNoiseResult r{};
    answer(s, IDOK);
    const int32_t code = lib.function<decltype(&ZelDLOpenRemoveNoise)>("ZelDLOpenRemoveNoise")(&r, &in);
    line("ZelDLOpenRemoveNoise", code, std::to_string(r.noise));
  }
  {
    const ZelSlantInfo in{nullptr, 1, window, 0, -200, 200, 50, 0};
    ZelSlantResult r{};
    line("ZelDLOpenAdjustAngle", lib.function<decltype(&ZelDLOpenAdjustAngle)>("ZelDLOpenAdjustAngle")(&r, &in));
  }
  {
    auto mono = lib.function<decltype(&ZelDLOpenMonochrome)>("ZelDLOpenMonochrome");
    ZelMonoInfo r{7, 0, 1, 50, 0, 100, 20, 0, window};
    answer(s, IDOK);
    const int32_t code = mono(&r);
    line("ZelDLOpenMonochrome", code, std::to_string(r.method));
    answer(s, IDCANCEL);
    line("ZelDLOpenMonochrome", mono(&r));
  }
  {
    answer(s, IDOK);
    line("ZelDLOpenVersion", lib.function<decltype(&ZelDLOpenVersion)>("ZelDLOpenVersion")());
  }
  {
    ZelCmmDlgInfo in{window, 42, {}};
    in.cmm.intent = 3;
    ZelCmmDlgResult r{};
    answer(s, IDOK);
    const int32_t code = lib.function<decltype(&ZelDLOpenColorTransfer)>("ZelDLOpenColorTransfer")(&r, &in);
    line("ZelDLOpenColorTransfer", code, std::to_string(r.value) + " " + std::to_string(r.cmm.intent));
  }
  {
    char title[16] = "old";
    ZelOcrBookmarkInfo r{0, nullptr, nullptr, nullptr, 0, 5, 16, title};
    s.dialog("", [](script::DialogDriver& d) { d.type(2234, "Found").click(IDOK); });
    const int32_t code = lib.function<decltype(&ZelDLOpenBookmarkRegister)>("ZelDLOpenBookmarkRegister")(&r);
    line("ZelDLOpenBookmarkRegister", code, std::to_string(r.result) + " " + title);
  }
  {
    ZelAntPropertyInfo r{};
    r.kind = r.drawKind = r.textKind = r.stampKind = r.linkKind = 2;
    r.lineWeight = 3;
    ZelCreateAntInfo create{};
    escapeNextDialog();
    const int32_t code = lib.function<decltype(&ZelDLOpenAntProperty)>("ZelDLOpenAntProperty")(&r, &create);
    line("ZelDLOpenAntProperty", code);
  }
  {
    ZelEnvInfo r{0, 0, 0, 0, 0, 1, 8, 9, 3};
    s.dialog("", [](script::DialogDriver& d) { d.click(2087).click(IDOK); });
    const int32_t code = lib.function<decltype(&ZelDLOpenEnvProperty)>("ZelDLOpenEnvProperty")(&r);
    line("ZelDLOpenEnvProperty", code, std::to_string(r.quality) + " " + std::to_string(r.carried1));
  }
  std::printf("unanswered %zu\n", s.unanswered());
  plat::ui::detachWindowHandle(&owner);
  return 0;
}
