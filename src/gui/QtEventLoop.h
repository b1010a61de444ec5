#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <map>
#include <vector>

#include "toolkit/EventLoop.h"

class QTimer;

// The event loop of the window front end: Qt's own. A wait blocks in Qt until the next event.
class TQtEventLoop : public TEventLoop {
 public:
  TQtEventLoop();
  ~TQtEventLoop() override;

  void ProcessPendingEvents() override;
  void WaitForEvents() override;
  double Now() override;
  TTimerId StartTimer(int intervalMs, TCallback callback) override;
  void StopTimer(TTimerId id) override;
  void Sleep(double seconds) override;
  void Post(TCallback callback) override;

 private:
  QElapsedTimer clock_;
  std::map<TTimerId, QTimer*> timers_;
  // Stopped timers are kept for reuse: a timer may be stopped from inside its own callback,
  // where deleting it is not safe.
  std::vector<QTimer*> spare_;
  TTimerId nextId_ = 1;
  QObject context_;
};
