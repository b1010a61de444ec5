/*
 * Quotes text for JSON, reads the port that a server reports on a descriptor, and waits for a
 * child to end, with both waits bounded by a steady clock.
 */
#include "ServerProcess.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

std::string JsonText(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

int ReadPort(int fd) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (text.find('\n') == std::string::npos) {
    // Worked out anew each round, so a line that comes in pieces does not stretch the 15 seconds.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return 0;
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return 0;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  // Searching back from position 0 tests the prefix only. "PORT 8080" gives 8080, as stoi stops at
  // the line end.
  return text.rfind("PORT ", 0) == 0 ? std::stoi(text.substr(5)) : 0;
}

bool Reap(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // WNOHANG returns at once while the child still runs, so the limit can be kept.
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}
