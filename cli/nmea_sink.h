// Where the NMEA sentences of received calls go beside the records printed: a UDP datagram
// a sentence to one host (--nmea-udp), and every client of a TCP server (--nmea-tcp), as
// chart plotter software reads them. Nothing here ever waits on the network: a datagram
// nobody receives is lost, and a client that does not take a sentence at once is dropped.
// The logic is nmea_sink.cpp; the few socket calls that differ are nmea_socket_posix.cpp
// and nmea_socket_windows.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int MaxNmeaPort = 65535;

// What --nmea-udp and --nmea-tcp ask for; a port of 0 asks for none.
struct NmeaTargets {
  std::string UdpHost;  // a name or an address, an IPv6 address without its brackets
  int UdpPort = 0;      // 1 to MaxNmeaPort
  int TcpPort = 0;      // 1 to MaxNmeaPort, on every IPv4 interface
};

// A socket as the platform numbers it (a SOCKET on Windows); NoNmeaSocket for none.
using NmeaSocket = std::intptr_t;
inline constexpr NmeaSocket NoNmeaSocket = -1;

struct NmeaSink {
  bool Started = false;  // the platform's sockets are in use (WSAStartup)
  NmeaSocket Udp = NoNmeaSocket;     // connected to the destination, non-blocking
  NmeaSocket Server = NoNmeaSocket;  // listening, non-blocking
  std::vector<NmeaSocket> Clients;   // accepted, non-blocking
};

// Opens what `targets` asks for, nothing when it asks for neither: resolves the UDP host
// (a name's first IPv4 address, else its first IPv6 one) and listens on the TCP port.
// False with a one-line `error` beginning with the option ("--nmea-udp: cannot resolve
// 'x': ...", "--nmea-udp: cannot send to 'x': Network is unreachable", "--nmea-tcp: cannot
// listen on port 10110: ..."), and then nothing is open.
bool OpenNmeaSink(const NmeaTargets& targets, NmeaSink& sink, std::string& error);

// Accepts the clients waiting, and closes and drops those that have gone (a reset, or the
// end of what they send: software that reads sentences never ends its side first); what a
// client sends is read and discarded. A loop that waits for calls calls it often, so that
// clients coming and going between calls hold nothing. Never fails and never waits.
void ServeNmeaClients(NmeaSink& sink);

// `sentence`, one sentence ended by CR LF as CallNmea gives it (nothing when empty), as one
// datagram, and to each client connected by now, those waiting accepted first; a client
// that cannot take the whole sentence at once, or has gone, is closed and dropped. Never
// fails and never waits; without SIGPIPE.
void SendNmeaSentence(NmeaSink& sink, std::string_view sentence);

// Closes everything: each client, those still waiting to be accepted too, gets the end of
// the stream after every sentence it was sent.
void CloseNmeaSink(NmeaSink& sink);
