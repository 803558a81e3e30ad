// The NMEA sink's sockets on Windows: Winsock started and stopped around them, FIONBIO,
// WSAGetLastError in the system's words (SystemReason). Windows raises no signal for a
// client that has gone, and its SO_REUSEADDR would let another program take a port in
// use, so neither needs anything.

// Winsock 2 first: <windows.h> alone would bring the first Winsock, which clashes with it.
#include "cli/nmea_socket.h"

#include "cli/system_reason_windows.h"

bool StartSockets(std::string& reason) {
  WSADATA data;
  const int failed = WSAStartup(MAKEWORD(2, 2), &data);
  if (failed == 0) return true;
  reason = SystemReason(static_cast<DWORD>(failed));
  return false;
}

void StopSockets() { WSACleanup(); }

bool MakeNonBlocking(NmeaSocket s) {
  u_long on = 1;
  return ioctlsocket(Raw(s), FIONBIO, &on) == 0;
}

NmeaSocket OpenSocket(int family, int type) {
  const SOCKET s = socket(family, type, 0);
  if (s == INVALID_SOCKET) return NoNmeaSocket;
  if (!MakeNonBlocking(static_cast<NmeaSocket>(s))) {
    const int reason = WSAGetLastError();
    closesocket(s);
    WSASetLastError(reason);
    return NoNmeaSocket;
  }
  return static_cast<NmeaSocket>(s);
}

void CloseSocket(NmeaSocket s) { closesocket(Raw(s)); }

std::string SocketReason() { return SystemReason(static_cast<DWORD>(WSAGetLastError())); }
bool SocketWouldBlock() { return WSAGetLastError() == WSAEWOULDBLOCK; }
bool SocketAborted() {
  return WSAGetLastError() == WSAECONNRESET || WSAGetLastError() == WSAEINTR;
}

// getaddrinfo's codes are Winsock's (WSAHOST_NOT_FOUND), which the system words too.
std::string ResolveReason(int code) { return SystemReason(static_cast<DWORD>(code)); }

long SendOnSocket(NmeaSocket s, const char* data, int size) {
  return static_cast<long>(send(Raw(s), data, size, 0));
}
