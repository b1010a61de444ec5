/*
 * Turns raw input bytes into TInputEvents, for keys typed one by one and for whole lines. Both
 * decoders keep what is unfinished in their members, so the bytes may be split between Feed calls
 * at any point, even inside a UTF-8 character or an escape sequence. The key decoder edits its
 * line in place and hands every byte that follows an ESC to Escape until the sequence ends; the
 * line decoder only collects and splits.
 */
#include "tui/LineInput.h"

namespace {
bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// Takes off a whole UTF-8 character: for "é" (C3 A9) it pops the continuation byte A9, goes on,
// and stops after C3. Empty text stays empty.
void RemoveLastCharacter(std::string& text) {
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((c & 0xC0) != 0x80) return;  // stop at the first byte of a UTF-8 character
  }
}
}  // namespace

std::vector<TInputEvent> TKeyDecoder::Feed(const std::string& bytes, bool literalQuestionMark) {
  std::vector<TInputEvent> events;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // While a sequence is open its bytes must not reach the switch, or the "A" of an arrow key
    // (ESC [ A) would be typed into the line.
    if (!escape_.empty()) {
      Escape(c, events);
      continue;
    }
    switch (c) {
      case 0x1B:
        escape_.assign(1, static_cast<char>(0x1B));
        break;
      case '\r':
      case '\n':
        events.push_back({TInputKind::Line, buffer_});
        buffer_.clear();
        break;
      case 0x7F:
      case 0x08:
        RemoveLastCharacter(buffer_);
        events.push_back({TInputKind::Edited, ""});
        break;
      case 0x15:  // Ctrl-U
        buffer_.clear();
        events.push_back({TInputKind::Edited, ""});
        break;
      case 0x04:  // Ctrl-D
        if (buffer_.empty()) events.push_back({TInputKind::EndOfInput, ""});
        break;
      default:
        // Only a "?" at the start of the line asks for help; in "why?" the buffer is no longer
        // empty and it is text.
        if (c == '?' && buffer_.empty() && !literalQuestionMark) {
          events.push_back({TInputKind::F1, ""});
        } else if (!IsControl(c) && buffer_.size() < kMaxInputLine) {
          buffer_ += ch;
          events.push_back({TInputKind::Edited, ""});
        }
    }
  }
  return events;
}

void TKeyDecoder::Escape(unsigned char c, std::vector<TInputEvent>& events) {
  escape_ += static_cast<char>(c);
  if (escape_.size() == 2) {
    // ESC O x (xterm's function keys) and ESC [ ... (CSI); anything else ends here.
    if (c != '[' && c != 'O') escape_.clear();
    return;
  }
  if (escape_[1] == 'O') {
    if (escape_ == "\x1bOP") events.push_back({TInputKind::F1, ""});
    escape_.clear();
    return;
  }
  // The Linux console's F1 is ESC [ [ A: a second "[" and then one more character.
  if (escape_ == "\x1b[[") return;
  if (escape_.rfind("\x1b[[", 0) == 0) {
    if (escape_ == "\x1b[[A") events.push_back({TInputKind::F1, ""});
    escape_.clear();
    return;
  }
  // A byte from 0x40 to 0x7E ends a CSI sequence: in ESC [ 1 1 ~ the digits (0x31) keep it open
  // and "~" (0x7E) closes it. "[" is 0x5B and in that range too, so the console's form has to be
  // handled before this test.
  if (c >= 0x40 && c <= 0x7E) {
    if (escape_ == "\x1b[11~" || escape_ == "\x1b[1P") events.push_back({TInputKind::F1, ""});
    escape_.clear();
  } else if (escape_.size() > 32) {
    escape_.clear();  // not a sequence any terminal sends
  }
}

std::vector<TInputEvent> TLineDecoder::Feed(const std::string& bytes) {
  std::vector<TInputEvent> events;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      events.push_back(line_ == "?" ? TInputEvent{TInputKind::F1, ""}
                                    : TInputEvent{TInputKind::Line, line_});
      line_.clear();
    } else if (IsControl(c)) {
      continue;
    } else if (line_.size() < kMaxInputLine) {
      line_ += ch;
    }
  }
  return events;
}

std::vector<TInputEvent> TLineDecoder::End() {
  std::vector<TInputEvent> events;
  // A line feed of our own sends the remainder down the usual path, so a last "?" still becomes
  // F1.
  if (!line_.empty()) events = Feed("\n");
  events.push_back({TInputKind::EndOfInput, ""});
  return events;
}
