#include <plat/path.h>
#include <plat/qt_message_pump.h>
#include <plat/ui/application.h>
#include <plat/ui/single_instance.h>

#include <QApplication>

#include <cstdio>

namespace plat::ui {

struct Application::Instance {
  explicit Instance(const std::string& key) : lock(key) {}
  SingleInstance lock;
  std::function<void(const std::vector<std::string>&)> handler;
  std::vector<std::vector<std::string>> waiting;  // hand-overs before a handler was set
};

Application::Application(int& argc, char** argv, ProgramInfo info) : info_(std::move(info)) {
  for (int i = 1; i < argc; ++i) args_.emplace_back(argv[i]);
  path::provideRuntimeFolder();  // before Qt looks for one
  app_ = std::make_unique<QApplication>(argc, argv);
  QApplication::setApplicationName(QString::fromStdString(info_.name));
  if (!info_.textsFile.empty()) texts_ = Texts(info_.textsFile, info_.textsSection);
}

Application::~Application() {
  pump_.reset();
  instance_.reset();
  app_.reset();
}

QApplication& Application::qt() { return *app_; }

Application::Start Application::start() {
  if (!path::ensureFolder(path::suiteRoot())) {
    std::fprintf(stderr, "%s: the suite root %s cannot be made\n", info_.name.c_str(), path::suiteRoot().c_str());
    return Start::Failed;
  }
  Start s = takeInstance();
  if (s != Start::First) return s;
  pump_ = std::make_unique<qt::MessagePump>();
  if (!pump_->valid()) {
    std::fprintf(stderr, "%s: the thread's message queue cannot be made\n", info_.name.c_str());
    return Start::Failed;
  }
  QObject::connect(pump_.get(), &qt::MessagePump::threadMessage, pump_.get(), [this](const message::Msg& m) {
    if (onThreadMessage_) onThreadMessage_(m);
  });
  return Start::First;
}

void Application::onThreadMessage(std::function<void(const message::Msg&)> handler) {
  onThreadMessage_ = std::move(handler);
}

Application::Start Application::takeInstance() {
  if (!info_.singleInstance) return Start::First;
  if (!instance_) instance_ = std::make_unique<Instance>(info_.name);
  switch (instance_->lock.acquire()) {
    case SingleInstance::Role::First: {
      Instance* inst = instance_.get();
      bool listening = inst->lock.listen([inst](const std::vector<std::string>& args) {
        if (inst->handler) inst->handler(args);
        else inst->waiting.push_back(args);
      });
      if (!listening) {
        std::fprintf(stderr, "%s: later instances cannot reach this one (%s)\n", info_.name.c_str(),
                     inst->lock.serverName().c_str());
      }
      return Start::First;
    }
    case SingleInstance::Role::Later: return instance_->lock.handOver(args_) ? Start::HandedOver : Start::Failed;
    case SingleInstance::Role::Failed: break;
  }
  std::fprintf(stderr, "%s: the instance lock %s cannot be made\n", info_.name.c_str(),
               instance_->lock.lockFile().c_str());
  return Start::Failed;
}

void Application::onCommandLine(std::function<void(const std::vector<std::string>&)> handler) {
  if (!instance_) instance_ = std::make_unique<Instance>(info_.name);
  instance_->handler = std::move(handler);
  auto waiting = std::move(instance_->waiting);
  for (const auto& args : waiting) instance_->handler(args);
}

int Application::exec() { return app_->exec(); }

}  // namespace plat::ui
