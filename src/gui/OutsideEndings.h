#pragma once
#include <QObject>

class QSocketNotifier;

// Turns the endings that come from outside the window (a termination signal, a hang-up, the
// end of the desktop session) into events of the Qt loop, where they end the run as a close
// does, with its log. The signal handler only writes to a pipe. One object per process.
class TOutsideEndings : public QObject {
 public:
  TOutsideEndings();
  ~TOutsideEndings() override;
  TOutsideEndings(const TOutsideEndings&) = delete;
  TOutsideEndings& operator=(const TOutsideEndings&) = delete;

 private:
  void Drain();

  int readFd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};
