// Stands in for the port controller's "-remove": finds the running
// instance's window of class cPorter, asks it to stop and ends at once.
#include <plat/message.h>

#include <string>

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) != "-remove") return 2;
  namespace msg = plat::message;
  if (const msg::HWND w = msg::findWindow("cPorter", nullptr)) {
    msg::postMessage(w, msg::WM_CLOSE, 0, 0);
    msg::postMessage(w, msg::WM_COMMAND, 768, 0);
  }
  return 0;
}
