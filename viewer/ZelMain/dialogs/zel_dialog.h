#pragma once
// What every dialog of the viewer shares: its texts from its cfg section
// (caption "Caption", each control from its key, an empty text for a key
// the section lacks), controls measured in the default GUI font and placed
// in client pixels once the texts are set, and the window sized to the
// computed client area.  CZelDialog is a modal or modeless dialog,
// CZelChildDialog a page inside another dialog.
#include <plat/ui/dialog.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "text_fit.h"

class QComboBox;

namespace zelmain {

// A control and the key of its text; a label's field, which its mnemonic
// gives the focus to.
struct ItemText {
  int id;
  const char* key;
  int field = 0;
};

// The text helpers over a form and its section.
class CZelDialogTexts {
 public:
  CZelDialogTexts(plat::ui::DialogForm& form, int section) : form_(form), section_(section) {}
  int Section() const { return section_; }
  std::string Text(std::string_view key) const;
  // Each control's text from its key; labels keep to one line.
  void SetTexts(std::initializer_list<ItemText> items);
  // The text extent of a control (which takes the GUI font).
  Extent TextExtent(int id, const char* text = nullptr) const;
  // MoveWindow in client pixels.
  void Place(int id, int x, int y, int cx, int cy);
  void Place(QWidget* control, int x, int y, int cx, int cy);
  // A combo box at its row height with room for its dropped list: the field
  // is one row high, the list shows the rows of the dropped height.
  void PlaceCombo(int id, int x, int y, int cx, int rowHeight, int droppedHeight);

 private:
  plat::ui::DialogForm& form_;
  int section_;
};

class CZelDialog : public plat::ui::Dialog, public CZelDialogTexts {
 public:
  explicit CZelDialog(int section, QWidget* parent = nullptr);
  CZelDialog(int section, const plat::ui::DialogTemplate& t, QWidget* parent = nullptr);

  // The caption from the section's "Caption".
  void SetCaptionText();
  // The client area computed by the layout (the window is the caption's
  // height taller); the dialog keeps its position.
  void SetClientSize(int width, int height);
  // Puts the dialog's top-left corner on the window's.
  void MoveToTopLeftOf(const QWidget* window);
};

class CZelChildDialog : public plat::ui::ChildDialog, public CZelDialogTexts {
 public:
  explicit CZelChildDialog(int section, QWidget* parent = nullptr);
  CZelChildDialog(int section, const plat::ui::DialogTemplate& t, QWidget* parent = nullptr);
};

}  // namespace zelmain
