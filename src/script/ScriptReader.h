#pragma once
#include <string>

class TScriptLineReader;

// Follows a read line by line, for a tool that reports by line number what the read does.
class TScriptReadObserver {
 public:
  virtual ~TScriptReadObserver() = default;
  // The line with this number in the file (counting from 1) is about to be applied.
  virtual void LineStarting(int number) = 0;
  // That line is about to be stored as a statement line; StatementCount still holds the count
  // before it.
  virtual void StatementStoring() = 0;
  // The line (without its comment) took effect as a directive and is not stored.
  virtual void DirectiveApplied(const std::string& line) { (void)line; }
};

// Reads an installation script: applies its directives, checks and stores its statement lines.
// True when the file exists and every line passed its check.
bool ReadScript(const std::string& path);
// The same for a script that is already open: every line until the reader's end, or until the
// first statement line past the capacity of 1000, which fails the read.
bool ReadScriptLines(TScriptLineReader& reader, TScriptReadObserver* observer = nullptr);
// The message for a statement line past the capacity.
std::string CapacityMessage(const std::string& line);
