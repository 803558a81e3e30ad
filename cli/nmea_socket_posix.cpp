// The NMEA sink's sockets on POSIX: O_NONBLOCK, errno, and send with MSG_NOSIGNAL, since a
// client that has gone would otherwise end the program with SIGPIPE.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/nmea_socket.h"

bool StartSockets(std::string&) { return true; }
void StopSockets() {}

bool MakeNonBlocking(NmeaSocket s) {
  const int flags = fcntl(Raw(s), F_GETFL);
  return flags >= 0 && fcntl(Raw(s), F_SETFL, flags | O_NONBLOCK) == 0;
}

NmeaSocket OpenSocket(int family, int type) {
  const int s = socket(family, type | SOCK_CLOEXEC, 0);
  if (s < 0) return NoNmeaSocket;
  // A server started again soon after it last ran finds its port held by the connections
  // that ended (TIME_WAIT); on POSIX this lets it bind all the same.
  const int on = 1;
  if ((type == SOCK_STREAM && setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) ||
      !MakeNonBlocking(s)) {
    const int reason = errno;
    close(s);
    errno = reason;
    return NoNmeaSocket;
  }
  return s;
}

void CloseSocket(NmeaSocket s) { close(Raw(s)); }

std::string SocketReason() { return std::strerror(errno); }
bool SocketWouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }
bool SocketAborted() { return errno == ECONNABORTED || errno == EINTR; }
std::string ResolveReason(int code) {
  return code == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(code);
}

long SendOnSocket(NmeaSocket s, const char* data, int size) {
  return static_cast<long>(send(Raw(s), data, static_cast<std::size_t>(size), MSG_NOSIGNAL));
}
