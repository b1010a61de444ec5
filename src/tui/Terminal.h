#pragma once
#include <string>

// Where the terminal front end writes, and what it knows about the two ends of the session.
// The real one is a POSIX terminal or pipe; tests use one that writes into a string.
class TTerminal {
 public:
  virtual ~TTerminal() = default;
  virtual void Write(const std::string& bytes) = 0;
  // Output goes to a terminal: the current line can be redrawn in place.
  virtual bool OutputIsTerminal() const = 0;
  // Input comes from a person at a terminal rather than from a file or a pipe.
  virtual bool InputIsTerminal() const = 0;
  // Keys arrive one by one and the front end edits and echoes the line itself.
  virtual bool ReadsKeys() const = 0;
  virtual int Width() const = 0;
  // The terminal shows OSC 8 hyperlinks.
  virtual bool TakesHyperlinks() const = 0;
  // Hides or shows what the user types, where the terminal itself echoes (line input).
  virtual void SetEcho(bool on) = 0;
  // The window's size may have changed.
  virtual void UpdateSize() = 0;
  // Puts the terminal back as it was found. Safe to call more than once.
  virtual void Restore() = 0;
};
