#pragma once

// Any key leaves the splash screen; F1 also switches the display after the current action.
void KeyDown(int key);
void ClickStart();
