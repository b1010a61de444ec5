#pragma once
#include <QWidget>
#include <memory>
#include <vector>

#include "toolkit/Control.h"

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
  // Groups follow their window's colour.
  void RecolourGroups();

 private:
  class TBinding;
  void Build(TControl& control, QWidget* parentWidget);
  void StackDrawnControls(const TControl& parent);

  TWindowWidget* window_ = nullptr;
  std::vector<std::unique_ptr<TBinding>> bindings_;
};
