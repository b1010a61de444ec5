#pragma once
// A library opened with dlopen by file name, with its functions resolved by name as the program
// resolves them.
#include <dlfcn.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "receiver_sim.h"
#include "stowmaster_usb.h"

class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::string& file)
      : handle_(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) error_ = dlerror();
  }
  ~LoadedLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool IsLoaded() const { return handle_ != nullptr; }
  const std::string& Error() const { return error_; }
  void* Find(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

  // The function of type Fn named name; throws when it is missing.
  template <typename Fn>
  Fn* Get(const char* name) const {
    void* symbol = Find(name);
    if (symbol == nullptr) throw std::runtime_error(std::string("missing symbol ") + name);
    return reinterpret_cast<Fn*>(symbol);
  }

  static std::vector<std::string> UsbFunctionNames() {
    std::vector<std::string> names;
#define STOWMASTER_NAME(fn) names.push_back(#fn);
    STOWMASTER_USB_FUNCTIONS(STOWMASTER_NAME)
#undef STOWMASTER_NAME
    return names;
  }

 private:
  void* handle_;
  std::string error_;
};

// LIB.Get(Name) with the declared type of Name.
#define LIB_FN(lib, name) (lib).Get<decltype(::name)>(#name)
