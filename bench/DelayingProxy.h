#pragma once
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// A relay on 127.0.0.1 in front of a server's control port, standing for a slow network: what a
// client sends passes at once, and everything the server sends reaches the client a fixed time
// after it left the server, so that each reply costs a round trip. Data connections do not pass
// through it. It counts the command lines that clients send. It listens on a port below 10000,
// which the program's port field can hold, and stops its threads when destroyed.
class TDelayingProxy {
 public:
  TDelayingProxy(int serverPort, std::chrono::milliseconds delay);
  ~TDelayingProxy();
  TDelayingProxy(const TDelayingProxy&) = delete;
  TDelayingProxy& operator=(const TDelayingProxy&) = delete;

  int Port() const { return port_; }
  // Command lines received from clients since the last call, over every connection.
  int TakeCommandCount() { return commands_.exchange(0); }

 private:
  void Accept();
  void Relay(int client);

  int serverPort_;
  std::chrono::milliseconds delay_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> commands_{0};
  std::thread acceptor_;
  std::mutex relaysLock_;
  std::vector<std::thread> relays_;
};
