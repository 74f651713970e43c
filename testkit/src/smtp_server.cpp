/*
 * Runs an aiosmtpd mail server as a child process and reads back the mail it took. Starting writes
 * the Python script into a private folder, makes a certificate if STARTTLS is wanted, opens the
 * listening socket and hands it to the child, then waits for a ready file. While the server runs,
 * the test steers it through the file "answer", which the script reads again at each decision.
 * Accepted messages are stored twice, as wire bytes under "raw" and in the Maildir. A second
 * script, run once per message, parses a stored file into a MailMessage.
 */
#include <testkit/ports.h>
#include <testkit/smtp_server.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

namespace testkit {
namespace {

// Debian's interpreter: another Python earlier on the PATH may lack aiosmtpd.
constexpr const char* kPython = "/usr/bin/python3";

// The server with options: a Mailbox that may refuse recipients, with an
// authenticator and STARTTLS when asked.  The file "answer" beside the
// Maildir says how it answers the next messages: "accept" (or no file),
// "refuse" (554 at the end of DATA), "late N" (the end of DATA answered
// after N seconds), "silent" (a new connection gets no greeting, nor
// anything else), "busy" (a new connection is greeted with 554 and closed)
// "notls" (STARTTLS, still offered, is answered with 454), "brokentls"
// (STARTTLS accepted, then the connection closed before the hand-shake) or
// "quietmail" (greeted and EHLO answered half a second late, then MAIL FROM
// never answered) or "ehlobusy" (EHLO answered with 421, then the
// connection closed).  "noehlo" before any of them answers EHLO with 502 (a
// server without the extended greeting), HELO being taken.
constexpr const char* kServerScript = R"PY(
import asyncio, os, signal, socket, ssl, sys, threading
from aiosmtpd.controller import Controller
from aiosmtpd.handlers import Mailbox
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

port, maildir, user, password, cert, key, refuse, ready = sys.argv[1:9]
# The listening socket comes from the test (descriptor 3), bound before this
# started: no other test's server can take its port meanwhile.
listener = socket.socket(fileno=3)

rawdir = os.path.join(os.path.dirname(maildir), 'raw')
os.makedirs(rawdir, exist_ok=True)
answer_file = os.path.join(os.path.dirname(maildir), 'answer')

def answer():
    try:
        with open(answer_file) as f:
            words = f.read().split()
    except OSError:
        words = []
    if words and words[0] == 'noehlo':
        words = words[1:]
    return words or ['accept']

def noehlo():
    try:
        with open(answer_file) as f:
            return f.read().split()[:1] == ['noehlo']
    except OSError:
        return False

class Box(Mailbox):
    # Each message also as its bytes came over the wire.
    async def handle_DATA(self, server, session, envelope):
        how = answer()
        if how[0] == 'refuse':
            return '554 5.7.1 Message refused by the test server'
        if how[0] == 'late':
            await asyncio.sleep(float(how[1]) if len(how) > 1 else 3)
        name = os.path.join(rawdir, '%06d.eml' % len(os.listdir(rawdir)))
        with open(name + '.part', 'wb') as f:
            f.write(envelope.original_content)
        os.rename(name + '.part', name)
        return await super().handle_DATA(server, session, envelope)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if refuse and refuse in address:
            return '550 5.1.1 Recipient refused'
        envelope.rcpt_tos.append(address)
        return '250 OK'

def check(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user \
            and auth_data.password.decode() == password:
        return AuthResult(success=True)
    return AuthResult(success=False, handled=False)

params = {}
if cert:
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(cert, key)
    params.update(tls_context=ctx, require_starttls=True)
if user:
    params.update(authenticator=check, auth_required=True, auth_require_tls=bool(cert))
# The controller gives up, and the server ends, when its own first
# connection takes longer than ready_timeout (5 s by default): a loaded
# machine can take that long, so it gets the time the caller waits.
class Session(SMTP):
    # A silent server keeps the connection open and says nothing; a busy one
    # turns it away at once.
    async def _handle_client(self):
        if answer()[0] == 'silent':
            await asyncio.sleep(3600)
            return
        if answer()[0] == 'busy':
            await self.push_and_close('554 5.3.2 No service here now')
            return
        await super()._handle_client()

    # The last answer, then the connection closed.
    async def push_and_close(self, line):
        await self.push(line)
        self.transport.close()

    async def smtp_STARTTLS(self, arg):
        if answer()[0] == 'notls':
            await self.push('454 4.7.0 TLS not available')
            return
        if answer()[0] == 'brokentls':
            await self.push_and_close('220 Ready to start TLS')
            return
        await super().smtp_STARTTLS(arg)

    async def smtp_EHLO(self, hostname):
        if noehlo():
            await self.push('502 5.5.2 Command not recognized')
            return
        if answer()[0] == 'ehlobusy':
            await self.push_and_close('421 4.3.2 Too busy, closing')
            return
        if answer()[0] == 'quietmail':
            await asyncio.sleep(0.5)
        await super().smtp_EHLO(hostname)

    async def smtp_MAIL(self, arg):
        if answer()[0] == 'quietmail':
            await asyncio.sleep(3600)
            return
        await super().smtp_MAIL(arg)

class Server(Controller):
    def factory(self):
        return Session(self.handler, **self.SMTP_kwargs)

    def _create_server(self):
        return self.loop.create_server(self._factory_invoker, sock=listener, ssl=self.ssl_context)

controller = Server(Box(maildir), hostname='127.0.0.1', port=int(port), ready_timeout=20, **params)
controller.start()
open(ready, 'w').close()
done = threading.Event()
signal.signal(signal.SIGTERM, lambda *a: done.set())
while not done.wait(0.2):
    pass
controller.stop()
)PY";

// Prints each part of a stored message as "key hex-of-value" lines.
constexpr const char* kReaderScript = R"PY(
import sys, email, email.policy
with open(sys.argv[1], 'rb') as f:
    m = email.message_from_binary_file(f, policy=email.policy.default)
def out(k, v):
    if isinstance(v, str):
        v = v.encode('utf-8')
    sys.stdout.write(k + ' ' + v.hex() + '\n')
defects = []
for part in m.walk():
    defects += [type(d).__name__ for d in part.defects]
    for k, v in part.items():
        defects += [k + ': ' + type(d).__name__ for d in getattr(v, 'defects', ())]
for d in defects:
    out('defect', d)
out('messageid', str(m.get('Message-ID', '')))
out('subject', str(m.get('Subject', '')))
out('from', str(m.get('From', '')))
out('to', str(m.get('To', '')))
out('cc', str(m.get('Cc', '')))
if 'Bcc' in m:
    out('bcc', str(m['Bcc']))
out('mailfrom', str(m.get('X-MailFrom', '')))
for r in str(m.get('X-RcptTo', '')).split(','):
    if r.strip():
        out('rcpt', r.strip())
body = None
for part in m.walk():
    if part.is_multipart():
        continue
    name = part.get_filename()
    if name is None and body is None and part.get_content_maintype() == 'text':
        body = part.get_content()
        out('body', body)
    else:
        out('attach', name or '')
        out('type', part.get_content_type())
        out('data', part.get_payload(decode=True) or b'')
)PY";

// Turns two hex digits into one byte, so "4869" gives "Hi". A lone last digit is dropped, and
// std::stoi throws on a pair that does not start with a hex digit.
std::string unhex(const std::string& hex) {
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

}  // namespace

SmtpServer::SmtpServer() {
  folder_ = makeTemporaryFolder("nv-smtp-");
  // The script finds "raw" and "answer" beside the Maildir, by taking the parent of this path. The
  // Maildir must therefore stay directly inside folder_, where answer() and rawMessages() look.
  maildir_ = folder_ + "/Maildir";
}

SmtpServer::~SmtpServer() {
  // The server goes first, as it could otherwise still be writing into the folder while it is
  // removed.
  stop();
  if (!folder_.empty()) removeTree(folder_);
}

// Takes over the listener, which the parent closes on every path. The last element of argv must be
// the path of the ready file, because the wait below takes it from there.
bool SmtpServer::launch(int listener, const std::vector<std::string>& argv) {
  // The argument array and the log path are built before the fork. Another thread of the test may
  // hold the allocator's lock at that moment, and a child that then allocated could hang. The
  // pointers lead into argv, which outlives the call.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::string logPath = folder_ + "/server.log";
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(listener);
    failure_ = "fork failed";
    return false;
  }
  // The child leaves this block only through execv or _exit. The latter skips the exit handlers
  // inherited from the test process, which would otherwise clean up folders the parent still uses.
  if (pid == 0) {
    // The server ends with the test that started it, also a killed one.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
    }
    // The server's own log stays out of the test's output.
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log >= 0) ::dup2(log, 2);
    // The server's listening socket as fd 3, kept across exec: dup2 onto
    // itself would leave its close-on-exec flag set.
    if (listener == 3) ::fcntl(3, F_SETFD, 0);
    else ::dup2(listener, 3);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(listener);
  pid_ = pid;
  int status = 0;
  bool ended = false;
  // The socket takes connections from the start; the server is ready once
  // it has answered its own first one, which it tells with the file.
  const std::string ready = argv.back();
  // Stops at the first of three events: the child has ended, the ready file exists, or 20 seconds
  // have passed. The limit equals the script's ready_timeout, so the two should be changed
  // together.
  const bool listens = waitUntil(
      [&] {
        ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
        return ended || ::access(ready.c_str(), F_OK) == 0;
      },
      std::chrono::seconds(20), std::chrono::milliseconds(20));
  // An ended child counts as a failure even if it had already written the ready file. waitpid has
  // reaped it, so its number may soon belong to another process, and pid_ is cleared to keep
  // stop() from signalling that one. The status printed is the raw wait status: exit code 127,
  // from a failed execv, shows as 32512.
  if (ended) {
    pid_ = -1;
    failure_ = "the mail server ended at once (status " + std::to_string(status) +
               "); is python3-aiosmtpd installed? " + readFile(logPath);
    return false;
  }
  if (listens) return true;
  // Here the child is still alive but not ready, so it has to be stopped before returning.
  failure_ = "the mail server did not listen on port " + std::to_string(port_);
  stop();
  return false;
}

bool SmtpServer::start() { return start(SmtpOptions{}); }

// Each step needs the ones before it: the folder holds the script, the certificate and the ready
// file, and all their paths go to the child as arguments. The first step that fails ends the start
// with false.
bool SmtpServer::start(const SmtpOptions& options) {
  if (folder_.empty()) {
    failure_ = "no folder for the mail server in TMPDIR";
    return false;
  }
  const std::string script = folder_ + "/server.py";
  if (!writeFile(script, kServerScript)) return false;
  std::string key;
  if (options.startTls) {
    cert_ = folder_ + "/cert.pem";
    key = folder_ + "/key.pem";
    ToolRun made = runTool({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert_,
                            "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    if (!made.ok()) {
      failure_ = "openssl could not make a certificate: " + made.err;
      return false;
    }
  }
  // launch() takes the mere existence of this file as the sign of readiness. One left by an
  // earlier start would make it return before the new server answers.
  const std::string ready = folder_ + "/ready";
  ::unlink(ready.c_str());  // an earlier start's
  const int listener = listeningLoopbackSocket(port_);
  if (listener < 0) {
    failure_ = "no listening socket on 127.0.0.1";
    return false;
  }
  // The order must match the script's sys.argv[1:9]: port, maildir, user, password, cert, key,
  // refuse, ready. Options not in use are passed as empty strings rather than left out, since a
  // missing one would shift all that follow. The script tests user, cert and refuse for being
  // empty.
  return launch(listener, {kPython, script, std::to_string(port_), maildir_, options.user, options.password, cert_, key,
                           options.refuse, ready});
}

void SmtpServer::stop() { stopServerProcess(pid_); }

// Takes effect without a restart, for whatever the server decides next. lateSeconds matters for
// Late only: 5 writes "late 5", and the end of DATA is answered after five seconds.
bool SmtpServer::answer(SmtpAnswer how, int lateSeconds) {
  std::string text = "accept";
  if (how == SmtpAnswer::Refuse) text = "refuse";
  if (how == SmtpAnswer::Late) text = "late " + std::to_string(lateSeconds);
  if (how == SmtpAnswer::Silent) text = "silent";
  if (how == SmtpAnswer::Busy) text = "busy";
  if (how == SmtpAnswer::NoTls) text = "notls";
  if (how == SmtpAnswer::BrokenTls) text = "brokentls";
  if (how == SmtpAnswer::QuietMail) text = "quietmail";
  if (how == SmtpAnswer::EhloBusy) text = "ehlobusy";
  // The first word concerns EHLO alone, and the script drops it before reading the rest. "noehlo
  // refuse" thus answers EHLO with 502 and, once the client has gone on with HELO, the end of DATA
  // with 554.
  if (how == SmtpAnswer::NoEhlo) text = "noehlo accept";
  if (how == SmtpAnswer::NoEhloRefuse) text = "noehlo refuse";
  const std::string file = folder_ + "/answer";
  // The rename replaces the old file in one step, so the server reads either the old answer or the
  // new one, never half a line.
  return writeFile(file + ".part", text) && ::rename((file + ".part").c_str(), file.c_str()) == 0;
}

// Returns the contents, not the paths, in the order the server stored them.
std::vector<std::string> SmtpServer::rawMessages() const {
  std::vector<std::string> out;
  const std::string dir = folder_ + "/raw";
  DIR* d = ::opendir(dir.c_str());
  // The script makes this folder when it starts, so before that the result is simply empty.
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    // The server writes 000000.eml.part and renames it when complete, so the suffix test leaves
    // out a message still being written.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".eml") == 0) out.push_back(dir + "/" + name);
  }
  ::closedir(d);
  // The six-digit, zero-padded names sort in numeric order. The sort has to come before the next
  // loop, which overwrites each path with the text of its file.
  std::sort(out.begin(), out.end());
  for (auto& path : out) path = readFile(path);
  return out;
}

// Returns paths, oldest first, fit to be passed to readMail().
std::vector<std::string> SmtpServer::messages() const {
  std::vector<std::pair<long long, std::string>> found;
  // A Maildir keeps unseen mail in "new" and seen mail in "cur", so both are searched. A folder
  // that does not exist yet adds nothing.
  for (const char* sub : {"/new", "/cur"}) {
    const std::string dir = maildir_ + sub;
    DIR* d = ::opendir(dir.c_str());
    if (!d) continue;
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.') continue;
      const std::string path = dir + "/" + e->d_name;
      struct stat st {};
      // A file can be moved or deleted between listing and stat, and is then skipped.
      if (::stat(path.c_str(), &st) != 0) continue;
      // Whole nanoseconds in one number, so 2 s and 5 ns become 2000000005. Messages stored within
      // the same second still sort by time, and equal times fall back to the path.
      found.emplace_back(static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec, path);
    }
    ::closedir(d);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

MailMessage readMail(const std::string& path) {
  MailMessage m;
  // With -c the path arrives as sys.argv[1], which is where the script opens its file.
  ToolRun run = runTool({kPython, "-c", kReaderScript, path});
  if (!run.ok()) {
    m.error = run.err;
    return m;
  }
  // The values are hex because bodies and attachments may hold line breaks and zero bytes, which
  // would break up a format of one value per line.
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    // "subject 4869" splits into the key "subject" and the value "Hi". An empty header still
    // prints its space, so it arrives as an empty value and is not skipped.
    const size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string key = line.substr(0, space);
    const std::string value = unhex(line.substr(space + 1));
    // Order matters for attachments: the script prints attach, type and data for each part in
    // turn. "attach" opens a new entry, and the other two fill the latest one.
    if (key == "subject") m.subject = value;
    else if (key == "defect") m.defects.push_back(value);
    else if (key == "messageid") m.messageId = value;
    else if (key == "from") m.from = value;
    else if (key == "to") m.to = value;
    else if (key == "cc") m.cc = value;
    else if (key == "bcc") {
      m.bcc = value;
      // The script prints bcc only when the header exists, so this flag tells an empty Bcc header
      // from none at all.
      m.hasBcc = true;
    } else if (key == "mailfrom") m.mailFrom = value;
    else if (key == "rcpt") m.rcptTo.push_back(value);
    else if (key == "body") m.body = value;
    else if (key == "attach") m.attachments.push_back(MailAttachment{value, {}, {}});
    else if (key == "type" && !m.attachments.empty()) m.attachments.back().contentType = value;
    else if (key == "data" && !m.attachments.empty()) m.attachments.back().data = value;
  }
  // Reached only when the script succeeded. Otherwise ok is left alone and error holds what Python
  // printed.
  m.ok = true;
  return m;
}

}  // namespace testkit
