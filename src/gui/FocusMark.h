#pragma once
#include <QPointer>
#include <QWidget>

// The keyboard focus, drawn where anyone can see it: a ring around the focused control, above
// every other control of the window. The ring is the desktop theme's highlight between a black
// line outside and a white one inside, so that it shows on the theme's colours, on a package's
// own colours and on a picture alike.
class TFocusMark : public QWidget {
 public:
  explicit TFocusMark(QWidget& window);
  // The control the ring is around now, or null when it is hidden.
  QWidget* Around() const { return target_; }
  // The ring's width outside the control.
  static constexpr int kRing = 4;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Follow(QWidget* focused);
  void Place();

  QWidget& window_;
  QPointer<QWidget> target_;
};
