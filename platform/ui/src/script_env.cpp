// Box answers from the environment for programs started by tests.
#include <plat/ui/script_env.h>

#include <QGuiApplication>

#include <cstdlib>
#include <string>

namespace plat::ui::script {

std::unique_ptr<Script> answersFromEnvironment() {
  const char* answers = std::getenv(kAnswersVariable);
  if (!answers || QGuiApplication::platformName() != QLatin1String("offscreen")) return nullptr;
  auto script = std::make_unique<Script>();
  const std::string text = answers;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    // "1" answers OK; "1=busy" answers OK to a box whose text holds "busy".
    const size_t equals = piece.find('=');
    if (!piece.empty())
      script->messageBox(std::atoi(piece.c_str()), equals == std::string::npos ? "" : piece.substr(equals + 1));
    start = end + 1;
  }
  return script;
}

}  // namespace plat::ui::script
