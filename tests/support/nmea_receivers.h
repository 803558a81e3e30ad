// The receiving end of the command line's NMEA over the network, for its tests and those of
// the Windows build under Wine: a UDP receiver and TCP clients on the loopback, each on a
// port the system gave a socket of the test (bound to port 0), so that tests running side
// by side never share one. Linux only.
#pragma once

#include <string>
#include <vector>

// A socket of the test, closed with it.
struct TestSocket {
  int Fd = -1;
  explicit TestSocket(int fd) : Fd(fd) {}
  TestSocket(const TestSocket&) = delete;
  TestSocket& operator=(const TestSocket&) = delete;
  ~TestSocket() { Close(); }
  void Close();
};

// A socket of `family` (AF_INET, AF_INET6) and `type` bound to a port the system chose on
// the loopback address; -1 when there is no such loopback (IPv6 switched off).
int BoundToLoopback(int family, int type);
// The port the socket `fd` is bound to.
int PortOf(int fd);

// What is waiting on `fd` or arrives within `waitMs`: `reads` reads at most, each one
// datagram or what a stream had; a stream's end ends it.
std::vector<std::string> Receive(int fd, int waitMs, int reads = 1000);
std::string Joined(const std::vector<std::string>& pieces);

// Whether `sentence` is one NMEA sentence, "$...*HH" and CR LF, whose HH is the XOR of
// every character between '$' and '*' in two upper-case hex digits.
bool IsSentenceWithItsChecksum(const std::string& sentence);

struct TcpClientsRun {
  bool Ended = false;  // within the wait, and not by a signal
  int Status = -1;
  std::string Out, Err;
  std::vector<std::string> Received;  // by each client that stayed, up to the stream's end
  std::string Note;                   // what went wrong before the samples were sent
};

// Runs `command` with "--nmea-tcp PORT" after it, its standard input a FIFO in `folder`,
// connects four clients once it listens (the first and the last stay; the second closes,
// the third resets), then writes the samples of the file `samples` into that input and
// waits at most `waitMs` for the program to end. A port taken by another program in the
// moment between the system giving it and the program listening is tried anew.
TcpClientsRun RunWithTcpClients(const std::vector<std::string>& command,
                                const std::string& samples, const std::string& folder,
                                int waitMs);
