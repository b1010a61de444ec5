/*
 * Checks how script bytes are cut into lines, mostly from memory through LinesOf, which calls
 * NextLine until it returns false. CR, LF and CR LF each end one line, and the last line needs no
 * end. The long inputs are there because the reader works in blocks, and a line or a line end may
 * cross from one block to the next.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "script/ScriptLineReader.h"

namespace {
std::vector<std::string> LinesOf(const std::string& text) {
  std::stringbuf buffer(text);
  TScriptLineReader reader(buffer);
  std::vector<std::string> lines;
  std::string line;
  while (reader.NextLine(line)) lines.push_back(line);
  return lines;
}

using TLines = std::vector<std::string>;

TEST(ScriptLineReader, LineEnds) {
  // A line end at the very end of the text opens no further empty line, while two in a row give an
  // empty line between them. The NUL case passes explicit lengths, since a plain literal would
  // stop at the NUL.
  const std::pair<std::string, TLines> cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"\n", {""}},
      {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
      // A byte-order mark belongs to no line, and counts only at the very start.
      {"\xEF\xBB\xBFTitle: x\r\nb", {"Title: x", "b"}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB", {"\xEF\xBB"}},
      {"a\n\xEF\xBB\xBF", {"a", "\xEF\xBB\xBF"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(LinesOf(text), expected) << text;
}

TEST(ScriptLineReader, LineNumbersCountEveryLineEnd) {
  std::stringbuf buffer(
      "\xEF\xBB\xBF"
      "one\r\n\r\nthree\rfour");
  TScriptLineReader reader(buffer);
  std::vector<int> numbers;
  std::string line;
  while (reader.NextLine(line)) numbers.push_back(reader.LineNumber());
  // The CR LF pair counts once, and the empty second line has a number too.
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4}));
}

TEST(ScriptLineReader, CrLfSplitAcrossTheReadBuffer) {
  // The reader fills 64 KiB at a time; put the CR last in the first block.
  const std::string first(65535, 'x');
  // 65535 letters and the CR fill 65536 bytes, so the LF opens the next block. Taken alone it
  // would add an empty line between the two.
  EXPECT_EQ(LinesOf(first + "\r\nnext"), (TLines{first, "next"}));
}

TEST(ScriptLineReader, LineOfSeveralMegabytes) {
  // 8 MiB, which is 128 blocks of 64 KiB.
  const std::string huge(8 << 20, 'y');
  EXPECT_EQ(LinesOf("a\n" + huge + "\nb"), (TLines{"a", huge, "b"}));
}

TEST(ScriptLineReader, MissingFileAndFolderAreNotGood) {
  EXPECT_FALSE(TScriptLineReader("/nonexistent/Stowmaster.cfg").Good());
  // On Linux a folder can be opened like a file though not read, so a successful open is not proof
  // enough.
  EXPECT_FALSE(TScriptLineReader("/tmp").Good());
}
}  // namespace
