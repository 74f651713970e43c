// The send panel's side of the send options window: the window loaded on
// first use and shown modeless, and what its OK or Apply changes on the
// panel.
#include "control_names.h"

#include <dispatcher/panel/option_panel.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/startup.h>

#include <plat/ui/frame.h>
#include <plat/ui/screen.h>

#include <QLabel>

namespace dispatcher {

OptionPanel& SendPanel::optionPanel() {
  if (!optionPanel_) {
    optionPanel_ = new OptionPanel(startup_, *this);
    optionPanel_->setAttribute(Qt::WA_DeleteOnClose);
  }
  return *optionPanel_;
}

bool SendPanel::optionPanelLoaded() const { return !optionPanel_.isNull(); }

void SendPanel::showOptionPanel() {
  OptionPanel& options = optionPanel();
  // Centred over the panel at the size its layout gives it (not yet laid
  // out, it is a few pixels wide), whole on the screen it lands on; placed
  // again when showing it changed its size.
  const auto place = [this, &options] {
    QRect frame(QPoint(), options.size() + QSize(0, plat::ui::kTitleBarRoom));
    frame.moveCenter(mapToGlobal(rect().center()));
    options.move(plat::ui::fitOnScreens(frame).topLeft());
  };
  options.adjustSize();
  const QSize laidOut = options.size();
  place();
  options.Create();
  if (options.size() != laidOut) place();
  options.raise();
  options.activateWindow();
}

void SendPanel::takeAppliedOptions() {
  const std::string& chosen = startup_.settings.coverSheetName;
  cover_.refillCoverSheetList();
  // The preview (or the panel itself) takes the choice: the work copy, the drawn sheet.
  if (cover_.selectInPreview) cover_.selectInPreview();
  else applyCoverChoice();
  setFontData(options_.crossAddition == kCoverNone ? 0 : 1, chosen);
  controls_.label5[0]->setText(qtext(options_.paperSizeText));
  controls_.label5[1]->setText(qtext(options_.resolutionText));
}

}  // namespace dispatcher
