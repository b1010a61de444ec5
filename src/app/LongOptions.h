#pragma once
#include <string>
#include <vector>

// Reads a command line with glibc's getopt_long, so that it takes what people expect of a GNU
// program (--name=value, --name value, unique abbreviations, "--" before operands), and words its
// mistakes the way getopt itself would, under the program's own name rather than its path.

struct TLongOption {
  const char* Name;  // without the leading "--"
  bool TakesValue;
  char Short;  // its one-letter form, or 0
};

// One option as given, under its full name.
struct TGivenOption {
  std::string Name;
  std::string Value;
};

struct TParsedCommandLine {
  std::vector<TGivenOption> Options;  // in the order given
  std::vector<std::string> Operands;  // what is not an option, in the order given
  std::string Error;                  // getopt's wording without the program name; empty if none
};

TParsedCommandLine ParseLongOptions(const std::vector<std::string>& arguments,
                                    const std::vector<TLongOption>& table);
