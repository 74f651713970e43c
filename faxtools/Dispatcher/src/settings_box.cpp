// The box of a failed settings check.
#include <dispatcher/messages.h>
#include <dispatcher/settings_box.h>

#include <plat/ui/message_box.h>

namespace dispatcher {

int32_t readSettings(DispatcherSettings& s, const Messages& messages) {
  const SettingsCheck check = checkSettings(s);
  if (check.ok) return 0;
  messages.show({check.textKey}, check.captionKey, plat::ui::mb::IconError);
  return -1;
}

}  // namespace dispatcher
