// The viewer program ZelMain (started as LumoView and LumoEdit too): its
// whole work is the viewer library's application.
#include <plat/program_options.h>
#include <zelmain/app.h>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "ZelMain",
                         .arguments = "[/switches] [document]",
                         .about = "The image viewer.",
                         .firstOnly = true,
                         .qt = true});
  return ZelMainProgramMain(argc, argv);
}
