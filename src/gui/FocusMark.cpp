#include "gui/FocusMark.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

TFocusMark::TFocusMark(QWidget& window) : QWidget(&window), window_(window) {
  setObjectName("qt_focus_mark");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Follow(now); });
  Follow(QApplication::focusWidget());
}

void TFocusMark::Follow(QWidget* focused) {
  if (target_ != nullptr) target_->removeEventFilter(this);
  const bool ours = focused != nullptr && focused != &window_ && window_.isAncestorOf(focused);
  target_ = ours ? focused : nullptr;
  if (target_ != nullptr) target_->installEventFilter(this);
  Place();
}

// A control that moves, changes size, or is hidden or shown takes the ring with it.
bool TFocusMark::eventFilter(QObject* watched, QEvent* event) {
  if (watched == target_) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
        Place();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TFocusMark::Place() {
  if (target_ == nullptr || !target_->isVisibleTo(&window_)) {
    hide();
    return;
  }
  const QPoint topLeft = target_->mapTo(&window_, QPoint(0, 0));
  setGeometry(QRect(topLeft, target_->size()).adjusted(-kRing, -kRing, kRing, kRing));
  raise();
  show();
  update();
}

void TFocusMark::paintEvent(QPaintEvent*) {
  const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
  QPainter painter(this);
  // From the outside in: a black line, two lines of highlight, a white line. Black or white
  // stands out from any colour, so the ring shows wherever it lies.
  const struct {
    int inset;
    QColor colour;
  } lines[] = {{0, Qt::black}, {1, highlight}, {2, highlight}, {3, Qt::white}};
  for (const auto& [inset, colour] : lines) {
    const QRect line = rect().adjusted(inset, inset, -inset, -inset);
    painter.setClipRegion(QRegion(line).subtracted(QRegion(line.adjusted(1, 1, -1, -1))));
    painter.fillRect(line, colour);
  }
}
