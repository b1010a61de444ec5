/*
 * Splits a command line into words and fills placeholders into one finished word at a time.
 * Splitting has to come first: a value put in before it would have its blanks and quotes read as
 * syntax.
 */
#include "util/CommandLine.h"

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Reads a quoted part that starts after its opening quote; false when it is not closed.
bool ReadQuoted(const std::string& line, std::size_t& at, char quote, std::string& word) {
  while (at < line.size()) {
    const char c = line[at++];
    if (c == quote) return true;
    // A backslash before any other character stays in the word, so "a\b" in double quotes keeps
    // all three characters.
    if (quote == '"' && c == '\\' && at < line.size() && (line[at] == '"' || line[at] == '\\')) {
      word += line[at++];
      continue;
    }
    word += c;
  }
  return false;
}

}  // namespace

TCommandWords SplitCommandLine(const std::string& line) {
  TCommandWords result;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) break;
    std::string word;
    // Quotes do not end a word: a"b c"d becomes the one word "ab cd", and a pair of quotes with
    // nothing inside gives an empty word.
    while (at < line.size() && !IsBlank(line[at])) {
      const char c = line[at++];
      if (c == '\'' || c == '"') {
        if (!ReadQuoted(line, at, c, word)) {
          result.Problem = std::string("unbalanced quote ") + c;
          // Drops the words read so far, so a failed split never leaves part of a command.
          result.Words.clear();
          return result;
        }
      } else if (c == '\\' && at < line.size()) {
        word += line[at++];
      } else {
        word += c;
      }
    }
    result.Words.push_back(word);
  }
  return result;
}

bool ReplacePlaceholders(std::string& word, const std::map<std::string, std::string>& values,
                         std::string& problem) {
  std::string replaced;
  std::size_t at = 0;
  while (at < word.size()) {
    const std::size_t open = word.find('{', at);
    const std::size_t close = open == std::string::npos ? open : word.find('}', open);
    // A "{" that is never closed is ordinary text, kept by the final substr.
    if (close == std::string::npos) break;
    const std::string name = word.substr(open + 1, close - open - 1);
    const auto value = values.find(name);
    if (value == values.end()) {
      problem = "unknown placeholder {" + name + "}";
      return false;
    }
    replaced += word.substr(at, open - at) + value->second;
    // Goes on after the placeholder in the original word, so braces inside an inserted value are
    // not expanded again.
    at = close + 1;
  }
  // The word is assigned only here; after an error it is unchanged.
  word = replaced + word.substr(at);
  return true;
}
