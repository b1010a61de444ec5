/*
 * Runs the program's timers, waits and posted callbacks on Qt's event processing. StartTimer maps
 * a new id to a QTimer, and StopTimer moves that timer to the spare list, where the next
 * StartTimer finds it.
 */
#include "gui/QtEventLoop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

TQtEventLoop::TQtEventLoop() {
  clock_.start();
}

TQtEventLoop::~TQtEventLoop() = default;  // the timers are children of context_

void TQtEventLoop::ProcessPendingEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TQtEventLoop::WaitForEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

double TQtEventLoop::Now() {
  return static_cast<double>(clock_.nsecsElapsed()) / 1e9;
}

TEventLoop::TTimerId TQtEventLoop::StartTimer(int intervalMs, TCallback callback) {
  // Ids are not reused although timers are, so stopping an old id cannot stop a later timer.
  const TTimerId id = nextId_++;
  QTimer* timer = nullptr;
  if (spare_.empty()) {
    timer = new QTimer(&context_);
    timer->setTimerType(Qt::PreciseTimer);
  } else {
    timer = spare_.back();
    spare_.pop_back();
  }
  timer->setInterval(intervalMs);
  QObject::connect(timer, &QTimer::timeout, &context_, std::move(callback));
  timers_[id] = timer;
  timer->start();
  return id;
}

void TQtEventLoop::StopTimer(TTimerId id) {
  const auto it = timers_.find(id);
  if (it == timers_.end()) return;
  QTimer* timer = it->second;
  timer->stop();
  // Without this, a reused timer would call its former callback as well as the new one.
  QObject::disconnect(timer, nullptr, &context_, nullptr);
  spare_.push_back(timer);
  timers_.erase(it);
}

void TQtEventLoop::Sleep(double seconds) {
  if (seconds > 0) QThread::usleep(static_cast<unsigned long>(seconds * 1e6));
}

void TQtEventLoop::Post(TCallback callback) {
  // Queued even from the same thread, so the callback runs in a later event pass, not inside Post.
  QMetaObject::invokeMethod(&context_, std::move(callback), Qt::QueuedConnection);
}
