#pragma once
#include <functional>
#include <string>

#include "toolkit/Control.h"

// The screen the window is centred on. A front end sets the real size.
struct TScreen {
  int Width = 1280;
  int Height = 1024;
};
TScreen& Screen();

enum class TCursor { Default, HourGlass };

// Virtual key codes that the program looks at.
constexpr int VK_RETURN = 13;
constexpr int VK_ESCAPE = 27;
constexpr int VK_F1 = 112;

// A top-level window. Its bounds are its outer size and place on the screen, frame included;
// its controls sit in client coordinates, the frame insets apart.
class TForm : public TControl {
 public:
  explicit TForm(std::string name) : TControl(TControlKind::Form, std::move(name)) {}

  int ClientWidth() const { return Width() - frameWidth_; }
  int ClientHeight() const { return Height() - frameHeight_; }
  // The frame and caption bar that the window manager adds: outer size minus client size.
  void SetFrameSize(int width, int height);

  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);

  bool Closed() const { return closed_; }

  std::function<void()> OnActivate;
  std::function<void(bool& canClose)> OnCloseQuery;
  std::function<void()> OnClose;
  std::function<void()> OnResize;
  std::function<void(int key)> OnKeyDown;
  // The control the screen on show waits for, or null; a front end gives it the keyboard focus
  // when a screen appears.
  std::function<TControl*()> WaitingControl;

  // The window becomes active; the first activation raises OnActivate.
  void Activate();
  // A close request, from the close box or from the program. Asks OnCloseQuery; when the close
  // is allowed, OnClose runs and the window is closed. Returns whether it closed.
  bool Close();
  // A close that cannot be refused, for a process that is being ended from outside: OnClose
  // runs and the window is closed without asking OnCloseQuery.
  void CloseWithoutAsking();
  // The user gives the window a new outer size.
  void UserResize(int width, int height);
  // A key press that reaches the window itself.
  void KeyDown(int key);

 protected:
  void Resize() override;

 private:
  int frameWidth_ = 0, frameHeight_ = 0;
  TCursor cursor_ = TCursor::Default;
  bool closed_ = false;
  bool activated_ = false;
  bool closing_ = false;
};
