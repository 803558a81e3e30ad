// The NMEA receivers of the tests: plain blocking sockets, every wait bounded by poll.
#include "tests/support/nmea_receivers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "tests/support/child_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// The braces zero the whole structure, and address and port are stored in network byte order as
// the socket calls expect. With `port` 0, bind lets the system choose a free port; connect needs
// the real one.
sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  return a;
}

// A client connected to `port` of the loopback, or -1.
int Connected(int port) {
  // Close-on-exec keeps this descriptor out of the programs the tests start. A copy held by a
  // child would keep the connection open after the test closes its own.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in server = Loopback(port);
  if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0) {
    return fd;
  }
  if (fd >= 0) close(fd);
  return -1;
}

}  // namespace

// Fd goes back to -1 so that the destructor, which also calls this, does nothing after an explicit
// Close. A second close could hit an unrelated descriptor that has since been given the same
// number.
void TestSocket::Close() {
  if (Fd >= 0) close(Fd);
  Fd = -1;
}

int PortOf(int fd) {
  // The storage type is large enough for either family; the family that getsockname fills in then
  // decides which structure the port is read from.
  sockaddr_storage a{};
  socklen_t length = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  return ntohs(a.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(a).sin6_port
                                       : reinterpret_cast<sockaddr_in&>(a).sin_port);
}

int BoundToLoopback(int family, int type) {
  const int fd = socket(family, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const sockaddr_in v4 = Loopback(0);
  sockaddr_in6 v6{};
  v6.sin6_family = AF_INET6;
  v6.sin6_addr = in6addr_loopback;
  // Both addresses carry port 0, the IPv6 one through its zeroed structure. Any family other than
  // AF_INET takes the IPv6 branch.
  const bool bound =
      family == AF_INET ? bind(fd, reinterpret_cast<const sockaddr*>(&v4), sizeof v4) == 0
                        : bind(fd, reinterpret_cast<const sockaddr*>(&v6), sizeof v6) == 0;
  if (bound) return fd;
  close(fd);
  return -1;
}

std::vector<std::string> Receive(int fd, int waitMs, int reads) {
  std::vector<std::string> got;
  // One deadline covers all the reads together, so a sender that keeps trickling data cannot
  // stretch the wait.
  const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
  while (static_cast<int>(got.size()) < reads) {
    // Once the deadline has passed this is negative, and poll takes a negative timeout as "wait
    // for ever", hence the clamp to 0 below. With 0, data already waiting is still collected.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, std::max(0, static_cast<int>(left.count()))) <= 0) break;
    // Larger than the biggest UDP payload, so a datagram is not cut short.
    char buffer[65536];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    // 0 is the end of a stream and a negative value an error. An empty datagram also reads as 0
    // and ends the collection.
    if (n <= 0) break;
    got.emplace_back(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

std::string Joined(const std::vector<std::string>& pieces) {
  std::string all;
  for (const std::string& p : pieces) all += p;
  return all;
}

bool IsSentenceWithItsChecksum(const std::string& sentence) {
  const std::size_t star = sentence.find('*');
  // The length is tested first because the subtractions are unsigned: for 4 characters, size - 5
  // wraps to the very value find returns when there is no star. The shortest accepted form is
  // "$*00" with CR LF, 6 characters. As find gives the first star, a second one further on makes
  // the sentence fail.
  if (sentence.size() < 6 || sentence[0] != '$' || star != sentence.size() - 5 ||
      sentence.substr(sentence.size() - 2) != "\r\n") {
    return false;
  }
  // In "$A*41" with CR LF the size is 7 and the star is at 2; the XOR over "A" alone is 0x41,
  // printed as "41". An XOR of bytes stays below 256, so two digits and the terminator fill `hex`.
  unsigned sum = 0;
  for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(sentence[i]);
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", sum);
  return sentence.substr(star + 1, 2) == hex;
}

TcpClientsRun RunWithTcpClients(const std::vector<std::string>& command,
                                const std::string& samples, const std::string& folder,
                                int waitMs) {
  TcpClientsRun run;
  const std::string fifo = folder + "/tcp-samples", out = folder + "/tcp-out",
                    err = folder + "/tcp-err";
  // A FIFO left by an earlier run would make mkfifo fail.
  unlink(fifo.c_str());
  if (mkfifo(fifo.c_str(), 0600) != 0) {
    run.Note = "cannot make " + fifo;
    return run;
  }
  ChildSetup setup;
  setup.Input = fifo;
  std::vector<int> staying;
  pid_t pid = -1;
  // The first client that connects ends the loop; otherwise up to three ports are tried, each with
  // a new process.
  for (int attempt = 0; attempt < 3 && staying.empty(); ++attempt) {
    int port = 0;
    {
      // The probe lives in its own block so that its socket is closed, and the port free again,
      // before the program tries to listen on it.
      const TestSocket probe(BoundToLoopback(AF_INET, SOCK_STREAM));
      port = PortOf(probe.Fd);
    }
    // Each attempt starts from a fresh copy; otherwise a second "--nmea-tcp" would follow the
    // first.
    std::vector<std::string> argv = command;
    argv.insert(argv.end(), {"--nmea-tcp", std::to_string(port)});
    pid = SpawnProcess(argv, ThisEnvironment(), out, err, setup);
    if (pid < 0) {
      run.Note = "cannot start " + argv[0];
      return run;
    }
    // The child opens its standard input before it runs: this open returns then, and the
    // samples written later wait until the program reads them.
    const int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    int status = 0;
    int first = -1;
    // A wait of 0 ms only asks whether the program has ended, so a program that fails to listen
    // ends the loop at once instead of using up `waitMs`.
    while (writer >= 0 && first < 0 && Clock::now() < until && !WaitForProcess(pid, 0, status)) {
      first = Connected(port);
      if (first < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (first < 0) {
      if (writer >= 0) close(writer);
      StopProcess(pid, SIGKILL, 1000);
      // The notes add up over the attempts and remain even when a later one succeeds, so a filled
      // Note alone does not mean that the run failed.
      run.Note += "attempt " + std::to_string(attempt) + " on port " + std::to_string(port) +
                  ": " + ReadWholeFile(err);
      continue;
    }
    staying.push_back(first);
    // Gone before the first sentence: by a close, whose first send still succeeds and
    // whose second would raise SIGPIPE, and by a reset.
    close(Connected(port));
    const int reset = Connected(port);
    // Lingering switched on with a time of 0 makes close send a reset instead of the orderly end
    // of stream.
    const linger abort{1, 0};
    setsockopt(reset, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(reset);
    staying.push_back(Connected(port));
    const std::string bytes = ReadWholeFile(samples);
    if (write(writer, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      run.Note = "cannot write the samples";
    }
    // Closing the write end gives the program the end of its input.
    close(writer);
  }
  if (staying.empty()) return run;
  int status = 0;
  if (WaitForProcess(pid, waitMs, status)) {
    run.Ended = WIFEXITED(status);
    // An exit gives its code, a signal its negated number, such as -9 for SIGKILL. After a timeout
    // Ended stays false and Status -1.
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  } else {
    StopProcess(pid, SIGKILL, 1000);
  }
  run.Out = ReadWholeFile(out);
  run.Err = ReadWholeFile(err);
  // The program has ended: all it sent is here, and then the end of each stream.
  for (const int c : staying) {
    // Received keeps the order of connection: the first client, then the last. The end of the
    // stream normally ends each read well before `waitMs`.
    run.Received.push_back(Joined(Receive(c, waitMs)));
    close(c);
  }
  unlink(fifo.c_str());
  return run;
}
