#pragma once
// "The message loop is idle" between a starting process and its child: the
// parent makes an event and names it in the child's environment; the child
// takes the name out of its environment when the library loads and sets the
// event the first time one of its threads waits for messages.
#include <plat/ipc.h>

#include <string>

namespace plat::ipc::detail {

inline constexpr const char* kInputIdleVariable = "NORVALENT_INPUT_IDLE";

// A new event for a child to be started; `name` goes into its environment.
Result makeInputIdleEvent(Event& out, std::string& name);

// Called when a thread is about to wait for messages.
void signalInputIdle();

}  // namespace plat::ipc::detail
