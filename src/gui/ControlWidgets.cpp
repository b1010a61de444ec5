#include "gui/ControlWidgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <climits>
#include <tuple>

#include "gui/DigitEntry.h"
#include "gui/DrawnColours.h"
#include "gui/FocusMark.h"
#include "gui/LinkTextView.h"
#include "gui/QtText.h"
#include "gui/WindowWidget.h"
#include "toolkit/Form.h"
#include "toolkit/RichEdit.h"
#include "toolkit/StandardControls.h"

namespace {
// Every widget gets all of its colours, so that none comes from a parent drawn in a package's
// colours: text and background as drawn (see DrawnColoursOf), the rest from the desktop theme.
void SetColours(QWidget* widget, const TControl& control, bool fillBackground) {
  const TDrawnColours drawn = DrawnColoursOf(control);
  QPalette palette = DesktopPalette();
  palette.setColor(QPalette::WindowText, drawn.Text);
  palette.setColor(QPalette::Text, drawn.Text);
  palette.setColor(QPalette::Window, drawn.Background);
  palette.setColor(QPalette::Base, drawn.Background);
  widget->setPalette(palette);
  widget->setAutoFillBackground(fillBackground);
}

Qt::Alignment AlignmentOf(const TControl& control) {
  switch (control.Alignment()) {
    case TAlignment::Center:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case TAlignment::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// A label that hands clicks to its control, as the splash screen's start label needs.
class TClickLabel : public QLabel {
 public:
  TClickLabel(TControl& control, QWidget* parent) : QLabel(parent), control_(control) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) control_.Click();
    QLabel::mousePressEvent(event);
  }

 private:
  TControl& control_;
};

// A button that Return presses while it has the focus, as Space does; the key then never
// reaches the window, which would press the button the screen waits for instead.
class TButtonWidget : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      click();
      event->accept();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

// A group that paints its window's colour under itself; the style's own polish would switch a
// plain group's background filling off again.
class TFilledGroupBox : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.end();
    QGroupBox::paintEvent(event);
  }
};

}  // namespace

class TControlWidgets::TBinding : public TControlObserver {
 public:
  TBinding(TControl& control, QWidget* widget, TControlWidgets* owner)
      : control_(control), widget_(widget), owner_(owner) {
    control_.AddObserver(this);
  }
  ~TBinding() override { control_.RemoveObserver(this); }
  QWidget* Widget() const { return widget_; }
  TControl& Control() const { return control_; }
  void SyncAccessibleTexts() {
    widget_->setAccessibleName(ToQt(control_.SpokenName()));
    widget_->setAccessibleDescription(ToQt(control_.AccessibleDescription));
  }

  void SyncAll() {
    for (TProperty p :
         {TProperty::Caption, TProperty::Font, TProperty::Color, TProperty::Items,
          TProperty::ItemIndex, TProperty::Lines, TProperty::Position, TProperty::Picture,
          TProperty::Enabled, TProperty::Bounds, TProperty::Visible})
      PropertyChanged(control_, p);
  }

  void PropertyChanged(TControl& c, TProperty property) override {
    switch (property) {
      case TProperty::Visible:
        widget_->setVisible(c.Visible());
        if (owner_ != nullptr) owner_->FollowWaitingControl();
        break;
      case TProperty::Bounds:
        ApplyBounds();
        if (c.Kind() == TControlKind::Button) FitCaption(c);
        break;
      case TProperty::Enabled:
        widget_->setEnabled(c.Enabled());
        break;
      case TProperty::Cursor:
        ApplyCursor();
        break;
      case TProperty::Closed:
        if (auto* form = dynamic_cast<TForm*>(&c); form && form->Closed()) widget_->hide();
        break;
      default:
        SyncContent(c, property);
        break;
    }
  }

 private:
  void ApplyBounds() {
    if (auto* window = dynamic_cast<TWindowWidget*>(widget_)) {
      window->ApplyBounds();
      return;
    }
    widget_->setGeometry(control_.Left(), control_.Top(), control_.Width(), control_.Height());
  }

  void ApplyCursor() {
    auto& form = static_cast<TForm&>(control_);
    if (form.Cursor() == TCursor::HourGlass)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  }

  void SyncContent(TControl& c, TProperty property);
  // A caption that the substitute font makes wider than its button is drawn a little smaller,
  // so that it is read whole.
  void FitCaption(const TControl& c) {
    QFont font = FontOf(c);
    const QString caption = ToQt(c.Caption());
    const int room = c.Width() - 8;
    while (font.pixelSize() > 6 && QFontMetrics(font).horizontalAdvance(caption) > room)
      font.setPixelSize(font.pixelSize() - 1);
    widget_->setFont(font);
  }
  void SyncRadioGroup(TRadioGroup& group);

  TControl& control_;
  QWidget* widget_;
  TControlWidgets* owner_;
  QButtonGroup* buttons_ = nullptr;
  bool updating_ = false;
};

void TControlWidgets::TBinding::SyncContent(TControl& c, TProperty property) {
  const bool look = property == TProperty::Font || property == TProperty::Color;
  if (look) widget_->setFont(FontOf(c));
  if (property == TProperty::Caption) SyncAccessibleTexts();
  switch (c.Kind()) {
    case TControlKind::Form:
      if (property == TProperty::Caption) widget_->setWindowTitle(ToQt(c.Caption()));
      if (look) {
        SetColours(widget_, c, true);
        if (owner_ != nullptr) owner_->RecolourSeeThrough();
      }
      break;
    case TControlKind::Label: {
      auto* label = static_cast<QLabel*>(widget_);
      label->setText(ToQt(c.Caption()));
      label->setAlignment(AlignmentOf(c));
      label->setWordWrap(static_cast<TLabel&>(c).WordWrap);
      if (look) {
        const auto& shown = static_cast<TLabel&>(c);
        SetColours(widget_, c, !shown.Transparent || shown.DrawnOver != nullptr);
      }
      break;
    }
    case TControlKind::Button:
      static_cast<QPushButton*>(widget_)->setText(ToQt(c.Caption()));
      FitCaption(c);
      break;
    case TControlKind::Panel:
      if (look) SetColours(widget_, c, true);
      break;
    case TControlKind::GroupBox:
      static_cast<QGroupBox*>(widget_)->setTitle(ToQt(c.Caption()));
      if (look) SetColours(widget_, c, false);
      break;
    case TControlKind::RadioGroup:
      SyncRadioGroup(static_cast<TRadioGroup&>(c));
      break;
    case TControlKind::Edit: {
      auto* edit = static_cast<QLineEdit*>(widget_);
      const QString text = ToQt(c.Caption());
      if (!updating_ && edit->text() != text) edit->setText(text);
      if (look) SetColours(widget_, c, true);
      break;
    }
    case TControlKind::MaskEdit:
      static_cast<TDigitEntry*>(widget_)->ShowModelText();
      if (look) SetColours(widget_, c, true);
      break;
    case TControlKind::Memo: {
      auto* memo = static_cast<QPlainTextEdit*>(widget_);
      if (property == TProperty::Lines) {
        QStringList lines;
        for (const auto& line : static_cast<TMemo&>(c).Lines()) lines << ToQt(line);
        memo->setPlainText(lines.join('\n'));
      }
      if (look) SetColours(widget_, c, true);
      break;
    }
    case TControlKind::RichEdit:
      if (look) SetColours(widget_, c, true);
      static_cast<TLinkTextView*>(widget_)->Redraw();
      break;
    case TControlKind::ProgressBar: {
      auto& bar = static_cast<TProgressBar&>(c);
      auto* progress = static_cast<QProgressBar*>(widget_);
      progress->setRange(bar.Min, bar.Max);
      progress->setValue(bar.Position());
      break;
    }
    case TControlKind::Image: {
      auto& image = static_cast<TImage&>(c);
      auto* label = static_cast<QLabel*>(widget_);
      if (!image.HasPicture()) {
        label->clear();
        break;
      }
      const QImage picture(image.Rgb().data(), image.PictureWidth(), image.PictureHeight(),
                           image.PictureWidth() * 3, QImage::Format_RGB888);
      label->setPixmap(QPixmap::fromImage(picture.copy()));
      break;
    }
  }
}

void TControlWidgets::TBinding::SyncRadioGroup(TRadioGroup& group) {
  auto* box = static_cast<QGroupBox*>(widget_);
  box->setTitle(ToQt(group.Caption()));
  SetColours(widget_, group, false);
  if (buttons_ == nullptr) {
    buttons_ = new QButtonGroup(box);
    QObject::connect(buttons_, &QButtonGroup::idClicked, box,
                     [&group](int id) { group.Choose(id); });
  }
  const auto& items = group.Items();
  auto existing = buttons_->buttons();
  if (existing.size() != static_cast<int>(items.size())) {
    for (auto* button : existing) {
      buttons_->removeButton(button);
      delete button;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      auto* radio = new QRadioButton(box);
      radio->setObjectName(QString::fromStdString(group.Name() + "Item" + std::to_string(i)));
      buttons_->addButton(radio, static_cast<int>(i));
      radio->show();
    }
  }
  // Items are spread evenly down the group under its caption, as a radio group lays them out.
  const int count = static_cast<int>(items.size());
  const int top = group.Caption().empty() ? 4 : group.FontPixels() + 6;
  const int rowHeight = count > 0 ? std::max(1, (group.Height() - top - 4) / count) : 0;
  // Items that the substitute font makes wider than the group are drawn a little smaller.
  QFont font = FontOf(group);
  const int room = group.Width() - 12 - 24;
  auto widest = [&] {
    int width = 0;
    for (const auto& item : items)
      width = std::max(width, QFontMetrics(font).horizontalAdvance(ToQt(item)));
    return width;
  };
  while (font.pixelSize() > 6 && widest() > room) font.setPixelSize(font.pixelSize() - 1);
  for (int i = 0; i < count; ++i) {
    auto* radio = buttons_->button(i);
    radio->setText(ToQt(items[i]));
    radio->setFont(font);
    radio->setPalette(box->palette());
    radio->setGeometry(8, top + i * rowHeight, std::max(1, group.Width() - 12), rowHeight);
    radio->setChecked(i == group.ItemIndex());
    radio->setAccessibleName(ToQt(group.SpokenItemName(static_cast<std::size_t>(i))));
    radio->setAccessibleDescription(ToQt(group.AccessibleDescription));
  }
  if (group.ItemIndex() < 0 && buttons_->checkedButton() != nullptr) {
    buttons_->setExclusive(false);
    buttons_->checkedButton()->setChecked(false);
    buttons_->setExclusive(true);
  }
}

TControlWidgets::TControlWidgets(TForm& form) : form_(form) {
  Build(form, nullptr);
  focusMark_ = new TFocusMark(*window_);
  built_ = true;
  FollowWaitingControl();
}

namespace {
// Siblings in focus order: those with a place first, the rest as the layout has them, top to
// bottom and left to right.
std::vector<const TControl*> InFocusOrder(const TControl& parent) {
  std::vector<const TControl*> children;
  for (const auto& child : parent.Children()) children.push_back(child.get());
  auto key = [](const TControl* c) {
    return std::tuple(c->TabOrder >= 0 ? c->TabOrder : INT_MAX, c->Top(), c->Left());
  };
  std::stable_sort(children.begin(), children.end(),
                   [&](const TControl* a, const TControl* b) { return key(a) < key(b); });
  return children;
}
}  // namespace

void TControlWidgets::CollectFocusChain(const TControl& parent, std::vector<QWidget*>& chain) {
  for (const TControl* child : InFocusOrder(parent)) {
    QWidget* widget = WidgetOf(*child);
    if (widget == nullptr) continue;
    if (child->Kind() == TControlKind::RadioGroup) {
      // A radio group's items take its place, in their order.
      for (QWidget* item : widget->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        chain.push_back(item);
      continue;
    }
    if (widget->focusPolicy() & Qt::TabFocus) chain.push_back(widget);
    CollectFocusChain(*child, chain);
  }
}

void TControlWidgets::FollowWaitingControl() {
  if (!built_) return;
  TControl* waiting = form_.WaitingControl ? form_.WaitingControl() : nullptr;
  if (waiting == waiting_) return;
  waiting_ = waiting;
  // A new screen: the focus order follows its layout, and starts on what the screen waits for.
  std::vector<QWidget*> chain;
  CollectFocusChain(form_, chain);
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
  // As if Tab had brought it there: an entry field's text is selected, so typing replaces it.
  if (waiting != nullptr)
    if (QWidget* widget = WidgetOf(*waiting)) widget->setFocus(Qt::TabFocusReason);
}

TControlWidgets::~TControlWidgets() {
  bindings_.clear();
  delete window_;
}

namespace {
// Whether a sibling is drawn beneath another.
bool StackedBelow(QWidget* widget, QWidget* other) {
  const auto siblings = widget->parentWidget()->children();
  return siblings.indexOf(widget) < siblings.indexOf(other);
}
}  // namespace

// Labels and pictures are drawn on their parent's surface: beneath every control that has a
// window of its own, and among themselves in the order they were made. A label drawn over a
// sibling lies just above it instead, and beneath the buttons beside it.
void TControlWidgets::StackDrawnControls(const TControl& parent) {
  const auto& children = parent.Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const TControlKind kind = (*it)->Kind();
    if (kind != TControlKind::Label && kind != TControlKind::Image) continue;
    if (QWidget* widget = WidgetOf(**it)) widget->lower();
  }
  for (const auto& child : children) {
    if (child->Kind() != TControlKind::Label) continue;
    const TControl* under = static_cast<const TLabel&>(*child).DrawnOver;
    QWidget* label = WidgetOf(*child);
    QWidget* below = under != nullptr ? WidgetOf(*under) : nullptr;
    if (label == nullptr || below == nullptr) continue;
    label->stackUnder(below);
    below->stackUnder(label);
    // Buttons that came beneath it with the sibling stay above it, whole and clickable.
    for (const auto& other : children) {
      QWidget* button = other->Kind() == TControlKind::Button ? WidgetOf(*other) : nullptr;
      if (button == nullptr || !StackedBelow(button, label)) continue;
      button->stackUnder(label);
      label->stackUnder(button);
    }
  }
}

void TControlWidgets::RecolourSeeThrough() {
  for (const auto& binding : bindings_) {
    const TControl& c = binding->Control();
    const bool seeThrough =
        c.Kind() == TControlKind::GroupBox || c.Kind() == TControlKind::RadioGroup ||
        (c.Kind() == TControlKind::Label && static_cast<const TLabel&>(c).Transparent);
    if (seeThrough) binding->PropertyChanged(binding->Control(), TProperty::Color);
  }
}

QWidget* TControlWidgets::WidgetOf(const TControl& control) const {
  for (const auto& binding : bindings_)
    if (&binding->Control() == &control) return binding->Widget();
  return nullptr;
}

void TControlWidgets::Build(TControl& control, QWidget* parentWidget) {
  QWidget* widget = nullptr;
  switch (control.Kind()) {
    case TControlKind::Form:
      window_ = new TWindowWidget(static_cast<TForm&>(control));
      widget = window_;
      break;
    case TControlKind::Label: {
      auto* label = new TClickLabel(control, parentWidget);
      if (control.OnClick) {
        label->setCursor(Qt::PointingHandCursor);
        // A screen that waits for a click on it gives it the focus.
        label->setFocusPolicy(Qt::StrongFocus);
      }
      widget = label;
      break;
    }
    case TControlKind::Button: {
      auto* button = new TButtonWidget(parentWidget);
      button->setAutoDefault(false);
      // Buttons keep the desktop theme's look whatever colours the window has.
      button->setPalette(DesktopPalette());
      QObject::connect(button, &QPushButton::clicked, button, [&control] { control.Click(); });
      widget = button;
      break;
    }
    case TControlKind::Panel: {
      auto* panel = new QFrame(parentWidget);
      if (static_cast<TPanel&>(control).Border)
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
      widget = panel;
      break;
    }
    case TControlKind::GroupBox:
    case TControlKind::RadioGroup:
      widget = new TFilledGroupBox(parentWidget);
      break;
    case TControlKind::Edit: {
      auto& edit = static_cast<TEdit&>(control);
      auto* line = new QLineEdit(parentWidget);
      if (edit.Password) line->setEchoMode(QLineEdit::Password);
      if (edit.MaxLength > 0) line->setMaxLength(edit.MaxLength);
      QObject::connect(line, &QLineEdit::textEdited, line,
                       [&edit](const QString& text) { edit.SetText(FromQt(text)); });
      widget = line;
      break;
    }
    case TControlKind::MaskEdit:
      widget = new TDigitEntry(static_cast<TMaskEdit&>(control), parentWidget);
      break;
    case TControlKind::Memo: {
      auto* memo = new QPlainTextEdit(parentWidget);
      memo->setReadOnly(static_cast<TMemo&>(control).ReadOnly);
      if (!static_cast<TMemo&>(control).Border) memo->setFrameStyle(QFrame::NoFrame);
      widget = memo;
      break;
    }
    case TControlKind::RichEdit: {
      auto& pane = static_cast<TRichEdit&>(control);
      auto* view = new TLinkTextView(pane, parentWidget);
      if (!pane.Border) {
        view->setFrameStyle(QFrame::NoFrame);
        // A borderless pane is a message line, read by screen readers but no stop for Tab
        // between a screen's fields and its button.
        view->setFocusPolicy(Qt::ClickFocus);
      }
      widget = view;
      break;
    }
    case TControlKind::ProgressBar: {
      auto* bar = new QProgressBar(parentWidget);
      bar->setTextVisible(false);
      widget = bar;
      break;
    }
    case TControlKind::Image:
      widget = new QLabel(parentWidget);
      break;
  }
  widget->setObjectName(QString::fromStdString(control.Name()));
  auto binding = std::make_unique<TBinding>(control, widget, this);
  TBinding* raw = binding.get();
  bindings_.push_back(std::move(binding));
  for (const auto& child : control.Children()) Build(*child, widget);
  StackDrawnControls(control);
  raw->SyncAll();
  raw->SyncAccessibleTexts();
}
