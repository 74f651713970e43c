#pragma once
// The set-up dialog: the definition's caption, information text, buttons
// and shown lists, laid out by layoutPortDialog.  Confirming writes the
// chosen values and closes the dialog, or says that they could not be
// written and stays; Cancel closes it.
#include <portreg/port_definition.h>
#include <portreg/port_layout.h>

#include <plat/ui/dialog.h>

#include <array>

class QComboBox;
class QLabel;
class QPushButton;

namespace portreg {

// Told when the chosen settings could not be written.
inline constexpr const char* kNotSavedText =
    "The port settings could not be saved.";

// The measure of the font the dialog shows its texts in (the
// application's), as the layout takes it.
FontMeasure screenFontMeasure();

class PortDialog : public plat::ui::Dialog {
 public:
  PortDialog(const PortSetupDefinition& def, const Selection& preset, const FontMeasure& font,
             QWidget* parent = nullptr);

  const PortLayout& layoutUsed() const { return layout_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  // The drop-down list of a shown list (null when hidden).
  QComboBox* combo(int list) const { return combos_[list]; }
  QLabel* information() const { return information_; }
  Selection selection() const;

 private:
  void confirm();
  const PortSetupDefinition& def_;
  PortLayout layout_;
  QLabel* information_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::array<QComboBox*, kListCount> combos_{};
};

}  // namespace portreg
