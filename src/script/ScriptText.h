#pragma once
#include <string>

// Up to count characters of text from the character numbered from (counting from 1): the way
// the script's arguments are defined. Fewer at the text's end, none beyond it.
inline std::string CopyChars(const std::string& text, std::size_t from, std::size_t count) {
  if (from < 1 || from > text.size()) return {};
  return text.substr(from - 1, count);
}

// The text after its first length characters.
inline std::string After(const std::string& text, std::size_t length) {
  return length >= text.size() ? std::string() : text.substr(length);
}
