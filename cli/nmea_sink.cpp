// The NMEA sink: a UDP socket connected to its destination, resolved once, and a
// listening TCP socket whose waiting clients are accepted whenever a sentence goes out.
// Every socket is non-blocking, so a sentence costs the decoding loop a few system calls
// and no wait.
#include "cli/nmea_sink.h"

#include <string>

#include "cli/argument_echo.h"
#include "cli/nmea_socket.h"

namespace {

// Most software that reads NMEA over UDP listens on IPv4 alone, so a name that has both
// is sent to its IPv4 address.
bool OpenUdp(const NmeaTargets& t, NmeaSink& sink, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(t.UdpPort);
  const int failed = getaddrinfo(t.UdpHost.c_str(), port.c_str(), &hints, &found);
  if (failed != 0 || found == nullptr) {
    error = "--nmea-udp: cannot resolve '" + EchoArgument(t.UdpHost) +
            "': " + (failed != 0 ? ResolveReason(failed) : "no address");
    return false;
  }
  const addrinfo* chosen = found;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    if (a->ai_family == AF_INET) {
      chosen = a;
      break;
    }
  }
  sink.Udp = OpenSocket(chosen->ai_family, SOCK_DGRAM);
  // Without SO_BROADCAST a broadcast address (192.168.1.255), where a boat's network often
  // wants its sentences, is refused. Connected, the socket is told now when there is no
  // route to the host at all, and each sentence goes out by a plain send.
  const int on = 1;
  const bool connected =
      sink.Udp != NoNmeaSocket &&
      (chosen->ai_family != AF_INET ||
       setsockopt(Raw(sink.Udp), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on),
                  sizeof on) == 0) &&
      connect(Raw(sink.Udp), chosen->ai_addr, static_cast<SocketLength>(chosen->ai_addrlen)) == 0;
  if (!connected) {
    error = "--nmea-udp: cannot send to '" + EchoArgument(t.UdpHost) + "': " + SocketReason();
  }
  freeaddrinfo(found);
  return connected;
}

bool OpenServer(int port, NmeaSink& sink, std::string& error) {
  const auto refuse = [&] {
    error = "--nmea-tcp: cannot listen on port " + std::to_string(port) + ": " + SocketReason();
    return false;
  };
  sink.Server = OpenSocket(AF_INET, SOCK_STREAM);
  if (sink.Server == NoNmeaSocket) return refuse();
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  any.sin_port = htons(static_cast<unsigned short>(port));
  if (bind(Raw(sink.Server), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 ||
      listen(Raw(sink.Server), SOMAXCONN) != 0) {
    return refuse();
  }
  return true;
}

// Every client waiting now; one the system has no descriptor left for waits for the next
// time.
void AcceptClients(NmeaSink& sink) {
  for (;;) {
    const auto client = static_cast<NmeaSocket>(accept(Raw(sink.Server), nullptr, nullptr));
    if (client == NoNmeaSocket) {
      if (SocketAborted()) continue;
      return;
    }
    if (MakeNonBlocking(client)) {
      sink.Clients.push_back(client);
    } else {
      CloseSocket(client);
    }
  }
}

// Reads and discards what `client` sent, a bounded amount at a time; false when it has
// gone.
bool Discard(NmeaSocket client) {
  char discarded[4096];
  for (int i = 0; i < 16; ++i) {
    const long n = recv(Raw(client), discarded, static_cast<int>(sizeof discarded), 0);
    if (n == 0 || (n < 0 && !SocketWouldBlock())) return false;
    if (n < 0) return true;
  }
  return true;
}

}  // namespace

bool OpenNmeaSink(const NmeaTargets& t, NmeaSink& sink, std::string& error) {
  sink = NmeaSink{};
  if (t.UdpPort == 0 && t.TcpPort == 0) return true;
  std::string reason;
  if (!StartSockets(reason)) {
    error = std::string(t.UdpPort != 0 ? "--nmea-udp" : "--nmea-tcp") + ": " + reason;
    return false;
  }
  sink.Started = true;
  if ((t.UdpPort != 0 && !OpenUdp(t, sink, error)) ||
      (t.TcpPort != 0 && !OpenServer(t.TcpPort, sink, error))) {
    CloseNmeaSink(sink);
    return false;
  }
  return true;
}

void ServeNmeaClients(NmeaSink& sink) {
  if (sink.Server == NoNmeaSocket) return;
  AcceptClients(sink);
  std::erase_if(sink.Clients, [](NmeaSocket client) {
    if (Discard(client)) return false;
    CloseSocket(client);
    return true;
  });
}

void SendNmeaSentence(NmeaSink& sink, std::string_view sentence) {
  if (sentence.empty()) return;
  const int size = static_cast<int>(sentence.size());
  // Nobody listening (the refusal a connected socket then reports), or a full buffer,
  // loses this datagram only.
  if (sink.Udp != NoNmeaSocket) SendOnSocket(sink.Udp, sentence.data(), size);
  if (sink.Server == NoNmeaSocket) return;
  AcceptClients(sink);
  // A client that took part of a sentence would read the next one glued to that part: it is
  // dropped as one that took nothing.
  std::erase_if(sink.Clients, [&](NmeaSocket client) {
    if (SendOnSocket(client, sentence.data(), size) == size) return false;
    CloseSocket(client);
    return true;
  });
}

void CloseNmeaSink(NmeaSink& sink) {
  if (sink.Server != NoNmeaSocket) {
    AcceptClients(sink);
    CloseSocket(sink.Server);
  }
  // What a client sent and was never read would turn the close into a reset, which may
  // discard sentences it has not read yet: it is read first, and the end sent after them.
  for (const NmeaSocket client : sink.Clients) {
    shutdown(Raw(client), ShutdownSending);
    Discard(client);
    CloseSocket(client);
  }
  if (sink.Udp != NoNmeaSocket) CloseSocket(sink.Udp);
  if (sink.Started) StopSockets();
  sink = NmeaSink{};
}
