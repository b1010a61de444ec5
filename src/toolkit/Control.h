#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Color.h"

// Colours with red in the lowest byte, as the scripts write them.
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
// The desktop's own colours, as a control has them until the package gives it others. A front
// end draws them in the desktop's theme where a control has no other colour, and as the classic
// light theme (ClassicColor) where they pair with a colour of the package's.
constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr bool IsSystemColor(TColor color) {
  return (color & clSystemColor) == clSystemColor;
}
// The colour itself, with a desktop colour as the classic light theme has it.
TColor ClassicColor(TColor color);
// A caption as a screen reader says it: without the blanks it carries for its look
// (" Your Configuration: ").
std::string SpokenText(const std::string& text);

enum class TControlKind {
  Form,
  Label,
  Button,
  Panel,
  GroupBox,
  RadioGroup,
  Edit,
  MaskEdit,
  Memo,
  RichEdit,
  ProgressBar,
  Image
};

// What changed, so a front end redraws only that.
enum class TProperty {
  Visible,
  Bounds,
  Caption,
  Color,
  Font,
  Alignment,
  Enabled,
  Items,
  ItemIndex,
  Lines,
  Formats,
  Position,
  Picture,
  Cursor,
  Closed
};

enum class TAlignment { Left, Center, Right };

struct TAnchors {
  bool Left = true, Top = true, Right = false, Bottom = false;
};

class TControl;

// A front end (or a test) that follows a control's properties.
class TControlObserver {
 public:
  virtual ~TControlObserver() = default;
  virtual void PropertyChanged(TControl& control, TProperty property) = 0;
};

// One element of the window: visible state and places that the core reads and writes, and the
// handlers through which user events arrive. The core never draws; front ends observe.
class TControl {
 public:
  using THandler = std::function<void()>;

  TControl(TControlKind kind, std::string name);
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  TControlKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  TControl* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<TControl>>& Children() const { return children_; }

  // Makes a child control owned by this one.
  template <class T, class... Args>
  T* Add(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = child.get();
    Adopt(std::move(child));
    return raw;
  }
  // The control of that name in this control's tree, or null.
  TControl* Find(const std::string& name);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Seen on screen: this control and all its parents are visible.
  bool Showing() const;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
  void SetTop(int top) { SetBounds(left_, top, width_, height_); }
  TAnchors Anchors;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TColor FontColor() const { return fontColor_; }
  void SetFontColor(TColor color);
  const std::string& FontName() const { return fontName_; }
  int FontPixels() const { return fontPixels_; }
  // Font size in points at the screen's 96 pixels per inch.
  int FontSize() const;
  bool Bold() const { return bold_; }
  void SetFont(const std::string& name, int pixels, bool bold = false);
  void SetFontPixels(int pixels);
  void SetFontSize(int points);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  // A control that sizes itself to its caption.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // What a screen reader says: a name (empty: the caption, trimmed) and what the control is for.
  std::string AccessibleName;
  std::string AccessibleDescription;
  std::string SpokenName() const;
  // The place in the keyboard's focus order among the siblings; -1 follows the layout, top to
  // bottom and left to right, after those that have a place.
  int TabOrder = -1;

  THandler OnClick;
  // A click by the user (or a test standing in for one).
  void Click();

  void AddObserver(TControlObserver* observer);
  void RemoveObserver(TControlObserver* observer);

 protected:
  void Changed(TProperty property);
  virtual void Resize() {}
  virtual void FitToContent();

 private:
  void Adopt(std::unique_ptr<TControl> child);

  TControlKind kind_;
  std::string name_;
  TControl* parent_ = nullptr;
  std::vector<std::unique_ptr<TControl>> children_;
  std::vector<TControlObserver*> observers_;
  bool visible_ = true;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  std::string caption_;
  TColor color_ = clBtnFace;
  TColor fontColor_ = clWindowText;
  std::string fontName_ = "Tahoma";
  int fontPixels_ = 11;
  bool bold_ = false;
  TAlignment alignment_ = TAlignment::Left;
  bool autoSize_ = false;
  bool enabled_ = true;
};
