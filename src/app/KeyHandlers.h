#pragma once

// Any key leaves the splash screen; F1 also switches the display after the current action.
// Elsewhere Return presses the button the screen waits for (Continue, the script choice's
// button, Yes, Close), and Escape acts as the close box, or answers No to the abort question.
void KeyDown(int key);
void ClickStart();
