// The security-print PIN dialog: a masked digits-only edit of four
// characters; OK takes four digits or none (anything else beeps and keeps
// the dialog open), Cancel keeps the caller's PIN.
#include <plat/ui/beep.h>
#include <plat/ui/dialog.h>
#include <plat/ui/window_handle.h>
#include <qtxpass/qtxpass.h>

#include <cstring>
#include <memory>

// Asks for a PIN in a modal dialog and hands the answer back through the caller's four-byte
// buffer. The entry function wraps that buffer in a state object shared with the dialog, which
// settles the result on opening and again on OK or Cancel. The entry copies the result back after
// the dialog has closed and returns 0 in every case, so the return value does not tell OK from
// Cancel.
int nQtxpass = 0;

CQtxpass::CQtxpass() = default;
CQtxpass& CQtxpass::operator=(const CQtxpass&) = default;

namespace {

// buffer is the caller's memory and is only read while the dialog runs; result is four bytes with
// no terminating zero.
struct QtxpassState {
  char* buffer;
  char result[4];
};

const plat::ui::DialogTemplate& qtxpassTemplate() {
  using namespace plat::ui;
  static const DialogTemplate t{{"Security Print Password", 187, 79, 9},
                                {
                                    {Ctl::DefPushButton, IDOK, "OK", {122, 23, 50, 14}},
                                    {Ctl::PushButton, IDCANCEL, "Cancel", {121, 46, 50, 14}},
                                    {Ctl::EditText, 1000, "", {34, 37, 69, 13}, es::Number | es::Password},
                                    {Ctl::LText, IDC_STATIC, "Input a 4-digit Password", {19, 21, 75, 8}},
                                }};
  return t;
}

class CQtxpassDlg : public plat::ui::Dialog {
 public:
  CQtxpassDlg(QWidget* parent, QtxpassState& state) : Dialog(qtxpassTemplate(), parent), state_(state) {
    setObjectName("Qtxpass101");
  }

 protected:
  // Opening: four characters at most, the caller's PIN, all selected.
  bool OnInitDialog() override {
    LimitText(1000, 4);
    // Presetting the result means the final copy in fnQtxpass writes back the old PIN unless OnOK
    // replaces it.
    std::memcpy(state_.result, state_.buffer, 4);
    // The PIN may fill all four bytes without a terminator, so the length is capped at 4.
    SetDlgItemText(1000, std::string(state_.buffer, strnlen(state_.buffer, 4)));
    GotoDlgCtrl(1000);
    return false;
  }

  void OnOK() override {
    char text[20] = {};
    // Nine bytes at most go into the zeroed 20, so strlen below finds an end.
    const std::string typed = GetDlgItemText(1000).substr(0, 9);
    std::memcpy(text, typed.data(), typed.size());
    const size_t len = std::strlen(text);
    // Only the length is tested here; the digits rule rests on the edit's es::Number style.
    if (len != 4 && len != 0) {
      plat::ui::messageBeep();
      return;
    }
    // With an empty edit this copies four zero bytes, which clears the PIN.
    std::memcpy(state_.result, text, 4);
    EndDialog(plat::ui::IDOK);
  }

  void OnCancel() override {
    std::memcpy(state_.result, state_.buffer, 4);
    EndDialog(plat::ui::IDCANCEL);
  }

 private:
  QtxpassState& state_;
};

}  // namespace

NV_ENTRY int fnQtxpass(uint32_t parent, char* pin) {
  return plat::guardedEntry<int>(0, [&]() -> int {
    if (pin == nullptr) return 0;
    auto state = std::make_unique<QtxpassState>(QtxpassState{pin, {}});
    {
      CQtxpassDlg dlg(plat::ui::widgetOf(parent), *state);
      dlg.DoModal();
    }
    std::memcpy(pin, state->result, 4);
    return 0;
  });
}
