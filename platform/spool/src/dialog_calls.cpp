// The table of the print dialog's calls (see <plat/spool_dialog_calls.h>).
#include <plat/export.h>
#include <plat/spool.h>
#include <plat/spool_dialog_calls.h>

NV_ENTRY const plat::spool::DialogCalls* NvSpoolDialogCalls() {
  namespace spool = plat::spool;
  static const spool::DialogCalls calls{spool::printerNames, spool::getDefaultPrinter, spool::documentProperties,
                                        spool::devicePapers, spool::paperById,
                                        spool::printSystemRuns, spool::printLibraryMissing};
  return &calls;
}
