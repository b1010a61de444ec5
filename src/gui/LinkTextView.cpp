/*
 * Copies the pane's lines and formats into a read-only Qt document and turns mouse points back
 * into the pane's own text positions. Redraw goes from model to Qt, with ToQtPosition shifting the
 * offsets; ModelPositionAt goes back by line and column, and both mouse handlers depend on it. The
 * document is only a copy, so a change in the pane needs another Redraw to appear.
 */
#include "gui/LinkTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "gui/DrawnColours.h"
#include "gui/QtText.h"
#include "toolkit/RichEdit.h"

TLinkTextView::TLinkTextView(TRichEdit& pane, QWidget* parent) : QTextEdit(parent), pane_(pane) {
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setMouseTracking(true);
  // In a scroll area the viewport receives the mouse, and without tracking it gets no moves while
  // no button is down, so the cursor shape would not follow the links.
  viewport()->setMouseTracking(true);
  Redraw();
}

namespace {
// Qt counts one position per line break; the model counts two.
int ToQtPosition(const TRichEdit& pane, int modelPosition) {
  int line = 0, column = 0;
  pane.LineAndColumn(modelPosition, line, column);
  return modelPosition - line;
}
}  // namespace

void TLinkTextView::Redraw() {
  QTextDocument* document = this->document();
  document->clear();
  QTextCursor cursor(document);
  QTextBlockFormat block;
  const TAlignment alignment = pane_.Alignment();
  block.setAlignment(alignment == TAlignment::Center  ? Qt::AlignHCenter
                     : alignment == TAlignment::Right ? Qt::AlignRight
                                                      : Qt::AlignLeft);
  QTextCharFormat plain;
  plain.setForeground(DrawnTextColour(pane_, pane_.FontColor(), false));
  plain.setFont(FontOf(pane_));
  cursor.setBlockFormat(block);
  const auto& lines = pane_.Lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The cleared document still holds one empty block, which takes the first line; a block
    // inserted for it as well would shift every position by one.
    if (i > 0) cursor.insertBlock(block, plain);
    cursor.insertText(ToQt(lines[i]), plain);
  }
  const int modelLength = pane_.TextLength();
  for (const TTextFormat& format : pane_.Formats()) {
    // QTextCursor refuses a position outside the document and stays where it was, so both ends are
    // first cut to the text's length.
    const int start = ToQtPosition(pane_, std::min(format.Start, modelLength));
    const int end = ToQtPosition(pane_, std::min(format.End, modelLength));
    QTextCursor range(document);
    range.setPosition(start);
    range.setPosition(end, QTextCursor::KeepAnchor);
    QTextCharFormat look = plain;
    look.setForeground(DrawnTextColour(pane_, format.Color, format.Link));
    look.setFontUnderline(format.Underline);
    range.mergeCharFormat(look);
  }
  setVerticalScrollBarPolicy(pane_.VerticalScrollBar ? Qt::ScrollBarAsNeeded
                                                     : Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setCursor(Qt::ArrowCursor);
}

int TLinkTextView::ModelPositionAt(const QPoint& point) const {
  const QPoint inDocument =
      point + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
  // The layout wants document coordinates, hence the added scroll offsets; an exact hit gives -1
  // away from the text.
  int qtPosition = document()->documentLayout()->hitTest(inDocument, Qt::ExactHit);
  if (qtPosition < 0) return -1;
  // The hit is the cursor place nearest the point; the character under the point is the one
  // before it when the point lies left of that place.
  QTextCursor place(document());
  place.setPosition(qtPosition);
  // Both x values are viewport coordinates. On the right half of the "b" in "ab" the hit is 2,
  // right of the point, so it becomes 1.
  if (point.x() < cursorRect(place).x() && qtPosition > 0) --qtPosition;
  const QTextBlock block = document()->findBlock(qtPosition);
  const int line = block.blockNumber();
  const int column = qtPosition - block.position();
  return pane_.PositionOf(line, column);
}

void TLinkTextView::mousePressEvent(QMouseEvent* event) {
  const int position = ModelPositionAt(event->position().toPoint());
  if (position >= 0) {
    const TMouseAction action = event->button() == Qt::LeftButton    ? TMouseAction::LeftPress
                                : event->button() == Qt::RightButton ? TMouseAction::RightPress
                                                                     : TMouseAction::Move;
    pane_.Mouse(action, position);
  }
  QTextEdit::mousePressEvent(event);
}

void TLinkTextView::mouseMoveEvent(QMouseEvent* event) {
  const int position = ModelPositionAt(event->position().toPoint());
  const TTextFormat* format = position >= 0 ? pane_.FormatAt(position) : nullptr;
  viewport()->setCursor(format != nullptr && format->Link ? Qt::PointingHandCursor
                                                          : Qt::ArrowCursor);
  if (position >= 0) pane_.Mouse(TMouseAction::Move, position);
  QTextEdit::mouseMoveEvent(event);
}
