#pragma once
// Which row commands of the journal window are on: the image viewer, delete,
// retry and cancel, in the journal menu (the viewer also as tool button)
// and in the right-click pop-up, set by each event of a list from the view,
// the selection, the connection mode and the user's rights.
#include <logbook/settings.h>

namespace logbook {

struct RowCommands {
  bool viewer = false, remove = false, retry = false, cancel = false;  // journal menu; viewer also the tool button
  bool popupViewer = false, popupRemove = false, popupRetry = false, popupCancel = false;
  bool popupRetryShown = true, popupCancelShown = true;  // the pop-up has retry and cancel items
  bool operator==(const RowCommands&) const = default;
};

// The list an event happened in.
struct ListState {
  int view = 0;
  int rows = 0;
  int selected = 0;
  bool hasCurrent = false;
};

class CommandStates {
 public:
  CommandStates(ConnectionMode mode, bool isAdministrator) : mode_(mode), admin_(isAdministrator) {}
  void setAdministrator(bool admin) { admin_ = admin; }

  // A view was shown.
  void viewShown(const ListState& list);
  // A click on the list, a double click (which leaves nothing selected), a
  // Shift+arrow key released.
  void clicked(const ListState& list);
  void doubleClicked();
  void shiftArrowReleased(const ListState& list);
  // The right button pressed on the list: false when no pop-up opens (the
  // list is empty).  The pop-up's opening settles it with `update`.
  bool rightPressed(const ListState& list);
  // UpdateCommandStates: the viewer and delete commands by the rows.
  void update(const ListState& list);

  const RowCommands& state() const { return s_; }

 private:
  bool deleteBlockedInReceive() const {
    return mode_ == ConnectionMode::Client || (mode_ == ConnectionMode::Server && !admin_);
  }
  ConnectionMode mode_;
  bool admin_;
  RowCommands s_;
};

}  // namespace logbook
