#pragma once
#include <string>

// Matches a file name against a pattern with "*" and "?", the way receiver folders are searched.
// Base names and extensions (split at the last ".") are matched separately; a pattern without
// a "." accepts any extension. "?" matches one character or none. After a "*", the text up to the
// next "*" is looked for in the name as plain text from the name's first character, and matching
// goes on from its first occurrence. Letter case counts.
bool MatchWildcard(const std::string& name, const std::string& pattern);
