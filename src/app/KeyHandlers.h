#pragma once

class TControl;
class TMainForm;

// Any key leaves the splash screen; F1 also switches the display after the current action.
// Elsewhere Return presses the button the screen waits for (Continue, the script choice's
// button, Yes, Close), and Escape acts as the close box, or answers No to the abort question.
// Y and N (the key codes of the capitals, whatever the case typed) click Yes and No of a Yes/No
// question; on the abort question only N acts, as its No.
void KeyDown(int key);
void ClickStart();
// The control the screen on show waits for: the start label, No on the abort question, the
// first address field of the FTP screen, or the button that Return presses; null when the
// screen waits for none.
TControl* WaitingControl(TMainForm& f);
