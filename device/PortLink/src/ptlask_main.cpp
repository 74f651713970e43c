// PtlAsk: asks the user one OK/Cancel question for a process without
// windows (the port server) and answers with its exit code: 1 OK, 2 Cancel.
// With "ok" after the caption it tells the text with OK alone (exit code 1).
//   PtlAsk <text> <caption> [ok]
// Where no user can answer (tests on the offscreen platform), the answer is
// taken from PTLASK_ANSWER ("1" or "2").
#include <plat/program_options.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>

#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "PtlAsk",
                         .arguments = "TEXT CAPTION [ok]",
                         .about = "Asks one OK/Cancel question (with ok: tells the text); exit code 1 OK, 2 Cancel.",
                         .firstOnly = true,
                         .qt = true});
  plat::ui::Application app(argc, argv, {.name = "PtlAsk"});
  if (app.start() != plat::ui::Application::Start::First) return plat::ui::id::Cancel;
  const auto& args = app.arguments();
  const std::string text = args.size() > 0 ? args[0] : std::string();
  const std::string caption = args.size() > 1 ? args[1] : std::string();
  const bool tellOnly = args.size() > 2 && args[2] == "ok";
  std::unique_ptr<plat::ui::script::Script> scripted;
  if (const char* answer = std::getenv("PTLASK_ANSWER")) {
    scripted = std::make_unique<plat::ui::script::Script>();
    scripted->messageBox(std::atoi(answer));
  }
  const unsigned kind = tellOnly ? plat::ui::mb::Ok | plat::ui::mb::IconWarning
                                 : plat::ui::mb::OkCancel | plat::ui::mb::IconQuestion;
  const int result =
      plat::ui::messageBox(nullptr, text, caption, kind | plat::ui::mb::SystemModal | plat::ui::mb::TopMost);
  return result == plat::ui::id::Ok ? plat::ui::id::Ok : plat::ui::id::Cancel;
}
