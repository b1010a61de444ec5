/*
 * Relays loopback connections to a server, with one thread accepting and one thread for each
 * connection. A relay's poll loop forwards client bytes as they come and queues server bytes with
 * the time they fall due. The threads share an atomic stop flag and command counter, and check the
 * flag between bounded polls, so the destructor can join them.
 */
#include "DelayingProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Longest idle wait in milliseconds, and so roughly how late an idle thread notices stop_.
constexpr int kPollMs = 50;

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Tries the first 200 of the 8000 ports 2000 to 9999 in random order; the first that both binds
// and listens is written to port.
int ListenBelow10000(int& port) {
  std::vector<int> ports;
  for (int p = 2000; p < 10000; ++p) ports.push_back(p);
  std::shuffle(ports.begin(), ports.end(), std::mt19937(std::random_device{}()));
  for (int i = 0; i < 200; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(ports[i]);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(fd, 8) == 0) {
      port = ports[i];
      return fd;
    }
    ::close(fd);
  }
  throw std::runtime_error("the proxy finds no free port below 10000");
}

int ConnectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = Loopback(port);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  // Small writes leave at once; otherwise the kernel could hold them back and add to the delay
  // being simulated.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // May take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into an
    // error return instead of a SIGPIPE that would end the process.
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Bytes from the server, held until they are due at the client.
struct TDelayed {
  // Every chunk of a relay gets the same delay, so the queue's front is the earliest due.
  Clock::time_point Due;
  std::string Bytes;
};

}  // namespace

TDelayingProxy::TDelayingProxy(int serverPort, std::chrono::milliseconds delay)
    : serverPort_(serverPort), delay_(delay) {
  // Must come before the thread starts, since Accept polls listener_.
  listener_ = ListenBelow10000(port_);
  acceptor_ = std::thread([this] { Accept(); });
}

TDelayingProxy::~TDelayingProxy() {
  stop_ = true;
  // Joined first: until it ends, Accept may still add to relays_.
  acceptor_.join();
  for (std::thread& relay : relays_) relay.join();
  ::close(listener_);
}

void TDelayingProxy::Accept() {
  while (!stop_) {
    pollfd ready{listener_, POLLIN, 0};
    if (::poll(&ready, 1, kPollMs) <= 0) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard<std::mutex> hold(relaysLock_);
    relays_.emplace_back([this, client] { Relay(client); });
  }
}

// One connection: client to server at once, server to client after the delay. Ends when
// either side closes (what the server said last is still delivered) or the proxy stops.
void TDelayingProxy::Relay(int client) {
  const int server = ConnectTo(serverPort_);
  std::deque<TDelayed> pending;
  bool serverOpen = server >= 0;
  char buffer[64 * 1024];
  // A failed connect leaves serverOpen false with nothing pending, so the loop is skipped and the
  // client is closed.
  while (!stop_ && (serverOpen || !pending.empty())) {
    const auto now = Clock::now();
    while (!pending.empty() && pending.front().Due <= now) {
      if (!SendAll(client, pending.front().Bytes.data(), pending.front().Bytes.size())) break;
      pending.pop_front();
    }
    int wait = kPollMs;
    if (!pending.empty())
      wait = static_cast<int>(std::max<long>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(pending.front().Due - now)
                 .count()));
    // poll ignores a negative descriptor, so a closed server no longer wakes the loop while
    // pending bytes wait.
    pollfd ready[2] = {{client, POLLIN, 0}, {serverOpen ? server : -1, POLLIN, 0}};
    if (::poll(ready, 2, wait) <= 0) continue;
    if (ready[0].revents != 0) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      // Counting line ends gives 2 for "USER a\r\nPASS b\r\n", and a command split over two reads
      // still counts once.
      commands_ += static_cast<int>(std::count(buffer, buffer + n, '\n'));
      if (serverOpen && !SendAll(server, buffer, static_cast<std::size_t>(n))) break;
    }
    if (serverOpen && ready[1].revents != 0) {
      const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
      if (n <= 0)
        serverOpen = false;
      else
        pending.push_back(
            {Clock::now() + delay_, std::string(buffer, static_cast<std::size_t>(n))});
    }
  }
  if (server >= 0) ::close(server);
  ::close(client);
}
