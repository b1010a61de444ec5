#pragma once
#include <string>
#include <vector>

#include "toolkit/Control.h"

class TLabel : public TControl {
 public:
  explicit TLabel(std::string name) : TControl(TControlKind::Label, std::move(name)) {}
  bool WordWrap = false;
  // A label without its own background shows its parent's colour.
  bool Transparent = false;
  // A label drawn just above this sibling rather than beneath the controls that have windows of
  // their own, on an opaque background of the colour it would show through.
  TControl* DrawnOver = nullptr;
};

class TButton : public TControl {
 public:
  explicit TButton(std::string name) : TControl(TControlKind::Button, std::move(name)) {}
};

class TPanel : public TControl {
 public:
  explicit TPanel(std::string name) : TControl(TControlKind::Panel, std::move(name)) {}
  bool Border = false;
};

class TGroupBox : public TControl {
 public:
  explicit TGroupBox(std::string name) : TControl(TControlKind::GroupBox, std::move(name)) {}
};

// A list of exclusive choices; ItemIndex -1 means none is selected.
class TRadioGroup : public TControl {
 public:
  explicit TRadioGroup(std::string name) : TControl(TControlKind::RadioGroup, std::move(name)) {}

  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  // The user picks an item: the selection changes and OnClick runs.
  void Choose(int index);
  // What a screen reader says for an item whose text is blank.
  std::vector<std::string> ItemAccessibleNames;
  std::string SpokenItemName(std::size_t index) const;

 private:
  std::vector<std::string> items_;
  int itemIndex_ = -1;
};

// A one-line text entry. OnChange runs on every change of the text, also one made by the program.
class TEdit : public TControl {
 public:
  explicit TEdit(std::string name, TControlKind kind = TControlKind::Edit)
      : TControl(kind, std::move(name)) {
    SetColor(clWindow);
  }

  const std::string& Text() const { return Caption(); }
  virtual void SetText(const std::string& text);
  // The characters are hidden on screen.
  bool Password = false;
  int MaxLength = 0;
  THandler OnChange;
};

// An entry of a fixed number of optional digit positions. A position also takes a sign; an
// unfilled position reads as a blank, and front ends show it as "_".
class TMaskEdit : public TEdit {
 public:
  TMaskEdit(std::string name, int positions)
      : TEdit(std::move(name), TControlKind::MaskEdit), positions_(positions) {}

  int Positions() const { return positions_; }
  // Keeps what fits the mask: each position a digit, a sign or a blank, padded with blanks.
  void SetText(const std::string& text) override;

 private:
  int positions_;
};

class TMemo : public TControl {
 public:
  explicit TMemo(std::string name) : TControl(TControlKind::Memo, std::move(name)) {
    SetColor(clWindow);
  }
  const std::vector<std::string>& Lines() const { return lines_; }
  void SetLines(std::vector<std::string> lines);
  void Clear() { SetLines({}); }
  void AddLine(const std::string& line);
  bool ReadOnly = false;
  bool Border = true;
  bool VerticalScrollBar = false;

 private:
  std::vector<std::string> lines_;
};

class TProgressBar : public TControl {
 public:
  explicit TProgressBar(std::string name) : TControl(TControlKind::ProgressBar, std::move(name)) {}
  int Min = 0;
  int Max = 100;
  bool Smooth = false;
  int Step = 10;
  int Position() const { return position_; }
  void SetPosition(int position);

 private:
  int position_ = 0;
};

// A picture as RGB bytes, three per pixel, rows top to bottom.
class TImage : public TControl {
 public:
  explicit TImage(std::string name) : TControl(TControlKind::Image, std::move(name)) {}
  bool HasPicture() const { return pictureWidth_ > 0 && pictureHeight_ > 0; }
  int PictureWidth() const { return pictureWidth_; }
  int PictureHeight() const { return pictureHeight_; }
  const std::vector<unsigned char>& Rgb() const { return rgb_; }
  void SetPicture(int width, int height, std::vector<unsigned char> rgb);
  void ClearPicture() { SetPicture(0, 0, {}); }

 protected:
  void FitToContent() override { SetBounds(Left(), Top(), pictureWidth_, pictureHeight_); }

 private:
  int pictureWidth_ = 0, pictureHeight_ = 0;
  std::vector<unsigned char> rgb_;
};
