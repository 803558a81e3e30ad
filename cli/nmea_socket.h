// The socket calls of the NMEA sink (nmea_sink.cpp) whose spelling differs between POSIX
// and Winsock, one implementation each: nmea_socket_posix.cpp, nmea_socket_windows.cpp.
// The rest (getaddrinfo, sendto, bind, listen, accept) both spell alike.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using PlatformSocket = SOCKET;
using SocketLength = int;
inline constexpr int ShutdownSending = SD_SEND;
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
using PlatformSocket = int;
using SocketLength = socklen_t;
inline constexpr int ShutdownSending = SHUT_WR;
#endif

#include <string>

#include "cli/nmea_sink.h"

inline PlatformSocket Raw(NmeaSocket s) { return static_cast<PlatformSocket>(s); }

// Makes sockets usable (WSAStartup); false with the system's reason. StopSockets undoes it.
bool StartSockets(std::string& reason);
void StopSockets();

// A non-blocking socket of `family` and `type`, or NoNmeaSocket (the reason in
// SocketReason). A server's may be bound again at once after the last run ended.
NmeaSocket OpenSocket(int family, int type);
// Makes an accepted socket non-blocking; false when it cannot be.
bool MakeNonBlocking(NmeaSocket s);
void CloseSocket(NmeaSocket s);

// Of the last socket call that failed: the system's reason in one line; whether it only
// would have had to wait; whether it was an accept that found its client gone already
// (another may be waiting behind it).
std::string SocketReason();
bool SocketWouldBlock();
bool SocketAborted();
// Why getaddrinfo failed with `code`, in one line.
std::string ResolveReason(int code);

// Sends `size` bytes on a connected socket, never raising SIGPIPE: the count sent, or -1.
long SendOnSocket(NmeaSocket s, const char* data, int size);
