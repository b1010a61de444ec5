/*
 * Keeps the Qt window and the form model in step, both ways. ApplyBounds pushes the model's size
 * and place to Qt, while resizeEvent reports other size changes to the model; applying_ keeps the
 * first from triggering the second. The model counts the frame in its size.
 */
#include "gui/WindowWidget.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "toolkit/Form.h"

TWindowWidget::TWindowWidget(TForm& form) : QWidget(nullptr), form_(form) {
  // Keys reach the window when no control has the focus; Tab passes it by for the controls.
  setFocusPolicy(Qt::ClickFocus);
}

void TWindowWidget::MeasureFrame() {
  const QRect frame = frameGeometry();
  const QRect client = geometry();
  form_.SetFrameSize(frame.width() - client.width(), frame.height() - client.height());
}

void TWindowWidget::ApplyBounds() {
  applying_ = true;
  const QRect frame = frameGeometry();
  const QRect client = geometry();
  const int frameWidth = frame.width() - client.width();
  const int frameHeight = frame.height() - client.height();
  // Qt's resize takes the size without the frame: an outer width of 800 with a frame of 10 gives
  // 790. The size never drops below 1.
  resize(std::max(1, form_.Width() - frameWidth), std::max(1, form_.Height() - frameHeight));
  move(form_.Left(), form_.Top());
  applying_ = false;
}

int VirtualKeyOf(int qtKey, const QString& text) {
  // The function keys run on from 112, so F5 gives 116.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_Tab:
      return 9;
    case Qt::Key_Backspace:
      return 8;
    default:
      break;
  }
  // Other ASCII characters stand for themselves in upper case, so "." gives 46; anything else
  // gives 0, which keyPressEvent does not pass on.
  if (!text.isEmpty() && text.at(0).unicode() < 128) return text.at(0).toUpper().unicode();
  return 0;
}

void TWindowWidget::keyPressEvent(QKeyEvent* event) {
  const int key = VirtualKeyOf(event->key(), event->text());
  if (key != 0) form_.KeyDown(key);
  event->accept();
}

// Closed is tested first, so a form that has already closed is not asked again.
void TWindowWidget::closeEvent(QCloseEvent* event) {
  // The model decides; it closes (and hides this widget) only when the run allows it.
  if (form_.Closed() || form_.Close())
    event->accept();
  else
    event->ignore();
}

void TWindowWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (applying_) return;
  const int outerWidth = frameGeometry().width();
  const int outerHeight = frameGeometry().height();
  if (outerWidth != form_.Width() || outerHeight != form_.Height())
    form_.UserResize(outerWidth, outerHeight);
}
