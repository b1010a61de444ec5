#pragma once
#include <string>
#include <vector>

// A script as the file holds it, for the columns of findings: the reader trims lines and cuts
// comments, so a column is found by looking for what the reader kept in the line as written.
class TScriptLines {
 public:
  TScriptLines(std::string shownName, const std::string& path);

  // The script as findings name it.
  const std::string& Shown() const { return shown_; }
  // The column (from 1) in the file's line of the character at position at (from 0) of text,
  // a part of that line as the reader kept it; 0 when the line does not hold the text as
  // written (a line that test mode rewrote).
  int ColumnOf(int line, const std::string& text, std::size_t at) const;

 private:
  std::string shown_;
  std::vector<std::string> lines_;
};
