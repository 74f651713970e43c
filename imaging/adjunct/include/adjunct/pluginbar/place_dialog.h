#pragma once
// The sending-place dialog: edits a private copy of one sending place (its
// name, type, program or printer, and the form pages are sent in) and
// writes it back only when the user confirms.  One refresh keeps every
// control in step with the copy.
#include <plat/ui/dialog.h>

#include <cstdint>
#include <string>

#include <adjunct/pluginbar/dialog_layout.h>
#include <adjunct/pluginbar/plugin_list.h>

namespace adjunct::pluginbar {

enum class PlaceMode { Add = 0, Modify = 1 };

class SendingPlaceDialog : public plat::ui::Dialog {
 public:
  // `index`: the record to modify, or the count when adding.
  SendingPlaceDialog(QWidget* owner, PlaceMode mode, uint32_t index);

  const PluginApplication& copy() const { return copy_; }
  const PlaceLayout& placement() const { return layout_; }
  bool detailOpen() const { return detailOpen_; }
  // Brings every control in step with the copy.
  void refresh();
  // OK: true when the copy was complete and was written back.
  bool confirm();
  void toggleDetail();

 private:
  void build();
  void placeControls();
  // The most the dialog may be high (PlaceLayoutInput::maxHeight).
  int32_t placeRoomHeight() const;
  void keepOnScreen();
  void initCopy();
  void chooseType(int id);
  void leaveType();
  void applyKindDefaults(int32_t type);
  void browse();
  void onList(int id, int index);
  void setEnabled(std::initializer_list<int> ids, bool on);
  std::string text(const char* key, const char* def) const;

  PlaceMode mode_;
  uint32_t index_;
  PluginApplication copy_;
  PlaceLayout layout_;
  bool detailOpen_ = false;
  bool refreshing_ = false;
  std::string detailOpenText_, detailCloseText_, mapiName_, browseCaption_, browseFilter_;
};

// Runs the dialog modally; true when the record was written (in add mode
// the table's count has then grown by one).
bool runSendingPlaceDialog(QWidget* owner, PlaceMode mode, uint32_t index);

}  // namespace adjunct::pluginbar
