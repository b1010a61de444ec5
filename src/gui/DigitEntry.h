#pragma once
#include <QLineEdit>

class TMaskEdit;

// Draws a digit entry of the model as a person expects an address field to behave: digits and
// signs are inserted at the caret, up to the entry's number of places; Backspace and Delete close
// the gap; entering it by Tab selects the whole text, so that typing replaces it, and a click
// places the caret. The places not yet filled are shown as "_" after the text. No input mask:
// a mask would keep every place, blank or not, under the caret.
class TDigitEntry : public QLineEdit {
 public:
  TDigitEntry(TMaskEdit& edit, QWidget* parent);
  // Shows the model's text: its characters without the blanks that pad it.
  void ShowModelText();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  TMaskEdit& edit_;
};
