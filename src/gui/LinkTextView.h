#pragma once
#include <QTextEdit>

class TRichEdit;

// Draws a rich-text pane of the model: its lines, alignment and formats (links blue and
// underlined), and hands mouse presses back with the position of the character under the mouse.
class TLinkTextView : public QTextEdit {
 public:
  TLinkTextView(TRichEdit& pane, QWidget* parent);
  void Redraw();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // The model position (two per line break) of the character under a point, or -1.
  int ModelPositionAt(const QPoint& point) const;

  TRichEdit& pane_;
};
