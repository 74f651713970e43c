// The security-print PIN dialog: a masked digits-only edit of four
// characters; OK takes four digits or none (anything else beeps and keeps
// the dialog open), Cancel keeps the caller's PIN.
#include <plat/ui/beep.h>
#include <plat/ui/window_handle.h>
#include <qtxpass/qtxpass.h>

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <cstring>
#include <memory>

int nQtxpass = 0;

CQtxpass::CQtxpass() = default;
CQtxpass& CQtxpass::operator=(const CQtxpass&) = default;

namespace {

struct QtxpassState {
  char* buffer;
  char result[4];
};

class CQtxpassDlg : public QDialog {
 public:
  CQtxpassDlg(QWidget* parent, QtxpassState& state) : QDialog(parent), state_(state) {
    setObjectName("Qtxpass101");
    setWindowTitle("Security Print Password");
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel("Input a 4-digit Password", this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("1000");
    edit_->setEchoMode(QLineEdit::Password);
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit_));
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("2");
    grid->addWidget(label, 0, 0);
    grid->addWidget(ok, 0, 1);
    grid->addWidget(edit_, 1, 0);
    grid->addWidget(cancel, 1, 1);
    connect(ok, &QPushButton::clicked, this, [this] { onOk(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // Opening: four characters at most, the caller's PIN, all selected.
    edit_->setMaxLength(4);
    std::memcpy(state_.result, state_.buffer, 4);
    edit_->setText(QString::fromLatin1(state_.buffer, static_cast<int>(strnlen(state_.buffer, 4))));
    edit_->selectAll();
    edit_->setFocus();
  }

  void reject() override {
    std::memcpy(state_.result, state_.buffer, 4);
    QDialog::reject();
  }

 private:
  void onOk() {
    char text[20] = {};
    const QByteArray typed = edit_->text().toLatin1().left(9);
    std::memcpy(text, typed.constData(), static_cast<size_t>(typed.size()));
    const size_t len = std::strlen(text);
    if (len != 4 && len != 0) {
      plat::ui::messageBeep();
      return;
    }
    std::memcpy(state_.result, text, 4);
    accept();
  }

  QtxpassState& state_;
  QLineEdit* edit_;
};

}  // namespace

NV_ENTRY int fnQtxpass(uint32_t parent, char* pin) {
  return plat::guardedEntry<int>(0, [&]() -> int {
    if (pin == nullptr) return 0;
    auto state = std::make_unique<QtxpassState>(QtxpassState{pin, {}});
    {
      CQtxpassDlg dlg(plat::ui::widgetOf(parent), *state);
      dlg.exec();
    }
    std::memcpy(pin, state->result, 4);
    return 0;
  });
}
