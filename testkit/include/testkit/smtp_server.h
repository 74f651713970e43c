#pragma once
// A real mail server for tests of mail senders: Debian's aiosmtpd on
// 127.0.0.1 at a free port, unprivileged, storing every message it accepts
// in a Maildir; and a reader of the stored messages through Python's own
// MIME parser, independent of the sender's code.
#include <string>
#include <vector>

namespace testkit {

struct SmtpOptions {
  // With a user, the server offers AUTH (LOGIN and PLAIN) and requires it.
  std::string user;
  std::string password;
  // With TLS the server requires STARTTLS, with a self-signed certificate
  // for 127.0.0.1 made at start (certFile() names it).
  bool startTls = false;
  // Recipients whose address contains this text are refused with 550.
  std::string refuse;
};

// How the server answers the messages that come next.
enum class SmtpAnswer {
  Accept,
  Refuse,        // 554 once the message is sent
  Late,          // the message's end answered some seconds late
  Silent,        // a new connection gets no greeting and no answer
  Busy,          // a new connection is greeted with 554 and closed
  NoTls,         // STARTTLS, still offered, is answered with 454
  BrokenTls,     // STARTTLS accepted, then the connection closed
  QuietMail,     // greeted, EHLO answered half a second late, then MAIL FROM never answered
  NoEhlo,        // EHLO answered with 502, HELO taken, the message accepted
  NoEhloRefuse,  // EHLO answered with 502, HELO taken, the message refused (554)
  EhloBusy,      // EHLO answered with 421 and the connection closed
};

class SmtpServer {
 public:
  SmtpServer();
  ~SmtpServer();
  SmtpServer(const SmtpServer&) = delete;
  SmtpServer& operator=(const SmtpServer&) = delete;

  // The plain server.
  bool start();
  // A server with the options, run by a short aiosmtpd script with the
  // Mailbox handler.
  bool start(const SmtpOptions& options);
  void stop();
  // Changes how it answers from the next message (or connection) on.
  bool answer(SmtpAnswer how, int lateSeconds = 3);

  int port() const { return port_; }
  std::string url() const { return "smtp://127.0.0.1:" + std::to_string(port_); }
  const std::string& maildir() const { return maildir_; }
  const std::string& certFile() const { return cert_; }
  const std::string& failure() const { return failure_; }

  // The stored messages, oldest first.
  std::vector<std::string> messages() const;
  // The same messages as their bytes came in the DATA command (CR LF line
  // ends, dots unstuffed), oldest first.
  std::vector<std::string> rawMessages() const;

 private:
  // Runs the server on `listener` (a listening socket, closed here); the
  // last argument names the file it makes once it answers.
  bool launch(int listener, const std::vector<std::string>& argv);

  std::string folder_;
  std::string maildir_;
  std::string cert_;
  std::string failure_;
  int port_ = 0;
  int pid_ = -1;
};

// One stored message as Python's email parser reads it.
struct MailAttachment {
  std::string fileName;
  std::string contentType;
  std::string data;  // decoded
};
struct MailMessage {
  bool ok = false;
  std::string error;
  std::string subject;
  std::string from;
  std::string to;  // the To header as it stands
  std::string cc;
  std::string bcc;  // the Bcc header (must not exist)
  bool hasBcc = false;
  std::string mailFrom;  // the envelope, as the server recorded it
  std::vector<std::string> rcptTo;
  std::string body;  // the first text part, decoded
  std::vector<MailAttachment> attachments;
  std::string messageId;
  // What the parser found wrong: message, part and header defects by name.
  std::vector<std::string> defects;
};
MailMessage readMail(const std::string& path);

}  // namespace testkit
