#pragma once
// Results of the port transport's send (SwitchboardSend), which the command
// client hands back unchanged: the port transport returns them, and the
// scanner's command sequences read them to tell why a command got no answer.

inline constexpr int kLinkOk = 0;
inline constexpr int kLinkCancelled = 4;
inline constexpr int kLinkAborted = 24;    // the device sent CAN CAN CAN
inline constexpr int kLinkTimeout = -400;  // nothing came in the command time
