/*
 * Decides from environment variables alone, read through the function passed in, whether to send
 * hyperlinks. The refusals come first and win over any sign of a capable terminal; whatever
 * matches nothing gets false.
 */
#include "tui/TerminalHyperlinks.h"

#include <cstdlib>
#include <cstring>

namespace {
// A variable set to nothing counts as unset.
bool Has(const char* value) {
  return value != nullptr && *value != '\0';
}
bool Equals(const char* value, const char* text) {
  return value != nullptr && std::strcmp(value, text) == 0;
}
}  // namespace

bool TerminalTakesHyperlinks(const std::function<const char*(const char*)>& environment) {
  const char* term = environment("TERM");
  // Past this line term is not null, which the strncmp below relies on.
  if (!Has(term) || Equals(term, "dumb") || Equals(term, "linux")) return false;
  // A multiplexer passes the sequence on only when set up to; without knowing, leave it out.
  if (Has(environment("TMUX")) || std::strncmp(term, "screen", 6) == 0) return false;
  const char* vte = environment("VTE_VERSION");
  // atoi gives 0 for text without a leading number, so such a value does not pass.
  if (Has(vte) && std::atoi(vte) >= 5000) return true;
  const char* program = environment("TERM_PROGRAM");
  for (const char* known : {"iTerm.app", "WezTerm", "vscode", "ghostty", "Hyper"})
    if (Equals(program, known)) return true;
  if (Has(environment("KITTY_WINDOW_ID")) || Equals(term, "xterm-kitty")) return true;
  if (Has(environment("WT_SESSION")) || Has(environment("KONSOLE_VERSION"))) return true;
  if (Equals(term, "foot") || Equals(term, "alacritty") || Equals(term, "xterm-ghostty"))
    return true;
  return false;
}
