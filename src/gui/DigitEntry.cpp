#include "gui/DigitEntry.h"

#include <QKeyEvent>
#include <QPainter>
#include <QValidator>

#include "gui/QtText.h"
#include "toolkit/StandardControls.h"

namespace {
bool IsDigitOrSign(QChar c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-';
}

// What a user edit may leave: digits and signs, and the blanks that a text put in by the program
// may hold between them.
class TDigitValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    for (QChar c : input)
      if (!IsDigitOrSign(c) && c != ' ') return Invalid;
    return Acceptable;
  }
};
}  // namespace

TDigitEntry::TDigitEntry(TMaskEdit& edit, QWidget* parent) : QLineEdit(parent), edit_(edit) {
  setMaxLength(edit.Positions());
  setValidator(new TDigitValidator(this));
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    // The model pads the text with blanks to its places, which read as unfilled.
    edit_.SetText(FromQt(text));
  });
  ShowModelText();
}

void TDigitEntry::ShowModelText() {
  const QString shown = ToQt(edit_.Text()).trimmed();
  if (shown != text()) setText(shown);
}

void TDigitEntry::keyPressEvent(QKeyEvent* event) {
  // A typed character that no place takes is refused here, before the line edit takes it.
  const QString typed = event->text();
  if (typed.size() == 1 && typed[0].isPrint() && !IsDigitOrSign(typed[0])) {
    event->ignore();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TDigitEntry::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  const int unfilled = edit_.Positions() - static_cast<int>(text().size());
  if (unfilled <= 0) return;
  // The text ends where the caret would stand after its last character.
  const QFontMetrics metrics(font());
  const int caretX = cursorRect().center().x();
  const int endX = caretX + metrics.horizontalAdvance(text()) -
                   metrics.horizontalAdvance(text().left(cursorPosition()));
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  const QRect line(endX, 0, width() - endX, height());
  painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, QString(unfilled, QChar('_')));
}
