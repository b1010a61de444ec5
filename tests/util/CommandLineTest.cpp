// Splitting a loader's command line as a shell splits words, with no other expansion, and the
// placeholders replaced inside their own word.
#include <gtest/gtest.h>

#include "util/CommandLine.h"

namespace {

using TWords = std::vector<std::string>;

TEST(SplitCommandLine, WordsAndQuotes) {
  const std::pair<std::string, TWords> cases[] = {
      {"loader {firmware}", {"loader", "{firmware}"}},
      {"  loader \t a  b ", {"loader", "a", "b"}},
      {"'/opt/my tools/load' x", {"/opt/my tools/load", "x"}},
      {"a'b c'd", {"ab cd"}},
      {"\"say \\\"hi\\\" \\\\ \\n\"", {"say \"hi\" \\ \\n"}},
      {"'it''s'", {"its"}},
      {"a\\ b c\\'d", {"a b", "c'd"}},
      {"'' \"\"", {"", ""}},
      {"$HOME `id` *.tfd ~ ; |", {"$HOME", "`id`", "*.tfd", "~", ";", "|"}},
      {"", {}},
  };
  for (const auto& [line, words] : cases) {
    SCOPED_TRACE(line);
    const TCommandWords split = SplitCommandLine(line);
    EXPECT_EQ(split.Problem, "");
    EXPECT_EQ(split.Words, words);
  }
}

TEST(SplitCommandLine, UnbalancedQuotesAreRefused) {
  for (const auto& [line, problem] :
       {std::pair<const char*, const char*>{"a 'b", "unbalanced quote '"},
        {"a \"b\\\"", "unbalanced quote \""},
        {"'a\"", "unbalanced quote '"}}) {
    SCOPED_TRACE(line);
    const TCommandWords split = SplitCommandLine(line);
    EXPECT_EQ(split.Problem, problem);
    EXPECT_TRUE(split.Words.empty());
  }
}

TEST(ReplacePlaceholders, ValuesStayInsideTheirWord) {
  const std::map<std::string, std::string> values = {{"firmware", "/p/It's \"new\" {package}.tfd"},
                                                     {"package", "/p"}};
  const std::pair<std::string, std::string> cases[] = {
      {"{firmware}", "/p/It's \"new\" {package}.tfd"},  // a value is never replaced again
      {"--image={firmware},dir={package}", "--image=/p/It's \"new\" {package}.tfd,dir=/p"},
      {"plain", "plain"},
      {"open{ only", "open{ only"},
      {"close} only", "close} only"},
  };
  for (const auto& [word, expected] : cases) {
    SCOPED_TRACE(word);
    std::string replaced = word;
    std::string problem;
    EXPECT_TRUE(ReplacePlaceholders(replaced, values, problem));
    EXPECT_EQ(replaced, expected);
  }
  for (const auto& [word, problem] :
       {std::pair<const char*, const char*>{"{Firmware}", "unknown placeholder {Firmware}"},
        {"x{}", "unknown placeholder {}"},
        {"{package}/{file}", "unknown placeholder {file}"}}) {
    SCOPED_TRACE(word);
    std::string replaced = word;
    std::string found;
    EXPECT_FALSE(ReplacePlaceholders(replaced, values, found));
    EXPECT_EQ(found, problem);
  }
}

}  // namespace
