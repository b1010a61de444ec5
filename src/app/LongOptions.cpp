#include "app/LongOptions.h"

#include <getopt.h>

#include <string_view>

namespace {

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// The table's options whose names begin with what was typed after "--" (up to any "=").
std::vector<const TLongOption*> Candidates(std::string_view typed,
                                           const std::vector<TLongOption>& table) {
  typed = typed.substr(0, typed.find('='));
  std::vector<const TLongOption*> found;
  for (const TLongOption& option : table) {
    const std::string_view name(option.Name);
    if (name == typed) return {&option};
    if (name.substr(0, typed.size()) == typed) found.push_back(&option);
  }
  return found;
}

// getopt's own message for the argument it stopped at. getopt prints nothing itself (opterr is
// 0), since it would name the program by its path.
std::string Mistake(int result, const std::string& argument,
                    const std::vector<TLongOption>& table) {
  // A one-letter option's mistake names its letter; a long option's has no letter (0) or the
  // table's number for it (256 and up).
  if (optopt > 0 && optopt < 256) {
    const std::string letter = Quoted(std::string(1, static_cast<char>(optopt)));
    if (result == ':') return "option requires an argument -- " + letter;
    return "invalid option -- " + letter;
  }
  const std::string typed = argument.substr(0, argument.find('='));
  const auto candidates = Candidates(typed.substr(2), table);
  if (candidates.size() > 1) {
    std::string message = "option " + Quoted(typed) + " is ambiguous; possibilities:";
    for (const TLongOption* option : candidates)
      message += " " + Quoted("--" + std::string(option->Name));
    return message;
  }
  if (candidates.empty()) return "unrecognized option " + Quoted(argument);
  const std::string name = "--" + std::string(candidates.front()->Name);
  if (result == ':') return "option " + Quoted(name) + " requires an argument";
  return "option " + Quoted(name) + " doesn't allow an argument";
}

}  // namespace

TParsedCommandLine ParseLongOptions(const std::vector<std::string>& arguments,
                                    const std::vector<TLongOption>& table) {
  std::vector<std::string> words{"stowmaster"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // ':' first: a missing value is told apart from an unknown option.
  std::string shortOptions = ":";
  std::vector<option> longOptions;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].Short != 0) {
      shortOptions += table[i].Short;
      if (table[i].TakesValue) shortOptions += ':';
    }
    longOptions.push_back({table[i].Name, table[i].TakesValue ? required_argument : no_argument,
                           nullptr, static_cast<int>(256 + i)});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  TParsedCommandLine parsed;
  opterr = 0;
  optind = 0;  // 0, not 1: getopt starts afresh, as for a new command line
  const int argc = static_cast<int>(words.size());
  for (;;) {
    const int result =
        getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (result == -1) break;
    if (result == '?' || result == ':') {
      parsed.Error = Mistake(result, argv[static_cast<std::size_t>(optind - 1)], table);
      return parsed;
    }
    const TLongOption* option = nullptr;
    for (std::size_t i = 0; i < table.size(); ++i)
      if (result == static_cast<int>(256 + i) || (result == table[i].Short && result != 0))
        option = &table[i];
    parsed.Options.push_back({option->Name, optarg != nullptr ? optarg : ""});
  }
  // getopt has moved the operands behind the options, in their order, within argv (not words).
  for (int i = optind; i < argc; ++i) parsed.Operands.push_back(argv[static_cast<std::size_t>(i)]);
  return parsed;
}
