#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "stowmaster_usb.h"

// One message as the window procedure sees it.
struct TWindowMessage {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  StowmasterNoticeData Data{};
  bool Handled = false;
};

// The hidden window that the USB library posts its notices to. The library may post from any of
// its threads; each notice is handed to the event loop and delivered to the procedure on the
// loop's thread. A notice that arrives after the window is gone is dropped. Messages the
// component sends itself are delivered at once, inside the call that sends them.
class TMessageWindow {
 public:
  using TProcedure = std::function<void(TWindowMessage&)>;
  // Gives a reference that keeps the window's owner alive while a posted message is delivered,
  // so that an owner released by its own handler goes only once the handler has returned.
  using TKeeper = std::function<std::shared_ptr<void>()>;

  // Must be made on the event loop's thread, with a loop set.
  TMessageWindow(TProcedure procedure, TKeeper keeper);
  ~TMessageWindow();
  TMessageWindow(const TMessageWindow&) = delete;
  TMessageWindow& operator=(const TMessageWindow&) = delete;

  // The handle the library is given.
  const StowmasterMessageWindow* Handle() const { return &handle_; }
  // Delivers a message now, on the calling (loop) thread.
  void Send(TWindowMessage& message);
  // Queues a message for the loop, as the library's threads do.
  void PostMessage(uint32_t message, uintptr_t wParam, StowmasterNoticeData data = {}) const;

 private:
  struct TSlot;
  static void Post(void* context, uint32_t message, uintptr_t wParam, StowmasterNoticeData data);

  TProcedure procedure_;
  TKeeper keeper_;
  TSlot* slot_;
  StowmasterMessageWindow handle_{};
};
