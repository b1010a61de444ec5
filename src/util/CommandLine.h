#pragma once
#include <map>
#include <string>
#include <vector>

// A command line from the user's settings, taken apart the way a shell splits words and
// nothing more: blanks separate words; single quotes keep everything up to the next single
// quote; double quotes keep everything up to the next double quote, where a backslash makes
// the following '"' or '\' literal; outside quotes a backslash makes the next character
// literal. There is no expansion of variables, globs or commands.
struct TCommandWords {
  std::vector<std::string> Words;
  // Why the line cannot be split (an unbalanced quote); empty when it could.
  std::string Problem;
};
TCommandWords SplitCommandLine(const std::string& line);

// Replaces each placeholder "{name}" in one word by its value. The value stays inside that
// word whatever it holds, so a file name with blanks or quotes remains one argument. A
// placeholder that is not among the values is an error: false, with problem naming it.
bool ReplacePlaceholders(std::string& word, const std::map<std::string, std::string>& values,
                         std::string& problem);
