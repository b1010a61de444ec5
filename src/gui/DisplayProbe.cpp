#include "gui/DisplayProbe.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The X connection of the check, held open until the toolkit has its own: an X server with no
// other client resets when its last client leaves, and a toolkit connecting during that reset
// fails and ends the process.
struct THeldXConnection {
  void* library = nullptr;
  void* connection = nullptr;
  void (*disconnect)(void*) = nullptr;
};
THeldXConnection held;

// The X connection library is loaded by name, as the toolkit's own X platform loads it: where
// it is missing, no window can be opened either.
bool XDisplayOpens(const std::string& display) {
  void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (xcb == nullptr) return false;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  if (connect == nullptr || hasError == nullptr || disconnect == nullptr) {
    dlclose(xcb);
    return false;
  }
  void* connection = connect(display.c_str(), nullptr);
  if (connection != nullptr && hasError(connection) == 0) {
    ReleaseDisplayCheck();
    held = THeldXConnection{xcb, connection, disconnect};
    return true;
  }
  if (connection != nullptr) disconnect(connection);
  dlclose(xcb);
  return false;
}

bool WaylandDisplayAnswers(const std::string& display) {
  std::string path = display;
  // The name must not be empty, which the caller checks. An absolute name is used as it stands;
  // "wayland-0" with the runtime folder /run/user/1000 becomes /run/user/1000/wayland-0.
  if (path.front() != '/') {
    const std::string runtime = Variable("XDG_RUNTIME_DIR");
    if (runtime.empty()) return false;
    path = runtime + "/" + display;
  }
  sockaddr_un address{};
  // A path that just fills sun_path is refused too: the copy below leaves out the final zero,
  // which must come from the zeroed address.
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool answers = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return answers;
}
}  // namespace

bool WindowCanBeOpened(std::string& why) {
  if (!Variable("QT_QPA_PLATFORM").empty()) return true;
  const std::string wayland = Variable("WAYLAND_DISPLAY");
  const std::string x = Variable("DISPLAY");
  if (!wayland.empty() && WaylandDisplayAnswers(wayland)) return true;
  if (!x.empty() && XDisplayOpens(x)) return true;
  // When both displays are set and both failed, the message names the X one.
  if (x.empty() && wayland.empty())
    why = "no display is set";
  else if (!x.empty())
    why = "the display " + x + " cannot be opened";
  else
    why = "the display " + wayland + " does not answer";
  return false;
}

void ReleaseDisplayCheck() {
  if (held.connection != nullptr) held.disconnect(held.connection);
  if (held.library != nullptr) dlclose(held.library);
  held = THeldXConnection{};
}
