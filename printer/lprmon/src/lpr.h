#pragma once
// The LPR (RFC 1179) client of the monitor: connecting from a privileged
// source port, the queue check and the sending of one job.
#include "monitor.h"

#include <plat/socket.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace queuelink {

// The outcome of a job or check; Cancelled when a box was answered Cancel,
// Stopped when the job's stop was raised (the job was cancelled) and the
// server was left to drop what it had of the job.
enum class Outcome { Ok, Failed, Cancelled, Stopped };

// A dotted IPv4 address, else the host's first IPv4 address by name.
bool resolveHost(const std::string& host, plat::net::Address& out);
// A connected socket to the host's LPD service, none on failure or once
// `stop` is raised.  Reads the settings it needs from `s` (copied under the
// lock by the caller).
plat::net::Socket getPrinterPort(const std::string& host, const Settings& s,
                                 const plat::net::StopSignal* stop = nullptr);
// Waits `pause`, or less when `stop` is raised meanwhile; true when it was.
bool pauseUnlessStopped(const plat::net::StopSignal* stop, std::chrono::milliseconds pause);
// The queue check: true when the server answers a short queue state.
bool lprCheck(const std::string& host, const std::string& queue, const Settings& s,
              const plat::net::StopSignal* stop = nullptr);
// Sends the spool file (open, any position) as one job to `queue`.  While
// `stop` is raised before the job's last file is whole, the job is ended so
// that the server drops it: between files with the abort subcommand, inside
// one by ending the connection before the file is whole.
Outcome lprProcess(plat::net::Socket& sock, const std::string& queue, int spoolFd, const std::string& spoolName,
                   const Settings& s, const plat::net::StopSignal* stop = nullptr);

// The control file text for the level (0, 1, 2).
std::string controlFileText(int level, const std::string& host, const std::string& user, const std::string& jobName,
                            const std::string& dataFile);
// A name cut before its first character that is not a letter, digit,
// punctuation or blank, and to `max` bytes.
std::string printablePrefix(std::string_view text, size_t max);
// The next job number (0 to 998).
unsigned nextJobNumber();

}  // namespace queuelink
