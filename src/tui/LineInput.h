#pragma once
#include <string>
#include <vector>

enum class TInputKind {
  Line,        // a line was entered
  F1,          // the F1 key, or "?"
  EndOfInput,  // Ctrl-D on an empty line, or the end of a file or pipe
  Edited       // the line being typed changed
};

struct TInputEvent {
  TInputKind Kind;
  std::string Text;
};

// The longest line kept; the rest of a longer one is dropped.
constexpr std::size_t kMaxInputLine = 4096;

// Keys from a terminal in key-by-key mode: a line editor (Backspace, Ctrl-U, Enter, Ctrl-D)
// that recognises F1 in its xterm, VT220 and Linux console forms and drops every other escape
// sequence and control character.
class TKeyDecoder {
 public:
  // literalQuestionMark: a "?" is part of the text (a password), not the F1 key.
  std::vector<TInputEvent> Feed(const std::string& bytes, bool literalQuestionMark);
  const std::string& Buffer() const { return buffer_; }
  void Clear() { buffer_.clear(); }

 private:
  void Escape(unsigned char c, std::vector<TInputEvent>& events);

  std::string buffer_;
  std::string escape_;  // an escape sequence still being read
};

// Lines from a file or pipe (or a terminal in line mode): split at line feeds, carriage
// returns and control characters removed, a line "?" read as F1.
class TLineDecoder {
 public:
  std::vector<TInputEvent> Feed(const std::string& bytes);
  // The input ended: the last line, if it had no line feed, and EndOfInput.
  std::vector<TInputEvent> End();

 private:
  std::string line_;
};
