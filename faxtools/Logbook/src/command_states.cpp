// The enabling of the row commands.
#include <logbook/command_states.h>
#include <logbook/journal_views.h>

namespace logbook {

void CommandStates::viewShown(const ListState& list) {
  s_.retry = s_.cancel = list.view != kReceiveView;
  update(list);
}

void CommandStates::clicked(const ListState& list) {
  const int n = list.selected;
  s_.viewer = s_.cancel = n == 1;
  s_.remove = n >= 1 && !(list.view == kReceiveView && deleteBlockedInReceive());
  if (list.view == kReceiveView) s_.retry = s_.cancel = false;
}

void CommandStates::doubleClicked() { s_.viewer = s_.remove = s_.retry = s_.cancel = false; }

void CommandStates::shiftArrowReleased(const ListState& list) {
  const bool one = list.selected <= 1;
  s_.viewer = one;
  s_.retry = s_.cancel = one && list.view != kReceiveView;
}

bool CommandStates::rightPressed(const ListState& list) {
  if (list.rows == 0) return false;
  s_.popupRetryShown = s_.popupCancelShown = list.view != kReceiveView;
  if (!list.hasCurrent) {
    s_.popupViewer = s_.popupRemove = s_.popupRetry = s_.popupCancel = false;
    return true;
  }
  const int n = list.selected;
  if (admin_) s_.popupRemove = true;
  s_.popupViewer = s_.popupCancel = n == 1;
  if (n == 0 || (mode_ == ConnectionMode::Client && list.view == kReceiveView)) s_.popupRemove = false;
  // The pop-up's retry follows the menu's, so it comes back on with it.
  s_.popupRetry = s_.retry;
  return true;
}

void CommandStates::update(const ListState& list) {
  if (list.rows == 0) {
    s_.viewer = s_.remove = s_.popupRemove = false;
    return;
  }
  s_.viewer = list.selected == 1;
  if ((mode_ == ConnectionMode::Server && admin_) || mode_ == ConnectionMode::Local) {
    s_.remove = s_.popupRemove = list.selected >= 1;
  } else if (list.view == kReceiveView) {
    s_.remove = s_.popupRemove = false;
  } else if (list.view == kOwnView && list.selected >= 1) {
    s_.remove = s_.popupRemove = true;
  }
}

}  // namespace logbook
