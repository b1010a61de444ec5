/*
 * Turns 8-bit text into lines of spans and those into output for a terminal. PlainLine and
 * PaneLine build the spans through ToDisplay, which takes control characters out; WrapLine may
 * then split a line into rows, and RenderLine joins the spans into one string. Cleaning has to
 * come first, because the width functions count a control character as a column and the escape
 * sequences for links are added only in RenderLine. NextCode does the decoding for cleaning,
 * measuring and wrapping alike, so they agree on where a character ends. No state is kept between
 * calls.
 */
#include "tui/DisplayText.h"

#include <cstdint>

#include "toolkit/EightBitText.h"
#include "toolkit/RichEdit.h"

namespace {
// Decodes one character at i and moves i past it; invalid bytes count as one character.
std::uint32_t NextCode(const std::string& s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i]);
  const int follow = c < 0x80             ? 0
                     : (c & 0xE0) == 0xC0 ? 1
                     : (c & 0xF0) == 0xE0 ? 2
                     : (c & 0xF8) == 0xF0 ? 3
                                          : -1;
  // Covers plain ASCII, a byte that cannot start a character, and a sequence cut off by the end of
  // the text; the last two give U+FFFD.
  if (follow <= 0 || i + follow >= s.size()) {
    ++i;
    return follow == 0 ? c : 0xFFFD;
  }
  // The mask keeps the payload bits of the lead byte. For C3 A9, follow is 1, C3 & 1F gives 3, and
  // (3 << 6) | 29 gives E9.
  std::uint32_t code = c & (0x3F >> follow);
  for (int k = 1; k <= follow; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) {
      // Only the lead byte is skipped, since the byte that broke the sequence may itself start a
      // character.
      ++i;
      return 0xFFFD;
    }
    code = (code << 6) | (next & 0x3F);
  }
  i += follow + 1;
  return code;
}

// Bytes of a line read in the line's encoding: as they stand when the whole line is UTF-8,
// else each byte as a Windows-1252 character.
std::string Decode(const std::string& bytes, bool utf8) {
  if (utf8) return bytes;
  std::string out;
  // A single byte from 0x80 on is never valid UTF-8, so it is always read as Windows-1252.
  for (char ch : bytes) out += EightBitToUtf8(std::string(1, ch));
  return out;
}

int CodeWidth(std::uint32_t c) {
  if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F) || c == 0xFE0F) return 0;
  if ((c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
      (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD))
    return 2;
  return 1;
}

// A blank, control or non-ASCII byte in the address could end or garble the escape sequence it is
// put into.
bool IsPlainAddress(const std::string& link) {
  if (link.empty()) return false;
  for (char ch : link) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 32 || c >= 127) return false;
  }
  return true;
}
}  // namespace

std::string ToDisplay(const std::string& eightBit) {
  const std::string utf8 = EightBitToUtf8(eightBit);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    // The test is on the decoded character, not on bytes: 0x80 to 0x9F also occur as continuation
    // bytes of ordinary letters, as in C3 80.
    const std::uint32_t code = NextCode(utf8, i);
    if (code == '\t')
      out += ' ';
    else if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0))
      continue;
    else
      out.append(utf8, start, i - start);
  }
  return out;
}

int DisplayWidth(const std::string& utf8) {
  int width = 0;
  for (std::size_t i = 0; i < utf8.size();) width += CodeWidth(NextCode(utf8, i));
  return width;
}

std::string FitWidth(const std::string& utf8, int columns) {
  int width = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t next = i;
    const int w = CodeWidth(NextCode(utf8, next));
    // With 3 columns and two wide characters, the second would make 4, so only the first is kept.
    // A combining mark adds 0 and still fits a full row.
    if (width + w > columns) break;
    width += w;
    i = next;
  }
  return utf8.substr(0, i);
}

std::string FitWidthFromEnd(const std::string& utf8, int columns) {
  // NextCode only reads forwards, so the character starts are gathered first and then walked from
  // the end.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < utf8.size();) {
    starts.push_back(i);
    NextCode(utf8, i);
  }
  int width = 0;
  std::size_t from = utf8.size();
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
    std::size_t probe = *it;
    const int w = CodeWidth(NextCode(utf8, probe));
    if (width + w > columns) break;
    width += w;
    from = *it;
  }
  return utf8.substr(from);
}

TDisplayLine PlainLine(const std::string& eightBit) {
  return {TDisplaySpan{ToDisplay(eightBit), ""}};
}

TDisplayLine PaneLine(const TRichEdit& pane, int line) {
  const std::string& text = pane.Lines()[static_cast<std::size_t>(line)];
  // The encoding is decided for the whole line, so that every piece of it reads alike.
  const bool utf8 = IsValidUtf8(text);
  const int start = pane.PositionOf(line, 0);
  auto linkAt = [&](std::size_t i) -> const TTextFormat* {
    const TTextFormat* f = pane.FormatAt(start + static_cast<int>(i));
    return f != nullptr && f->Link ? f : nullptr;
  };
  TDisplayLine result;
  std::size_t runStart = 0;
  const TTextFormat* runLink = text.empty() ? nullptr : linkAt(0);
  auto close = [&](std::size_t end) {
    if (end <= runStart) return;
    // In a line holding a lone E9 elsewhere, a run C3 A9 becomes two Windows-1252 characters;
    // judged by itself it would pass as one UTF-8 character.
    const std::string shown = ToDisplay(Decode(text.substr(runStart, end - runStart), utf8));
    if (!shown.empty()) result.push_back({shown, runLink != nullptr ? shown : std::string()});
  };
  for (std::size_t i = 1; i < text.size(); ++i) {
    const TTextFormat* f = linkAt(i);
    if (f == runLink) continue;
    // close reads runStart and runLink, so it must run before both move on to the new run.
    close(i);
    runStart = i;
    runLink = f;
  }
  close(text.size());
  return result;
}

std::string RenderLine(const TDisplayLine& line, bool hyperlinks, int columns) {
  std::string out;
  int left = columns;
  for (const auto& span : line) {
    std::string text = span.Text;
    if (columns > 0) {
      text = FitWidth(text, left);
      left -= DisplayWidth(text);
    }
    if (text.empty()) continue;
    const bool link = hyperlinks && IsPlainAddress(span.Link);
    if (link) out += "\x1b]8;;" + span.Link + "\x1b\\";
    out += text;
    if (link) out += "\x1b]8;;\x1b\\";
    if (columns > 0 && left <= 0) break;
  }
  return out;
}

namespace {
// One character of a line: where its bytes are, which span it belongs to and how wide it is.
struct TCell {
  std::size_t span, start, length;
  int width;
  bool blank;
};

std::vector<TCell> CellsOf(const TDisplayLine& line) {
  std::vector<TCell> cells;
  for (std::size_t s = 0; s < line.size(); ++s) {
    const std::string& text = line[s].Text;
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t start = i;
      const std::uint32_t code = NextCode(text, i);
      // Only U+0020 counts as a blank, so a row never breaks at a no-break space.
      cells.push_back({s, start, i - start, CodeWidth(code), code == ' '});
    }
  }
  return cells;
}

// The cells [from, to) as a line, the spans and their links kept.
TDisplayLine RowOf(const TDisplayLine& line, const std::vector<TCell>& cells, std::size_t from,
                   std::size_t to, int indent) {
  TDisplayLine row;
  if (indent > 0) row.push_back({std::string(static_cast<std::size_t>(indent), ' '), ""});
  for (std::size_t i = from; i < to; ++i) {
    const TCell& c = cells[i];
    const TDisplaySpan& span = line[c.span];
    // Each row repeats the span's link, so a link wrapped over several rows keeps its full address
    // on every one.
    if (i == from || cells[i - 1].span != c.span) row.push_back({"", span.Link});
    row.back().Text.append(span.Text, c.start, c.length);
  }
  return row;
}
}  // namespace

std::vector<TDisplayLine> WrapLine(const TDisplayLine& line, int columns, bool atBlanks,
                                   int indent) {
  const std::vector<TCell> cells = CellsOf(line);
  std::vector<TDisplayLine> rows;
  std::size_t start = 0;
  bool first = true;
  // The first pass runs even without cells, so an empty line still gives one empty row.
  while (first || start < cells.size()) {
    // The indent takes at most half the width: 30 on 40 columns becomes 20.
    const int rowIndent = first ? 0 : std::max(0, std::min(indent, columns / 2));
    const int room = std::max(1, columns - rowIndent);
    std::size_t end = start;
    int width = 0;
    // The first character is taken even if it is wider than the room; otherwise the loop would not
    // advance.
    while (end < cells.size() && (end == start || width + cells[end].width <= room))
      width += cells[end++].width;
    std::size_t next = end;
    if (end < cells.size() && atBlanks) {
      if (cells[end].blank) {
        next = end + 1;  // the break falls on a blank just after the row
      } else {
        // "aaa bbb cc" on 8 columns first fills up to the second blank, then steps back to it: the
        // row is "aaa bbb" and the next starts at "cc". The search stops before the row's first
        // cell, as a break there would leave the row empty. Without a blank, the word is split
        // where the row is full.
        for (std::size_t b = end; b-- > start + 1;)
          if (cells[b].blank) {
            end = b;
            next = b + 1;
            break;
          }
      }
    }
    rows.push_back(RowOf(line, cells, start, end, rowIndent));
    start = next;
    first = false;
  }
  return rows;
}
