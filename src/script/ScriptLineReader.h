#pragma once
#include <array>
#include <fstream>
#include <memory>
#include <streambuf>
#include <string>

// Reads a script as 8-bit text, one line at a time. A line ends at CR LF, at LF alone or at CR
// alone; every other byte, NUL included, belongs to the line. A last line without a line end
// still counts; a file that ends with a line end has no empty line after it. A UTF-8 byte-order
// mark at the very start is no part of the first line: editors put it there unasked.
class TScriptLineReader {
 public:
  // Reads from a buffer that the caller keeps alive while reading.
  explicit TScriptLineReader(std::streambuf& source);
  // Opens the file; Good() tells whether that worked.
  explicit TScriptLineReader(const std::string& path);

  bool Good() const { return source_ != nullptr; }
  // The next line without its line end; false at the end of the text or on a read failure.
  bool NextLine(std::string& line);
  // The number of the line that NextLine gave last, counting from 1.
  int LineNumber() const { return lineNumber_; }

 private:
  bool Fill();
  void SkipByteOrderMark();

  std::unique_ptr<std::ifstream> file_;
  std::streambuf* source_ = nullptr;
  std::array<char, 65536> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  bool pendingCr_ = false;  // a CR ended the last line; an LF right after it belongs to it
  bool started_ = false;
  int lineNumber_ = 0;
};
