#include "app/KeyHandlers.h"

#include "app/RunState.h"
#include "toolkit/Form.h"
#include "ui/MessagePanes.h"

void KeyDown(int key) {
  RunState.StartClicked = key;
  if (key == VK_F1) RecordF1Press();
}

void ClickStart() { RunState.StartClicked = 1; }
