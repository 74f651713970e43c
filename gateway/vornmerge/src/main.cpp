// VornMerge: merges gateway journal files (comma-separated text) into the
// Journal table of an Excel workbook.  It has no command line.
#include <plat/program_options.h>
#include <plat/ui/application.h>

#include <vornmerge/merge_dlg.h>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "VornMerge",
                         .about = "Merges gateway journal files into the Journal table of a workbook.",
                         .qt = true});
  plat::ui::Application app(argc, argv, {.name = "VornMerge"});
  if (app.start() != plat::ui::Application::Start::First) return 1;
  app.closeOnSignals();
  vornmerge::CVornMergeDlg dlg;
  app.markMainWindow(&dlg);
  dlg.DoModal();
  return 0;
}
