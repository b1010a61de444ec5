#pragma once
#include <QWidget>

class TForm;

// The top-level window: hands key presses, close requests and resizes to the window model.
class TWindowWidget : public QWidget {
 public:
  explicit TWindowWidget(TForm& form);
  // Sets the Qt window from the model's outer size and place.
  void ApplyBounds();
  // The difference between outer (frame) and client size, now that the window is shown.
  void MeasureFrame();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TForm& form_;
  bool applying_ = false;
};

// The virtual key code of a Qt key, as the program's key handler expects it; 0 for none.
int VirtualKeyOf(int qtKey, const QString& text);
