// A suite printer an earlier run made, kept for this root: the step the
// firmware and capture printers share, so that the rule by which a queue
// is this root's is one for every printer.
#include "steps.h"

#include <plat/spool_drivers.h>

namespace suitesetup {

std::string policyNotSet(uint32_t err) {
  if (err == plat::spool::error::Ok) return "";
  return "; a job it cannot send may stop it (error " + std::to_string(err) + ", " + lastServerWords() + ")";
}

bool keepEarlierPrinter(const char* printer, plat::spool::Handle h, std::string& words) {
  // A record that came with a copy of another suite root names that
  // root's queue, which prints into that root: this root gets its own.
  const uint32_t claim = plat::spool::claimQueue(printer);
  if (claim == plat::spool::error::InvalidPrinterName) return false;
  // The server's words about the claim, before the next request has its own.
  words = claim ? rootNotNamed(claim, lastServerWords()) : "";
  // A job that fails (the device off, a full disk) ends with its error and
  // the printer takes the next one: stopped and holding the job, as the
  // print system's usual policy leaves it, no later job would get through;
  // a queue an earlier run's job stopped is started again.
  const uint32_t policy = plat::spool::setAbortJobOnError(h);
  if (policy == plat::spool::error::InvalidPrinterName) return false;
  words += policyNotSet(policy);
  return true;
}

}  // namespace suitesetup
