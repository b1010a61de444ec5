/*
 * Guards a window's activation and closing with flags that are never cleared, so OnActivate and
 * OnClose each run at most once.
 */
#include "toolkit/Form.h"

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

void TForm::SetFrameSize(int width, int height) {
  frameWidth_ = width;
  frameHeight_ = height;
}

void TForm::SetCursor(TCursor cursor) {
  if (cursor_ == cursor) return;
  cursor_ = cursor;
  Changed(TProperty::Cursor);
}

void TForm::Activate() {
  if (activated_ || closed_) return;
  activated_ = true;
  if (OnActivate) OnActivate();
}

bool TForm::Close() {
  if (closed_ || closing_) return closed_;
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(canClose);
  if (!canClose) return false;
  CloseWithoutAsking();
  return true;
}

void TForm::CloseWithoutAsking() {
  if (closed_ || closing_) return;
  // Set before OnClose, so a Close called from that handler returns false instead of running it
  // again.
  closing_ = true;
  if (OnClose) OnClose();
  closed_ = true;
  Changed(TProperty::Closed);
}

void TForm::UserResize(int width, int height) {
  // Reaches OnResize through SetBounds and Resize, only when the size differs.
  SetBounds(Left(), Top(), width, height);
}

void TForm::Resize() {
  if (OnResize) OnResize();
}

void TForm::KeyDown(int key) {
  if (OnKeyDown) OnKeyDown(key);
}
