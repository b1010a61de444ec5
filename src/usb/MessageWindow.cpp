#include "usb/MessageWindow.h"

#include <mutex>
#include <vector>

#include "toolkit/EventLoop.h"

// A window's place in the process. Slots are never freed: the library keeps the handle's
// context and may post through it long after the window is gone, so the slot must outlive every
// such post. The loop pointer is cleared when the window goes; the window pointer is read and
// cleared only on the loop's thread.
struct TMessageWindow::TSlot {
  std::mutex Mutex;
  TEventLoop* Loop = nullptr;
  TMessageWindow* Window = nullptr;
};

namespace {
// Every slot made, reachable for as long as the process runs.
std::mutex slotsMutex;
std::vector<void*>* allSlots = new std::vector<void*>;
}  // namespace

TMessageWindow::TMessageWindow(TProcedure procedure, TKeeper keeper)
    : procedure_(std::move(procedure)), keeper_(std::move(keeper)), slot_(new TSlot) {
  {
    std::lock_guard lock(slotsMutex);
    allSlots->push_back(slot_);
  }
  slot_->Loop = &Loop();
  slot_->Window = this;
  handle_ = StowmasterMessageWindow{&TMessageWindow::Post, slot_};
}

TMessageWindow::~TMessageWindow() {
  std::lock_guard lock(slot_->Mutex);
  slot_->Loop = nullptr;
  slot_->Window = nullptr;
}

void TMessageWindow::Send(TWindowMessage& message) {
  if (procedure_) procedure_(message);
}

void TMessageWindow::Post(void* context, uint32_t message, uintptr_t wParam,
                          StowmasterNoticeData data) {
  auto* slot = static_cast<TSlot*>(context);
  if (slot == nullptr) return;
  std::lock_guard lock(slot->Mutex);
  if (slot->Loop == nullptr) return;
  slot->Loop->Post([slot, message, wParam, data] {
    if (slot->Window == nullptr) return;
    TMessageWindow& window = *slot->Window;
    const std::shared_ptr<void> keep = window.keeper_ ? window.keeper_() : nullptr;
    TWindowMessage notice{message, wParam, data, false};
    window.Send(notice);
  });
}

void TMessageWindow::PostMessage(uint32_t message, uintptr_t wParam,
                                 StowmasterNoticeData data) const {
  Post(slot_, message, wParam, data);
}
