#include "check/ScriptLines.h"

#include "script/ScriptLineReader.h"

TScriptLines::TScriptLines(std::string shownName, const std::string& path)
    : shown_(std::move(shownName)) {
  TScriptLineReader reader(path);
  std::string raw;
  while (reader.NextLine(raw)) lines_.push_back(raw);
}

int TScriptLines::ColumnOf(int line, const std::string& text, std::size_t at) const {
  if (line < 1 || line > static_cast<int>(lines_.size()) || text.empty()) return 0;
  const std::size_t start = lines_[static_cast<std::size_t>(line - 1)].find(text);
  if (start == std::string::npos) return 0;
  return static_cast<int>(start + at + 1);
}
