#pragma once
#include <QWidget>
#include <memory>
#include <vector>

#include "toolkit/Control.h"

class TFocusMark;
class TWindowWidget;
class TForm;

// Draws a window model with Qt widgets: one widget per control, named after it, placed at the
// control's bounds in its parent's client coordinates, and kept in step with its properties.
// User actions on the widgets go back to the controls' handlers.
class TControlWidgets {
 public:
  explicit TControlWidgets(TForm& form);
  ~TControlWidgets();
  TWindowWidget& Window() { return *window_; }
  QWidget* WidgetOf(const TControl& control) const;
  // The ring drawn around the control that has the keyboard focus.
  TFocusMark& FocusMark() { return *focusMark_; }
  // Groups, and labels without a background of their own, follow their window's colour.
  void RecolourSeeThrough();
  // When the control the screen waits for changes, a new screen is on show: the focus order
  // follows its layout and the focus goes to that control.
  void FollowWaitingControl();

 private:
  class TBinding;
  void Build(TControl& control, QWidget* parentWidget);
  void StackDrawnControls(const TControl& parent);
  void CollectFocusChain(const TControl& parent, std::vector<QWidget*>& chain);

  TForm& form_;
  TWindowWidget* window_ = nullptr;
  TFocusMark* focusMark_ = nullptr;
  TControl* waiting_ = nullptr;
  bool built_ = false;
  std::vector<std::unique_ptr<TBinding>> bindings_;
};
