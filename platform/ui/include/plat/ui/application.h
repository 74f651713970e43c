#pragma once
// The start of a suite program with windows: the Qt application, the suite
// root, the program's texts, the main thread's message queue run inside the
// Qt event loop and, for single-instance programs, the lock and the
// hand-over of later instances' command lines.
#include <plat/export.h>
#include <plat/message.h>
#include <plat/ui/texts.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QApplication;

namespace plat::qt {
class MessagePump;
}

namespace plat::ui {

struct ProgramInfo {
  std::string name;          // "Paperdesk": the application name and the instance key
  std::string textsFile;     // configuration file of the texts ("Paperdesk.cfg"); may be empty
  std::string textsSection;  // its section of texts
  bool singleInstance = false;
};

class PLAT_EXPORT Application {
 public:
  // Creates the Qt application from the process's arguments.
  Application(int& argc, char** argv, ProgramInfo info);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  enum class Start {
    First,       // run on: this is the program's (first) instance
    HandedOver,  // end now: the first instance took the command line
    Failed,      // end now: the suite root, the instance lock or the queue could not be had
  };
  // Makes sure the suite root exists; for a single-instance program takes
  // the lock or hands the command line over; then serves the main thread's
  // message queue in the event loop: messages to its message windows reach
  // their handlers, timers fire, and WM_QUIT ends the loop with its code.
  Start start();

  // Messages posted to the main thread without a window.
  void onThreadMessage(std::function<void(const message::Msg& msg)> handler);

  // Command lines that later instances handed over (called in the event loop).
  void onCommandLine(std::function<void(const std::vector<std::string>& args)> handler);

  // The arguments after the program name, UTF-8.
  const std::vector<std::string>& arguments() const { return args_; }
  const ProgramInfo& info() const { return info_; }
  const Texts& texts() const { return texts_; }
  QApplication& qt();

  // Runs the event loop; returns the exit code.
  int exec();

 private:
  Start takeInstance();

  ProgramInfo info_;
  Texts texts_;
  std::vector<std::string> args_;
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<qt::MessagePump> pump_;
  std::function<void(const message::Msg&)> onThreadMessage_;
  struct Instance;
  std::unique_ptr<Instance> instance_;
};

}  // namespace plat::ui
