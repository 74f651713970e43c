#pragma once
// For tests only, kept apart from the client's own header:
// points where a test can hold a client so that other clients close and
// start a server in between: an open that found the server running, after
// reading the counter and before counting itself in; a close the server
// served, before it looks for the last close.  nullptr (the default) holds
// nothing.
namespace mfp {

enum class ClientPause { BeforeCountIn, BeforeLastCloseCheck };
void SetClientPauseHook(void (*hook)(ClientPause));

}  // namespace mfp
