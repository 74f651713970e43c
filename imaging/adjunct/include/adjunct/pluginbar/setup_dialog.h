#pragma once
// The setup dialog: lists the sending places the user manages (not those
// the installer entered, not the hidden ones) and adds, deletes, modifies
// and reorders them.  Every change is saved at once and told to every
// running bar.
#include <plat/ui/dialog.h>

#include <cstdint>
#include <functional>
#include <string>

#include <adjunct/pluginbar/dialog_layout.h>
#include <adjunct/pluginbar/place_dialog.h>

class QListWidget;
class QPushButton;

namespace adjunct::pluginbar {

class SetupDialog : public plat::ui::Dialog {
 public:
  // Runs the sending-place dialog; tests put their own in its place.
  using PlaceRunner = std::function<bool(QWidget* owner, PlaceMode mode, uint32_t index)>;
  explicit SetupDialog(QWidget* owner, PlaceRunner runner = runSendingPlaceDialog);

  const SetupLayout& placement() const { return layout_; }
  // The table index of each listed record, in list order.
  std::vector<uint32_t> listed() const;

  void add();
  void remove();
  void modify();
  void moveUp();
  void moveDown();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void fill(int select);
  void changed(int select);
  void updateButtons();
  bool closeAllowed() const;
  std::string text(const char* key, const char* def) const;

  PlaceRunner runner_;
  SetupLayout layout_;
  QListWidget* list_ = nullptr;
  std::string deleteCaption_, deleteBefore_, deleteAfter_;
};

// Whether a record shows in the setup dialog's list.
bool listedInSetup(const PluginApplication& a);

}  // namespace adjunct::pluginbar
