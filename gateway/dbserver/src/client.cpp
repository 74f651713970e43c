/*
 * Gets the client from the well-known ports to an authenticated session: a short-lived first pair
 * of connections yields two session ports, then the caller's own pair connects there and answers
 * the challenge.
 */
#include "gatedb/client.h"

#include "gatedb/server.h"

namespace gatedb {

HRESULT RequestSession(const char* host, uint16_t requestPort, uint16_t replyPort, SessionPorts& out,
                       int timeoutMs) {
  CClientProtocol listener;
  listener.SetTimeout(timeoutMs);
  if (listener.Open(host, requestPort, replyPort) != S_OK) return E_FAIL;
  // The two bytes name the reply connection's local port, so that the
  // server pairs this client's two connections even when others connect
  // at the same time.
  uint16_t hello = 0;
  uint16_t ports[2] = {0, 0};
  if (listener.GetReadingPort(hello) != S_OK) return E_FAIL;
  // The gate sends the ports only after both bytes have arrived, so the write must come first.
  if (listener.Write(&hello, sizeof hello) != S_OK || listener.Read(ports, sizeof ports) != S_OK) return E_FAIL;
  // Closing here earns the ticket without which the gate turns away the session's reply
  // connection, so it must precede JoinSession.
  listener.Close();
  // The gate sends the request port first; `out` stays untouched on failure.
  out.request = ports[0];
  out.reply = ports[1];
  return S_OK;
}

HRESULT JoinSession(CClientProtocol& session, const char* host, const SessionPorts& ports,
                    const std::string& secret, int timeoutMs) {
  session.SetTimeout(timeoutMs);
  if (session.Open(host, ports.request, ports.reply) != S_OK) return E_FAIL;
  uint8_t challenge[kChallengeSize];
  if (session.Read(challenge, sizeof challenge) != S_OK) return E_FAIL;
  std::vector<uint8_t> answer = answerChallenge(secret, challenge, sizeof challenge);
  int32_t accepted = 0;
  // A wrong answer shows up as a failed read, because the gate then drops the connection without
  // sending a word.
  if (answer.empty() || session.Write(answer.data(), static_cast<unsigned>(answer.size())) != S_OK ||
      session.Read(&accepted, sizeof accepted) != S_OK || accepted != 1) {
    session.Close();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT ConnectSession(CClientProtocol& session, const char* host, uint16_t requestPort, uint16_t replyPort,
                       const std::string& secret, int timeoutMs) {
  SessionPorts ports;
  if (RequestSession(host, requestPort, replyPort, ports, timeoutMs) != S_OK) return E_FAIL;
  return JoinSession(session, host, ports, secret, timeoutMs);
}

}  // namespace gatedb
